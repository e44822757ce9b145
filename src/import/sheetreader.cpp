/*
 * Chooses the reader for a workbook from its first bytes. A ZIP signature leads straight to
 * XlsxReader, while an OLE2 signature is ambiguous, so libgsf first lists the container's streams
 * to turn away encrypted files and other documents before XlsReader gets the path. The file is
 * closed after the signature is read, and each later step opens it again by path.
 */
#include "import/sheetreader.h"

#include "import/xlsreader.h"
#include "import/xlsxreader.h"

#include <QDir>
#include <QFile>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

namespace {

QString openError(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot read the workbook %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

// Damaged means that libgsf could not open the file or its container; it does not end the attempt,
// since XlsReader still gets to try.
enum class Ole2Content { Workbook, Encrypted, Other, Damaged };

// What an OLE2 compound file holds: an encrypted .xlsx (EncryptionInfo and EncryptedPackage
// streams), a legacy workbook (a Workbook or Book stream), or something else (a Word document).
Ole2Content ole2Content(const QString& path) {
    gsf_init();
    GError* error = nullptr;
    GsfInput* file = gsf_input_stdio_new(QFile::encodeName(path).constData(), &error);
    if (!file) {
        g_clear_error(&error);
        return Ole2Content::Damaged;
    }
    GsfInfile* container = gsf_infile_msole_new(file, &error);
    // The container holds its own reference to the input, so ours is dropped here, whether or not
    // the container opened.
    g_object_unref(file);
    if (!container) {
        g_clear_error(&error);
        return Ole2Content::Damaged;
    }
    // A child found by name comes back as a new reference, which has to be released even though
    // only its existence matters.
    const auto has = [container](const char* name) {
        GsfInput* child = gsf_infile_child_by_name(container, name);
        if (child)
            g_object_unref(child);
        return child != nullptr;
    };
    // Encryption is tested first, so a container with both an EncryptedPackage and a Workbook
    // stream counts as Encrypted.
    const Ole2Content content = has("EncryptedPackage") || has("EncryptionInfo") ? Ole2Content::Encrypted
                                : has("Workbook") || has("Book")                 ? Ole2Content::Workbook
                                                                                 : Ole2Content::Other;
    g_object_unref(container);
    return content;
}

} // namespace

std::unique_ptr<SheetReader> openSheetReader(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = openError(path, file.errorString());
        return nullptr;
    }
    // Eight bytes cover the longer of the two signatures; a shorter file yields fewer bytes and
    // can still match the four-byte ZIP ones.
    const QByteArray head = file.read(8);
    file.close();
    if (head.isEmpty()) {
        *error = openError(path, QStringLiteral("the file is empty"));
        return nullptr;
    }
    // The second signature is the end record that begins a ZIP archive without entries.
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06")) {
        auto reader = std::make_unique<XlsxReader>();
        // When open fails, the reader is destroyed here and the caller gets nullptr with the error
        // that open was given to fill.
        return reader->open(path, error) ? std::move(reader) : nullptr;
    }
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        switch (ole2Content(path)) {
        case Ole2Content::Encrypted:
            *error = openError(
                path, QStringLiteral("it is encrypted with a password; save it without one and try again"));
            return nullptr;
        case Ole2Content::Other:
            *error = openError(path, QStringLiteral("it is an office document but no workbook"));
            return nullptr;
        case Ole2Content::Damaged:
        case Ole2Content::Workbook:
            break; // FreeXL says what is wrong with a damaged one
        }
        auto reader = std::make_unique<XlsReader>();
        return reader->open(path, error) ? std::move(reader) : nullptr;
    }
    *error = openError(path, QStringLiteral("it is neither an .xlsx nor an .xls workbook"));
    return nullptr;
}
