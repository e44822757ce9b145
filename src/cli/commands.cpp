/*
 * Carries out the aliases, sql, run, structure, check and data commands, one function each,
 * together with the helpers they share. A command that needs a database checks its argument count
 * first and then opens the working connection through WorkingDatabase, because some of what it
 * calls later finds the database through Tdm and not through a parameter. Results go to stdout or
 * to files, while counts, progress and failures go to stderr, so the output can be piped. Unusable
 * arguments leave as a CliError; the outcome of work that ran is summed up in the returned exit
 * code.
 */
#include "cli/commands.h"

#include "app/connectsteps.h"
#include "app/tablelist.h"
#include "cli/clierror.h"
#include "cli/resultwriter.h"
#include "common/generatedscript.h"
#include "common/sqlnames.h"
#include "common/textfile.h"
#include "common/writecheck.h"
#include "engine/connection.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "engine/session.h"
#include "exec/errorreport.h"
#include "exec/executor.h"
#include "exec/scriptrunner.h"
#include "exec/scriptsteps.h"
#include "framework/tdm.h"
#include "schema/dataorder.h"
#include "schema/datascript.h"
#include "schema/definitionline.h"
#include "schema/structure.h"
#include "schema/structurecheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

// The database name counts as an argument, so "sql DB STATEMENT" needs 2. Commands call this
// before they use positional.first() or at(1), which must not be reached on a shorter list.
// Surplus arguments pass unnoticed.
void needArguments(const CommandContext& c, int count, const QString& usage) {
    if (c.positional.size() < count)
        throw CliError(ExitUsage,
                       QCoreApplication::translate("velmor-cli", "usage: velmor-cli %1").arg(usage));
}

// The working connection of the program, opened on the command line's database.
struct WorkingDatabase {
    // Built on Tdm's d_alap, so the connection opened here is the one that later code finds there.
    CliDatabase db;
    WorkingDatabase(const CommandContext& c) : db(c.positional.first(), Tdm::instance()->d_alap, c.database) {
        // Opening comes first: if it throws, Tdm keeps the engine kind and database name it had
        // before.
        db.open();
        Tdm::instance()->workingEngineKind = db.driverName().toUpper();
        Tdm::instance()->workingDbName = c.positional.first();
    }
};

// "script.sql: 12000 statements, 3 failed" kept up to date on one line of a terminal; nothing when
// stderr is a file or a pipe (a cron job's log stays clean) or with --quiet.
class ProgressLine {
public:
    ProgressLine(Verbosity verbosity, const QString& what)
        : m_on(verbosity != Verbosity::Quiet && isatty(fileno(stderr))), m_what(what) {
        m_clock.start();
    }
    // Redraws at most about five times a second. m_last starts at 0, so nothing is drawn in the
    // first 200 ms and a script that ends sooner leaves no progress line. The leading CR takes the
    // cursor back to the start, so each text overwrites the one before.
    void show(int done, int failed) {
        if (!m_on || m_clock.elapsed() < m_last + 200)
            return;
        m_last = m_clock.elapsed();
        const QByteArray text =
            (QLatin1Char('\r') + QCoreApplication::translate("velmor-cli", "%1: %2 statements, %3 failed"))
                .arg(m_what)
                .arg(done)
                .arg(failed)
                .toUtf8();
        fwrite(text.constData(), 1, size_t(text.size()), stderr);
        fflush(stderr);
        m_shown = true;
    }
    // Ends the line only if one was drawn: the next message then starts on a fresh line, and a run
    // without progress gets no blank one.
    void done() {
        if (m_shown)
            fputc('\n', stderr);
    }

private:
    bool m_on;
    QString m_what;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    bool m_shown = false;
};

// Ctrl+C while scripts run: the run stops before its next statement, a statement working on
// the server is cancelled there, the summary is printed. A second Ctrl+C ends the program at once.
std::atomic<bool> interruptRequested{false};

// Only sets an atomic flag and restores the default action, as little else is allowed inside a
// signal handler. The restored default is what makes the second press end the process; cancelling
// is left to the watcher thread of ScriptInterrupt.
extern "C" void onInterrupt(int) {
    interruptRequested.store(true);
    std::signal(SIGINT, SIG_DFL);
}

