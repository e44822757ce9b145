/*
 * Checks the comparison of a definition file with a live database, from reading single lines to
 * running the statements that bring the database into line. CompareStructure gets a file and fills
 * a list of statements; an empty list means that both agree. It takes no connection, so connectTo
 * must have pointed the shared one in tdm at the right database first. The database tests mostly
 * follow one cycle: compare, check the list, run it through the executor, and compare again to see
 * that nothing is left to do.
 */
#include "common/textfile.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "exec/executor.h"
#include "exec/scriptrunner.h"
#include "fakeinteraction.h"
#include "fbtempdb.h"
#include "framework/tdm.h"
#include "qtprint.h"
#include "schema/structure.h"
#include "schema/structurecheck.h"
#include "schema/td.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Each raw line passes two steps: processDefinitionLine evens out case, spaces and comments, then
// parseDefinitionLine picks the parts. Unquoted names end up in capitals while quoted ones keep
// their case and lose the quotes, so both can be matched with the names the database stores.
TEST(StructureCheckText, definitionLinesAreReadByTheirKeywords) {
    const struct {
        const char* raw;
        DefinitionLine::Kind kind;
        const char* name; // domain, table or index name
        const char* more; // domain type, columns or constraint
    } cases[] = {
        {"  create domain d_nev as varchar(60) not null; /* név */", DefinitionLine::Domain, "D_NEV",
         "VARCHAR(60) NOT NULL;"},
        // Names are read as words: AS or ON inside a name is no keyword.
        {"CREATE DOMAIN D_KASSZA AS INTEGER;", DefinitionLine::Domain, "D_KASSZA", "INTEGER;"},
        {"CREATE DOMAIN \"d code\" AS CHAR(3) DEFAULT 'ab';", DefinitionLine::Domain, "d code",
         "CHAR(3) DEFAULT 'ab';"},
        {"CREATE TABLE VEVO", DefinitionLine::Create, "VEVO", ""},
        {"CREATE TABLE VEVO (AZON INTEGER,", DefinitionLine::Create, "VEVO", ""},
        {"CREATE INDEX IX_NEV ON VEVO(NEV,KOD);", DefinitionLine::Index, "VEVO", "NEV,KOD"},
        {"CREATE INDEX IX_NEV ON VEVO (NEV, KOD);", DefinitionLine::Index, "VEVO", "NEV,KOD"},
        {"CREATE INDEX IX_NEV ON REGION(NEV);", DefinitionLine::Index, "REGION", "NEV"},
        {"create unique descending index IX_NEV on \"Order Line\" (\"id\", KOD);", DefinitionLine::Index,
         "Order Line", "id,KOD"},
        {"ALTER TABLE TETEL ADD CONSTRAINT PK_TETEL PRIMARY KEY (EV,SZAM, SOR);", DefinitionLine::Primary,
         "TETEL", "EV,SZAM,SOR"},
        {"alter table tetel add constraint fk_x foreign key (ev) references rendeles (ev);",
         DefinitionLine::Foreign, "TETEL", "FK_X"},
        {"ALTER TABLE TETEL ADD FOREIGN KEY (EV) REFERENCES RENDELES (EV);", DefinitionLine::Foreign, "TETEL",
         ""},
        {"ALTER TABLE \"t 2\" ADD PRIMARY KEY (\"a b\", C);", DefinitionLine::Primary, "t 2", "a b,C"},
        {"ALTER TABLE T ADD CONSTRAINT U UNIQUE (A);", DefinitionLine::None, "", ""},
        {"INSERT INTO VEVO VALUES (1);", DefinitionLine::None, "", ""},
    };
    for (const auto& c : cases) {
        // Adds the raw line to a failure message, since the checks below share the same source
        // lines for all cases.
        SCOPED_TRACE(c.raw);
        // The raw text is read as UTF-8 because one comment in the table holds an accented letter.
        const DefinitionLine d = parseDefinitionLine(processDefinitionLine(QString::fromUtf8(c.raw)));
        EXPECT_EQ(d.kind, c.kind);
        switch (c.kind) {
        case DefinitionLine::Domain:
            EXPECT_EQ(d.domainName, QString::fromLatin1(c.name));
            // The type is the rest of the line after AS, with its default, NOT NULL and closing
            // semicolon, but without the comment.
            EXPECT_EQ(d.domainType, QString::fromLatin1(c.more));
            break;
        case DefinitionLine::Index:
            // The table is the word after ON. REGION itself ends in those letters, so a plain
            // search for the text would cut the name in the wrong place.
            EXPECT_EQ(d.table, QString::fromLatin1(c.name));
            EXPECT_EQ(d.columns, QString::fromLatin1(c.more));
            // Every index row of the table uses this one name, so it needs no field of its own.
            EXPECT_EQ(d.index, QStringLiteral("IX_NEV"));
            break;
        case DefinitionLine::Primary:
            EXPECT_EQ(d.columns, QString::fromLatin1(c.more));
            // A primary key line carries a table name as well, checked by the same line as for
            // CREATE TABLE.
            [[fallthrough]];
        case DefinitionLine::Create:
            EXPECT_EQ(d.table, QString::fromLatin1(c.name));
            break;
        case DefinitionLine::Foreign:
            // A key declared without a name gives an empty constraint, which is how the file
            // leaves the naming to the engine.
            EXPECT_EQ(d.constraint, QString::fromLatin1(c.more));
            break;
        default:
            break;
        }
    }
    // A line with nothing but a comment becomes empty; Qt treats a null and an empty QString as
    // equal here.
    EXPECT_EQ(processDefinitionLine(QStringLiteral("   /* csak megjegyzés */")), QString());
    // Quoted parts stay untouched, even a comment mark inside a literal. Outside them the tab
    // becomes a space, the words become capitals, and the real comment goes together with the
    // space before it.
    EXPECT_EQ(processDefinitionLine(QStringLiteral("\"note\"\tvarchar(9) default '/* x */', /* y */")),
              QStringLiteral("\"note\" VARCHAR(9) DEFAULT '/* x */',"));

    // The type alone, in one spelling, so that two ways of writing the same type do not count as a
    // change: INT becomes INTEGER, NUMERIC(9) gains its scale of 0 and a bare BLOB its subtype 0.
    // Defaults, NOT NULL, character set and segment size are left out.
    const struct {
        const char* definition;
        const char* type;
    } types[] = {{"NUMERIC(12, 2) NOT NULL", "NUMERIC(12,2)"},
                 {"VARCHAR (40) CHARACTER SET UTF8", "VARCHAR(40)"},
                 {"INT DEFAULT 0", "INTEGER"},
                 {"BLOB SUB_TYPE 1 SEGMENT SIZE 80", "BLOB SUB_TYPE 1"},
                 {"BLOB", "BLOB SUB_TYPE 0"},
                 {"NUMERIC(9)", "NUMERIC(9,0)"},
                 {"DOUBLE PRECISION,", "DOUBLE PRECISION"},
                 {"CHAR(4) Not Null", "CHAR(4)"}};
    for (const auto& t : types)
        EXPECT_EQ(definitionTypeText(QString::fromLatin1(t.definition)), QString::fromLatin1(t.type))
            << t.definition;
}

