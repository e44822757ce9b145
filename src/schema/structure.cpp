/*
 * Builds the structure script of the connected database as a list of lines, a comment with the
 * database's name first. BuildStructureScript() picks the writer by driver name: Firebird is
 * handed on to writeInterBaseStructure() with the wanted part, SQL Server's tables are read
 * through catalogue queries, and for other engines the columns come from the fields of a query
 * that returns no rows. Separate from that path, three functions turn a trigger's type number into
 * the words of its declaration and answer with an empty string for a number they do not cover.
 */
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
    // A name of 15 characters would fill the padding whole and touch the type, hence the added
    // blank.
    return name.size() < 15 ? PadRight(name, QLatin1Char(' '), 15) : name + QLatin1Char(' ');
}

// The server part comes from the connection's lines: SERVER NAME= is looked for first, then PATH=,
// and with neither the comment holds the database name alone.
QString header(const StructureInput& in) {
    QString server;
    // Gives the first line that holds the key anywhere in it, in upper or lower case, or an empty
    // string.
    auto find = [&](const QString& key) {
        for (const auto& l : in.infoLines)
            if (l.contains(key, Qt::CaseInsensitive))
                return l;
        return QString();
    };
    QString line = find(QStringLiteral("SERVER NAME="));
    if (line.isEmpty())
        line = find(QStringLiteral("PATH="));
    // What follows the first "=" is taken, at most 200 characters of it: "SERVER NAME=db1" gives
    // "(db1)".
    if (!line.isEmpty())
        server = QLatin1Char('(') + line.mid(line.indexOf(QLatin1Char('=')) + 1, 200) + QLatin1Char(')');
    return QStringLiteral("/* Structure Of Database ") + in.dbName + QLatin1Char(' ') + server +
           QStringLiteral(" */");
}

// Each table takes one query for its columns, and for a column that needs it one more for the
// identity and one for the default. Table names go into the script as they stand in the list,
// without quoting.
void sqlServer(const StructureInput& in, QStringList& out) {
    Td* d = Td::instance();
    for (const auto& table : in.tables) {
        Query& q = d->query(QStringLiteral("q_MStabledef"));
        QparamOpen(q, {QStringLiteral("ptable")}, {table}, false);
        out << QStringLiteral("CREATE TABLE ") + table << QStringLiteral("(");
        // Both are shared queries, opened with new parameters for a column and closed again before
        // the next one uses them.
        Query& identity = d->query(QStringLiteral("q_MSidentity"));
        Query& defaults = d->query(QStringLiteral("q_MSdefault"));
        for (q.first(); !q.eof(); q.next()) {
            const QString name = textOf(q, "NAME");
            const QString type = GetSqlServerTypeName(intOf(q, "XUSERTYPE"));
            QString line = pad(name) + type;
            if (type == QLatin1String("VARCHAR"))
                line += QStringLiteral("(%1)").arg(intOf(q, "LENGTH"));
            // Only a column that refuses NULL is looked up as an identity. An identity column gets
            // its seed and step, such as IDENTITY (1,1), in place of Not Null.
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
            // CDEFAULT doubles as the key of the default's text; zero means that the column has
            // none.
            if (intOf(q, "CDEFAULT") > 0) {
                QparamOpen(defaults, {QStringLiteral("pid")}, {intOf(q, "CDEFAULT")}, false);
                if (!defaults.isEmpty())
                    line += QStringLiteral(" DEFAULT ") +
                            defaults.fieldByName(QStringLiteral("TEXT"))->asString();
                defaults.close();
            }
            // The row number is counted from 0 here: of three columns the last is row 2. Its line
            // closes the statement with ");" where the others end in a comma.
            const bool last = q.recNo() == q.recordCount() - 1;
            out << line + (last ? QStringLiteral(");") : QStringLiteral(","));
            if (last)
                break;
        }
        q.close();
        out << QString();
    }
}

