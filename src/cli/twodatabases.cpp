// The commands that work on two databases (compare, clone) and the export of a statement's rows.
#include "cli/clierror.h"
#include "cli/commands.h"
#include "clone/dbclone.h"
#include "common/interaction.h"
#include "common/textfile.h"
#include "common/writecheck.h"
#include "compare/tablecompare.h"
#include "engine/configfiles.h"
#include "engine/connection.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "engine/session.h"
#include "framework/tdm.h"
#include "output/export.h"
#include "output/exportfile.h"
#include "output/exportstream.h"
#include "schema/datascript.h"

#include <QFileInfo>
#include <cstdio>

namespace {

// A connection of the session's registry under one of the program's own names (db1, dbo ...).
struct NamedConnection {
    // The registry is given this member's address, so the object must stay in place until the
    // destructor removes it. Both commands declare it before the CliDatabase that uses the
    // connection, so it is destroyed after that one.
    Connection connection;
    explicit NamedConnection(const QString& name) : connection(name) {
        Session::instance().registerConnection(&connection);
    }
    // An exception leaving a destructor would end the program, so a failing close is swallowed;
    // the registry entry is then removed in either case, while the connection member still exists.
    ~NamedConnection() {
        try {
            connection.close();
        } catch (...) {
        }
        Session::instance().unregisterConnection(&connection);
    }
};

// The commands call this before open(), so a database of another driver ends in a usage error
// without being opened. The driver name is compared in upper case.
void requireFirebird(const CliDatabase& db, const QString& job) {
    if (db.driverName().toUpper() != QLatin1String("INTRBASE"))
        throw CliError(
            ExitUsage,
            QStringLiteral("%1 works on Firebird databases; %2 is not one").arg(job, db.argument()));
}

// What the clone compares to tell the two sides apart: the file or server path.
QString databasePath(const CliDatabase& db) {
    if (!db.isAlias())
        return db.argument();
    const AliasDef* alias = Session::instance().aliases().find(db.argument());
    // An alias that cannot be found falls back to the argument as typed, so the caller still gets
    // a text to compare.
    return alias ? paramValue(alias->params, QStringLiteral("SERVER NAME")) : db.argument();
}

// Keeps the two outputs of a comparison apart: result lines are collected for runCompare to write
// once the comparison has returned, while messages go to stderr at once. Quiet silences the
// messages only, never the collected lines.
class CollectingCompareSink : public CompareSink {
public:
    explicit CollectingCompareSink(Verbosity v) : m_verbosity(v) {}
    void addLines(const QStringList& lines) override { m_lines << lines; }
    void message(const QString& text) override {
        if (m_verbosity != Verbosity::Quiet)
            printErr(text);
    }
    void progressStart(qint64) override {}
    void progressSet(qint64) override {}
    void processEvents() override {}
    QStringList m_lines;

private:
    Verbosity m_verbosity;
};

class ConsoleCloneSink : public CloneSink {
public:
    explicit ConsoleCloneSink(Verbosity v) : m_verbosity(v) {}
    void clearLog() override {}
    void log(const QString& line) override {
        if (m_verbosity != Verbosity::Quiet)
            printErr(line);
        // Kept under Quiet too: runClone searches these lines for "failed", "skipped:" and "not
        // made: " to choose the exit code, so the wording of the clone's log lines matters to
        // scripts that call the program.
        m_log << line;
    }
    void setTable(const QString&) override {}
    void progressStart(qint64) override {}
    void progressSet(qint64) override {}
    void processEvents() override {}
    bool stopRequested() override { return false; }
    QStringList m_log;

private:
    Verbosity m_verbosity;
};

} // namespace

bool scriptHasStatements(const QStringList& lines) {
    bool inComment = false;
    for (const auto& line : lines) {
        QString t = line.trimmed();
        while (!t.isEmpty()) {
            if (inComment) {
                const qsizetype end = t.indexOf(QStringLiteral("*/"));
                // The comment goes on past this line: inComment stays set, and the next line is
                // searched for the end first.
                if (end < 0) {
                    t.clear();
                    break;
                }
                t = t.mid(end + 2).trimmed();
                inComment = false;
            } else if (t.startsWith(QStringLiteral("/*"))) {
                inComment = true;
                t = t.mid(2);
            } else if (t.startsWith(QStringLiteral("--"))) {
                t.clear();
            } else {
                return true;
            }
        }
    }
    return false;
}