namespace {
// Lets the executor run without a window: the display calls do nothing, and the error log is kept
// so that a test can show or search it.
struct NullSink : ExecutorSink {
    QStringList errors;
    void clearArchive() override {}
    void appendArchive(const QStringList&) override {}
    void clearErrorLog() override {}
    void appendErrorLog(const QStringList& l) override { errors << l; }
    void showResultPage(int) override {}
    void setRowsAffected(const QString&) override {}
    void showCounters(const CommandCounters&) override {}
    void progressStart(int, int) override {}
    void progressSet(int) override {}
    void progressEnd() override {}
    void processEvents() override {}
    void waiting() override {}
    QStringList reportError(std::exception_ptr e) override {
        try {
            // Throwing the stored exception again is the way to get its type back. An AppError is
            // turned into its message; an exception of another type leaves this method.
            std::rethrow_exception(e);
        } catch (const AppError& a) {
            return {a.message()};
        }
    }
    void selectOpened() override {}
    void queryClosed() override {}
};

class StructureCheck : public ::testing::Test {
protected:
    void connectTo(FbTempDb& db) {
        tdm.d_alap.close();
        tdm.d_alap.setDriverName(QStringLiteral("INTRBASE"));
        tdm.d_alap.setParams(db.params());
        tdm.d_alap.open();
    }
    // Runs statements the way "Update structure" does: through the executor, one a line.
    void update(const QStringList& statements) {
        Query q(QStringLiteral("q_sql"));
        CommandCounters counters;
        bool halt = false;
        NullSink sink;
        // The executor works on q and reports through counters, so the number of failed statements
        // is known after the run.
        CommandExecutor(q, counters, halt, sink).run(statements, false, ExecutorOptions());
        // Any failed statement fails the test, so the lists passed in must also be in an order the
        // engine accepts.
        EXPECT_EQ(counters.error, 0) << sink.errors.join(QLatin1Char('\n')).toStdString();
    }
    Tdm tdm;
    Td td;
    // Takes the messages meant for the user, so that a test can read them back by kind.
    FakeInteraction fake;
};
} // namespace

