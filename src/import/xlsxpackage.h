#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

struct zip;
struct zip_file;

// What a workbook may hold before we call it damaged or hostile. A zip entry can claim (and
// unpack to) far more than the file's size: these caps keep a small file from filling memory.
struct XlsxLimits {
    qint64 maxEntrySize = qint64(4) << 30;          // bytes one part may unpack to
    qint64 maxWholePartSize = 64 << 20;             // parts read whole: workbook, relations, styles
    qint64 ratioCheckFrom = 256 << 20;              // entries this big must not be packed tighter than
    double maxRatio = 200;                          //   this ratio (XML of real sheets packs 5-30x)
    qint64 maxSharedStrings = 16 << 20;             // entries of the shared-strings table
    qint64 maxSharedCharacters = qint64(512) << 20; // their characters together
};

// The zip container of an .xlsx file: parts found by name without regard to case, each checked
// against the limits before it is read.
class XlsxPackage {
public:
    XlsxPackage() = default;
    XlsxPackage(const XlsxPackage&) = delete;
    XlsxPackage& operator=(const XlsxPackage&) = delete;
    ~XlsxPackage();

    // False with the reason (not naming the file) when it is no readable zip.
    bool open(const QString& path, const XlsxLimits& limits, QString* reason);
    bool has(const QString& part) const;
    // The whole part, at most maxWholePartSize bytes.
    bool readWhole(const QString& part, QByteArray* out, QString* reason);
    // Opens a part for streaming; its unpacked size in *size.
    zip_file* openPart(const QString& part, qint64* size, QString* reason);
    const XlsxLimits& limits() const { return m_limits; }

private:
    zip* m_zip = nullptr;
    XlsxLimits m_limits;
};

// One part of the package fed to an XML reader in blocks as the reader needs them, so a sheet
// of any size takes the memory of one block.
class XmlPartStream {
public:
    XmlPartStream() = default;
    XmlPartStream(const XmlPartStream&) = delete;
    XmlPartStream& operator=(const XmlPartStream&) = delete;
    ~XmlPartStream();

    bool open(XlsxPackage& package, const QString& part, QString* reason);
    void close();
    // The next token; Invalid on a damaged part (reason() says why) and after the end.
    QXmlStreamReader::TokenType next();
    QXmlStreamReader& xml() { return m_xml; }
    // The element's name without a namespace prefix ("x:row" -> "row").
    QStringView localName() const;
    const QString& reason() const { return m_reason; }
    double progress() const;

private:
    bool feed();

    zip_file* m_file = nullptr;
    QXmlStreamReader m_xml;
    QString m_part;
    QString m_reason;
    qint64 m_size = 0;
    qint64 m_read = 0;
    qint64 m_cap = 0;
    bool m_eof = false;
};

// The path inside the package of a relation's target, seen from the part that names it.
QString resolvePartPath(const QString& fromPart, const QString& target);
// The relations part of a part: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
QString relationsPartOf(const QString& part);
