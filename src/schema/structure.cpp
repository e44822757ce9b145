#include "schema/structure.h"

#include "common/altproc.h"
#include "engine/query.h"
#include "schema/catalog.h"
#include "schema/ibstructure.h"
#include "schema/td.h"

#include <QHash>
#include <QSet>

namespace {
// Types line up after names of up to 14 characters; a longer name still keeps a blank before it.
QString pad(const QString& name) {
    return name.size() < 15 ? PadRight(name, QLatin1Char(' '), 15) : name + QLatin1Char(' ');
}

QString header(const StructureInput& in) {
    QString server;
    auto find = [&](const QString& key) {
        for (const auto& l : in.infoLines)
            if (l.contains(key, Qt::CaseInsensitive))
                return l;
        return QString();
    };
    QString line = find(QStringLiteral("SERVER NAME="));
    if (line.isEmpty())
        line = find(QStringLiteral("PATH="));
    if (!line.isEmpty())
        server = QLatin1Char('(') + line.mid(line.indexOf(QLatin1Char('=')) + 1, 200) + QLatin1Char(')');
    return QStringLiteral("/* Structure Of Database ") + in.dbName + QLatin1Char(' ') + server +
           QStringLiteral(" */");
}

void sqlServer(const StructureInput& in, QStringList& out) {
    Td* d = Td::instance();
    for (const auto& table : in.tables) {
        Query& q = d->query(QStringLiteral("q_MStabledef"));
        QparamOpen(q, {QStringLiteral("ptable")}, {table}, false);
        out << QStringLiteral("CREATE TABLE ") + table << QStringLiteral("(");
        Query& identity = d->query(QStringLiteral("q_MSidentity"));
        Query& defaults = d->query(QStringLiteral("q_MSdefault"));
        for (q.first(); !q.eof(); q.next()) {
            const QString name = textOf(q, "NAME");
            const QString type = GetSqlServerTypeName(intOf(q, "XUSERTYPE"));
            QString line = pad(name) + type;
            if (type == QLatin1String("VARCHAR"))
                line += QStringLiteral("(%1)").arg(intOf(q, "LENGTH"));
            if (intOf(q, "ISNULLABLE") == 0) {
                QparamOpen(identity, {QStringLiteral("ptable"), QStringLiteral("pfield")}, {table, name},
                           false);
                if (!identity.isEmpty() && intOf(identity, "IDENT") == 1)
                    line += QStringLiteral(" IDENTITY (%1,%2)")
                                .arg(identity.fieldByName(QStringLiteral("SEED"))->asString(),
                                     identity.fieldByName(QStringLiteral("INKREMENT"))->asString());
                else
                    line += QStringLiteral(" Not Null");
                identity.close();
            }
            if (intOf(q, "CDEFAULT") > 0) {
                QparamOpen(defaults, {QStringLiteral("pid")}, {intOf(q, "CDEFAULT")}, false);
                if (!defaults.isEmpty())
                    line += QStringLiteral(" DEFAULT ") +
                            defaults.fieldByName(QStringLiteral("TEXT"))->asString();
                defaults.close();
            }
            const bool last = q.recNo() == q.recordCount() - 1;
            out << line + (last ? QStringLiteral(");") : QStringLiteral(","));
            if (last)
                break;
        }
        q.close();
        out << QString();
    }
}

void other(const StructureInput& in, Query& probe, QStringList& out) {
    for (const auto& table : in.tables) {
        probe.close();
        probe.setParamCheck(false);
        probe.setSql(QStringLiteral("Select * From ") + table + QStringLiteral(" where 1=2"));
        probe.open();
        out << QStringLiteral("CREATE TABLE ") + table << QStringLiteral("(");
        for (int i = 0; i < probe.fieldCount(); ++i) {
            const Field* f = probe.field(i);
            const QString type = GenericTypeName(f->dataType());
            QString line = pad(f->fieldName()) + type;
            if (type == QLatin1String("VARCHAR"))
                line += QStringLiteral("(%1)").arg(f->size());
            out << line + (i + 1 < probe.fieldCount() ? QStringLiteral(",") : QStringLiteral(");"));
        }
        out << QString();
    }
    probe.close();
}
} // namespace

QString triggerTypeSuffix(int type) {
    // Firebird packs "before/after" and up to three events into the type number.
    if (type < 1 || type >= 8192)
        return QString();
    const int value = type + 1;
    QString text = (value & 1) ? QStringLiteral(" AFTER") : QStringLiteral(" BEFORE");
    const char* events[] = {nullptr, "INSERT", "UPDATE", "DELETE"};
    for (int slot = 1; slot <= 3; ++slot) {
        const int action = (value >> (slot * 2 - 1)) & 3;
        if (action == 0)
            break;
        text +=
            (slot == 1 ? QStringLiteral(" ") : QStringLiteral(" OR ")) + QString::fromLatin1(events[action]);
    }
    return text;
}

QString databaseTriggerEvent(int type) {
    switch (type) {
    case 8192:
        return QStringLiteral("CONNECT");
    case 8193:
        return QStringLiteral("DISCONNECT");
    case 8194:
        return QStringLiteral("TRANSACTION START");
    case 8195:
        return QStringLiteral("TRANSACTION COMMIT");
    case 8196:
        return QStringLiteral("TRANSACTION ROLLBACK");
    default:
        return QString();
    }
}

QStringList BuildStructureScript(const StructureInput& input, Query& probe) {
    QStringList out{header(input)};
    if (input.driverName == QLatin1String("INTRBASE"))
        writeInterBaseStructure(input.tables, out);
    else if (input.driverName == QLatin1String("SQL Server"))
        sqlServer(input, out);
    else
        other(input, probe, out);
    return out;
}