// Goes through three states with one definition file: a database built from it, where nothing
// differs; a database and a file changed apart, mended by the listed statements; and a changed
// primary key that another table references.
TEST_F(StructureCheck, roundTripIsCleanAndMendsWhatChanged) {
    FbTempDb source(QStringLiteral("source"));
    source.exec({
        QStringLiteral("CREATE DOMAIN D_NEV AS VARCHAR(60) NOT NULL"),
        QStringLiteral(
            "CREATE TABLE VEVO (AZON BIGINT NOT NULL, NEV D_NEV, HITEL NUMERIC(9,2), IRSZ CHAR(4), "
            "MEGJ BLOB SUB_TYPE 1, CONSTRAINT PK_VEVO PRIMARY KEY (AZON))"),
        QStringLiteral("CREATE TABLE RENDELES (EV SMALLINT NOT NULL, SZAM INTEGER NOT NULL, VEVO BIGINT, "
                       "CONSTRAINT PK_RENDELES PRIMARY KEY (EV, SZAM), "
                       "CONSTRAINT FK_REND_VEVO FOREIGN KEY (VEVO) REFERENCES VEVO (AZON))"),
        QStringLiteral("CREATE TABLE TETEL (EV SMALLINT NOT NULL, SZAM INTEGER NOT NULL, CIKK VARCHAR(20), "
                       "CONSTRAINT FK_TETEL_REND FOREIGN KEY (EV, SZAM) REFERENCES RENDELES (EV, SZAM) "
                       "ON DELETE CASCADE)"),
        QStringLiteral("CREATE INDEX IX_TETEL_CIKK ON TETEL (CIKK)"),
    });
    connectTo(source);
    Query probe(QStringLiteral("q_tabla"));
    QStringList script =
        BuildStructureScript({QStringLiteral("FORRAS"),
                              {},
                              {QStringLiteral("RENDELES"), QStringLiteral("TETEL"), QStringLiteral("VEVO")},
                              QStringLiteral("INTRBASE")},
                             probe);
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/def.sql");
    TextFileWriter::writeAllLines(file, script);
    // The runner gets its own copy, so the definition compared later does not depend on what a run
    // does to its file.
    const QString copy = dir.path() + QStringLiteral("/run.sql");
    QFile::copy(file, copy);

    FbTempDb target(QStringLiteral("target"));
    connectTo(target);
    // Stops the test here on failure, since the comparisons below mean nothing against a
    // half-built target.
    ASSERT_EQ(RunScriptFile(copy, true, tdm.q_sql, {}, [](const QString&) {}).failed, 0);

    // Used where the content of the list matters and not its order.
    auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    QStringList result;
    ASSERT_TRUE(CompareStructure(file, result));
    EXPECT_EQ(result, QStringList());

    // Change the database and the definition: a removed column, a changed key, a wider column, a
    // NUMERIC with more digits.
    target.exec({QStringLiteral("ALTER TABLE VEVO DROP IRSZ"),
                 QStringLiteral("ALTER TABLE TETEL DROP CONSTRAINT FK_TETEL_REND"),
                 QStringLiteral("ALTER TABLE RENDELES DROP CONSTRAINT PK_RENDELES"),
                 QStringLiteral("ALTER TABLE RENDELES ADD CONSTRAINT PK_RENDELES PRIMARY KEY (SZAM, EV)")});
    for (auto& line : script) {
        // The search text must match the padding of the generated column line exactly; otherwise
        // nothing is replaced and the expected ALTER is missing.
        line.replace(QStringLiteral("CIKK           VARCHAR(20)"),
                     QStringLiteral("CIKK           VARCHAR(30)"));
        line.replace(QStringLiteral("HITEL          NUMERIC(9,2)"),
                     QStringLiteral("HITEL          NUMERIC(12,2)"));
    }
    TextFileWriter::writeAllLines(file, script);
    ASSERT_TRUE(CompareStructure(file, result));
    // Column order is part of a key: the database now has (SZAM, EV) and the file (EV,SZAM), so
    // the key is dropped and made again. IRSZ, dropped from the database, returns as the file's
    // own column line, padding included.
    const QStringList mend{
        "ALTER TABLE RENDELES DROP CONSTRAINT PK_RENDELES;",
        "ALTER TABLE RENDELES ADD CONSTRAINT PK_RENDELES PRIMARY KEY (EV,SZAM);",
        "ALTER TABLE TETEL ALTER COLUMN CIKK TYPE  VARCHAR(30);",
        "ALTER TABLE VEVO ALTER COLUMN HITEL TYPE  NUMERIC(12,2);",
        "ALTER TABLE VEVO ADD IRSZ           CHAR(4);",
    };
    // The key that references the changed primary key is gone already; the one that stays
    // references an unchanged key, so it is neither dropped nor added.
    QStringList expected = mend;
    expected << "ALTER TABLE TETEL ADD CONSTRAINT FK_TETEL_REND FOREIGN KEY (EV,SZAM) REFERENCES RENDELES "
                "(EV,SZAM) ON DELETE CASCADE;";
    EXPECT_EQ(sorted(result), sorted(expected));

    // Running the list also tests its order: FK_TETEL_REND can be added only once RENDELES has its
    // key on (EV,SZAM) again.
    update(result);
    // The same list is passed in still full, so CompareStructure has to clear it for the check
    // below to hold.
    ASSERT_TRUE(CompareStructure(file, result));
    EXPECT_EQ(result, QStringList());

    // A primary key that changes takes the foreign keys that reference it with it: dropped first,
    // added again after the key.
    target.exec({QStringLiteral("ALTER TABLE RENDELES DROP CONSTRAINT FK_REND_VEVO"),
                 QStringLiteral("ALTER TABLE VEVO DROP CONSTRAINT PK_VEVO"),
                 QStringLiteral("ALTER TABLE VEVO ADD CONSTRAINT PK_VEVO PRIMARY KEY (AZON)"),
                 QStringLiteral("ALTER TABLE RENDELES ADD CONSTRAINT FK_REND_VEVO FOREIGN KEY (VEVO) "
                                "REFERENCES VEVO (AZON)")});
    // NEV can join the key because its domain D_NEV is NOT NULL, which Firebird requires of
    // primary key columns.
    for (auto& line : script)
        line.replace(QStringLiteral("PK_VEVO PRIMARY KEY (AZON)"),
                     QStringLiteral("PK_VEVO PRIMARY KEY (AZON,NEV)"));
    TextFileWriter::writeAllLines(file, script);
    ASSERT_TRUE(CompareStructure(file, result));
    const QStringList changedKey{
        "ALTER TABLE RENDELES DROP CONSTRAINT FK_REND_VEVO;", "ALTER TABLE VEVO DROP CONSTRAINT PK_VEVO;",
        "ALTER TABLE VEVO ADD CONSTRAINT PK_VEVO PRIMARY KEY (AZON,NEV);",
        "ALTER TABLE RENDELES ADD CONSTRAINT FK_REND_VEVO FOREIGN KEY (VEVO) REFERENCES VEVO (AZON);"};
    // Compared unsorted, because here the order is the point: Firebird does not drop a primary key
    // while a foreign key references it.
    EXPECT_EQ(result, changedKey) << result.join(QLatin1Char('\n')).toStdString();

    // A missing file gives false and a message instead of a list. The whole list of information
    // texts is compared, so the earlier calls must have shown none.
    EXPECT_FALSE(CompareStructure(dir.path() + QStringLiteral("/nincs.sql"), result));
    EXPECT_EQ(fake.texts(QStringLiteral("information")),
              QStringList{QStringLiteral("Definíciós file: ") + dir.path() +
                          QStringLiteral("/nincs.sql nem található")});
}

