/*
 * Moves one position through the Executed log and takes back the statement logged there, found by
 * its numbered header and read up to the first line that holds a semicolon.
 */
#include "exec/history.h"

HistoryStep stepHistory(const QStringList& archiveLines, qint32 actual, qint32 total, bool back) {
    HistoryStep s;
    s.actual = actual;
    if (back) {
        if (actual > 0 && total > 0)
            --s.actual;
    } else if (total > actual && total > 0) {
        ++s.actual;
    }
    s.changed = s.actual != actual;
    if (!s.changed)
        return s;
    // "/* #1." must not match the header of statement 10: the marker ends with the point.
    const QString marker = QStringLiteral("/* #%1.").arg(s.actual);
    qsizetype i = 0;
    while (i < archiveLines.size() && !archiveLines[i].startsWith(marker))
        ++i;
    // The increment steps past the header. With no matching header, i is already at the end, so
    // the result is a single empty line.
    for (++i; i < archiveLines.size(); ++i) {
        const QString& line = archiveLines[i];
        if (!line.contains(QLatin1Char(';'))) {
            s.commandLines << line;
            continue;
        }
        s.commandLines << (line.endsWith(QLatin1Char(';')) ? line.chopped(1) : line);
        return s;
    }
    s.commandLines << QString();
    return s;
}
