/*
 * Drives a clone run from connecting both databases to the closing log line. CloneRun() checks the
 * two sides, writes the head of the log and hands the ticked tables to copyTables(), which makes
 * missing tables, sorts all of them by foreign keys and copies them one by one between the guard's
 * prepare() and restore(). Only then come the rest of the structure and the generator values,
 * which need the rows in and a live target connection. An exception out of copyTables() becomes
 * CloneEnd::Failed.
 */
#include "clone/dbclone.h"

#include "clone/clonestructure.h"
#include "clone/clonetable.h"
#include "clone/clonetarget.h"
#include "common/interaction.h"
#include "compare/ibtable.h"
#include "engine/connection.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "engine/session.h"
#include "schema/catalog.h"
#include "schema/foreignkeys.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <optional>

namespace {

QString logTimeNow() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"));
}

// Makes sure one side is connected; false (after its message) when the run cannot start.
bool ensureConnected(const QString& databaseName, const QString& path, const QString& side) {
    Session& session = Session::instance();
    Connection* c = session.findConnection(databaseName);
    if (c && c->connected())
        return true;
    if (path.trimmed().isEmpty()) {
        ui().information(side + QStringLiteral(" GBD is not specified"));
        return false;
    }
    // Only a local file can be looked up from here; a server path goes straight to the connect,
    // which reports its own failure.
    if (isLocalDatabasePath(path) && !QFileInfo::exists(path)) {
        ui().information(side + QStringLiteral(" GBD is not exists"));
        return false;
    }
    if (!c) {
        c = session.connection(databaseName);
    }
    return ConnectCloneDb(*c, path);
}

// The same database on both sides would copy a table onto itself (a keyless one twice over).
bool sameDatabase(const QString& a, const QString& b) {
    if (isLocalDatabasePath(a) && isLocalDatabasePath(b)) {
        // The canonical path resolves links and relative parts, so two spellings of one file
        // compare equal. It is empty for a file that does not exist, and two such files must not
        // pass for the same one.
        const QString ca = QFileInfo(a).canonicalFilePath();
        return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
    }
    // With a server path on either side only the text can be compared, apart from blanks around
    // it.
    return a.trimmed() == b.trimmed();
}

} // namespace

bool ConnectCloneDb(Connection& connection, const QString& path) {
    if (path.isEmpty())
        return false;
    // Closed first, so that the parameters set below apply to the connection opened with them.
    if (connection.connected())
        connection.close();
    connection.setAliasName(QString());
    connection.setDriverName(QStringLiteral("INTRBASE"));
    connection.setLoginPrompt(false);
    connection.setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=sysdba"),
                          QStringLiteral("PASSWORD=") + Session::instance().settings().ibDefaultPassword});
    try {
        connection.open();
    } catch (const AppError&) {
        ui().information(QStringLiteral("Nem sikerült kapcsolódni az adatbázishoz: ") + path);
        return false;
    }
    return true;
}

QStringList CloneSourceTables(const QString& databaseName, bool ignoreTmp) {
    Query q(QStringLiteral("q_sourcetables"), databaseName);
    q.setTrimFixedChar(true);
    // The view source is fetched because it tells views from tables: it is null for a table, and
    // the loop keeps only those rows.
    QStringList sql{QStringLiteral("select rdb$relation_name,rdb$view_source from rdb$relations"),
                    QStringLiteral("where not rdb$relation_name like 'RDB$%'"),
                    QStringLiteral("And not rdb$relation_name like 'MON_%'")};
    if (ignoreTmp)
        sql << QStringLiteral("And not rdb$relation_name like 'TMP_%'");
    // The engine's own relations (SEC$ ...) are not the user's to copy.
    sql << QStringLiteral("And coalesce(rdb$system_flag, 0) = 0");
    sql << QStringLiteral("order by rdb$relation_name");
    q.setSql(sql);
    q.open();
    QStringList names;
    for (q.first(); !q.eof(); q.next())
        if (q.field(1)->isNull())
            names << catalogText(q.field(0)->asString());
    return names;
}

