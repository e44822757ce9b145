/*
 * Reads TABLAK and VEZERLO, the tables that say who may open a table and which controls a form
 * has. TableRights goes through ReadTablak to get a table's right columns and lets RightGranted
 * judge them against the rights of the session held by Tdm. ReadVezerlo needs no prior call and
 * returns a module's rows together with the optional columns the database has. The two split and
 * filter helpers work on text alone.
 */
#include "framework/controltables.h"

#include "common/altproc.h"
#include "common/interaction.h"
#include "engine/query.h"
#include "framework/tdm.h"
#include "schema/catalog.h"

#include <QCoreApplication>

// The order of the tests decides: "X" or "x" refuses even a session whose rights contain W. After
// that W grants everything, and SharesAnyChar is asked only when both the column and the session
// rights hold something. If either is empty, the right is granted, so a missing Tdm or an empty
// column locks nobody out.
bool RightGranted(const QString& value) {
    if (value.toUpper() == QLatin1String("X"))
        return false;
    const QString rights = Tdm::instance() ? Tdm::instance()->sessionRights : QString();
    if (rights.contains(QLatin1Char('W')))
        return true;
    if (!rights.isEmpty() && !value.isEmpty())
        return SharesAnyChar(value, rights);
    return true;
}

// A comma is looked for first and wins over a plus: "orders,sales" gives ORDERS and SALES, while
// "orders+x" gives ORDERS for both parts. The text after a plus is dropped. Blanks around the
// parts are kept.
TableModule SplitTableModule(const QString& tableText) {
    const qsizetype comma = tableText.indexOf(QLatin1Char(','));
    if (comma >= 0)
        return {tableText.left(comma).toUpper(), tableText.mid(comma + 1).toUpper()};
    const qsizetype plus = tableText.indexOf(QLatin1Char('+'));
    const QString table = (plus >= 0 ? tableText.left(plus) : tableText).toUpper();
    return {table, table};
}

// Blank input stays empty, so no lone WHERE is stored. "a = 1" becomes "WHERE a = 1"; "where a =
// 1" comes back trimmed, in its own case.
QString StoredFilter(const QString& filter) {
    const QString trimmed = filter.trimmed();
    if (!trimmed.isEmpty() && trimmed.left(5).toUpper() != QLatin1String("WHERE"))
        return QStringLiteral("WHERE ") + filter;
    return trimmed;
}

namespace {
// For optional columns: findField gives null for a column the result lacks, where fieldByName
// would throw.
QString textOrEmpty(const Query& q, const QString& name) {
    const Field* f = q.findField(name);
    return f ? f->asString() : QString();
}

// The required columns are read through fieldByName so that a missing one stops with the
// data-access layer's unknown-field error.
QString required(const Query& q, const char* name) {
    return q.fieldByName(QString::fromLatin1(name))->asString();
}
// NULL reads as 0, the same value VezerloRow starts with.
int requiredInt(const Query& q, const char* name) {
    const Field* f = q.fieldByName(QString::fromLatin1(name));
    return f->isNull() ? 0 : int(f->asLargeInt());
}
} // namespace

TablakRow ReadTablak(const QString& table) {
    TablakRow row;
    // Checked first because selecting from a missing table would raise an error; the caller gets
    // found = false instead.
    if (!TableExists(QStringLiteral("TABLAK")))
        return row;
    Query q(QStringLiteral("q_tablak"));
    // CHAR columns come padded with blanks, and RightGranted compares the whole value with "X", so
    // the padding has to go.
    q.setTrimFixedChar(true);
    q.setSql(QStringList{QStringLiteral("Select * From"), QStringLiteral("TABLAK"),
                         QStringLiteral(" Where TABLANEV = :ptablanev")});
    q.paramByName(QStringLiteral("ptablanev")).setValue(table);
    q.open();
    if (!q.isEmpty()) {
        row.found = true;
        row.megnevezes = textOrEmpty(q, QStringLiteral("MEGNEVEZES"));
        row.nezhetiJog = textOrEmpty(q, QStringLiteral("NEZHETI_JOG"));
        row.irhatjaJog = textOrEmpty(q, QStringLiteral("IRHATJA_JOG"));
        row.windowState = textOrEmpty(q, QStringLiteral("WINDOWSTATE"));
    }
    q.close();
    return row;
}

