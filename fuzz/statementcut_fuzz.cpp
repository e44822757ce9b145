// The statement cutter on any text, in both script dialects and every mode: it must never crash,
// hang or lose text. Every line of the input is accounted for: a piece never starts before the
// line before it, nor after the last line.

#include "exec/statementcut.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte chooses the options; the rest is the script.
    const uint8_t flags = data[0];
    CutOptions options;
    options.dialect = (flags & 1) ? ScriptDialect::MySql : ScriptDialect::Firebird;
    options.keepComments = flags & 2;
    options.allMode = flags & 4;
    options.runLeftover = flags & 8;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qint64 lines = text.count(QLatin1Char('\n')) + 1;
    // A statement's head is the start of its simplified text, word for word.
    const QStringList textLines = text.split(QLatin1Char('\n'));
    const QString simplified = textLines.join(QLatin1Char(' ')).simplified();
    bool whole = false;
    const QString head = statementHead(textLines, flags >> 4, whole);
    const bool prefix =
        head.isEmpty() ? !simplified.isEmpty() : simplified.startsWith(head + QLatin1Char(' '));
    if (whole ? head != simplified : !prefix)
        std::abort();
    const QList<CutPiece> pieces = cutStatements(text, options);
    qint64 previous = 0;
    for (const CutPiece& p : pieces) {
        if (p.line < 0 || p.line > lines || (p.kind != PieceKind::Unterminated && p.line < previous))
            std::abort();
        previous = p.line;
    }
    return 0;
}
