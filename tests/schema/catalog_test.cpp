/*
 * Checks the schema functions against a real Firebird database that the fixture creates and fills
 * with a few tables, a view and two domains. The lookups are called without a connection and rely
 * on the data module that SetUp opens on that database, so SetUp must finish first. Generated
 * CREATE TABLE text is compared line by line, and some of it is also executed, so that describe
 * can set the copy's columns beside the source's. The type-name functions need no database and run
 * in a plain test.
 */
#include "engine/query.h"
#include "fakeinteraction.h"
#include "fbtempdb.h"
#include "framework/tdm.h"
#include "qtprint.h"
#include "schema/catalog.h"
#include "schema/tablescript.h"
#include "schema/td.h"

#include <gtest/gtest.h>

namespace {
// googletest builds a new fixture object for each test. SetUp creates the same tables every time,
// so it needs a database that does not hold them yet.
class Catalog : public ::testing::Test {
protected:
    void SetUp() override {
        // KULCS3's key order (KOD, EV, HO) differs from its column order (EV, HO, KOD), which
        // shows where a function confuses the two. NINCSKULCS has no key at all. The domains come
        // first because KULCS3 is built on them.
        db.exec({
            QStringLiteral("CREATE DOMAIN D_KOTELEZO AS VARCHAR(30) NOT NULL"),
            QStringLiteral("CREATE DOMAIN D_SZABAD AS INTEGER"),
            QStringLiteral(
                "CREATE TABLE KULCS3 (EV SMALLINT NOT NULL, HO SMALLINT NOT NULL, KOD CHAR(4) NOT NULL, "
                "NEV D_KOTELEZO, DB D_SZABAD NOT NULL, CONSTRAINT PK_KULCS3 PRIMARY KEY (KOD, EV, HO))"),
            QStringLiteral(
                "CREATE TABLE TIPUSOK (ID BIGINT NOT NULL PRIMARY KEY, C5 CHAR(5) CHARACTER SET WIN1250 "
                "COLLATE PXW_HUN, VC VARCHAR(40), N152 NUMERIC(15,2) NOT NULL, D93 DECIMAL(9,3), "
                "N41 NUMERIC(4,1), DBL DOUBLE PRECISION, DT DATE, TS TIMESTAMP, "
                "MEMO BLOB SUB_TYPE 1, BIN BLOB SUB_TYPE 0, UTF VARCHAR(10) CHARACTER SET UTF8 NOT NULL)"),
            QStringLiteral("CREATE TABLE NINCSKULCS (A INTEGER)"),
            QStringLiteral("CREATE VIEW V_KULCS3 AS SELECT EV, HO FROM KULCS3"),
        });
        // Driver name and parameters must be set before open. The tests expect workingEngine() to
        // answer InterBase once this connection is in place.
        tdm.d_alap.setDriverName(QStringLiteral("INTRBASE"));
        tdm.d_alap.setParams(db.params());
        tdm.d_alap.open();
    }
    // Declared before tdm and therefore destroyed after it: the connection goes away before the
    // database it uses.
    FbTempDb db{QStringLiteral("fixture")};
    Tdm tdm;
    Td td;
};

// The catalogue's description of every column of a table, in position order.
QStringList describe(const QString& table, const QString& connection = QStringLiteral("d_alap")) {
    Query q(QStringLiteral("describe"), connection);
    // COALESCE takes the column's own collation and null flag first, then the domain's. A column
    // that is NOT NULL through its domain, like NEV in KULCS3, therefore reads the same as one
    // that carries the flag itself, and a copy can be compared with its source.
    q.setSql(QStringList{
        QStringLiteral(
            "SELECT RF.RDB$FIELD_NAME, F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_LENGTH,"),
        QStringLiteral(
            "F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_PRECISION, F.RDB$FIELD_SCALE, F.RDB$CHARACTER_SET_ID,"),
        QStringLiteral("COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID), COALESCE(RF.RDB$NULL_FLAG, "
                       "F.RDB$NULL_FLAG, 0)"),
        QStringLiteral(
            "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"),
        QStringLiteral("WHERE RF.RDB$RELATION_NAME = :t ORDER BY RF.RDB$FIELD_POSITION")});
    // The name is compared as the catalogue holds it: unquoted names in capitals, quoted ones in
    // their own case and without the quotes.
    q.paramByName(QStringLiteral("t")).setValue(table);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        QStringList parts;
        // Ten catalogue values per column are joined into one string, so a single list comparison
        // shows which column differs. Trimming is needed because system names are CHAR values
        // padded with blanks.
        for (int i = 0; i < q.fieldCount(); ++i)
            parts << q.field(i)->asString().trimmed();
        out << parts.join(QLatin1Char('|'));
    }
    return out;
}
} // namespace

