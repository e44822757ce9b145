/*
 * Checks how tables are put in order by their foreign keys. The first two tests feed hand-made
 * edges to orderTables and compare the table order, the keys reported as cyclic and the delete
 * order. The last one builds real tables in a temporary Firebird database, reads their keys back
 * with readForeignKeys and then asks databaseTableOrder for the order those keys give.
 */
#include "fbtempdb.h"
#include "schema/foreignkeys.h"
#include "schema/tableorder.h"

#include <gtest/gtest.h>

namespace {

struct OrderCase {
    const char* what;
    QStringList tables;
    QList<ForeignKeyEdge> keys;
    QStringList order;
    QStringList cyclic; // names of the keys reported as cyclic
};

// Keeps the order of the keys, so comparing the result also checks the order in which cyclic keys
// are reported.
QStringList namesOf(const QList<ForeignKeyEdge>& keys) {
    QStringList out;
    for (const auto& k : keys)
        out << k.name;
    return out;
}

} // namespace

TEST(TableOrder, parentsComeFirstAndCyclesAreNamed) {
    // An edge reads name, referring table, referenced table. In the pair case FK_Z puts Z before
    // A, A and B keep their given order because neither can come first, and ITEM follows B.
    // FK_ITEM is not cyclic: it leads into the cycle, but no key leads back to ITEM.
    const QList<OrderCase> cases{
        {"independent tables keep the given order", {"C", "A", "B"}, {}, {"C", "A", "B"}, {}},
        {"a chain given children first",
         {"ORDERLINE", "ORDERS", "CUSTOMER"},
         {{"FK_LINE", "ORDERLINE", "ORDERS"}, {"FK_ORD", "ORDERS", "CUSTOMER"}},
         {"CUSTOMER", "ORDERS", "ORDERLINE"},
         {}},
        {"a table that references itself",
         {"EMPLOYEE", "DEPT"},
         {{"FK_BOSS", "EMPLOYEE", "EMPLOYEE"}, {"FK_DEPT", "EMPLOYEE", "DEPT"}},
         {"DEPT", "EMPLOYEE"},
         {"FK_BOSS"}},
        {"two tables referencing each other, with a child of the pair",
         {"ITEM", "A", "B", "Z"},
         {{"FK_AB", "A", "B"}, {"FK_BA", "B", "A"}, {"FK_ITEM", "ITEM", "B"}, {"FK_Z", "A", "Z"}},
         {"Z", "A", "B", "ITEM"},
         {"FK_AB", "FK_BA"}},
        {"a cycle of three",
         {"T3", "T1", "T2", "FREE"},
         {{"K12", "T1", "T2"}, {"K23", "T2", "T3"}, {"K31", "T3", "T1"}},
         {"T3", "T1", "T2", "FREE"},
         {"K12", "K23", "K31"}},
        {"keys to tables not being moved play no part, a table given twice counts once",
         {"B", "A", "B"},
         {{"FK_OUT", "A", "ELSEWHERE"}, {"FK_IN", "ELSEWHERE", "B"}, {"FK_AB", "A", "B"}},
         {"B", "A"},
         {}},
        {"names are exact: a lower-case table is another table",
         {"child", "CHILD", "parent"},
         {{"K", "child", "parent"}},
         {"CHILD", "parent", "child"},
         {}},
    };
    for (const auto& c : cases) {
        const TableOrder o = orderTables(c.tables, c.keys);
        EXPECT_EQ(o.tables, c.order) << c.what;
        EXPECT_EQ(namesOf(o.cyclic), c.cyclic) << c.what;
        // Deleting runs the other way round: rows that refer to others must go before the rows
        // they refer to.
        QStringList reversed = c.order;
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(o.deleteOrder(), reversed) << c.what;
    }
}

TEST(TableOrder, longChainNeedsNoDeepRecursion) {
    QStringList tables;
    QList<ForeignKeyEdge> keys;
    // Each key makes T(i-1) refer to T(i), so T0 is given first but depends on the whole chain,
    // and T49999 refers to nothing. The result has to be the exact reverse of the input.
    const int n = 50000;
    for (int i = 0; i < n; ++i) {
        tables << QStringLiteral("T%1").arg(i);
        if (i > 0)
            keys << ForeignKeyEdge{QStringLiteral("K%1").arg(i), QStringLiteral("T%1").arg(i - 1),
                                   QStringLiteral("T%1").arg(i)};
    }
    const TableOrder o = orderTables(tables, keys);
    // An assert, because first() and last() below need a list that is not empty.
    ASSERT_EQ(o.tables.size(), n);
    EXPECT_EQ(o.tables.first(), QStringLiteral("T%1").arg(n - 1));
    EXPECT_EQ(o.tables.last(), QStringLiteral("T0"));
    EXPECT_FALSE(o.hasCycles());
}

