#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>

class QFile;
class QSaveFile;
class TextFileCodec;

// The program's text files (SQL scripts, history, error reports, structure and data scripts,
// exports) are written in one configured encoding, the textEncoding setting (Windows-1250 unless
// changed), with CR LF line ends. Both classes take an encoding name; an empty name means the
// default encoding, which the program sets from its setting at start (setDefaultTextEncoding),
// so this module reads no settings itself. Known names: Windows-1250 (cp1250), Windows-1252 (cp1252), UTF-8, ISO-8859-2 and any
// other name the system's converters know, provided the encoding keeps CR and LF as single bytes
// (so UTF-16, UTF-32 and EBCDIC code pages are refused). An unknown or unusable name throws
// AppError that points at the setting.
//
// Nothing is ever converted silently: a byte the encoding does not define, or a character it
// cannot hold, throws AppError naming the file, the line and the setting to change.

// How a file is written: its encoding and whether it starts with a byte-order mark. A file is
// saved back in the format it was read in.
struct TextFileFormat {
    QString encoding;   // empty: the default encoding
    bool byteOrderMark = false;
};

// The encoding used where a caller names none; Windows-1250 until the program sets its setting.
// An empty name puts Windows-1250 back.
void setDefaultTextEncoding(const QString& name);
QString defaultTextEncoding();

// Reads a text file line by line in constant memory (only the current line is held), so scripts
// of hundreds of megabytes can be run.
class TextFileReader {
public:
    // Throws AppError when the file cannot be opened or the encoding is unknown. The file tells
    // its own encoding where it can: a byte-order mark makes it UTF-8 or UTF-16 (LE or BE);
    // else a file that is valid UTF-8 and holds multi-byte sequences is UTF-8 (a code-page text
    // is almost never that); else it is read in the encoding asked for.
    explicit TextFileReader(const QString& path, const QString& encoding = {});
    ~TextFileReader();
    TextFileReader(TextFileReader&&) noexcept;
    TextFileReader& operator=(TextFileReader&&) noexcept;
    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;

    // The next line without its line end; false at the end of the file. A line ends at LF; any
    // CRs right before the LF (and at the very end of the file) belong to the line end, a CR
    // elsewhere is kept as text. The last line counts even without a line end; an empty file has
    // no lines. Throws AppError when the line does not decode in the file's encoding or the file
    // cannot be read.
    bool readLine(QString& line);
    // The same, with the same errors, for a look over a large file that needs the text of few
    // lines: a line's text is decoded only when wanted(its bytes, in the file's encoding and
    // without the line end) says so, else `line` is left empty and the line is only checked to
    // decode, which costs less. UTF-16 lines are always decoded.
    bool readLineIf(QString& line, const std::function<bool(QByteArrayView)>& wanted);

    // Number of the line last returned (or that failed to decode), counted from 1; 0 before
    // the first line.
    qint64 lineNumber() const { return m_lineNumber; }
    // The encoding the file is read in: the one asked for, or the one the file showed.
    QString encoding() const;
    // The encoding and byte-order mark, to write the file back as it was.
    TextFileFormat format() const;
    QString path() const { return m_path; }

    // A word for the user about how the file was read, empty when there is none. Today one case:
    // a file read as Windows-1250 that holds bytes which are other letters in ISO-8859-2 (an
    // ISO-8859-2 file decodes without an error, with wrong letters). Set from the first such
    // line on; it names the encoding used and the setting that chooses another.
    QString notice() const { return m_notice; }

    // Reads the whole file once and throws like readLine on the first line that does not
    // decode, so a script is checked before any of its statements run. Returns notice().
    static QString validate(const QString& path, const QString& encoding = {});
    // Every line of a small file, in memory; the reader's notice() into `notice` when given.
    static QStringList readAllLines(const QString& path, const QString& encoding = {},
                                    QString* notice = nullptr);

private:
    QString m_path;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<TextFileCodec> m_codec;
    bool readUtf16Line(QByteArray& bytes);
    bool nextLineBytes(const char*& data, qsizetype& size);
    [[noreturn]] void throwUndecodable(const char* data, qsizetype badByte) const;
    void checkOtherLatin2(const char* data, qsizetype size);

    QByteArray m_chunk; // fixed size: the most one QFile::readLine call hands back
    QByteArray m_longLine; // a line that does not fit in one chunk, or a UTF-16 line
    QByteArray m_pending; // UTF-16 bytes read; those from m_pendingPos on are not handed out yet
    qsizetype m_pendingPos = 0;
    qint64 m_lineNumber = 0;
    bool m_bom = false;
    bool m_checked = false; // every byte was found to decode when the file was opened
    QString m_notice;
};

// Writes a text file line by line with CR LF line ends. The text goes to a temporary file that
// replaces the target only on commit(), so a failed or abandoned write leaves the old file as it
// was.
class TextFileWriter {
public:
    // Throws AppError when the encoding is unknown or the file cannot be created.
    explicit TextFileWriter(const QString& path, const QString& encoding = {});
    // A file in the given format, its byte-order mark first when it has one.
    TextFileWriter(const QString& path, const TextFileFormat& format);
    // Without commit() the written text is thrown away.
    ~TextFileWriter();
    TextFileWriter(TextFileWriter&&) noexcept;
    TextFileWriter& operator=(TextFileWriter&&) noexcept;
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    // Writes the text and a CR LF. Line ends inside the text (LF or CR LF) are written as CR LF
    // and count as lines. Throws AppError when a character cannot be held by the encoding or
    // the write fails; after that the writer refuses further lines and commit(), because the
    // file would lack a line.
    void writeLine(const QString& text);
    // Puts the written file in place of the target. Throws AppError when that fails.
    void commit();

    // Lines written so far.
    qint64 lineNumber() const { return m_lineNumber; }
    QString encoding() const;
    QString path() const { return m_path; }

    // Writes the lines to the file and commits.
    static void writeAllLines(const QString& path, const QStringList& lines, const QString& encoding = {});
    static void writeAllLines(const QString& path, const QStringList& lines, const TextFileFormat& format);

private:
    void writePhysicalLine(QStringView text);
    void checkUsable() const;

    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<TextFileCodec> m_codec;
    QByteArray m_bytes; // reused for each line's encoded text
    qint64 m_lineNumber = 0;
    bool m_failed = false;
    bool m_committed = false;
};
