#pragma once

// The results of a legacy workbook's formula cells. FreeXL skips FORMULA records, so a cell that
// holds a formula would come out empty; but the record keeps the value the formula had when the
// workbook was last saved (a number, a boolean, an error, or a text in the STRING record after
// it), and that is what a spreadsheet program shows until it calculates again. This reads the
// workbook stream of the OLE2 container itself and collects those values for one sheet at a time.
//
// It runs in the reading process (xlschild.h), after fork() of a program with many threads: no
// Qt, no stdio, no exceptions; memory comes from malloc and every length in the file is checked
// before it is used. The pure functions take the file's bytes, so the fuzz target reaches them.

#include <cstddef>
#include <cstdint>

namespace xlsformulas {

enum class Kind : uint8_t { Number, Text, Boolean, Error };

struct Cell {
    uint32_t row;
    uint16_t column;
    Kind kind;
    uint8_t code;    // Boolean: 0 or 1; Error: the error's code (7 = #DIV/0!)
    uint16_t format; // Number: the number format's id (a builtin one, or one the workbook defines)
    double number;
    uint32_t textAt; // Text: where its UTF-8 bytes start in the sheet's text pool, and how many
    uint32_t textSize;
};

enum class Status {
    Ok,
    NoContainer, // a BIFF2-4 file (a bare stream): it has no formula results this reads
    Encrypted,   // the workbook stream is encrypted: nothing in it can be read
    Damaged,
};

class Workbook {
public:
    Workbook() = default;
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    ~Workbook();

    // Finds the workbook stream in the file's bytes (which must stay as they are while this is
    // used) and reads the workbook's sheets and number formats.
    Status open(const unsigned char* file, size_t size);
    // Collects the formula cells of the sheet (0-based, in the order the workbook lists its
    // sheets, as FreeXL counts them), ordered by row and column.
    Status loadSheet(unsigned index);

    size_t cellCount() const { return m_cellCount; }
    const Cell& cell(size_t i) const { return m_cells[i]; }
    const char* text(const Cell& c) const { return m_text + c.textAt; }
    // The code of a number format the workbook defines (UTF-8); nullptr for a builtin one.
    const char* formatCode(uint16_t format, size_t* size) const;

    // Error codes as a spreadsheet shows them ("#DIV/0!"); "#N/A" for unknown ones.
    static const char* errorText(uint8_t code);

private:
    bool addCell(const Cell& c);
    bool addText(const char* bytes, size_t size, uint32_t* at);
    bool readGlobals();

    unsigned char* m_stream = nullptr; // the workbook stream, copied out of the container
    size_t m_streamSize = 0;
    bool m_biff8 = true;
    unsigned m_codepage = 1252;
    uint32_t* m_sheets = nullptr; // stream offsets of the sheets' BOF records
    size_t m_sheetCount = 0;
    uint16_t* m_xfFormats = nullptr; // per XF record, its number format id
    size_t m_xfCount = 0;
    struct Format {
        uint16_t id;
        uint32_t textAt, textSize;
    };
    Format* m_formats = nullptr;
    size_t m_formatCount = 0;
    char* m_formatText = nullptr;
    size_t m_formatTextSize = 0;

    Cell* m_cells = nullptr;
    size_t m_cellCount = 0, m_cellRoom = 0;
    char* m_text = nullptr;
    size_t m_textSize = 0, m_textRoom = 0;

public:
    // The XF record's number format id (0, General, for an XF that is not there).
    uint16_t formatOfXf(uint16_t xf) const { return xf < m_xfCount ? m_xfFormats[xf] : 0; }
};

} // namespace xlsformulas