TEST(TableOrder, catalogueGivesEveryKeyWithItsColumnsRulesAndOrder) {
    FbTempDb db;
    // The tables are made first and the keys added afterwards, since DEPT and EMP refer to each
    // other and neither could be created with its key already in place.
    db.exec({
        "CREATE TABLE DEPT (ID INTEGER NOT NULL PRIMARY KEY, BOSS INTEGER)",
        "CREATE TABLE EMP (ID INTEGER NOT NULL PRIMARY KEY, DEPT INTEGER, CHIEF INTEGER)",
        "CREATE TABLE \"line item\" (ORD INTEGER NOT NULL, POS INTEGER NOT NULL, EMP INTEGER, "
        "PRIMARY KEY (ORD, POS))",
        "CREATE TABLE NOTE (ORD INTEGER, POS INTEGER, TXT VARCHAR(10))",
        "ALTER TABLE EMP ADD FOREIGN KEY (DEPT) REFERENCES DEPT (ID) ON DELETE SET NULL",
        "ALTER TABLE EMP ADD CONSTRAINT FK_CHIEF FOREIGN KEY (CHIEF) REFERENCES EMP (ID)",
        "ALTER TABLE DEPT ADD CONSTRAINT FK_BOSS FOREIGN KEY (BOSS) REFERENCES EMP (ID) ON UPDATE CASCADE",
        "ALTER TABLE \"line item\" ADD CONSTRAINT FK_EMP FOREIGN KEY (EMP) REFERENCES EMP",
        "ALTER TABLE NOTE ADD CONSTRAINT FK_NOTE FOREIGN KEY (POS, ORD) REFERENCES \"line item\" (ORD, POS)",
    });
    const QList<ForeignKeyDefinition> keys = readForeignKeys();
    ASSERT_EQ(keys.size(), 5);
    // Looks a key up by its table and first column, because the name of an unnamed constraint is
    // not known beforehand. A miss records a failure and returns an empty definition, so the
    // checks after it still run.
    const auto find = [&](const QString& table, const QString& column) {
        for (const auto& k : keys)
            if (k.table == table && k.columns.first() == column)
                return k;
        ADD_FAILURE() << "no key on " << table.toStdString() << "." << column.toStdString();
        return ForeignKeyDefinition();
    };
    const ForeignKeyDefinition engineNamed = find("EMP", "DEPT");
    EXPECT_TRUE(engineNamed.name.startsWith("INTEG_")) << engineNamed.name.toStdString();
    EXPECT_EQ(engineNamed.referencedTable, "DEPT");
    EXPECT_EQ(engineNamed.referencedColumns, QStringList{"ID"});
    EXPECT_EQ(engineNamed.onDelete, "SET NULL");
    // The statement has no ON UPDATE clause; the default is reported as RESTRICT.
    EXPECT_EQ(engineNamed.onUpdate, "RESTRICT");
    EXPECT_EQ(find("DEPT", "BOSS").onUpdate, "CASCADE");
    const ForeignKeyDefinition twoColumns = find("NOTE", "POS");
    // Columns pair up by position, POS with ORD and ORD with POS, so both lists must keep the
    // order of the declaration rather than that of the table.
    EXPECT_EQ(twoColumns.columns, (QStringList{"POS", "ORD"}));
    EXPECT_EQ(twoColumns.referencedTable, "line item");
    EXPECT_EQ(twoColumns.referencedColumns, (QStringList{"ORD", "POS"}));

    // NOTE is given before the table it refers to and has to move behind it; DEPT and EMP form a
    // cycle and stay as given.
    const TableOrder o = databaseTableOrder({"DEPT", "EMP", "NOTE", "line item"});
    EXPECT_EQ(o.tables, (QStringList{"DEPT", "EMP", "line item", "NOTE"}));
    QStringList cyclic;
    for (const auto& k : o.cyclic)
        cyclic << k.table + "." + (k.name.startsWith("INTEG_") ? QString("engine-named") : k.name);
    // Sorting makes the check independent of the reporting order. It is case-sensitive, so
    // FK_CHIEF comes before engine-named.
    cyclic.sort();
    EXPECT_EQ(cyclic, (QStringList{"DEPT.FK_BOSS", "EMP.FK_CHIEF", "EMP.engine-named"}));
}
