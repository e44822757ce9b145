#include "exec/executor.h"

#include "engine/query.h"
#include "exec/statementcut.h"

#include <QDateTime>

QString logTime() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss")); }

CommandExecutor::CommandExecutor(Query& query, CommandCounters& counters, const bool& haltFlag, ExecutorSink& sink)
    : m_query(query), m_counters(counters), m_halt(haltFlag), m_sink(sink) {}

RunEnd CommandExecutor::run(const QStringList& commandLines, bool allMode, const ExecutorOptions& options) {
    m_buffer.clear();
    bool inComment = false;
    QString terminator = QStringLiteral(";");
    const int count = int(commandLines.size());
    m_sink.progressStart(1, count);
    int position = 1;
    RunEnd end = RunEnd::Completed;
    for (int i = 0; i < count; ++i) {
        if (m_halt) {
            end = RunEnd::Halted;
            break;
        }
        const QString& original = commandLines[i];
        QString line = original.trimmed();
        if (!options.enableComments) {
            const auto c = StatementCut::stripComments(line, inComment);
            if (!c.textBeforeOpenComment.isEmpty())
                m_buffer << c.textBeforeOpenComment;
            line = c.line;
        }
        const bool last = i == count - 1;
        QString newTerminator;
        if (!inComment && StatementCut::isSetTerm(line, terminator, newTerminator)) {
            // A directive for us, not a statement for the server.
            terminator = newTerminator;
            if (last && !m_buffer.isEmpty() && !execute(original, options)) {
                end = RunEnd::Aborted;
                break;
            }
        } else {
            if (!inComment && !line.isEmpty()) {
                m_buffer << line;
                if (terminator == QLatin1String(";") && StatementCut::startsTriggerBody(line, m_buffer.size()))
                    allMode = true;
            }
            bool run = false;
            if (terminator != QLatin1String(";")) {
                if (!inComment && !line.isEmpty() && line.endsWith(terminator)) {
                    QString& tail = m_buffer.last();
                    tail.chop(terminator.size());
                    tail = tail.trimmed();
                    if (tail.isEmpty())
                        m_buffer.removeLast();
                    run = true;
                } else {
                    run = last && !inComment;
                }
            } else if (line.endsWith(QLatin1Char(';')) && !allMode) {
                run = true;
            } else {
                run = last && !inComment;
            }
            if (run && !execute(original, options)) {
                end = RunEnd::Aborted;
                break;
            }
        }
        m_sink.progressSet(++position);
        if (position % 10 == 0)
            m_sink.processEvents();
    }
    m_sink.progressEnd();
    m_buffer.clear();
    return end;
}

bool CommandExecutor::execute(const QString& currentLine, const ExecutorOptions& options) {
    if (m_buffer.isEmpty())
        return true;
    m_query.close();
    m_sink.queryClosed();
    m_query.setParamCheck(false);
    m_query.setSql(m_buffer);
    m_sink.setRowsAffected(QStringLiteral("0"));
    ++m_counters.total;
    const qint32 number = m_counters.total;
    // The logged copy ends with ";" so that it can be cut again (not doubled when the statement
    // already ended with one on an earlier line).
    if (!currentLine.contains(QLatin1Char(';')) && !m_buffer.last().endsWith(QLatin1Char(';')))
        m_buffer.last() += QLatin1Char(';');
    const QString start = logTime();
    const QString kind = m_buffer.first().left(6).toUpper();
    try {
        QString result;
        if (kind == QLatin1String("SELECT")) {
            m_sink.runStatement([this] { m_query.open(); });
            m_sink.selectOpened();
            m_query.first();
            const QString endTime = logTime();
            const QString rows = QString::number(m_query.recordCount());
            m_sink.setRowsAffected(rows);
            result = QStringLiteral("/* ") + rows + QStringLiteral(" rows selected, end:  ") + endTime + QStringLiteral(" */");
        } else {
            qint64 affected = 0;
            m_sink.runStatement([this, &affected] { affected = m_query.execSql(); });
            const QString endTime = logTime();
            m_sink.setRowsAffected(QString::number(std::max<qint64>(affected, 0)));
            if (kind == QLatin1String("UPDATE") || kind == QLatin1String("INSERT")) {
                result = QStringLiteral("/* ") + QString::number(affected) + QStringLiteral(" rows affected, end: ") +
                         endTime + QStringLiteral(" */");
                if (options.reportUnaffected && affected <= 0)
                    m_sink.appendErrorLog(QStringList{QStringLiteral("/* #%1. command */").arg(number)} + m_buffer);
            } else {
                result = QStringLiteral("/* Done, end: ") + endTime + QStringLiteral(" */");
            }
        }
        m_buffer << result;
        if (!options.history)
            m_sink.clearArchive();
        m_sink.appendArchive(QStringList{QStringLiteral("/* #%1. command, start: %2 */").arg(number).arg(start)} +
                             m_buffer);
        m_sink.showResultPage(0);
        ++m_counters.done;
        m_counters.actual = m_counters.total;
        m_sink.showCounters(m_counters);
        m_buffer.clear();
        if (options.stepByStep)
            m_sink.waiting();
        return true;
    } catch (...) {
        const QStringList errLines = m_sink.reportError(std::current_exception());
        if (!options.history)
            m_sink.clearErrorLog();
        QStringList entry;
        if (!options.justTheSql)
            entry << QStringLiteral("/* #%1. command */").arg(number);
        entry << m_buffer;
        if (!options.justTheSql)
            entry << errLines;
        m_sink.appendErrorLog(entry);
        m_sink.showResultPage(1);
        ++m_counters.error;
        m_sink.showCounters(m_counters);
        m_buffer.clear();
        return !options.abortAfterError;
    }
}
