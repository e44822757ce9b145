// The text file writer and reader in every encoding they know: text written and read back in the
// same encoding is the same text, line by line, or the writer refuses it (a character the encoding
// cannot hold); the reader never crashes on what the writer made.
//
// Input: one byte of options (bits 0-2 the encoding, bit 3 a byte-order mark, bit 4 the text as
// UTF-8 instead of UTF-16 code units), then the text.

#include "common/textfile.h"
#include "engine/engineerror.h"
#include "fuzzenv.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const char* const encodings[] = {"Windows-1250", "Windows-1252", "UTF-8",      "ISO-8859-2",
                                 "UTF-16LE",     "UTF-16BE",     "ISO-8859-1", "KOI8-R"};

QString workFile() {
    static const QString path = fuzzWorkPath(QStringLiteral("text.txt"));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t options = data[0];
    const QString encoding = QString::fromLatin1(encodings[options & 7]);
    const bool mark = options & 8;
    const auto* rest = reinterpret_cast<const char*>(data + 1);
    const qsizetype restSize = qsizetype(size - 1);
    const QString text = (options & 16) ? QString::fromUtf8(rest, restSize)
                                        : QString(reinterpret_cast<const QChar*>(rest), restSize / 2);

    // A CR at the end of a line is part of its line end when read: a line's text keeps none.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        while (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // Without a mark, a first character U+FEFF is read as one (it is the mark's code point).
    if (!mark && lines.first().startsWith(QChar(0xFEFF)))
        return 0;

    try {
        TextFileWriter::writeAllLines(workFile(), lines, TextFileFormat{encoding, mark});
    } catch (const AppError&) {
        return 0; // a character the encoding cannot hold
    }
    // Written without a mark, a text whose bytes begin as a mark does (UTF-16 text that starts
    // with U+FFFE, or whose code units spell EF BB BF) is read by that mark, as a file from another
    // program would be: nothing to compare then.
    if (!mark) {
        QFile written(workFile());
        if (!written.open(QIODevice::ReadOnly))
            std::abort();
        const QByteArray head = written.read(3);
        if (head.startsWith("\xEF\xBB\xBF") || head.startsWith("\xFE\xFF") || head.startsWith("\xFF\xFE"))
            return 0;
    }
    // Reading only some lines' text reads the same lines, and the text of those it hands out.
    {
        TextFileReader all(workFile(), encoding);
        TextFileReader some(workFile(), encoding);
        QString a, b;
        for (;;) {
            const bool more = all.readLine(a);
            if (more != some.readLineIf(b, [&](QByteArrayView bytes) { return bytes.size() % 2 == 0; }))
                std::abort();
            if (!more)
                break;
            if (!b.isEmpty() && b != a)
                std::abort();
        }
    }
    TextFileReader reader(workFile(), encoding);
    QStringList back;
    QString line;
    while (reader.readLine(line))
        back << line;
    // Where the bytes tell another encoding (a code-page text that is valid UTF-8 with multi-byte
    // sequences, a text without a mark that starts with a mark's bytes) the reader follows them:
    // nothing to compare then.
    if (reader.encoding().compare(encoding, Qt::CaseInsensitive) != 0)
        return 0;
    // Only the Unicode encodings have a mark; the file keeps it when asked for.
    if (reader.format().byteOrderMark != (mark && encoding.startsWith(QLatin1String("UTF"))))
        std::abort();
    if (back != lines)
        std::abort();
    return 0;
}