// Works without a catalogue: a select whose condition is never true returns no rows but still
// describes its columns. The caller's probe is reused for each table, so its former text is lost,
// and it is left closed.
void other(const StructureInput& in, Query& probe, QStringList& out) {
    for (const auto& table : in.tables) {
        probe.close();
        // The text carries no parameters, so nothing in a table name should be looked at as one.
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
    // Adding 1 puts after/before in bit 0 and the events in pairs of bits above it. Type 1 becomes
    // 2: bit 0 is clear and the first pair is 1, " BEFORE INSERT". Type 18 becomes 19: bit 0 is
    // set, the pairs are 1 and 2, " AFTER INSERT OR UPDATE".
    const int value = type + 1;
    QString text = (value & 1) ? QStringLiteral(" AFTER") : QStringLiteral(" BEFORE");
    const char* events[] = {nullptr, "INSERT", "UPDATE", "DELETE"};
    for (int slot = 1; slot <= 3; ++slot) {
        const int action = (value >> (slot * 2 - 1)) & 3;
        // Events fill the pairs from the lowest up, so the first empty pair ends the list; a value
        // of 0 has no word in the table either.
        if (action == 0)
            break;
        text +=
            (slot == 1 ? QStringLiteral(" ") : QStringLiteral(" OR ")) + QString::fromLatin1(events[action]);
    }
    return text;
}

// These numbers begin where triggerTypeSuffix() stops, at 8192, so no type gets an answer from
// both.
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

QString ddlTriggerEvents(qint64 type) {
    // A DDL trigger's type: bit 0 after/before, bits 13 and 14 the kind (DDL), one bit per event
    // from bit 1, bits 13 to 15 left out.
    constexpr qint64 kindMask = 0x6000;
    // Bit 14 set and bit 13 clear. Table triggers have neither bit and the database triggers from
    // 8192 on have bit 13, so this test turns both away.
    constexpr qint64 ddlKind = 0x4000;
    if (type < 0 || (type & kindMask) != ddlKind)
        return QString();
    // The place in the table is the bit number: CREATE TABLE is bit 1, CREATE EXCEPTION bit 16.
    // The empty entries at 13 to 15 keep the later names on their bits, so an entry put in or
    // taken out anywhere but at the end would shift the rest.
    static const char* const events[] = {nullptr,
                                         "CREATE TABLE",
                                         "ALTER TABLE",
                                         "DROP TABLE",
                                         "CREATE PROCEDURE",
                                         "ALTER PROCEDURE",
                                         "DROP PROCEDURE",
                                         "CREATE FUNCTION",
                                         "ALTER FUNCTION",
                                         "DROP FUNCTION",
                                         "CREATE TRIGGER",
                                         "ALTER TRIGGER",
                                         "DROP TRIGGER",
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         "CREATE EXCEPTION",
                                         "ALTER EXCEPTION",
                                         "DROP EXCEPTION",
                                         "CREATE VIEW",
                                         "ALTER VIEW",
                                         "DROP VIEW",
                                         "CREATE DOMAIN",
                                         "ALTER DOMAIN",
                                         "DROP DOMAIN",
                                         "CREATE ROLE",
                                         "ALTER ROLE",
                                         "DROP ROLE",
                                         "CREATE INDEX",
                                         "ALTER INDEX",
                                         "DROP INDEX",
                                         "CREATE SEQUENCE",
                                         "ALTER SEQUENCE",
                                         "DROP SEQUENCE",
                                         "CREATE USER",
                                         "ALTER USER",
                                         "DROP USER",
                                         "CREATE COLLATION",
                                         "DROP COLLATION",
                                         "ALTER CHARACTER SET",
                                         "CREATE PACKAGE",
                                         "ALTER PACKAGE",
                                         "DROP PACKAGE",
                                         "CREATE PACKAGE BODY",
                                         "DROP PACKAGE BODY",
                                         "CREATE MAPPING",
                                         "ALTER MAPPING",
                                         "DROP MAPPING"};
    constexpr int eventCount = int(sizeof(events) / sizeof(events[0]));
    const QString when = (type & 1) ? QStringLiteral("AFTER ") : QStringLiteral("BEFORE ");
    // Only the event bits are left: 0x4007 has bit 0 for AFTER and leaves 6, bits 1 and 2, which
    // gives "AFTER CREATE TABLE OR ALTER TABLE".
    const qint64 eventBits = type & ~(kindMask | qint64(1));
    // Every bit of a positive number except the kind and after/before. It is tested ahead of the
    // loop, which would meet bits without a name and give up.
    constexpr qint64 anyEvent = 0x7FFFFFFFFFFFFFFFLL & ~(kindMask | qint64(1));
    if (eventBits == anyEvent)
        return when + QStringLiteral("ANY DDL STATEMENT");
    QStringList names;
    // Bit 63 is the sign, and negative types were turned away above.
    for (int bit = 1; bit < 63; ++bit) {
        if (!(eventBits & (qint64(1) << bit)))
            continue;
        if (bit >= eventCount || !events[bit])
            return QString(); // an event this program does not know: better no trigger than a wrong one
        names << QString::fromLatin1(events[bit]);
    }
    // A type of the right kind without a single event has nothing to fire on and gives an empty
    // string too.
    return names.isEmpty() ? QString() : when + names.join(QStringLiteral(" OR "));
}

// Blanks around the word and its case do not matter. For an unknown word the answer is false and
// part keeps the value it had.
bool parseStructurePart(const QString& text, StructurePart& part) {
    const QString t = text.trimmed().toLower();
    if (t.isEmpty() || t == QLatin1String("all"))
        part = StructurePart::All;
    else if (t == QLatin1String("before"))
        part = StructurePart::BeforeData;
    else if (t == QLatin1String("after"))
        part = StructurePart::AfterData;
    else
        return false;
    return true;
}

QStringList BuildStructureScript(const StructureInput& input, Query& probe) {
    // The header comes in every case, so the part after the data is this one line for engines
    // whose scripts hold tables only.
    QStringList out{header(input)};
    // Driver names are compared exactly, case included; a name that matches neither is read
    // through probe, which the other two branches leave untouched.
    if (input.driverName == QLatin1String("INTRBASE")) {
        writeInterBaseStructure(input.tables, input.part, out);
    } else if (input.part != StructurePart::AfterData) {
        // Other engines' scripts hold tables only, which all belong before the data.
        if (input.driverName == QLatin1String("SQL Server"))
            sqlServer(input, out);
        else
            other(input, probe, out);
    }
    return out;
}
