#pragma once

// The code pages of table files: which one a dBase language driver byte or a Paradox header
// names, and texts converted to and from them exactly (a character a code page lacks is an
// error when writing, never a replacement).

#include <QByteArray>
#include <QString>

class QTextCodec;

namespace filetables {

extern const QString kDefaultCodePage; // windows-1250

QTextCodec* codecNamed(const QString& name);

// The dBase language driver byte written for a code page, or -1.
int ldidFor(const QString& codePage);
// The code page a dBase language driver byte stands for (the default when it is 0 or unknown).
QString codePageForLdid(uint8_t id);
// The code page a Paradox header names (the default when it is 0 or unknown).
QString codePageForParadox(int cp);
// The Paradox header's number for a code page ("windows-1250" -> 1250, "IBM852" -> 852).
int paradoxNumberFor(const QString& codePage);
// The write's code page: a name the system knows, in the spelling the tables use; throws for
// one tables cannot carry.
QString normalizedCodePage(const QString& requested);

// Bytes a code page leaves undefined (above 0x9F) read as U+FFFD.
QString decodeText(QTextCodec* codec, const char* data, int size);
// The text in the code page, or false when a character has no byte there.
bool encodeText(QTextCodec* codec, const QString& text, QByteArray& out);
// Why text cannot be written in codePage (names the first character it lacks).
QString unencodableReason(QTextCodec* codec, const QString& text, const QString& codePage);

} // namespace filetables
