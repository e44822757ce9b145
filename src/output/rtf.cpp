/*
 * Builds a one-font RTF document in memory and puts it on disk. rtfDocument writes the header with
 * the font and then the escaped lines; WriteRtf sends those bytes through a QSaveFile, so the file
 * at the path is replaced only by commit(), and syncs the folder afterwards. A failure to open,
 * write, commit or sync ends as a FileError.
 */
#include "output/rtf.h"

#include "common/durablefile.h"
#include "engine/engineerror.h"
#include "engine/fileerror.h"

#include <QDir>
#include <QSaveFile>

namespace {
void appendEscaped(QByteArray& out, const QString& text) {
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else {
            // Signed 16-bit code units; "?" is what a reader without Unicode shows.
            out += "\\u";
            out += QByteArray::number(int(qint16(u)));
            out += '?';
        }
    }
}
} // namespace

QByteArray rtfDocument(const QStringList& lines, const RtfFont& font) {
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1250\\deff0\\uc1{\\fonttbl{\\f0\\fmodern\\fcharset238 ";
    appendEscaped(out, font.family);
    out += ";}}\r\n\\f0\\fs";
    // RTF counts font sizes in half points: 8.25 points give 16.5, rounded to 17.
    out += QByteArray::number(qMax(1, qRound(font.pointSize * 2)));
    if (font.bold)
        out += "\\b";
    if (font.italic)
        out += "\\i";
    // The blank ends the last control word; without it the first letters of the text could be read
    // as part of that word.
    out += ' ';
    for (qsizetype i = 0; i < lines.size(); ++i) {
        appendEscaped(out, lines[i]);
        if (i + 1 < lines.size())
            out += "\\par\r\n";
    }
    out += "\r\n}\r\n";
    return out;
}

void WriteRtf(const QString& path, const QStringList& lines, const RtfFont& font) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(
            QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    const QByteArray doc = rtfDocument(lines, font);
    if (file.write(doc) != doc.size() || !file.commit())
        throw FileError(
            QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    // QSaveFile syncs the new file before its rename, but not the folder after it.
    if (const QString reason = durable::syncFoldersOf({path}); !reason.isEmpty())
        throw FileError(durable::describeFailure({durable::Failure::SyncFolder, reason}, path));
}