TEST_F(Catalog, keysFieldsAndDomainsAreReadFromTheCatalogue) {
    EXPECT_EQ(workingEngine(), EngineKind::InterBase);
    // The fields must come in the order of the constraint, not of the table: KOD is the third
    // column but the first key field.
    const PrimaryKeyFields k = GetPrimaryKeyFields(QStringLiteral("KULCS3"));
    EXPECT_EQ(k.count, 3);
    EXPECT_EQ(k.list, QStringLiteral("KOD,EV,HO"));
    // A table without a primary key is an ordinary answer, a count of 0 and an empty list, not an
    // error.
    const PrimaryKeyFields none = GetPrimaryKeyFields(QStringLiteral("NINCSKULCS"));
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.list, QString());

    EXPECT_TRUE(TableExists(QStringLiteral("KULCS3")));
    // A view counts as a table here.
    EXPECT_TRUE(TableExists(QStringLiteral("V_KULCS3")));
    EXPECT_FALSE(TableExists(QStringLiteral("NINCS")));
    // The apostrophes must stay part of the name. Pasted unescaped into a condition, this text
    // would make it true for every row and the answer would be TRUE.
    EXPECT_FALSE(TableExists(QStringLiteral("X' OR '1'='1")));

    // Length is given for character types and is 0 for the integer ones. CHAR comes back as TEXT
    // while VARCHAR keeps its SQL name. An unknown field is reported through found = false and the
    // type name "nil".
    const struct {
        const char* field;
        bool found;
        int length;
        const char* type;
        bool notNull;
    } fields[] = {
        {"NEV", true, 30, "VARCHAR", true}, // NOT NULL through its domain
        {"DB", true, 0, "INTEGER", false},  // own flag set, but the domain is nullable
        {"KOD", true, 4, "TEXT", true},     {"EV", true, 0, "SMALLINT", true},
        {"NINCS", false, 0, "nil", false},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        const FieldDescription d = GetFieldInfo(QStringLiteral("KULCS3"), QString::fromLatin1(f.field));
        EXPECT_EQ(d.found, f.found);
        EXPECT_EQ(d.length, f.length);
        EXPECT_EQ(d.typeName, QString::fromLatin1(f.type));
        EXPECT_EQ(d.notNull, f.notNull);
    }
    EXPECT_TRUE(DomainIsNotNull(QStringLiteral("D_KOTELEZO"), QString()));
    EXPECT_FALSE(DomainIsNotNull(QStringLiteral("D_SZABAD"), QString()));
    // EV is part of the key but a plain SMALLINT, so being a key field alone must not make it an
    // identity column.
    EXPECT_FALSE(GetIdentityInfo(QStringLiteral("KULCS3"), QStringLiteral("EV")).isIdentity);
}

// The two vocabularies differ in one row: DOUBLE becomes DOUBLE PRECISION for a script but stays
// DOUBLE for comparing. Names with no SQL counterpart in the table, such as TEXT or INT64, pass
// through unchanged.
TEST(CatalogNames, typeVocabularies) {
    const struct {
        const char* in;
        const char* script;
        const char* compare;
    } names[] = {{"VARYING", "VARCHAR", "VARCHAR"},
                 {"LONG", "INTEGER", "INTEGER"},
                 {"SHORT", "SMALLINT", "SMALLINT"},
                 {"DOUBLE", "DOUBLE PRECISION", "DOUBLE"},
                 {"FLOAT", "FLOAT", "FLOAT"},
                 {"TEXT", "TEXT", "TEXT"},
                 {"BLOB", "BLOB", "BLOB"},
                 {"INT64", "INT64", "INT64"},
                 {"TIMESTAMP", "TIMESTAMP", "TIMESTAMP"}};
    for (const auto& n : names) {
        EXPECT_EQ(MapInterBaseTypeName(QString::fromLatin1(n.in)), QString::fromLatin1(n.script)) << n.in;
        EXPECT_EQ(MapCompareTypeName(QString::fromLatin1(n.in)), QString::fromLatin1(n.compare)) << n.in;
    }
    // Date, Time and Currency have no generic name and fall to "Unknown", so a caller must be
    // ready for that word in place of a type.
    EXPECT_EQ(GenericTypeName(DataType::Date), QStringLiteral("Unknown"));
    EXPECT_EQ(GenericTypeName(DataType::Time), QStringLiteral("Unknown"));
    EXPECT_EQ(GenericTypeName(DataType::Currency), QStringLiteral("Unknown"));
    EXPECT_EQ(GenericTypeName(DataType::Blob), QStringLiteral("MEMO"));
    EXPECT_EQ(GenericTypeName(DataType::Largeint), QStringLiteral("INTEGER"));
    EXPECT_EQ(GenericTypeName(DataType::String), QStringLiteral("VARCHAR"));

    // The first number chooses the word for exact types, 1 for NUMERIC and 2 for DECIMAL, and the
    // scale is stored negative: precision 18 with scale -4 gives NUMERIC(18,4). A DOUBLE with
    // scale -2 has no precision of its own and is written as NUMERIC(18,2). For CHAR(5) the text
    // takes the 5 characters, not the 20 bytes.
    const struct {
        IbFieldType t;
        const char* text;
    } types[] = {
        {{"TEXT", 0, 5, 20, 0, 0, 0}, "CHAR(5)"},
        {{"VARYING", 0, 40, 160, 0, 0, 0}, "VARCHAR (40)"},
        {{"INT64", 0, 0, 8, 0, 0, 0}, "BIGINT"},
        {{"INT64", 1, 0, 8, 18, -4, 0}, "NUMERIC(18,4)"},
        {{"LONG", 2, 0, 4, 9, -3, 0}, "DECIMAL(9,3)"},
        {{"SHORT", 1, 0, 2, 4, -1, 0}, "NUMERIC(4,1)"},
        {{"DOUBLE", 0, 0, 8, 0, -2, 0}, "NUMERIC(18,2)"},
        {{"LONG", 0, 0, 4, 0, 0, 0}, "INTEGER"},
        {{"DOUBLE", 0, 0, 8, 0, 0, 0}, "DOUBLE PRECISION"},
        {{"BLOB", 1, 0, 8, 0, 0, 80}, "BLOB SUB_TYPE 1 SEGMENT SIZE 80"},
        {{"TIMESTAMP", 0, 0, 8, 0, 0, 0}, "TIMESTAMP"},
    };
    for (const auto& t : types)
        EXPECT_EQ(ibColumnTypeText(t.t), QString::fromLatin1(t.text)) << t.text;
}