// A table without a TABLAK row is unrestricted. The right to view is tested before the right to
// write, so a user who may not view gets NONE whatever IRHATJA_JOG says.
QString TableRights(const QString& table) {
    const TablakRow row = ReadTablak(table);
    if (!row.found)
        return QStringLiteral("FULL");
    if (!RightGranted(row.nezhetiJog)) {
        ui().information(
            QCoreApplication::translate("Framework", "Önnek nincs joga az alábbi táblát megtekinteni:\n") +
            row.megnevezes);
        return QStringLiteral("NONE");
    }
    return RightGranted(row.irhatjaJog) ? QStringLiteral("FULL") : QStringLiteral("VIEW");
}

VezerloSet ReadVezerlo(const QString& module) {
    VezerloSet set;
    Query q(QStringLiteral("q_vezerlo"));
    q.setTrimFixedChar(true);
    // The "is null" test is needed: in SQL a comparison with NULL is not true, so rows without a
    // value in NEZHETI_JOG would otherwise drop out.
    q.setSql(QStringList{QStringLiteral("SELECT *"), QStringLiteral("  FROM VEZERLO"),
                         QStringLiteral(" WHERE (modul = :modul)"), QString(),
                         QStringLiteral("   AND (NEZHETI_JOG is null or Upper(NEZHETI_JOG)<>'X')"),
                         QStringLiteral(" ORDER BY SORREND")});
    q.paramByName(QStringLiteral("modul")).setValue(module);
    q.open();
    // Each flag is true when findField returns a field. They are set before the loop, so they hold
    // for a module without rows too, and they let a caller tell a missing column from an empty
    // value.
    VezerloColumns& c = set.columns;
    c.charcase = q.findField(QStringLiteral("CHARCASE"));
    c.irhatjaJog = q.findField(QStringLiteral("IRHATJA_JOG"));
    c.pwdchar = q.findField(QStringLiteral("PWDCHAR"));
    c.pvezerlo = q.findField(QStringLiteral("PVEZERLO"));
    c.editmask = q.findField(QStringLiteral("EDITMASK"));
    c.notnull = q.findField(QStringLiteral("NOTNULL"));
    c.ecolor = q.findField(QStringLiteral("ECOLOR"));
    // The default length stays when the column is missing or reports no size.
    if (const Field* f = q.findField(QStringLiteral("MEGNEVEZES")); f && f->size() > 0)
        set.megnevezesLength = f->size();
    for (q.first(); !q.eof(); q.next()) {
        VezerloRow r;
        r.modul = required(q, "MODUL");
        r.sorrend = requiredInt(q, "SORREND");
        r.mezo = required(q, "MEZO");
        r.megnevezes = required(q, "MEGNEVEZES");
        r.oszlopnev = required(q, "OSZLOPNEV");
        // The value is dropped because the WHERE clause has already filtered on it.
        required(q, "NEZHETI_JOG");
        r.irhatjaJog = textOrEmpty(q, QStringLiteral("IRHATJA_JOG"));
        r.editmask = textOrEmpty(q, QStringLiteral("EDITMASK"));
        r.charcase = textOrEmpty(q, QStringLiteral("CHARCASE"));
        r.pwdchar = textOrEmpty(q, QStringLiteral("PWDCHAR"));
        r.notnull = textOrEmpty(q, QStringLiteral("NOTNULL"));
        r.ecolor = textOrEmpty(q, QStringLiteral("ECOLOR"));
        r.valid = requiredInt(q, "VALID");
        r.valtMezo = required(q, "VALT_MEZO");
        r.valt = required(q, "VALT_");
        r.button = required(q, "BUTTON");
        r.funkcio = requiredInt(q, "FUNKCIO");
        r.szot = required(q, "SZOT_");
        r.keynum = requiredInt(q, "KEYNUM");
        r.szotmezo = required(q, "SZOTMEZO");
        r.szotwhere = required(q, "SZOTWHERE");
        r.pvezerlo = textOrEmpty(q, QStringLiteral("PVEZERLO"));
        r.plusField[0] = required(q, "PLUSFIELD1");
        r.plusField[1] = required(q, "PLUSFIELD2");
        r.plusField[2] = required(q, "PLUSFIELD3");
        r.plusFieldWidth[0] = requiredInt(q, "PLUSFIELD1H");
        r.plusFieldWidth[1] = requiredInt(q, "PLUSFIELD2H");
        r.plusFieldWidth[2] = requiredInt(q, "PLUSFIELD3H");
        set.rows.push_back(std::move(r));
    }
    q.close();
    return set;
}
