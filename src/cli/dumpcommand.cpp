// velmor-cli dump: a Firebird database as the three scripts that rebuild it.
#include "app/connectsteps.h"
#include "app/tablelist.h"
#include "cli/clidatabase.h"
#include "cli/clierror.h"
#include "cli/commands.h"
#include "common/sqlnames.h"
#include "common/textfile.h"
#include "engine/query.h"
#include "framework/tdm.h"
#include "schema/datascript.h"
#include "schema/structure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

void writeStructurePart(CliDatabase& db, const QStringList& tables, StructurePart part, const QString& file) {
    StructureInput in;
    in.dbName = db.argument();
    in.driverName = db.driverName();
    in.infoLines = ConnectSteps::aliasInfoLines(in.dbName, in.driverName, db.connection().params());
    in.tables = tables;
    in.part = part;
    Query probe(QStringLiteral("q_tabla"));
    writeLinesOut(BuildStructureScript(in, probe), file);
}

} // namespace

int runDump(const CommandContext& c) {
    if (c.positional.size() < 1 || c.output.isEmpty())
        throw CliError(ExitUsage,
                       QCoreApplication::translate("velmor-cli", "usage: velmor-cli dump DB -o FOLDER"));
    const QDir folder(c.output);
    if (!QFileInfo(c.output).isDir() && !QDir().mkpath(c.output))
        throw CliError(
            ExitError,
            QCoreApplication::translate("velmor-cli", "%1: cannot create the folder").arg(c.output));
    CliDatabase db(c.positional.first(), Tdm::instance()->d_alap, c.database);
    db.open();
    Tdm::instance()->workingEngineKind = db.driverName().toUpper();
    Tdm::instance()->workingDbName = c.positional.first();
    if (db.driverName() != QLatin1String("INTRBASE"))
        throw CliError(ExitUsage,
                       QCoreApplication::translate("velmor-cli", "dump writes Firebird databases only"));

    // The set is for rebuilding a database, not for reading in an editor: UTF-8 holds every name
    // and text the database can, and without a byte-order mark isql (-ch UTF8) runs it too.
    setDefaultTextEncoding(QStringLiteral("UTF-8"));

    Query list(QStringLiteral("q_clitables"));
    const TableLists lists = readTableList(db.driverName(), db.argument(), list, false);
    QStringList tables = lists.tables;
    tables.sort(Qt::CaseInsensitive);
    const QString before = folder.filePath(QStringLiteral("1_before.sql"));
    const QString data = folder.filePath(QStringLiteral("2_data.sql"));
    const QString after = folder.filePath(QStringLiteral("3_after.sql"));
    writeStructurePart(db, tables, StructurePart::BeforeData, before);

    // The tables have neither foreign keys nor triggers until the after part, so the rows load
    // in any order and go in exactly as they are.
    QFile::remove(data);
    writeLinesOut({QStringLiteral("/* The rows of every table of %1; run after %2 and before %3 */")
                       .arg(c.positional.first(), QFileInfo(before).fileName(), QFileInfo(after).fileName())},
                  data);
    Query q(QStringLiteral("q_clidata"));
    q.setParamCheck(false);
    for (const auto& table : lists.saveList) {
        q.setSql(QStringList{QStringLiteral("Select *"), QStringLiteral("From ") + sqlName(table)});
        WriteInsertScript(q, data, table, false, true);
    }
    writeStructurePart(db, tables, StructurePart::AfterData, after);
    if (c.verbosity != Verbosity::Quiet)
        printErr(QStringLiteral("%1, %2, %3").arg(before, data, after));
    return ExitOk;
}