TEST_F(Catalog, tableScriptWritesRealTypesAndItsCopyMatchesTheSource) {
    ASSERT_TRUE(BuildTableScript(QStringLiteral("TIPUSOK"), QString(), false, QString(), true));
    // BuildTableScript leaves its text in the data module's q_sql, so it must be read before the
    // next call replaces it.
    const QStringList script = tdm.q_sql.sql();
    // The comparison is exact, down to the blank after NOT NULL. VC and MEMO name no character set
    // in the source, yet the script spells out UTF8. The key was declared without a name and is
    // written as Pk_TIPUSOK.
    EXPECT_EQ(script, (QStringList{
                          "CREATE TABLE TIPUSOK (",
                          " ID BIGINT NOT NULL ",
                          ",C5 CHAR(5) CHARACTER SET WIN1250 COLLATE PXW_HUN",
                          ",VC VARCHAR (40) CHARACTER SET UTF8",
                          ",N152 NUMERIC(15,2) NOT NULL ",
                          ",D93 DECIMAL(9,3)",
                          ",N41 NUMERIC(4,1)",
                          ",DBL DOUBLE PRECISION",
                          ",DT DATE",
                          ",TS TIMESTAMP",
                          ",MEMO BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET UTF8",
                          ",BIN BLOB SUB_TYPE 0 SEGMENT SIZE 80",
                          ",UTF VARCHAR (10) CHARACTER SET UTF8 NOT NULL ",
                          QString(",Constraint Pk_TIPUSOK Primary Key (ID)"),
                          ")",
                      }));

    // Executed under a new name, the copy has the same columns, and its own primary key.
    for (const char* source : {"TIPUSOK", "KULCS3"}) {
        SCOPED_TRACE(source);
        const QString copy = QString::fromLatin1(source) + QStringLiteral("_MASOLAT");
        // The third argument is true here because the copy must exist in the database before
        // describe can read it. The name also changes the constraint's name, which has to be
        // unique.
        ASSERT_TRUE(BuildTableScript(QString::fromLatin1(source), copy, true, QString(), true));
        EXPECT_EQ(describe(copy), describe(QString::fromLatin1(source)));
        EXPECT_EQ(GetPrimaryKeyFields(copy).list, GetPrimaryKeyFields(QString::fromLatin1(source)).list);
    }
    // A table that does not exist gives false, so the result must be tested before q_sql is used.
    EXPECT_FALSE(BuildTableScript(QStringLiteral("NINCS"), QString(), false, QString(), true));
}

