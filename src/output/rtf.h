#pragma once

#include <QString>
#include <QStringList>

// The font of a rich-text document.
struct RtfFont {
    QString family = QStringLiteral("Courier New");
    double pointSize = 8.25;
    bool bold = false;
    bool italic = false;
};

// A small, valid RTF document of plain lines in one font: "\", "{" and "}" escaped, every
// character outside ASCII as a \uN? escape (two for a character outside the basic plane), so the
// text reads back the same whatever the reader's code page.
QByteArray rtfDocument(const QStringList& lines, const RtfFont& font);
// Writes it to the file, replacing the file only once the document is written whole.
void WriteRtf(const QString& path, const QStringList& lines, const RtfFont& font);
