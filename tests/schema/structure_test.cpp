/*
 * Checks that the structure script built from a Firebird database is enough to build it again. A
 * sample schema is described as text, the text is run into an empty database, and that one is
 * described in turn. The builder and the runner both work through the connection in tdm, so
 * connectTo decides which database is read or written. Two more tests need no database and check
 * how trigger type numbers become words.
 */
#include "common/textfile.h"
#include "engine/query.h"
#include "exec/scriptrunner.h"
#include "fbtempdb.h"
#include "framework/tdm.h"
#include "qtprint.h"
#include "schema/structure.h"
#include "schema/td.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Order matters: domains come before the columns that use them, VEVO before RENDELES, which
// references it, and RENDELES before TETEL.
const QStringList sourceSchema{
    QStringLiteral("CREATE DOMAIN D_NEV AS VARCHAR(60) NOT NULL"),
    QStringLiteral("CREATE DOMAIN D_OSSZEG AS NUMERIC(15,2) DEFAULT 0"),
    QStringLiteral("CREATE DOMAIN D_KOD AS CHAR(3)"),
    QStringLiteral(
        "CREATE TABLE VEVO (AZON BIGINT NOT NULL, NEV D_NEV, KOD D_KOD DEFAULT 'HU' NOT NULL, SZULDAT DATE, "
        "HITEL NUMERIC(18,4), ARANY DECIMAL(9,3), AFA SMALLINT DEFAULT 27 NOT NULL, "
        "MEGJ BLOB SUB_TYPE 1, KEP BLOB SUB_TYPE 0, MODOSITVA TIMESTAMP, IRSZ CHAR(4), "
        "CONSTRAINT PK_VEVO PRIMARY KEY (AZON))"),
    QStringLiteral(
        "CREATE TABLE RENDELES (EV SMALLINT NOT NULL, SZAM INTEGER NOT NULL, VEVO BIGINT NOT NULL, "
        "OSSZEG D_OSSZEG, CONSTRAINT PK_RENDELES PRIMARY KEY (EV, SZAM), "
        "CONSTRAINT FK_REND_VEVO FOREIGN KEY (VEVO) REFERENCES VEVO (AZON))"),
    QStringLiteral("CREATE TABLE TETEL (EV SMALLINT NOT NULL, SZAM INTEGER NOT NULL, SOR SMALLINT NOT NULL, "
                   "CIKK VARCHAR(20), CONSTRAINT PK_TETEL PRIMARY KEY (EV, SZAM, SOR), "
                   "CONSTRAINT FK_TETEL_REND FOREIGN KEY (EV, SZAM) REFERENCES RENDELES (EV, SZAM) "
                   "ON UPDATE CASCADE ON DELETE CASCADE)"),
    QStringLiteral("CREATE INDEX IX_VEVO_NEV ON VEVO (NEV)"),
    QStringLiteral("CREATE INDEX IX_TETEL_CIKK ON TETEL (CIKK, SOR)"),
    QStringLiteral("CREATE VIEW V_FORGALOM (VEVO, DB) AS SELECT VEVO, COUNT(*) FROM RENDELES GROUP BY VEVO"),
    QStringLiteral("CREATE TRIGGER VEVO_BU FOR VEVO ACTIVE BEFORE UPDATE POSITION 0 AS\n"
                   "BEGIN\n  NEW.MODOSITVA = CURRENT_TIMESTAMP;\nEND"),
    QStringLiteral("CREATE TRIGGER TETEL_BIU FOR TETEL ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS\n"
                   "BEGIN\n  NEW.CIKK = UPPER(NEW.CIKK);\nEND"),
};

const QStringList tables{QStringLiteral("RENDELES"), QStringLiteral("TETEL"), QStringLiteral("V_FORGALOM"),
                         QStringLiteral("VEVO")};

class Structure : public ::testing::Test {
protected:
    void connectTo(FbTempDb& db) {
        tdm.d_alap.close();
        tdm.d_alap.setDriverName(QStringLiteral("INTRBASE"));
        tdm.d_alap.setParams(db.params());
        tdm.d_alap.open();
    }
    // The heading takes its name and path from the values passed here, not from the connected
    // database, so source and target give the same first line.
    QStringList script(const QString& name) {
        Query probe(QStringLiteral("q_tabla"));
        return BuildStructureScript(
            {name,
             {QStringLiteral("Alias name= X"), QStringLiteral("SERVER NAME=/db/x.fdb")},
             tables,
             QStringLiteral("INTRBASE")},
            probe);
    }
    Tdm tdm;
    Td td;
};
} // namespace