TEST_F(Catalog, tableInfoListsTheFieldsOfEachEngineKind) {
    Query probe(QStringLiteral("q_tabla"));
    const TableInfo ib = BuildTableInfo(QStringLiteral("KULCS3"), QStringLiteral("INTRBASE"), probe);
    EXPECT_EQ(ib.fields, (QStringList{"EV", "HO", "KOD", "NEV", "DB"}));
    EXPECT_EQ(ib.lines.value(6), QStringLiteral(",Constraint Pk_KULCS3 Primary Key (KOD,EV,HO)"));

    // Engines without a catalogue learn the columns from an empty result.
    const TableInfo other = BuildTableInfo(QStringLiteral("KULCS3"), QStringLiteral("MYSQL"), probe);
    // The engine name alone selects this path; the probe still reads the same Firebird table. What
    // a result set can tell is less than the catalogue: CHAR(4) becomes VARCHAR(4), and NOT NULL
    // and the key are absent.
    EXPECT_EQ(other.fields, (QStringList{"EV", "HO", "KOD", "NEV", "DB"}));
    EXPECT_EQ(other.lines, (QStringList{"CREATE TABLE KULCS3", "(", "EV             SMALLINT,",
                                        "HO             SMALLINT,", "KOD            VARCHAR(4),",
                                        "NEV            VARCHAR(30),", "DB             INTEGER);"}));
}

TEST_F(Catalog, tableInfoWritesDefaultsComputedColumnsArraysAndQuotedNames) {
    db.exec({QStringLiteral("CREATE DOMAIN D_NULLA AS INTEGER DEFAULT 0"),
             QStringLiteral("CREATE TABLE \"Tétel sor\" (\"id\" INTEGER NOT NULL PRIMARY KEY, DB D_NULLA, "
                            "AR D_NULLA DEFAULT 5, NEV VARCHAR(10) DEFAULT 'x' NOT NULL, "
                            "OSSZ COMPUTED BY (DB * AR), HONAPOK INTEGER [1:12, 0:1], \"USER\" INTEGER)")});
    Query probe(QStringLiteral("q_tabla"));
    const TableInfo info = BuildTableInfo(QStringLiteral("Tétel sor"), QStringLiteral("INTRBASE"), probe);
    // Field names are listed bare; quotes appear only in the script lines. There, names with small
    // letters or blanks and the reserved word USER need them, or the statement would not run or
    // would name something else.
    EXPECT_EQ(info.fields, (QStringList{"id", "DB", "AR", "NEV", "OSSZ", "HONAPOK", "USER"}));
    EXPECT_EQ(info.lines, (QStringList{
                              "CREATE TABLE \"Tétel sor\" (",
                              " \"id\" INTEGER NOT NULL ",
                              ",DB INTEGER DEFAULT 0", // the domain's default
                              ",AR INTEGER DEFAULT 5", // the column's own wins
                              ",NEV VARCHAR (10) CHARACTER SET UTF8 DEFAULT 'x' NOT NULL ",
                              ",OSSZ BIGINT COMPUTED BY (DB * AR)",
                              ",HONAPOK INTEGER [1:12, 0:1]",
                              ",\"USER\" INTEGER",
                              ",Constraint \"PK_Tétel sor\" Primary Key (\"id\")",
                              ")",
                          }));
    // The text runs: a copy made from it has the same columns.
    ASSERT_TRUE(
        BuildTableScript(QStringLiteral("Tétel sor"), QStringLiteral("MASOLAT"), true, QString(), true));
    // All seven columns must arrive, the computed one and the array included.
    EXPECT_EQ(describe(QStringLiteral("MASOLAT")).size(), 7);
}

TEST_F(Catalog, qparamOpenBindsByNameAndRefusesMismatchedLists) {
    FakeInteraction fake;
    Query q(QStringLiteral("q_param"));
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM KULCS3 WHERE EV = :ev OR KOD = :kod"));
    // The null for kod makes KOD = :kod unknown rather than true. COUNT(*) still returns its one
    // row, with 0 because KULCS3 is empty.
    EXPECT_EQ(QparamOpen(q, {QStringLiteral("ev"), QStringLiteral("kod")}, {2026, QVariant()}, false), 1);
    EXPECT_EQ(q.field(0)->asLargeInt(), 0);
    EXPECT_TRUE(q.paramByName(QStringLiteral("kod")).isNull());
    // Two names against one value: the call is refused with -1 and one message that names the
    // query. The exact list below also proves that the successful call before it showed nothing.
    EXPECT_EQ(QparamOpen(q, {QStringLiteral("ev"), QStringLiteral("kod")}, {2026}, false), -1);
    EXPECT_EQ(
        fake.texts(QStringLiteral("information")),
        QStringList{QStringLiteral("QparamOpen hiba, paraméter tömbök eltérő méretűek, Query=q_param")});
    Query ins(QStringLiteral("q_ins"));
    ins.setSql(QStringLiteral("INSERT INTO NINCSKULCS VALUES (:a)"));
    // The last argument is true for a statement that returns no rows and has to be executed
    // instead of opened.
    EXPECT_EQ(QparamOpen(ins, {QStringLiteral("a")}, {QVariant()}, true), 1);
}
