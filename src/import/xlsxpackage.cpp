/*
 * Opens the zip container of a workbook with libzip and hands out its parts, either whole or as a
 * stream of XML tokens. Both ways go through openPart(), which checks a part's zip entry against
 * the limits before anything is unpacked. The sizes there are only claims, so both readers also
 * ask for one byte more than claimed. XmlPartStream pulls: next() parses until the parser runs
 * dry, and feed() then unpacks another block. A stream reads from the package's archive, so the
 * package must stay alive while it is in use.
 */
#include "import/xlsxpackage.h"

#include <QFile>
#include <zip.h>

namespace {

constexpr qint64 blockSize = 256 * 1024;

// Copies the message, because its memory belongs to the error object.
QString zipReason(zip_error_t* error) {
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

// Megabytes are rounded down: 1,572,864 bytes show as "1 MB", while 1,048,575 are still shown as
// bytes.
QString sizeText(qint64 bytes) {
    return bytes >= (1 << 20) ? QStringLiteral("%1 MB").arg(bytes >> 20)
                              : QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace

XlsxPackage::~XlsxPackage() {
    // Nothing was changed, so the archive is dropped rather than closed with a write.
    if (m_zip)
        zip_discard(m_zip);
}

bool XlsxPackage::open(const QString& path, const XlsxLimits& limits, QString* reason) {
    m_limits = limits;
    int code = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!m_zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        *reason = code == ZIP_ER_NOZIP
                      ? QStringLiteral("it is not a workbook (no zip archive)")
                      : QStringLiteral("the zip archive is damaged (%1)").arg(zipReason(&error));
        // Must come after the reason is built, since this frees the message text.
        zip_error_fini(&error);
        return false;
    }
    return true;
}

// Like openPart(), needs an open() that succeeded: m_zip goes to libzip unchecked.
bool XlsxPackage::has(const QString& part) const {
    return zip_name_locate(m_zip, part.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

// The caller owns the returned handle and must close it with zip_fclose(). *size is written only
// on success.
zip_file* XlsxPackage::openPart(const QString& part, qint64* size, QString* reason) {
    const zip_int64_t index = zip_name_locate(m_zip, part.toUtf8().constData(), ZIP_FL_NOCASE);
    zip_stat_t st;
    if (index < 0 || zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0) {
        *reason = QStringLiteral("the part %1 is missing").arg(part);
        return nullptr;
    }
    // st.valid tells which fields libzip filled in; the others must not be relied on.
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
        *reason = QStringLiteral("the part %1 is encrypted").arg(part);
        return nullptr;
    }
    if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0)) {
        *reason = QStringLiteral("the part %1 is packed with a method we cannot unpack").arg(part);
        return nullptr;
    }
    // Clamped so that a huge unsigned size does not turn negative and slip under the limits. An
    // unknown size counts as 0, and then the readers refuse the part as soon as it yields a byte.
    const qint64 unpacked =
        (st.valid & ZIP_STAT_SIZE) ? qint64(std::min<zip_uint64_t>(st.size, INT64_MAX)) : 0;
    const qint64 packed =
        (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(std::min<zip_uint64_t>(st.comp_size, INT64_MAX)) : 0;
    // With the default limits, 512 MB packed into 2 MB is refused (256 to 1) and 512 MB from 4 MB
    // passes (128 to 1). Parts below ratioCheckFrom may be packed as tightly as they like. A
    // packed size of 0 counts as 1 byte.
    if (unpacked > m_limits.maxEntrySize ||
        (unpacked >= m_limits.ratioCheckFrom &&
         double(unpacked) > m_limits.maxRatio * double(std::max<qint64>(packed, 1)))) {
        *reason = QStringLiteral("the part %1 would unpack to %2 from %3: refused as a zip bomb")
                      .arg(part, sizeText(unpacked), sizeText(packed));
        return nullptr;
    }
    zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file) {
        *reason =
            QStringLiteral("the part %1 cannot be opened (%2)").arg(part, zipReason(zip_get_error(m_zip)));
        return nullptr;
    }
    *size = unpacked;
    return file;
}

bool XlsxPackage::readWhole(const QString& part, QByteArray* out, QString* reason) {
    qint64 size = 0;
    zip_file_t* file = openPart(part, &size, reason);
    if (!file)
        return false;
    // Checked before the buffer is allocated, since the size is still only a claim.
    if (size > m_limits.maxWholePartSize) {
        zip_fclose(file);
        *reason = QStringLiteral("the part %1 is too big (%2)").arg(part, sizeText(size));
        return false;
    }
    // One byte more than the header claims tells a part that holds more than it says.
    out->resize(size + 1);
    const zip_int64_t got = zip_fread(file, out->data(), zip_uint64_t(size + 1));
    // If the header claims 100 bytes, 101 are asked for: 100 is right, 101 means the part holds
    // more, fewer means it is cut short, and a negative count is an error.
    const bool ok = got == size;
    if (!ok)
        *reason =
            got < 0
                ? QStringLiteral("the part %1 is damaged (%2)").arg(part, zipReason(zip_file_get_error(file)))
                : QStringLiteral("the part %1 does not hold the size its header says").arg(part);
    // Closed only now, because the error text above is read from the file handle.
    zip_fclose(file);
    out->resize(ok ? size : 0);
    return ok;
}

XmlPartStream::~XmlPartStream() {
    close();
}

// May be called repeatedly. The parser keeps what it was fed, so tokens can still be read after
// feed() closes the part at its end.
void XmlPartStream::close() {
    if (m_file)
        zip_fclose(m_file);
    m_file = nullptr;
}

// Can be used again for another part: the old one is closed and the parser, the counters and the
// last reason are reset.
bool XmlPartStream::open(XlsxPackage& package, const QString& part, QString* reason) {
    close();
    m_xml.clear();
    // Namespaces cost a third of the parsing and the parts need none: names are compared
    // without their prefix (localName).
    m_xml.setNamespaceProcessing(false);
    m_reason.clear();
    m_part = part;
    m_read = 0;
    m_eof = false;
    m_file = package.openPart(part, &m_size, reason);
    // On success openPart() has already held the size to maxEntrySize, so the cap is then the
    // claimed size itself.
    m_cap = std::min(m_size, package.limits().maxEntrySize);
    return m_file != nullptr;
}

// True means the parser should try again, either with new bytes or with the end now known. For a
// claimed size of 600,000 the requests are 262,144, 262,144 and 75,713 bytes; the last yields
// 75,712, and one more request for a single byte finds the end.
bool XmlPartStream::feed() {
    if (!m_file) {
        m_eof = true;
        return false;
    }
    // Read up to one byte past the claimed size, so a part that holds more than it says shows.
    const qint64 want = std::min(blockSize, m_cap + 1 - m_read);
    QByteArray block(std::max<qint64>(want, 1), Qt::Uninitialized);
    const zip_int64_t got = want > 0 ? zip_fread(m_file, block.data(), zip_uint64_t(want)) : 0;
    if (got < 0) {
        m_reason =
            QStringLiteral("the part %1 is damaged (%2)").arg(m_part, zipReason(zip_file_get_error(m_file)));
        return false;
    }
    m_read += got;
    // The surplus block is not given to the parser.
    if (m_read > m_cap) {
        m_reason = QStringLiteral("the part %1 holds more than its header says").arg(m_part);
        return false;
    }
    if (got == 0) {
        m_eof = true;
        close();
        return true;
    }
    // The rest of the buffer is uninitialized and must not reach the parser.
    block.truncate(got);
    m_xml.addData(block);
    return true;
}

QXmlStreamReader::TokenType XmlPartStream::next() {
    // A recorded reason is final: the stream does not resume after damage.
    if (!m_reason.isEmpty())
        return QXmlStreamReader::Invalid;
    for (;;) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token != QXmlStreamReader::Invalid)
            return token;
        // The parser reports this whenever its data runs out, so before the end of the part it
        // only means "feed me". The first call comes this way too, as the parser starts with no
        // data.
        if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !m_eof) {
            if (!feed())
                return QXmlStreamReader::Invalid;
            continue;
        }
        if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            m_reason = QStringLiteral("the part %1 ends too early").arg(m_part);
        else if (m_xml.error() != QXmlStreamReader::NoError)
            m_reason = QStringLiteral("the part %1 is no valid XML (%2, line %3)")
                           .arg(m_part, m_xml.errorString())
                           .arg(m_xml.lineNumber());
        return QXmlStreamReader::Invalid;
    }
}

