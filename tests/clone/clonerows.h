#pragma once

#include "clone/dbclone.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <string>

// A clone's sink that keeps the log; asks for a stop after stopAfter questions, and calls
// onProgress with every position the run reports.
class LogSink : public CloneSink {
public:
    QStringList lines;
    QStringList tables;
    int stopAfter = -1; // rows before a stop is asked for (-1: never)
    int asked = 0;
    std::function<void(qint64)> onProgress;
    void clearLog() override { lines.clear(); }
    void log(const QString& line) override { lines << line; }
    void setTable(const QString& t) override { tables << t; }
    void progressStart(qint64) override {}
    void progressSet(qint64 position) override {
        if (onProgress)
            onProgress(position);
    }
    void processEvents() override {}
    bool stopRequested() override { return stopAfter >= 0 && ++asked >= stopAfter; }
    std::string text() const { return lines.join(QLatin1Char('\n')).toStdString(); }
};

// Every row of a table in key order (or in the order of all its columns), values in script form.
QStringList tableRows(const QString& table, const QString& db);
qint64 rowCount(const QString& table, const QString& db);
// A single number a statement gives (a sequence's value, a count).
qint64 scalar(const QString& sql, const QString& db);