// Compares the named tables, or with --all the main database's tables, and turns the result into
// an exit code. The names db1 and db2 are how the comparison finds the two connections, so they
// must match those registered here.
int runCompare(const CommandContext& c) {
    // With --all exactly two arguments are accepted, since table names would contradict it;
    // without it at least one table must follow the two databases.
    if (c.positional.size() < (c.all ? 2 : 3) || (c.all && c.positional.size() > 2))
        throw CliError(ExitUsage, QStringLiteral("usage: velmor-cli compare MAIN SECOND (TABLE... | --all) "
                                                 "[--exact] [-o FILE]"));
    NamedConnection db1(QStringLiteral("db1"));
    NamedConnection db2(QStringLiteral("db2"));
    CliDatabase main(c.positional.at(0), db1.connection, c.database);
    CliDatabase second(c.positional.at(1), db2.connection, c.database);
    requireFirebird(main, QStringLiteral("compare"));
    requireFirebird(second, QStringLiteral("compare"));
    main.open();
    second.open();
    CollectingCompareSink sink(c.verbosity);
    QStringList tables = c.positional.mid(2);
    bool tablesDiffer = false;
    if (c.all) {
        tables = compareTableNames(QStringLiteral("db1"));
        const QStringList inMain(tables);
        // The list to compare comes from the main database alone, so tables found only in the
        // second one have to be looked for here. They are reported and make the command fail even
        // when all the compared tables are equal.
        for (const QString& t : compareTableNames(QStringLiteral("db2")))
            if (!inMain.contains(t)) {
                tablesDiffer = true;
                sink.message(QStringLiteral("%1: only in the second database, not compared").arg(t));
            }
    }
    CompareOptions options;
    options.exact = c.exact;
    const CompareResult result =
        CompareTables(tables, sink, options, QStringLiteral("db1"), QStringLiteral("db2"));
    // The difference lines go to the output first; the summary goes through message(), so it stays
    // out of the result and disappears under Quiet.
    writeLinesOut(sink.m_lines, c.output);
    for (const QString& line : result.summary)
        sink.message(line);
    return result.total.equal() && !tablesDiffer ? ExitOk : ExitFailed;
}

// Checks the arguments, fills the options and leaves the copying to CloneRun, which finds the
// connections by the names dbo and dbc. The exit code then comes from how the run ended and from
// what it logged.
int runClone(const CommandContext& c) {
    if (c.positional.size() < 2)
        throw CliError(
            ExitUsage,
            QStringLiteral(
                "usage: velmor-cli clone SOURCE TARGET [TABLE...] [--create-tables] [--create-fields] "
                "[--generators]"));
    NamedConnection dbo(QStringLiteral("dbo"));
    NamedConnection dbc(QStringLiteral("dbc"));
    CliDatabase source(c.positional.at(0), dbo.connection, c.database);
    CliDatabase target(c.positional.at(1), dbc.connection, c.database);
    requireFirebird(source, QStringLiteral("clone"));
    requireFirebird(target, QStringLiteral("clone"));
    source.open();
    target.open();
    CloneOptions o;
    o.sourcePath = databasePath(source);
    o.targetPath = databasePath(target);
    o.createTables = c.createTables;
    o.createFields = c.createFields;
    o.moveGenerators = c.generators;
    const QStringList all = CloneSourceTables(QStringLiteral("dbo"), false);
    const QStringList wanted = c.positional.mid(2);
    // A name is accepted as typed or in upper case, so "customer" finds CUSTOMER. An unknown table
    // stops the command here, before CloneRun has touched the target.
    for (const auto& w : wanted)
        if (!all.contains(w) && !all.contains(w.toUpper()))
            throw CliError(ExitUsage, QStringLiteral("%1 has no table %2").arg(source.argument(), w));
    // The whole list of source tables is handed over, each with a flag telling whether it was
    // asked for; with no table on the command line all the flags are true.
    for (const auto& t : all)
        o.tables.push_back({t, wanted.isEmpty() || wanted.contains(t) || wanted.contains(t.toLower())});
    ConsoleCloneSink sink(c.verbosity);
    const CloneEnd end = CloneRun(o, sink);
    // A run that never began is an error, while one that began and did not complete counts as
    // failed, so a script can tell the two apart.
    if (end == CloneEnd::NotStarted)
        return ExitError;
    if (end != CloneEnd::Completed)
        return ExitFailed;
    // A failing row or a skipped table is logged; the exit code says so to a script.
    for (const auto& line : sink.m_log)
        if (line.contains(QStringLiteral("failed"), Qt::CaseInsensitive) ||
            line.contains(QStringLiteral("skipped:")) || line.startsWith(QStringLiteral("not made: ")))
            return ExitFailed;
    return ExitOk;
}

