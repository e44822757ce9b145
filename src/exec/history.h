#pragma once

#include <QStringList>

// One step back or forward in the history (the Executed log).
struct HistoryStep {
    bool changed = false;       // false: "Actual:" did not move, nothing else happens
    qint32 actual = 0;          // the new position
    QStringList commandLines;   // the statement taken back into the command text
};

HistoryStep stepHistory(const QStringList& archiveLines, qint32 actual, qint32 total, bool back);
