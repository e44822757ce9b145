/*
 * Executes a script file through RunScriptFile and carries its events into the window's logs,
 * counters and gauge. The hooks put their entries into a ScriptFeed, and the drain step inside
 * runScriptFile empties it on each tick of runWhileHandlingEvents and once more after the run.
 * Widgets and counters are touched in drain and not in the hooks, which keeps them on the window's
 * thread.
 */
#include "app/velmor2.h"

// Open && Exec: the script file runs on another thread, as Exec's statements do, so the window
// keeps painting, shows the progress and the running time, and Halt stops it. What ran goes to
// the Executed log and the counters, what failed to the Error log with the engine's report.

#include "app/backgroundwork.h"
#include "common/interaction.h"
#include "exec/errorreport.h"
#include "exec/executor.h"
#include "exec/scriptrunner.h"
#include "framework/tdm.h"
#include "output/querymodel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <mutex>

namespace {

// What the worker hands to the window's thread: log entries in order, and how far it got.
struct ScriptFeed {
    // Done entries go to the Executed log, Failed and Note entries to the Error log. A Note is
    // neither numbered nor counted.
    enum class Kind { Done, Failed, Note };
    struct Entry {
        Kind kind = Kind::Done;
        QStringList lines;
    };
    // Guards the entries, the progress pair and schemaChanged while the worker is running.
    std::mutex mutex;
    std::vector<Entry> entries;
    qint64 line = 0;
    // Stays 0 until the first progress report, which drain takes as a sign to leave the gauge's
    // busy animation on.
    qint64 lines = 0;
    bool schemaChanged = false;
    QString summary;

