#include "exec/statementcut.h"

#include <QRegularExpression>

namespace StatementCut {

CommentResult stripComments(const QString& trimmedLine, bool& inComment) {
    CommentResult r;
    const qsizetype p1 = trimmedLine.indexOf(QLatin1String("/*"));
    const qsizetype p2 = trimmedLine.indexOf(QLatin1String("*/"));
    if (p1 >= 0) {
        r.line = trimmedLine.left(p1);
        if (p2 < 0) {
            r.textBeforeOpenComment = r.line;
            inComment = true;
        }
    } else if (p2 >= 0 && inComment) {
        r.line = trimmedLine.mid(p2 + 2);
        inComment = false;
    } else {
        r.line = trimmedLine;
    }
    return r;
}

bool isSetTerm(const QString& trimmedLine, const QString& currentTerminator, QString& newTerminator) {
    if (!trimmedLine.startsWith(QLatin1String("SET"), Qt::CaseInsensitive))
        return false;
    static const QRegularExpression re(QStringLiteral("^SET\\s+TERM\\s+(.+)$"), QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(trimmedLine);
    if (!m.hasMatch())
        return false;
    const QString rest = m.captured(1).trimmed();
    if (!rest.endsWith(currentTerminator))
        return false;
    const QString t = rest.chopped(currentTerminator.size()).trimmed();
    if (t.isEmpty() || t.contains(QRegularExpression(QStringLiteral("\\s"))))
        return false;
    newTerminator = t;
    return true;
}

bool startsTriggerBody(const QString& line, qsizetype statementLines) {
    if (statementLines > 2)
        return false;
    const QString upper = line.toUpper();
    return upper.contains(QLatin1String(" TRIGGER ")) && !upper.contains(QLatin1String("INACTIVE;"));
}

} // namespace StatementCut
