/*
 * Imports a sheet into a database table and reports the outcome row by row. runImport checks the
 * arguments, opens the working connection and hands over to RunImport, which reports back through
 * ConsoleImportSink while it works. Afterwards the temporary table is dropped, the collected rows
 * are written to the -o file and the summary is printed, in that order.
 */
#include "cli/clidatabase.h"
#include "cli/clierror.h"
#include "cli/commands.h"
#include "common/sqlnames.h"
#include "common/textfile.h"
#include "engine/query.h"
#include "framework/tdm.h"
#include "import/importrun.h"
#include "import/sheetopen.h"
#include "schema/catalog.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

namespace {

// The lists of the import window on a console: refused rows and failures on stderr, processed
// rows on stdout (or into the -o file, written whole at the end), progress on a terminal.
class ConsoleImportSink : public ImportSink {
public:
    ConsoleImportSink(Verbosity verbosity, bool toFile)
        : m_verbosity(verbosity), m_toFile(toFile),
          m_showProgress(verbosity != Verbosity::Quiet && isatty(fileno(stderr))) {}

    void clearErrors() override {}
    void appendError(const QString& line) override {
        if (m_verbosity != Verbosity::Quiet && !line.isEmpty())
            printLine(stderr, line);
    }
    void clearDone() override { m_done.clear(); }
    // Processed rows are the result of the command, so --quiet does not hide them. With -o they
    // are only collected here, and runImport writes them in one go.
    void appendDone(const QString& line) override {
        if (m_toFile)
            m_done << line;
        else
            printLine(stdout, line);
    }
    // The fraction is cut to a whole percent, 0.256 to 25, and the line is redrawn only when that
    // number changes, which keeps a large sheet from flooding the terminal. m_percent starts at -1
    // so that 0% is drawn too.
    void progress(double fraction) override {
        const int percent = int(fraction * 100);
        if (!m_showProgress || percent == m_percent)
            return;
        m_percent = percent;
        fprintf(stderr, "\r%3d%%", percent);
        fflush(stderr);
        m_progressShown = true;
    }
    void processEvents() override {}
    void reportError(std::exception_ptr) override {} // its line is on stderr already

    // Belongs after RunImport and before the summary, which would otherwise continue behind the
    // percentage.
    void endProgress() {
        if (m_progressShown)
            fputc('\n', stderr);
    }
    const QStringList& done() const { return m_done; }

private:
    void printLine(FILE* out, const QString& line) {
        // Moves an error off the percentage line first. Clearing the flag keeps endProgress from
        // adding a second line end; the next change of the percentage sets it again.
        if (m_progressShown && out == stderr) {
            fputc('\n', stderr);
            m_progressShown = false;
        }
        const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
        fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    }

    Verbosity m_verbosity;
    bool m_toFile;
    bool m_showProgress;
    bool m_progressShown = false;
    int m_percent = -1;
    QStringList m_done;
};

} // namespace

int runImport(const CommandContext& c) {
    const QString usage =
        QStringLiteral("import DB MODULE/TABLE FILE [--sheet N|NAME] [--temp-table] [-o FILE]");
    if (c.positional.size() != 3)
        throw CliError(ExitUsage,
                       QCoreApplication::translate("velmor-cli", "usage: velmor-cli %1").arg(usage));
    const QString definition = c.positional.at(1);
    const qsizetype slash = definition.indexOf(QLatin1Char('/'));
    // The position is -1 without a slash and 0 with an empty module, and a slash at the very end
    // leaves no table. "SALES/ITEMS" has it at 5 and gives SALES and ITEMS; only the first slash
    // divides, so "A/B/C" gives the table "B/C".
    if (slash <= 0 || slash == definition.size() - 1)
        throw CliError(ExitUsage, QCoreApplication::translate(
                                      "velmor-cli", "%1: the definition is MODULE/TABLE, as BEOVEZ names it")
                                      .arg(definition));
    TXLSbeoparams params;
    params.Module = definition.left(slash).trimmed();
    params.SqlTable = definition.mid(slash + 1).trimmed();
    params.FileName = c.positional.at(2);
    bool number = false;
    // "2" selects a sheet by number and "Prices" by name. A sheet whose name is all digits can
    // therefore not be chosen by name, and without --sheet the name stays empty.
    c.sheet.toInt(&number);
    (number ? params.SheetNo : params.SheetName) = c.sheet;
    params.UseTempTable = c.tempTable;

    CliDatabase db(c.positional.first(), Tdm::instance()->d_alap, c.database);
    db.open();
    Tdm::instance()->workingEngineKind = db.driverName().toUpper();
    Tdm::instance()->workingDbName = c.positional.first();
    ConsoleImportSink sink(c.verbosity, !c.output.isEmpty());
    QString tempTable;
    // RunImport fills in tempTable; an empty name afterwards means there is no table to drop.
    const ImportOutcome outcome = RunImport(params, tempTable, sink, defaultSheetOpener());
    sink.endProgress();
    // Nobody comes back for a command line's temporary table: it goes, with the rows of a run that
    // copied nothing (they are listed above).
    if (!tempTable.isEmpty() && TableExists(tempTable)) {
        Query drop(QStringLiteral("q_droptemp"));
        drop.setParamCheck(false);
        drop.setSql(QStringLiteral("DROP TABLE ") + sqlName(tempTable));
        drop.execSql();
    }
    // Placed after the drop, so the temporary table goes in this case too. The -o file is not
    // touched; for the other outcomes it is written even if the import failed.
    if (outcome.result == ImportResult::NotStarted)
        return ExitError;
    if (!c.output.isEmpty())
        writeLinesOut(sink.done(), c.output);
    if (c.verbosity != Verbosity::Quiet) {
        // What the table holds now: rows undone by a failure or kept out by refused rows are
        // counted apart, never as inserted.
        QString note;
        // Refused rows without --temp-table get no note, as the counts already tell it: 97
        // inserted, 3 refused.
        if (outcome.result == ImportResult::Failed)
            note = QCoreApplication::translate(
                       "velmor-cli", "; the import stopped early and %1 was left as it was (%2 rows undone)")
                       .arg(params.SqlTable)
                       .arg(outcome.heldBack);
        else if (outcome.result == ImportResult::RowErrors && c.tempTable)
            note = QCoreApplication::translate("velmor-cli",
                                               "; nothing was copied into the table (%1 rows held back)")
                       .arg(outcome.heldBack);
        // The note is filled in last, so a percent sign in a table name within it is not taken for
        // a placeholder by a later arg().
        printErr(QCoreApplication::translate("velmor-cli", "%1 rows inserted, %2 updated, %3 refused%4")
                     .arg(outcome.inserted)
                     .arg(outcome.updated)
                     .arg(outcome.errorRows)
                     .arg(note));
    }
    // Refused rows alone are enough for ExitFailed, even when other rows were inserted.
    return outcome.result == ImportResult::Done ? ExitOk : ExitFailed;
}