// The view points into the parser's own data, so use it before the next token is read.
QStringView XmlPartStream::localName() const {
    const QStringView name = m_xml.name();
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

// Counts bytes handed to the parser, not yet parsed ones, so it can run ahead by a block. With no
// known size it jumps from 0 to 1 at the end.
double XmlPartStream::progress() const {
    return m_size > 0 ? std::min(1.0, double(m_read) / double(m_size)) : (m_eof ? 1.0 : 0.0);
}

// From "xl/worksheets/sheet1.xml", the target "../styles.xml" gives "xl/styles.xml";
// "/xl/styles.xml" gives the same from any part. An empty fromPart resolves against the package
// root.
QString resolvePartPath(const QString& fromPart, const QString& target) {
    QString path = target;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.startsWith(QLatin1Char('/')))
        path = fromPart.left(fromPart.lastIndexOf(QLatin1Char('/')) + 1) + path;
    QStringList kept;
    for (const QString& segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // A ".." with nothing left to remove is dropped, so the path cannot climb above the
        // package root.
        if (segment == QLatin1String(".."))
            kept.isEmpty() ? void() : kept.removeLast();
        else if (segment != QLatin1String("."))
            kept << segment;
    }
    return kept.join(QLatin1Char('/'));
}

// An empty part gives "_rels/.rels", the relations of the package itself.
QString relationsPartOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}
