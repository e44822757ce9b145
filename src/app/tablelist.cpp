/*
 * Lists the tables of a database for each supported engine. readTableList picks a catalogue query
 * by driver name, runs it on the caller's query and collects the names through readColumn. For
 * MySQL it first works out the schema, from the alias, the server or the alias name, in that
 * order.
 */
#include "app/tablelist.h"

#include "engine/configfiles.h"
#include "engine/query.h"
#include "engine/session.h"
#include "engine/standarddriver.h"

#include <QDir>
#include <QFileInfo>

// The match is exact except for two prefixes: "Oracle" in this letter case, and "MYSQL" in any
// case. So "mysql 5" gives MySql, while "intrbase" gives Other.
MainEngineKind mainEngineKind(const QString& driverName) {
    if (driverName == QLatin1String("INTRBASE"))
        return MainEngineKind::InterBase;
    if (driverName.left(6) == QLatin1String("Oracle"))
        return MainEngineKind::Oracle;
    if (driverName == QLatin1String("STANDARD"))
        return MainEngineKind::Standard;
    if (driverName == QLatin1String("SQL Server"))
        return MainEngineKind::SqlServer;
    if (driverName.left(5).toUpper() == QLatin1String("MYSQL"))
        return MainEngineKind::MySql;
    return MainEngineKind::Other;
}

// Cuts the first "mysql_" out of the alias name wherever it stands: "MySQL_shop" gives "shop", and
// "my_mysql_shop" gives "my_shop". A name without it comes back unchanged.
QString mySqlSchemaName(const QString& aliasName) {
    QString schema = aliasName;
    const qsizetype at = schema.indexOf(QLatin1String("mysql_"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        schema.remove(at, 6);
    return schema;
}

QString mySqlSchema(const QString& aliasName, Query& q_sql) {
    if (const AliasDef* alias = Session::instance().aliases().find(aliasName)) {
        const QString configured = paramValue(alias->params, QStringLiteral("DATABASE NAME")).trimmed();
        if (!configured.isEmpty())
            return configured;
    }
    // q_sql serves as a scratch query here: its earlier statement and result are lost.
    q_sql.close();
    q_sql.setSql(QStringLiteral("SELECT DATABASE() AS CURRENT_SCHEMA"));
    q_sql.open();
    const Field* current = q_sql.fieldByName(QStringLiteral("CURRENT_SCHEMA"));
    // DATABASE() is NULL when the connection has no default schema. That becomes an empty text,
    // which leads to the name derived from the alias.
    const QString schema = q_sql.isEmpty() || current->isNull() ? QString() : current->asString();
    q_sql.close();
    return schema.isEmpty() ? mySqlSchemaName(aliasName) : schema;
}

namespace {
// Reads one column from the first row to the last. When a view column is given, names with a value
// in it are also added to viewsLeftOut; they stay in the returned list, and the caller sorts them
// out.
QStringList readColumn(Query& q, const QString& column, QStringList* viewsLeftOut = nullptr,
                       const QString& viewColumn = QString()) {
    QStringList names;
    Field* f = q.fieldByName(column);
    Field* v = viewColumn.isEmpty() ? nullptr : q.fieldByName(viewColumn);
    for (q.first(); !q.eof(); q.next()) {
        // Catalogue names are fixed-width text: used without trailing blanks.
        QString name = f->asString();
        while (name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        names << name;
        if (viewsLeftOut && v && !v->isNull())
            *viewsLeftOut << name;
    }
    return names;
}
} // namespace

// In the result, tables holds what can be listed and saveList what can be saved; they differ only
// for InterBase, where views are left out of saveList. noTmpTables has an effect for InterBase and
// SQL Server only.
TableLists readTableList(const QString& driverName, const QString& dbName, Query& q_sql, bool noTmpTables) {
    TableLists out;
    switch (mainEngineKind(driverName)) {
    case MainEngineKind::InterBase: {
        // In LIKE an underscore stands for any one character, which is how 'MON_%' covers the MON$
        // tables. rdb$view_source is filled for views and tells them from tables.
        QStringList sql{QStringLiteral("select rdb$relation_name,rdb$view_source from rdb$relations"),
                        QStringLiteral("where not rdb$relation_name like 'RDB$%'"),
                        QStringLiteral("And not rdb$relation_name like 'MON_%'")};
        if (noTmpTables)
            sql << QStringLiteral("And not rdb$relation_name like 'TMP_%'");
        sql << QStringLiteral("order by rdb$relation_name");
        q_sql.close();
        q_sql.setSql(sql);
        q_sql.open();
        QStringList views;
        const QStringList names =
            readColumn(q_sql, QStringLiteral("rdb$relation_name"), &views, QStringLiteral("rdb$view_source"));
        for (const auto& t : names) {
            // Firebird 3 keeps its security tables (SEC$...) among the relations too; they are as
            // much system tables as RDB$ ones and must not be offered or saved as user data.
            if (t.startsWith(QLatin1String("SEC$")))
                continue;
            out.tables << t;
            if (!views.contains(t))
                out.saveList << t;
        }
        break;
    }
    case MainEngineKind::Oracle:
        q_sql.close();
        q_sql.setSql(QStringList{QStringLiteral("Select TNAME From TAB"), QStringLiteral("Where TABTYPE='TABLE'")});
        q_sql.open();
        out.tables = readColumn(q_sql, QStringLiteral("TNAME"));
        out.saveList = out.tables;
        break;
    case MainEngineKind::Standard: {
        // An unknown alias leads to an empty path being passed on.
        const AliasDef* alias = Session::instance().aliases().find(dbName);
        // The same names the driver gives its tables.
        out.tables = StandardDriver::tableNames(alias ? paramValue(alias->params, QStringLiteral("PATH")) : QString());
        out.saveList = out.tables;
        break;
    }
    case MainEngineKind::SqlServer: {
        QStringList sql{QStringLiteral("Select cast(name as varchar(30)) DBNAME From sysobjects"),
                        QStringLiteral("where xtype='U'")};
        if (noTmpTables)
            sql << QStringLiteral("And not name like 'TMP_%'");
        q_sql.close();
        q_sql.setSql(sql);
        q_sql.open();
        // dtproperties is a table of SQL Server's diagram tools that is marked as a user table, so
        // the xtype condition lets it through.
        for (const auto& n : readColumn(q_sql, QStringLiteral("DBNAME")))
            if (n != QLatin1String("dtproperties"))
                out.tables << n;
        out.saveList = out.tables;
        break;
    }
    case MainEngineKind::MySql: {
        // The working connection itself reads the server's information schema: the alias's own
        // server and login are all it needs.
        Query q(QStringLiteral("q_mysqltables"), q_sql.databaseName());
        q.setSql(QStringList{
            QStringLiteral("Select table_name TNAME"), QStringLiteral("From information_schema.tables"),
            QStringLiteral("Where TABLE_SCHEMA= :dbname"), QStringLiteral("Order by table_name")});
        // The schema lookup may run its own statement on q_sql, which is why the list is read
        // through the separate query q.
        q.paramByName(QStringLiteral("dbname")).setValue(mySqlSchema(dbName, q_sql));
        q.open();
        out.tables = readColumn(q, QStringLiteral("TNAME"));
        q.close();
        out.saveList = out.tables;
        break;
    }
    case MainEngineKind::Other:
        break;
    }
    // Reached from each case, so the caller gets q_sql back closed, though with a changed
    // statement.
    q_sql.close();
    return out;
}
