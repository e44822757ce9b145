#include "app/tablelist.h"

#include "engine/configfiles.h"
#include "engine/query.h"
#include "engine/session.h"
#include "engine/standarddriver.h"
#include "schema/td.h"

#include <QDir>
#include <QFileInfo>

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

QString mySqlSchemaName(const QString& aliasName) {
    QString schema = aliasName;
    const qsizetype at = schema.indexOf(QLatin1String("mysql_"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        schema.remove(at, 6);
    return schema;
}

namespace {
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

TableLists readTableList(const QString& driverName, const QString& dbName, Query& q_sql, bool noTmpTables) {
    TableLists out;
    switch (mainEngineKind(driverName)) {
    case MainEngineKind::InterBase: {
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
        for (const auto& n : readColumn(q_sql, QStringLiteral("DBNAME")))
            if (n != QLatin1String("dtproperties"))
                out.tables << n;
        out.saveList = out.tables;
        break;
    }
    case MainEngineKind::MySql:
        out.tables = Td::instance()->MySqlTables(mySqlSchemaName(dbName));
        out.saveList = out.tables;
        break;
    case MainEngineKind::Other:
        break;
    }
    q_sql.close();
    return out;
}