namespace {

// The tables a run copies, in the order the target's foreign keys ask for, with the target made
// ready around them; ends as the first table that ends early.
CloneEnd copyTables(const CloneOptions& o, const QStringList& checked, CloneSink& sink) {
    QSet<QString> created;
    // Declared out here because makeAfter() must run on the same object once the rows are in; it
    // stays empty when no table was missing.
    std::optional<CloneStructure> structure;
    if (o.createTables) {
        QStringList missing;
        for (const QString& t : checked)
            if (!ibRelationExists(t, o.targetDb))
                missing << t;
        if (!missing.isEmpty()) {
            structure.emplace(o.sourceDb, o.targetDb, sink);
            structure->makeBefore(missing);
            created = structure->createdTables();
        }
    }
    // Tables made above get their foreign keys once every row is in; their rows still go parents
    // first by the source's keys, so that a run stopped halfway leaves rows the keys accept.
    QList<ForeignKeyEdge> edges = foreignKeyEdges(readForeignKeys(o.targetDb));
    // Example: a new ORDERS refers to CUSTOMER. The target has no such key yet, so only the
    // source's edge puts CUSTOMER first.
    if (!created.isEmpty())
        for (const ForeignKeyEdge& e : foreignKeyEdges(readForeignKeys(o.sourceDb)))
            if (created.contains(e.table))
                edges << e;
    const TableOrder order = orderTables(checked, edges);
    if (order.tables != checked)
        sink.log(QStringLiteral("Order by the target's foreign keys: ") +
                 order.tables.join(QStringLiteral(", ")));
    // From here on an exception also puts triggers and keys back, through the guard's destructor.
    CloneTargetGuard guard(o.targetDb, sink);
    guard.prepare(checked, order);
    CloneEnd end = CloneEnd::Completed;
    QStringList notCopied;
    for (const QString& t : order.tables) {
        // After an early end the loop only gathers names: if B fails among A, B and C, the log
        // says "Not copied: C", while B's own outcome is logged by its copy.
        if (end != CloneEnd::Completed) {
            notCopied << t;
            continue;
        }
        sink.setTable(t);
        switch (CloneOneTable(t, o, created.contains(t), sink)) {
        case CloneTableEnd::Done:
            break;
        case CloneTableEnd::Stopped:
            end = CloneEnd::Stopped;
            sink.log(QStringLiteral("Stopped by the user"));
            break;
        case CloneTableEnd::Failed:
            end = CloneEnd::Failed;
            break;
        }
    }
    if (!notCopied.isEmpty())
        sink.log(QStringLiteral("Not copied: ") + notCopied.join(QStringLiteral(", ")));
    // Called here rather than left to the destructor, so that the old triggers and keys are back
    // before the structure and generator steps below.
    guard.restore();
    // restore() returns without testing the connection when it had nothing to put back, yet the
    // steps below need a live one.
    reconnectTargetWhenLost(o.targetDb, sink);
    // Runs after a stop or a failure as well, since the new tables still lack their foreign keys.
    if (structure)
        structure->makeAfter();
    // Covers the checked tables whatever the value of end, not just those whose copy finished.
    if (o.moveGenerators)
        moveGeneratorValues(checked, o.sourceDb, o.targetDb, sink);
    return end;
}

} // namespace

CloneEnd CloneRun(const CloneOptions& o, CloneSink& sink) {
    // The source goes first; if it fails, the target is not tried and the user sees one message.
    if (!ensureConnected(o.sourceDb, o.sourcePath, QStringLiteral("Source")) ||
        !ensureConnected(o.targetDb, o.targetPath, QStringLiteral("Target")))
        return CloneEnd::NotStarted;
    if (sameDatabase(o.sourcePath, o.targetPath)) {
        ui().information(QStringLiteral("The source and the target are the same database: ") + o.sourcePath);
        return CloneEnd::NotStarted;
    }
    // The earlier returns leave the previous log untouched; from here on the run counts as
    // started.
    sink.clearLog();
    sink.log(QStringLiteral("Source:") + o.sourcePath + QStringLiteral(", target:") + o.targetPath);
    sink.log(QStringLiteral("Start:") + logTimeNow());
    QStringList checked;
    for (const CloneTable& t : o.tables) {
        if (t.checked)
            checked << t.name;
        else
            sink.log(t.name + QStringLiteral(" skipped"));
    }
    CloneEnd end = CloneEnd::Completed;
    // If the guard was already in place, its destructor has run before the handler below, so its
    // log lines come ahead of "The run failed".
    try {
        end = copyTables(o, checked, sink);
    } catch (const std::exception& e) {
        // A catalogue read or the structure failed outside any table's copy.
        sink.log(QStringLiteral("The run failed: ") + wholeMessage(e));
        end = CloneEnd::Failed;
    }
    // Written for every outcome of a started run: completed, stopped or failed.
    sink.log(QStringLiteral("End:") + logTimeNow());
    return end;
}
