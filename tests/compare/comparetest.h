// What the compare tests share: a sink that keeps everything, a table's rows in script form, and
// a script run as the Command page runs it.
#pragma once

#include "common/sqlnames.h"
#include "compare/ibtable.h"
#include "compare/tablecompare.h"
#include "engine/field.h"
#include "engine/query.h"
#include "exec/executor.h"

#include <gtest/gtest.h>
#include <string>

class RecordingSink : public CompareSink {
public:
    QStringList lines;
    QStringList messages;
    qint64 maximum = -1;
    qint64 position = -1;
    void addLines(const QStringList& l) override { lines += l; }
    void message(const QString& text) override { messages << text; }
    void progressStart(qint64 m) override { maximum = m; }
    void progressSet(qint64 p) override { position = p; }
    void processEvents() override {}
};

inline std::string str(const QStringList& l) {
    return l.join(QLatin1Char('\n')).toStdString();
}
inline std::string str(const QString& s) {
    return s.toStdString();
}

// The script without its comments: what would change the second database.
inline QStringList statements(const QStringList& script) {
    QStringList out;
    for (const QString& line : script)
        if (!line.startsWith(QStringLiteral("/*")))
            out << line;
    return out;
}

// Every row of a table (computed and array columns left out) in key order, each value in its
// script form.
inline QStringList tableRows(const QString& table, const QString& db) {
    const IbTable t = readIbTable(table, db);
    QStringList cols;
    for (const IbColumn& c : t.columns)
        if (c.comparable())
            cols << sqlName(c.name);
    QStringList keys;
    for (const QString& k : t.keyFields)
        keys << sqlName(k);
    Query q(QStringLiteral("rows"), db);
    q.setParamCheck(false);
    q.setSql(QStringLiteral("select ") + cols.join(QLatin1Char(',')) + QStringLiteral(" from ") +
             sqlName(table) + QStringLiteral(" order by ") + keys.join(QLatin1Char(',')));
    q.open();
    QStringList out;
    for (qsizetype r = 0; r < q.recordCount(); ++r) {
        QStringList values;
        for (int i = 0; i < q.fieldCount(); ++i)
            values << cols[i] + QLatin1Char('=') + compareValueText(*q.field(i), r);
        out << values.join(QLatin1String(" | "));
    }
    return out;
}

// Runs the script on the connection as the Command page does (Open && Exec): the executor cuts it
// into statements and commits each. Returns the error log.
inline QStringList runInExecutor(const QStringList& script, const QString& db,
                                 CommandCounters* counted = nullptr) {
    class Sink : public ExecutorSink {
    public:
        QStringList errors;
        void clearArchive() override {}
        void appendArchive(const QStringList&) override {}
        void clearErrorLog() override {}
        void appendErrorLog(const QStringList& l) override { errors += l; }
        void showResultPage(int) override {}
        void setRowsAffected(const QString&) override {}
        void showCounters(const CommandCounters&) override {}
        void progressStart(int, int) override {}
        void progressSet(int) override {}
        void progressEnd() override {}
        void processEvents() override {}
        void waiting() override {}
        QStringList reportError(std::exception_ptr e) override {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& x) {
                return {QString::fromUtf8(x.what())};
            } catch (...) {
                return {QStringLiteral("failed")};
            }
        }
        void selectOpened() override {}
        void queryClosed() override {}
    } sink;
    Query q(QStringLiteral("q_sql"), db);
    CommandCounters counters;
    const bool halt = false;
    CommandExecutor(q, counters, halt, sink).run(script, false, ExecutorOptions{});
    if (counted)
        *counted = counters;
    return sink.errors;
}