// Installs the handler for its own lifetime and runs a thread that turns the flag into a cancel on
// the server. The flag and the handler belong to the whole process, so only one of these objects
// may be alive at a time.
class ScriptInterrupt {
public:
    explicit ScriptInterrupt(Connection& connection) : m_connection(connection) {
        // Cleared before the handler is installed, so that a press arriving right after the
        // installation cannot be wiped out.
        interruptRequested.store(false);
        m_previous = std::signal(SIGINT, onInterrupt);
        // Cancelling talks to the client library, which a signal handler must not do.
        m_watcher = std::thread([this] {
            // The poll makes the cancel follow the key press within about 50 ms. The thread
            // cancels once and ends; not starting the next statement is up to the script runner,
            // which is given the same flag.
            while (!m_over.load()) {
                if (interruptRequested.load()) {
                    m_connection.cancelRunningStatement();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~ScriptInterrupt() {
        // The thread uses m_over and m_connection through this object, so it has to be joined
        // before the object goes. Destroying a std::thread that is still joinable would also
        // terminate the program.
        m_over.store(true);
        m_watcher.join();
        // std::signal returned SIG_ERR if the handler could not be installed. That value is no
        // handler to put back, so the default action takes its place.
        std::signal(SIGINT, m_previous == SIG_ERR ? SIG_DFL : m_previous);
    }
    ScriptInterrupt(const ScriptInterrupt&) = delete;
    ScriptInterrupt& operator=(const ScriptInterrupt&) = delete;
    // Gives the live flag, not a copy: runScripts passes its address to the hooks, so a press is
    // seen in the middle of a script.
    const std::atomic<bool>& requested() const { return interruptRequested; }

private:
    Connection& m_connection;
    void (*m_previous)(int) = SIG_DFL;
    std::atomic<bool> m_over{false};
    std::thread m_watcher;
};

QStringList tablesOf(CliDatabase& db) {
    Query q(QStringLiteral("q_clitables"));
    return readTableList(db.driverName(), db.argument(), q, false).tables;
}

} // namespace

void writeLinesOut(const QStringList& lines, const QString& output) {
    if (!output.isEmpty()) {
        // A true result means that the file was written in UTF-8 instead of the configured
        // encoding. This is told even with --quiet, since it changes how the file must be read.
        if (writeGeneratedScript(output, lines))
            printErr(QCoreApplication::translate("velmor-cli",
                                                 "%1: written in UTF-8, as %2 cannot hold all of its text")
                         .arg(output, defaultTextEncoding()));
        return;
    }
    // The last line gets a line end too, so an empty list would still print one blank line;
    // runAliases therefore does not call this without lines.
    const QByteArray bytes = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    fflush(stdout);
}

bool statementReturnsRows(const QString& sql) {
    static const QRegularExpression comments(QStringLiteral("(/\\*.*?\\*/|--[^\\n]*\\n)"),
                                             QRegularExpression::DotMatchesEverythingOption);
    QString text = sql;
    text.replace(comments, QStringLiteral(" "));
    // 40 characters hold even the longest entry below, and a long statement need not be
    // upper-cased whole.
    const QString head = text.trimmed().left(40).toUpper();
    // These are plain prefixes with no test for the end of the word; the blank after DESC keeps it
    // from matching longer words. An INSERT or UPDATE matches none of them, so runSql executes it
    // and reports the affected rows.
    for (const char* word :
         {"SELECT", "WITH", "SHOW", "DESCRIBE", "DESC ", "EXPLAIN", "EXECUTE PROCEDURE", "VALUES"})
        if (head.startsWith(QLatin1String(word)))
            return true;
    return false;
}

int runAliases(const CommandContext&) {
    Session& s = Session::instance();
    QStringList lines;
    for (const auto& name : s.aliases().names()) {
        const AliasDef* a = s.aliases().find(name);
        lines << name + QLatin1Char('\t') + a->driver;
    }
    if (!lines.isEmpty())
        writeLinesOut(lines, QString());
    return ExitOk;
}

int runSql(const CommandContext& c) {
    needArguments(c, 2, QStringLiteral("sql DB \"STATEMENT\" [--format text|csv|tsv]"));
    ResultFormat format = ResultFormat::Text;
    // Checked before the connection is opened, so a mistyped format runs nothing on the server.
    // Without --format the result stays text.
    if (!c.format.isEmpty() && !parseResultFormat(c.format, format))
        throw CliError(
            ExitUsage,
            QCoreApplication::translate("velmor-cli", "unknown format %1 (text, csv or tsv)").arg(c.format));
    WorkingDatabase w(c);
    Query q(QStringLiteral("q_cli"));
    q.setParamCheck(false);
    q.setSql(c.positional.at(1));
    try {
        if (statementReturnsRows(c.positional.at(1))) {
            // Rows go to stdout and their count to stderr, so redirecting stdout to a file
            // captures the data alone.
            ResultWriter out(stdout, format);
            const qint64 rows = out.write(q);
            if (c.verbosity != Verbosity::Quiet)
                printErr(QCoreApplication::translate("velmor-cli", "%1 rows").arg(rows));
        } else {
            const qint64 affected = q.execSql();
            if (c.verbosity != Verbosity::Quiet)
                printErr(QCoreApplication::translate("velmor-cli", "Rows affected: %1").arg(affected));
        }
    } catch (...) {
        // A failing statement is told even with --quiet. A failed connection does not come this
        // way: WorkingDatabase is built before the try block, so its error goes on to the caller.
        const ErrorReport report = buildErrorReport(std::current_exception(), QDateTime::currentDateTime());
        QString text = report.messageText;
        // A bare CR would make a terminal draw the lines of the message over each other.
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        printErr(text.trimmed());
        return exitCodeOf(std::current_exception());
    }
    return ExitOk;
}

// Runs the scripts in the order given, on one connection and with one query. A script that is
// missing or ends in an error of ours does not stop the job; only a halted run does. The exit code
// keeps the gravest outcome of the whole list.
int runScripts(const CommandContext& c) {
    needArguments(c, 2, QStringLiteral("run DB SCRIPT..."));
    WorkingDatabase w(c);
    Query q(QStringLiteral("q_cliscript"));
    // One object spans all the scripts, so a press between two of them still counts. Being
    // declared last, it is destroyed first on every way out, and its thread ends before the query
    // and the database go.
    const ScriptInterrupt interrupt(Tdm::instance()->d_alap);
    int exitCode = ExitOk;
    for (const auto& script : c.positional.mid(1)) {
        ScriptRunHooks hooks;
        hooks.quiet = true;
        hooks.bail = c.bail;
        hooks.halt = &interrupt.requested();
        hooks.renameWhenDone = !c.keepName;
        // This hook only reports. The exit code is taken from the counts in ScriptRunResult, so a
        // failure still shows there with --quiet.
        hooks.failed = [&](const QStringList& statement, std::exception_ptr error, bool unknown) {
            if (c.verbosity == Verbosity::Quiet)
                return;
            printErr((unknown ? QStringLiteral("unknown: ") : QStringLiteral("failed: ")) +
                     statement.join(QLatin1Char('\n')));
            for (const auto& line : ScriptSteps::errorLines(error))
                printErr(QStringLiteral("  ") + line);
            if (unknown)
                printErr(QCoreApplication::translate(
                    "velmor-cli", "  the connection was lost while it ran: it may have been stored"));
        };
        hooks.note = [&](const QString& line) {
            if (c.verbosity != Verbosity::Quiet)
                printErr(line);
        };
        if (c.verbosity == Verbosity::Verbose)
            hooks.done = [](const ScriptStatement& s) {
                const QString head = s.lines.join(QLatin1Char(' ')).simplified().left(60);
                // A negative number means that there is no such count, and rows are tested first:
                // rows -1 with affected 3 gives "3 rows affected", and both negative gives "done".
                const QString what =
                    s.outcome.rows >= 0
                        ? QCoreApplication::translate("velmor-cli", "%1 rows selected").arg(s.outcome.rows)
                    : s.outcome.affected >= 0 ? QCoreApplication::translate("velmor-cli", "%1 rows affected")
                                                    .arg(s.outcome.affected)
                                              : QStringLiteral("done");
                printErr(QStringLiteral("ok: %1 (%2)").arg(head, what));
            };
        hooks.show = [&](const QString& text) {
            if (c.verbosity != Verbosity::Quiet) {
                QString t = text;
                t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
                printErr(t.trimmed());
            }
        };
        ScriptRunResult r;
        try {
            ProgressLine line(c.verbosity, script);
            // The hook holds a reference to line, which dies with the try block, so the hooks must
            // not be used once RunScriptFile has returned.
            hooks.progress = [&line](const ScriptRunResult& so) { line.show(so.executed, so.failed); };
            r = RunScriptFile(script, q, hooks);
            line.done();
        } catch (const AppError& e) {
            printErr(QStringLiteral("%1: %2").arg(script, e.message()));
            // The higher code wins: 1 from an earlier script and 3 from this one give 3.
            exitCode = std::max(exitCode, exitCodeOf(std::current_exception()));
            continue;
        }
        if (!r.found) {
            printErr(QCoreApplication::translate("velmor-cli", "%1: no such file").arg(script));
            exitCode = ExitError;
            continue;
        }
        // A halted run counts as failed even if every statement that did run succeeded, and so
        // does an error reported at the finish.
        const bool failed = r.failed > 0 || r.unknown > 0 || r.halted || !r.finishError.isEmpty();
        // Raised only from ExitOk: if the first script was missing the code is already 3, and a
        // bad statement in the second must not lower it to 1.
        if (failed && exitCode == ExitOk)
            exitCode = ExitFailed;
        // Ctrl+C and --bail stop the whole job: later scripts are not started.
        if (r.halted) {
            for (const auto& rest : c.positional.mid(c.positional.indexOf(script) + 1))
                printErr(QCoreApplication::translate("velmor-cli", "%1: not run").arg(rest));
            break;
        }
    }
    return exitCode;
}

// The script is built completely before anything is written, so an error while the database is
// being read leaves an existing output file as it was.
int runStructure(const CommandContext& c) {
    needArguments(c, 1, QStringLiteral("structure DB [--part before|after|all] [-o FILE]"));
    StructurePart part = StructurePart::All;
    if (!parseStructurePart(c.part, part))
        throw CliError(
            ExitUsage,
            QCoreApplication::translate("velmor-cli", "unknown part %1 (before, after or all)").arg(c.part));
    // A script of a big database takes long: an output it cannot go to is refused first.
    if (!c.output.isEmpty())
        if (const QString why = writeProblem(c.output); !why.isEmpty())
            throw CliError(
                ExitError,
                QCoreApplication::translate("velmor-cli", "Cannot write %1: %2").arg(c.output, why));
    WorkingDatabase w(c);
    StructureInput in;
    in.part = part;
    in.dbName = c.positional.first();
    in.driverName = w.db.driverName();
    in.infoLines = ConnectSteps::aliasInfoLines(in.dbName, in.driverName, w.db.connection().params());
    in.tables = tablesOf(w.db);
    // Sorted regardless of case, so the order in which the server lists its tables does not shape
    // the script.
    in.tables.sort(Qt::CaseInsensitive);
    Query probe(QStringLiteral("q_tabla"));
    writeLinesOut(BuildStructureScript(in, probe), c.output);
    return ExitOk;
}

int runCheck(const CommandContext& c) {
    needArguments(c, 2, QStringLiteral("check DB FILE [--update]"));
    const QString file = c.positional.at(1);
    if (!QFileInfo::exists(file))
        throw CliError(ExitError, QCoreApplication::translate("velmor-cli", "%1: no such file").arg(file));
    WorkingDatabase w(c);
    QStringList statements;
    // Gets no connection as an argument, so the working database has to be open by now. False
    // means a file that cannot be read; differences are told only through the statements.
    if (!CompareStructure(file, statements))
        throw CliError(ExitError, QCoreApplication::translate("velmor-cli", "%1: cannot be read").arg(file));
    bool differs = false;
    for (const auto& line : statements) {
        const QString t = line.trimmed();
        if (!t.isEmpty() && !t.startsWith(QLatin1String("/*")) && !t.startsWith(QLatin1String("--")))
            differs = true;
    }
    // Without --update the statements are only written out, and ExitFailed tells a calling job
    // that there were differences. With --update but no difference, nothing is executed.
    if (!c.update || !differs) {
        if (differs || c.verbosity == Verbosity::Verbose)
            writeLinesOut(statements, c.output);
        return differs ? ExitFailed : ExitOk;
    }
    ConsoleExecutorSink sink(c.verbosity);
    CommandCounters counters;
    // Stays false for the whole run: no ScriptInterrupt is set up here, so the list is not halted
    // from this side.
    const bool halt = false;
    CommandExecutor exec(Tdm::instance()->q_sql, counters, halt, sink);
    ExecutorOptions options;
    // Each drop runs with its re-creation as one statement, so a failing re-creation loses nothing.
    exec.run(atomicDropCreatePairs(statements), false, options);
    if (c.verbosity != Verbosity::Quiet)
        printErr(QCoreApplication::translate("velmor-cli", "%1 statements run, %2 failed")
                     .arg(counters.done)
                     .arg(counters.error));
    // After an update the failed statements decide, not the fact that there were differences: 5
    // run and 0 failed gives ExitOk.
    return counters.error > 0 ? ExitFailed : ExitOk;
}

// Writes the rows of the named tables as insert scripts, one file for each table or one for all.
// Every name is checked before the first file is touched, so a mistyped one leaves no partial set
// behind.
int runData(const CommandContext& c) {
    needArguments(c, 2, QStringLiteral("data DB TABLE... [-o FILE|FOLDER] [--one-file] [--with-delete]"));
    if (c.oneFile && c.output.isEmpty())
        throw CliError(ExitUsage, QStringLiteral("--one-file needs -o FILE"));
    WorkingDatabase w(c);
    const QStringList known = tablesOf(w.db);
    QStringList tables;
    for (const auto& t : c.positional.mid(1)) {
        const QString upper = t.toUpper();
        if (!known.contains(upper, Qt::CaseInsensitive) && !known.contains(t))
            throw CliError(
                ExitUsage,
                QCoreApplication::translate("velmor-cli", "%1 has no table %2").arg(c.positional.first(), t));
        // A name listed exactly as typed is kept, which matters for mixed-case tables; otherwise
        // the upper-case form is used, so "customer" finds CUSTOMER.
        tables << (known.contains(t) ? t : upper);
    }
    // Empty only with --one-file, where -o names the file itself. Otherwise it is the -o folder or
    // the current one, and a folder that does not exist is refused, not created.
    const QString folder = c.oneFile ? QString() : (c.output.isEmpty() ? QDir::currentPath() : c.output);
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        throw CliError(ExitUsage,
                       QCoreApplication::translate(
                           "velmor-cli", "%1 is not a folder (several files are written; --one-file for one)")
                           .arg(folder));
    // Referenced tables first, so the file (or the files, run in the order listed) loads with
    // the foreign keys in force; what the script relies on stands in its head comment.
    const bool firebird = w.db.driverName().compare(QLatin1String("INTRBASE"), Qt::CaseInsensitive) == 0;
    const DataScriptPlan plan = planDataScripts(tables, firebird);
    Query q(QStringLiteral("q_clidata"));
    q.setParamCheck(false);
    // Turns true once the single file has received rows. If table A is empty and B has rows, B
    // still starts the file and brings the head comment.
    bool appendNext = false;
    for (const auto& table : plan.tables) {
        q.setSql(QStringList{QStringLiteral("Select *"),
                             QStringLiteral("From ") + (firebird ? sqlName(table) : table)});
        const QString file = c.oneFile ? c.output : QDir(folder).filePath(table + QStringLiteral(".sql"));
        const QFileInfo before(file);
        // Whether rows were written is read off the file: its time and size are folded into one
        // number and compared after the call, with -1 standing for no file.
        const qint64 stampBefore =
            before.exists() ? before.lastModified().toMSecsSinceEpoch() ^ before.size() : -1;
        // One file deletes every table first, children before parents.
        const QStringList head = appendNext                  ? QStringList()
                                 : c.oneFile && c.withDelete ? plan.headWithDeletes()
                                                             : plan.head;
        // The delete flag is for separate files only. In a single file the deletes stand in the
        // head, because deleting a parent just before its own rows could fail while old child rows
        // still refer to it.
        WriteInsertScript(q, file, table, c.withDelete && !c.oneFile, appendNext, head);
        const QFileInfo after(file);
        const bool written =
            after.exists() && (after.lastModified().toMSecsSinceEpoch() ^ after.size()) != stampBefore;
        // With separate files this stays false, so each of them starts anew with its own head.
        if (c.oneFile && written)
            appendNext = true;
        if (c.verbosity != Verbosity::Quiet)
            printErr(
                written
                    ? QStringLiteral("%1 -> %2").arg(table, file)
                    : QCoreApplication::translate("velmor-cli", "%1: no rows, nothing written").arg(table));
    }
    return ExitOk;
}
