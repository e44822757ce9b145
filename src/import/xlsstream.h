#pragma once

// The framing in which the .xls reading process hands a workbook to the program, and the
// program's decoder of it. The decoder trusts nothing it reads: the other end runs FreeXL on a
// file from outside, so a frame that is too long, out of order or cut short means "damaged".
//
// Every frame is a tag byte, a payload length (uint32, little-endian) and the payload. Numbers in
// payloads are little-endian too. The reading process sends:
//   Book     u8 date1904, u32 sheet count; then one Name frame per sheet (UTF-8 bytes)
//   Failure  u8 FailureKind, i32 FreeXL error code (instead of Book, or of a Sheet or Cell)
//   Sheet    u32 rows, u16 columns (the answer to a sheet request)
//   Row      u32 row (0-based), u16 cell count; then that many Cell frames
//   Cell     u16 column, u8 CellType, then i32 / f64 / u8 / the text's UTF-8 bytes; a formula's
//            number result: f64, u16 number format id, the format's code (UTF-8, empty for
//            a builtin format)
//   SheetEnd (empty) after the last row of a sheet
// The program asks for a sheet with four bytes: its 0-based index (u32).

#include "import/sheetreader.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace xlsstream {

enum Tag : uint8_t {
    Book = 'B',
    Name = 'N',
    Failure = 'F',
    Sheet = 'S',
    Row = 'R',
    Cell = 'C',
    SheetEnd = 'Z',
};

enum class CellType : uint8_t {
    Int = 1,
    Double = 2,
    Text = 3,
    Date = 4,
    DateTime = 5,
    Time = 6,
    Boolean = 7,       // u8 0 or 1
    Error = 8,         // the error as shown ("#DIV/0!")
    FormulaNumber = 9, // a formula's number result with the cell's number format
};

enum class FailureKind : uint8_t {
    FreeXL = 1,    // the code is FreeXL's error code
    Protected = 2, // the workbook is protected by a password
    TooLarge = 3,  // reading it would take more memory than the reading process may use
    Formulas = 4,  // the results of its formula cells cannot be read (the file is damaged)
};

// A legacy cell holds at most 32,767 characters (under 100 kB in UTF-8), a sheet name 31: any
// longer frame is damage, not data.
constexpr uint32_t maxPayload = 256 * 1024;
constexpr uint32_t maxSheets = 65536; // FreeXL numbers sheets with 16 bits
constexpr uint32_t maxRows = 65536;   // a legacy sheet's limits
constexpr uint32_t maxColumns = 256;
constexpr size_t headerSize = 5;

} // namespace xlsstream

// Where the decoder's bytes come from.
class XlsByteSource {
public:
    virtual ~XlsByteSource() = default;
    // Exactly size bytes, or false (end of stream, error, time out).
    virtual bool read(char* to, size_t size) = 0;
};

// A stream held in memory (for tests and fuzzing of the decoder).
class XlsMemorySource : public XlsByteSource {
public:
    explicit XlsMemorySource(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    bool read(char* to, size_t size) override;

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
};

// A socket or pipe; a wait of more than timeoutMs without a byte counts as the end.
class XlsFdSource : public XlsByteSource {
public:
    XlsFdSource(int fd, int timeoutMs) : m_fd(fd), m_timeoutMs(timeoutMs) {}
    bool read(char* to, size_t size) override;
    bool timedOut() const { return m_timedOut; }

private:
    int m_fd;
    int m_timeoutMs;
    bool m_timedOut = false;
};

class XlsStreamDecoder {
public:
    enum class Result {
        Ok,
        End,     // the sheet has no more rows
        Failure, // the reading process reported failure() instead
        Broken,  // the stream is cut short or does not follow the framing
    };
    struct Failed {
        xlsstream::FailureKind kind = xlsstream::FailureKind::FreeXL;
        int code = 0;
    };

    explicit XlsStreamDecoder(XlsByteSource& in) : m_in(in) {}

    // The workbook's date system and sheet names (the first frames of the stream).
    Result readBook(bool* date1904, QStringList* sheetNames);
    // The answer to a sheet request: the sheet's dimensions.
    Result readSheet(unsigned* rows, unsigned* columns);
    // The next row of the sheet that holds a cell, as the sheet reader gives it.
    Result readRow(int* rowNumber, std::vector<SheetCell>* cells);

    Failed failure() const { return m_failure; }

private:
    bool readFrame(uint8_t* tag);
    Result unexpected(uint8_t tag);
    bool decodeCell(int* column, SheetCell* cell);

    XlsByteSource& m_in;
    QByteArray m_payload;
    Failed m_failure;
    bool m_date1904 = false;
    unsigned m_rows = 0;
    unsigned m_columns = 0;
    long m_lastRow = -1;
};