TEST_F(StructureCheck, indexesAreComparedByNameKindAndColumnsAndAFailedRecreationKeepsTheOldIndex) {
    FbTempDb db(QStringLiteral("target"));
    // The names are chosen to be hard to read: a table and an index share the name REGION, which
    // ends in ON, and one index and its column need quotes.
    db.exec({QStringLiteral("CREATE TABLE REGION (ID INTEGER NOT NULL, NAME VARCHAR(20), \"x y\" INTEGER)"),
             QStringLiteral("CREATE DESCENDING INDEX REGION ON REGION (NAME)"),
             QStringLiteral("CREATE INDEX IX_ON ON REGION (ID)"),
             QStringLiteral("CREATE UNIQUE INDEX \"ix lower\" ON REGION (\"x y\")")});
    connectTo(db);
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/def.sql");
    // Writes a definition over the same file and returns the statements for it. An index the file
    // does not mention stays: two definitions below leave out "ix lower" and no DROP is expected
    // for it. EXPECT is used because ASSERT cannot stand in a lambda that returns a value.
    const auto check = [&](const QStringList& definition) {
        TextFileWriter::writeAllLines(file, definition);
        QStringList result;
        EXPECT_TRUE(CompareStructure(file, result));
        return result;
    };
    // The same indexes, written as the structure script writes them: nothing to do.
    EXPECT_EQ(check({"CREATE DESCENDING INDEX REGION ON REGION(NAME);", "CREATE INDEX IX_ON ON REGION(ID);",
                     "CREATE UNIQUE INDEX \"ix lower\" ON REGION(\"x y\");"}),
              QStringList());
    // Another kind or other columns: dropped and made again.
    EXPECT_EQ(check({"CREATE INDEX REGION ON REGION(NAME);", "CREATE INDEX IX_ON ON REGION(ID,NAME);"}),
              (QStringList{"DROP INDEX REGION;", "CREATE INDEX REGION ON REGION(NAME);", "DROP INDEX IX_ON;",
                           "CREATE INDEX IX_ON ON REGION(ID,NAME);"}));

    // Update runs each pair as one statement: one that cannot be made again leaves the old index.
    const QStringList result =
        check({"CREATE INDEX IX_ON ON REGION(ID,NAME);", "CREATE INDEX REGION ON REGION(NOPE);"});
    // Joins each DROP with the CREATE after it, so four statements become two. A block is one
    // statement to the engine: if its CREATE fails, its DROP is undone too.
    const QStringList statements = atomicDropCreatePairs(result);
    // Must hold before statements[0] is read.
    ASSERT_EQ(statements.size(), 2);
    // DDL cannot stand directly in a block, so each statement goes in as a string for EXECUTE
    // STATEMENT, without its own semicolon.
    EXPECT_EQ(statements[0],
              QStringLiteral("EXECUTE BLOCK AS BEGIN EXECUTE STATEMENT 'DROP INDEX IX_ON'; EXECUTE "
                             "STATEMENT 'CREATE INDEX IX_ON ON REGION(ID,NAME)'; END;"));
    // Set up by hand and not through update(), which would fail the test on the error expected
    // here.
    Query q(QStringLiteral("q_sql"));
    CommandCounters counters;
    bool halt = false;
    NullSink sink;
    CommandExecutor(q, counters, halt, sink).run(statements, false, ExecutorOptions());
    // The pair for IX_ON succeeds; the one for REGION fails because the column NOPE does not
    // exist.
    EXPECT_EQ(counters.error, 1);
    EXPECT_TRUE(sink.errors.join(QLatin1Char('\n')).contains(QLatin1String("DROP INDEX REGION")));
    EXPECT_TRUE(
        sink.errors.join(QLatin1Char('\n')).contains(QLatin1String("CREATE INDEX REGION ON REGION(NOPE)")));
    // REGION is still the descending index on NAME, and IX_ON has its new columns, so this
    // definition matches the database.
    EXPECT_EQ(
        check({"CREATE DESCENDING INDEX REGION ON REGION(NAME);", "CREATE INDEX IX_ON ON REGION(ID,NAME);"}),
        QStringList());
}