TEST_F(Structure, scriptRunsIntoAnEmptyDatabaseAndDescribesItTheSameWay) {
    FbTempDb source(QStringLiteral("source"));
    source.exec(sourceSchema);
    connectTo(source);
    const QStringList first = script(QStringLiteral("FORRAS"));
    EXPECT_EQ(first.first(), QStringLiteral("/* Structure Of Database FORRAS (/db/x.fdb) */"));
    // Whole lines are compared, so the padding of column names to 15 characters and the closing
    // comma or semicolon count too.
    const auto has = [&](const QString& line) { return first.contains(line); };
    EXPECT_TRUE(has(QStringLiteral("CREATE DOMAIN D_OSSZEG AS NUMERIC(15,2) DEFAULT 0;")));
    EXPECT_TRUE(has(QStringLiteral("CREATE DOMAIN D_KOD AS CHAR(3);")));
    EXPECT_TRUE(has(QStringLiteral("AZON           BIGINT Not Null,")));
    // NOT NULL belongs to the domain D_NEV and is not repeated on the column; KOD below states its
    // own because D_KOD allows null.
    EXPECT_TRUE(has(QStringLiteral("NEV            D_NEV,")));
    EXPECT_TRUE(has(QStringLiteral("HITEL          NUMERIC(18,4),")));
    EXPECT_TRUE(has(QStringLiteral("AFA            SMALLINT DEFAULT 27 Not Null,")));
    EXPECT_TRUE(has(QStringLiteral("KOD            D_KOD DEFAULT 'HU' Not Null,")));
    EXPECT_TRUE(has(QStringLiteral("MEGJ           BLOB SUB_TYPE 1 SEGMENT SIZE 80,")));
    EXPECT_TRUE(has(QStringLiteral("ALTER TABLE TETEL ADD CONSTRAINT PK_TETEL PRIMARY KEY (EV,SZAM,SOR);")));
    EXPECT_TRUE(has(QStringLiteral("ALTER TABLE TETEL ADD CONSTRAINT FK_TETEL_REND FOREIGN KEY (EV,SZAM) "
                                   "REFERENCES RENDELES (EV,SZAM) ON UPDATE CASCADE ON DELETE CASCADE;")));
    EXPECT_TRUE(has(QStringLiteral("CREATE INDEX IX_TETEL_CIKK ON TETEL(CIKK,SOR);")));
    EXPECT_TRUE(
        has(QStringLiteral("CREATE TRIGGER TETEL_BIU FOR TETEL ACTIVE BEFORE INSERT OR UPDATE POSITION 0")));
    // Trigger bodies contain semicolons, so they need another terminator; this line, new
    // terminator first and old one second, brings the semicolon back.
    EXPECT_TRUE(has(QStringLiteral("SET TERM ; !!")));

    // Run into an empty database the way "Open && Exec" does.
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/struktura.sql");
    TextFileWriter::writeAllLines(file, first);
    FbTempDb target(QStringLiteral("target"));
    connectTo(target);
    QStringList failed;
    const ScriptRunResult r = RunScriptFile(
        file, true, tdm.q_sql, [&](const QStringList& l) { failed << l; }, [](const QString&) {});
    EXPECT_EQ(r.failed, 0) << failed.join(QLatin1Char('\n')).toStdString();
    // The same lines (objects may come in another order; the runner trims the lines it reads).
    auto normal = [](QStringList lines) {
        for (auto& l : lines)
            l = l.trimmed();
        // Sorting drops the order from the comparison; that the order of the first script works is
        // shown by the run above.
        lines.sort();
        return lines;
    };
    // The connection now points to the target, so this call describes the rebuilt database.
    EXPECT_EQ(normal(script(QStringLiteral("FORRAS"))), normal(first));
    EXPECT_FALSE(first.join(QLatin1Char('\n')).contains(QStringLiteral("SEC$")));
}

TEST(StructureText, triggerTypesNameTheirEvents) {
    const struct {
        // One is added to the number; the lowest bit is then 0 for BEFORE and 1 for AFTER, and
        // each following pair of bits is an event: 1 insert, 2 update, 3 delete. So 17 gives 18,
        // binary 10010: before, insert, update. 0 and 8192 hold no row event and give an empty
        // text.
        int type;
        const char* suffix;
    } cases[] = {{1, " BEFORE INSERT"},
                 {2, " AFTER INSERT"},
                 {3, " BEFORE UPDATE"},
                 {4, " AFTER UPDATE"},
                 {5, " BEFORE DELETE"},
                 {6, " AFTER DELETE"},
                 {17, " BEFORE INSERT OR UPDATE"},
                 {114, " AFTER INSERT OR UPDATE OR DELETE"},
                 {0, ""},
                 {8192, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(triggerTypeSuffix(c.type), QString::fromLatin1(c.suffix)) << c.type;
}

TEST(StructureText, ddlTriggerTypesNameTheirStatements) {
    const struct {
        // Bit 0 tells BEFORE from AFTER, 0x4000 marks a DDL trigger and the other event bits stand
        // for statements. 16391 is 0x4007: after, with bits 1 and 2 for CREATE TABLE and ALTER
        // TABLE. Events reach past bit 31, hence 64 bits here and the cast before the shifts
        // below.
        qint64 type;
        const char* events;
    } cases[] = {{0x7FFFFFFFFFFFDFFELL, "BEFORE ANY DDL STATEMENT"},
                 {0x7FFFFFFFFFFFDFFFLL, "AFTER ANY DDL STATEMENT"},
                 {16391, "AFTER CREATE TABLE OR ALTER TABLE"},
                 {0x4000 | (qint64(1) << 16) | (qint64(1) << 47), "BEFORE CREATE EXCEPTION OR DROP MAPPING"},
                 {0x4000 | (qint64(1) << 48), ""}, // an event this program does not know
                 {1, ""},
                 {8192, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ddlTriggerEvents(c.type), QString::fromLatin1(c.events)) << c.type;
}