    void add(Kind kind, QStringList lines) {
        const std::lock_guard lock(mutex);
        entries.push_back({kind, std::move(lines)});
    }
};

// The statement kind is read from the first six characters of its first line, so "  update T"
// counts as UPDATE. For other kinds a negative outcome.rows means there is no row count to report.
// An empty list yields an empty kind instead of failing.
QString resultLine(const QStringList& lines, const StepOutcome& outcome, const QString& end) {
    const QString kind = lines.value(0).trimmed().left(6).toUpper();
    if (kind == QLatin1String("UPDATE") || kind == QLatin1String("INSERT"))
        return QStringLiteral("/* %1 rows affected, end: %2 */").arg(outcome.affected).arg(end);
    if (outcome.rows >= 0)
        return QStringLiteral("/* %1 rows selected, end:  %2 */").arg(outcome.rows).arg(end);
    return QStringLiteral("/* Done, end: %1 */").arg(end);
}

QStringList withTerminator(QStringList lines) {
    if (!lines.isEmpty() && !lines.last().endsWith(QLatin1Char(';')))
        lines.last() += QLatin1Char(';');
    return lines;
}

// Minutes are not carried into hours: 125000 ms gives "Running 2:05" and 3725000 ms gives "Running
// 62:05".
QString runningText(qint64 ms) {
    const qint64 seconds = ms / 1000;
    return Tvelmor2fm::tr("Running %1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

void Tvelmor2fm::runScriptFile(const QString& file) {
    const BusyScope busy(this);
    halt_flag = false;
    m_fetchStop = false;
    // Both options are read here, before the worker starts, because the hooks must not touch check
    // boxes. A change made during the run has no effect on it.
    const bool history = cb_history->isChecked();
    const bool justTheSql = cb_justthesql->isChecked();
    // The data module's own query, not the window's q_sql that is emptied below.
    Query& query = Tdm::instance()->q_sql;
    // The grid's SELECT keeps its statement prepared, and a prepared statement holds its tables:
    // a DROP or RECREATE in the script would find them in use.
    if (ds_grid->query() == &q_sql)
        ds_grid->setQuery(nullptr);
    q_sql.setSql(QStringList());

    // The hooks keep references to this local, so none of them may be called after the function
    // returns.
    ScriptFeed feed;
    ScriptRunHooks hooks;
    hooks.quiet = true;
    hooks.halt = &m_fetchStop;
    hooks.done = [&feed](const ScriptStatement& s) {
        QStringList entry{
            QStringLiteral("/* #%1. command, start: %2 */").arg(QStringLiteral("%N")).arg(s.start)};
        entry << withTerminator(s.lines) << resultLine(s.lines, s.outcome, s.end);
        feed.add(ScriptFeed::Kind::Done, entry);
    };
    hooks.failed = [&feed, justTheSql](const QStringList& statement, std::exception_ptr error, bool unknown) {
        QStringList entry;
        // Without the log comments the entry begins with the statement itself, ready to be copied
        // and run again.
        if (!justTheSql)
            entry << QStringLiteral("/* #%N. command */");
        entry << withTerminator(statement);
        if (unknown)
            entry << QStringLiteral(
                "/* Outcome unknown: the connection was lost while this statement ran; it "
                "may have been stored. */");
        if (!justTheSql)
            entry << buildErrorReport(error, QDateTime::currentDateTime()).lines;
        feed.add(ScriptFeed::Kind::Failed, entry);
    };
    hooks.note = [&feed](const QString& line) { feed.add(ScriptFeed::Kind::Note, {line}); };
    hooks.schemaChanged = [&feed](const QString&) {
        const std::lock_guard lock(feed.mutex);
        // Just noted here; the window's schemaChanged() runs once after the script, however many
        // statements altered the schema.
        feed.schemaChanged = true;
    };
    hooks.progress = [&feed](const ScriptRunResult& r) {
        const std::lock_guard lock(feed.mutex);
        feed.line = r.line;
        feed.lines = r.lines;
    };
    hooks.show = [&feed](const QString& text) { feed.summary = text; };

    // Log entries are numbered on this thread, where the counters live.
    const auto drain = [&] {
        std::vector<ScriptFeed::Entry> entries;
        qint64 line = 0, lines = 0;
        {
            const std::lock_guard lock(feed.mutex);
            // Swapping under the lock takes all waiting entries at once, and the slower log
            // writing then happens without holding up the worker.
            entries.swap(feed.entries);
            line = feed.line;
            lines = feed.lines;
        }
        for (auto& e : entries) {
            if (e.kind == ScriptFeed::Kind::Note) {
                m_error->appendPlainText(e.lines.join(QLatin1Char('\n')));
                continue;
            }
            ++counters.total;
            const QString number = QString::number(counters.total);
            // The placeholder is looked for in the first line alone, where the hooks put it.
            e.lines.first().replace(QLatin1String("%N"), number);
            if (e.kind == ScriptFeed::Kind::Failed) {
                if (!history)
                    m_error->clear();
                m_error->appendPlainText(e.lines.join(QLatin1Char('\n')));
                ++counters.error;
            } else {
                if (!history)
                    m_archiv->clear();
                m_archiv->appendPlainText(e.lines.join(QLatin1Char('\n')));
                ++counters.done;
                counters.actual = counters.total;
            }
        }
        if (!entries.empty()) {
            // The newest entry decides which log comes to the front.
            pc_result->setCurrentIndex(entries.back().kind == ScriptFeed::Kind::Done ? 0 : 1);
            showCounters();
        }
        if (lines > 0) {
            // QProgressBar takes int, so larger line counts are capped rather than wrapped.
            Gauge1->setRange(0, int(std::min<qint64>(lines, INT_MAX)));
            Gauge1->setValue(int(std::min<qint64>(line, INT_MAX)));
        }
    };

    // An empty range shows the busy animation until the number of lines is known.
    Gauge1->setRange(0, 0);
    Gauge1->setVisible(true);
    m_statementRunning = true;
    const auto done = [this] {
        m_statementRunning = false;
        Gauge1->setVisible(false);
    };
    ScriptRunResult r;
    try {
        runWhileHandlingEvents([&] { r = RunScriptFile(file, query, hooks); },
                               [&](qint64 ms) {
                                   l_running->setText(runningText(ms));
                                   drain();
                               });
    } catch (...) {
        // Entries still waiting in the feed would be lost with it when the exception leaves, so
        // they are logged first.
        drain();
        done();
        throw;
    }
    // Picks up what arrived after the last tick.
    drain();
    done();
    if (feed.schemaChanged)
        schemaChanged();
    if (r.found)
        ui().information(r.summary);
}