TEST_F(StructureCheck, foreignKeysDeclaredAsTheDatabaseHasThemStayWhateverTheEngineNamedThem) {
    FbTempDb db(QStringLiteral("target"));
    // Five keys, one for each case below. Those added without a name get one from Firebird, INTEG_
    // and a number.
    db.exec(
        {QStringLiteral("CREATE TABLE P (ID INTEGER NOT NULL PRIMARY KEY)"),
         QStringLiteral("CREATE TABLE \"c hild\" (ID INTEGER NOT NULL PRIMARY KEY, P1 INTEGER, P2 INTEGER, "
                        "P3 INTEGER, P4 INTEGER, P5 INTEGER)"),
         QStringLiteral("ALTER TABLE \"c hild\" ADD FOREIGN KEY (P1) REFERENCES P (ID)"),
         QStringLiteral("ALTER TABLE \"c hild\" ADD CONSTRAINT FK_KEEP FOREIGN KEY (P2) REFERENCES P (ID) "
                        "ON DELETE CASCADE"),
         QStringLiteral("ALTER TABLE \"c hild\" ADD CONSTRAINT FK_OLD FOREIGN KEY (P3) REFERENCES P (ID)"),
         QStringLiteral("ALTER TABLE \"c hild\" ADD FOREIGN KEY (P4) REFERENCES P (ID) ON UPDATE CASCADE"),
         QStringLiteral("ALTER TABLE \"c hild\" ADD FOREIGN KEY (P5) REFERENCES P (ID)")});
    connectTo(db);
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/def.sql");
    const QStringList definition{
        // As the database has it, under the engine's name or under none.
        "ALTER TABLE \"c hild\" ADD FOREIGN KEY (P1) REFERENCES P (ID);",
        // The referenced key left to the engine, the rule spelt on two lines.
        "ALTER TABLE \"c hild\" ADD CONSTRAINT FK_KEEP FOREIGN KEY (P2) REFERENCES P",
        "  ON DELETE CASCADE;",
        // Named differently: one drop, one add.
        "ALTER TABLE \"c hild\" ADD CONSTRAINT FK_NEW FOREIGN KEY (P3) REFERENCES P (ID);",
        // Another rule: the database's key goes, the declared one comes.
        "ALTER TABLE \"c hild\" ADD FOREIGN KEY (P4) REFERENCES P (ID) ON UPDATE NO ACTION;",
        // An engine-made name in the file is no name at all; NO ACTION is what RESTRICT does.
        "ALTER TABLE \"c hild\" ADD CONSTRAINT INTEG_999 FOREIGN KEY (P5) REFERENCES P (ID) ON DELETE NO "
        "ACTION;",
    };
    TextFileWriter::writeAllLines(file, definition);
    QStringList result;
    ASSERT_TRUE(CompareStructure(file, result));
    // The number depends on how many constraints the engine has named before, so it is masked for
    // the comparison.
    for (auto& line : result)
        line.replace(QRegularExpression(QStringLiteral("INTEG_\\d+;")), QStringLiteral("INTEG_n;"));
    // P1, P2 and P5 match and give nothing; P3 and P4 give a drop and an add each, with the drops
    // in front.
    EXPECT_EQ(
        result,
        (QStringList{"ALTER TABLE \"c hild\" DROP CONSTRAINT FK_OLD;",
                     "ALTER TABLE \"c hild\" DROP CONSTRAINT INTEG_n;",
                     "ALTER TABLE \"c hild\" ADD CONSTRAINT FK_NEW FOREIGN KEY (P3) REFERENCES P (ID);",
                     "ALTER TABLE \"c hild\" ADD FOREIGN KEY (P4) REFERENCES P (ID) ON UPDATE NO ACTION;"}))
        << result.join(QLatin1Char('\n')).toStdString();

    // After the update the check settles: nothing more, whatever names the engine gave.
    ASSERT_TRUE(CompareStructure(file, result));
    // Runs the list made just above, not the masked one, whose INTEG_n names no constraint.
    update(result);
    ASSERT_TRUE(CompareStructure(file, result));
    EXPECT_EQ(result, QStringList());

    // A key the file does not declare is dropped.
    TextFileWriter::writeAllLines(file, definition.mid(0, 3));
    // The first three lines declare the keys on P1 and P2, the latter over two lines. P3, P4 and
    // P5 are no longer declared, so three drops are expected.
    ASSERT_TRUE(CompareStructure(file, result));
    EXPECT_EQ(result.size(), 3) << result.join(QLatin1Char('\n')).toStdString();
    for (const auto& line : result)
        EXPECT_TRUE(line.contains(QLatin1String(" DROP CONSTRAINT "))) << line.toStdString();
}