namespace {
// Rows held at a time by an export: enough that the per-chunk work costs nothing.
constexpr qsizetype cliExportChunkRows = 10000;
} // namespace

// Writes the rows of one statement to a file whose extension picks the format. The extension and
// the target file are checked before the database is opened, and the SQL format takes its own path
// because it is written as a script, not through an ExportStream.
int runExport(const CommandContext& c) {
    if (c.positional.size() < 2 || c.output.isEmpty())
        throw CliError(ExitUsage, QStringLiteral("usage: velmor-cli export DB \"SELECT ...\" -o FILE"));
    const QString ext = exportExtension(c.output);
    static const QStringList known = {
        QStringLiteral(".XLSX"), QStringLiteral(".XLSM"), QStringLiteral(".XLS"), QStringLiteral(".DBF"),
        QStringLiteral(".DB"),   QStringLiteral(".TXT"),  QStringLiteral(".SQL")};
    if (!known.contains(ext))
        throw CliError(
            ExitUsage,
            QStringLiteral("%1: the extension decides the format: .xlsx, .xls, .dbf, .db, .txt or .sql")
                .arg(c.output));
    // Refused before the database is opened and the statement run: the result would have
    // nowhere to go.
    if (const QString why = writeProblem(c.output); !why.isEmpty())
        throw CliError(ExitError, QStringLiteral("Cannot write %1: %2").arg(c.output, why));
    CliDatabase db(c.positional.first(), Tdm::instance()->d_alap, c.database);
    db.open();
    Query q(QStringLiteral("q_cliexport"));
    // With parameter checking off, a colon in the user's statement is left alone and not taken for
    // a parameter.
    q.setParamCheck(false);
    q.setSql(c.positional.at(1));
    const QString table = dataScriptTableName(q.sql(), QStringLiteral("q_cliexport"));
    if (ext == QLatin1String(".SQL")) {
        WriteInsertScript(q, c.output, table, false, false);
    } else {
        // The rows go to the file chunk by chunk as they are read: memory stays at one chunk.
        std::unique_ptr<ExportStream> out;
        // The callback runs once per chunk and the stream is made on the first call, so a
        // statement that delivers no chunk creates no stream. It must not be made again later, as
        // the following chunks are added to the same one.
        q.openChunked(cliExportChunkRows, [&] {
            if (!out)
                out = createExportStream(c.output, table, nullptr);
            out->addRows(q);
        });
        // No chunk arrived, so there is no stream to finish and finish() below would go through a
        // null pointer. An empty result is not a failure: the exit code stays ExitOk.
        if (!out) {
            if (c.verbosity != Verbosity::Quiet)
                printErr(QStringLiteral("no rows, nothing written"));
            return ExitOk;
        }
        // Called once, after the last chunk; an exception while reading or writing leaves the
        // function before this point.
        out->finish();
    }
    if (c.verbosity != Verbosity::Quiet)
        printErr(QFileInfo::exists(c.output) ? QStringLiteral("written: %1").arg(c.output)
                                             : QStringLiteral("no rows, nothing written"));
    return ExitOk;
}
