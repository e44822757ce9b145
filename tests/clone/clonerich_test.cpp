// Clones of a database with every kind of object (domains with checks, a cycle of foreign keys, a
// self-reference, key-filling and audit triggers, array and computed columns): into an empty
// database and into one that has the whole structure, and a run cut off by a killed connection.
#include "clone/dbclone.h"
#include "clonerows.h"
#include "common/sqlnames.h"
#include "engine/connection.h"
#include "engine/query.h"
#include "engine/session.h"
#include "fakeinteraction.h"
#include "fbtempdb.h"
#include "framework/tdm.h"
#include "richdatabase.h"
#include "schema/foreignkeys.h"
#include "schema/td.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QStringList kSequences{QStringLiteral("S_ORDER"), QStringLiteral("S_RESTARTED"),
                             QStringLiteral("G_AUDIT")};

qint64 sequenceValue(const QString& name, const QString& db) {
    return scalar(QStringLiteral("select gen_id(") + name + QStringLiteral(", 0) from rdb$database"), db);
}

// name -> inactive flag of the user triggers
QStringList triggerStates(const QString& db) {
    Query q(QStringLiteral("q"), db);
    q.setTrimFixedChar(true);
    q.setSql(QStringLiteral("select rdb$trigger_name, coalesce(rdb$trigger_inactive, 0) from rdb$triggers "
                            "where coalesce(rdb$system_flag, 0) = 0 order by 1"));
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.field(0)->asString() + (q.field(1)->asLargeInt() ? QStringLiteral(" inactive") : QString());
    return out;
}

QStringList foreignKeyStatements(const QString& db) {
    QStringList out;
    for (const ForeignKeyDefinition& k : readForeignKeys(db))
        out << k.name + QLatin1Char(' ') + k.table + QLatin1Char('(') + k.columns.join(QLatin1Char(',')) +
                   QStringLiteral(") -> ") + k.referencedTable + QStringLiteral(" on delete ") + k.onDelete;
    return out;
}

class RichClone : public ::testing::Test {
protected:
    void SetUp() override {
        source.exec(richdb::kSchema);
        source.exec(richdb::kRows);
    }

    CloneOptions allTables() {
        CloneOptions o;
        o.sourcePath = source.database();
        o.targetPath = target->database();
        for (const QString& t : CloneSourceTables(QStringLiteral("dbo"), false))
            o.tables << CloneTable{t, true};
        return o;
    }

    void expectEqualRows(const LogSink& sink) {
        for (const QString& t : richdb::kDataTables) {
            const QStringList rows = tableRows(t, QStringLiteral("dbo"));
            EXPECT_FALSE(rows.isEmpty()) << t.toStdString();
            EXPECT_EQ(tableRows(t, QStringLiteral("dbc")), rows) << t.toStdString() << "\n" << sink.text();
        }
    }

    Td d;
    Tdm tdm;
    FakeInteraction fake;
    FbTempDb source{QStringLiteral("dbo")};
    std::unique_ptr<FbTempDb> target = std::make_unique<FbTempDb>(QStringLiteral("dbc"));
};

} // namespace

// Every CREATE TABLE of such a database needs its domains and collations first; its rows need
// the keys of the cycle absent while they go in, and its triggers must not give them new keys or
// add audit rows. The clone's copy must come out as the source is, object for object.
TEST_F(RichClone, intoAnEmptyDatabaseMakesEveryObjectAndCopiesEveryRowAndSequence) {
    CloneOptions o = allTables();
    o.createTables = true;
    o.moveGenerators = true;
    LogSink sink;
    ASSERT_EQ(CloneRun(o, sink), CloneEnd::Completed) << sink.text();
    EXPECT_TRUE(sink.lines.filter(QStringLiteral("not made: ")).isEmpty()) << sink.text();
    EXPECT_TRUE(sink.lines.filter(QStringLiteral("not moved: ")).isEmpty()) << sink.text();
    expectEqualRows(sink);
    for (const QString& s : kSequences)
        EXPECT_EQ(sequenceValue(s, QStringLiteral("dbc")), sequenceValue(s, QStringLiteral("dbo")))
            << s.toStdString();
    EXPECT_EQ(triggerStates(QStringLiteral("dbc")), triggerStates(QStringLiteral("dbo")));

    // Object for object as isql sees them: domains, arrays, key names, keys of the cycle, triggers.
    source.connection().close();
    target->connection().close();
    EXPECT_EQ(richdb::differences(richdb::withoutHeader(richdb::isqlExtract(target->path())),
                                  richdb::withoutHeader(richdb::isqlExtract(source.path()))),
              richdb::differences({}, {}));
}

TEST_F(RichClone, intoTheFullStructureKeepsTriggersQuietAndPutsTheKeysOfTheCycleBack) {
    // Besides the cycle, a child whose name comes before its parent's: the parent goes first.
    const QStringList pair{
        QStringLiteral("CREATE TABLE Z_HEAD (ID INTEGER NOT NULL PRIMARY KEY)"),
        QStringLiteral("CREATE TABLE A_ITEM (ID INTEGER NOT NULL PRIMARY KEY, HEAD_ID INTEGER NOT NULL "
                       "REFERENCES Z_HEAD (ID))")};
    source.exec(pair);
    source.exec({QStringLiteral("INSERT INTO Z_HEAD VALUES (1)"),
                 QStringLiteral("INSERT INTO A_ITEM VALUES (7, 1)")});
    target->exec(richdb::kSchema);
    target->exec(pair);
    const QStringList keysBefore = foreignKeyStatements(QStringLiteral("dbc"));
    const QStringList triggersBefore = triggerStates(QStringLiteral("dbc"));
    const qint64 orderBefore = sequenceValue(QStringLiteral("S_ORDER"), QStringLiteral("dbc"));
    CloneOptions o = allTables();
    LogSink sink;
    ASSERT_EQ(CloneRun(o, sink), CloneEnd::Completed) << sink.text();
    expectEqualRows(sink); // no audit rows of the target's own, keys as the source had them
    EXPECT_EQ(tableRows(QStringLiteral("A_ITEM"), QStringLiteral("dbc")),
              QStringList{QStringLiteral("ID=7 | HEAD_ID=1")});
    EXPECT_EQ(foreignKeyStatements(QStringLiteral("dbc")), keysBefore);
    EXPECT_EQ(triggerStates(QStringLiteral("dbc")), triggersBefore);
    EXPECT_EQ(sequenceValue(QStringLiteral("S_ORDER"), QStringLiteral("dbc")),
              orderBefore); // not asked to move
    for (const char* key : {"FK_CHILD_PARENT", "FK_PARENT_CHILD", "FK_UP"})
        EXPECT_TRUE(sink.lines.contains(QStringLiteral("Foreign key %1 added again").arg(QLatin1String(key))))
            << sink.text();

    // The keys are in force again: a row the cycle's key refuses is refused.
    EXPECT_THROW(target->exec({QStringLiteral("UPDATE PARENT SET CHILD_ID = 99 WHERE ID = 105")}),
                 std::exception);
    // A second run updates the same rows instead of doubling them.
    LogSink again;
    ASSERT_EQ(CloneRun(o, again), CloneEnd::Completed) << again.text();
    expectEqualRows(again);
}

// A target that has some tables: the missing ones are made with the domains, sequences and
// collations they need, get their keys and triggers after the rows; the table the target had
// keeps its own structure (no index of the source's added to it).
TEST_F(RichClone, intoATargetWithSomeTablesMakesTheOthersAndLeavesItsOwnAlone) {
    target->exec(
        {QStringLiteral("CREATE TABLE AUDIT_LOG (ID INTEGER NOT NULL PRIMARY KEY, WHAT VARCHAR(50))")});
    CloneOptions o = allTables();
    o.createTables = true;
    LogSink sink;
    ASSERT_EQ(CloneRun(o, sink), CloneEnd::Completed) << sink.text();
    EXPECT_TRUE(sink.lines.filter(QStringLiteral("not made: ")).isEmpty()) << sink.text();
    expectEqualRows(sink);
    EXPECT_EQ(foreignKeyStatements(QStringLiteral("dbc")), foreignKeyStatements(QStringLiteral("dbo")));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from rdb$indices where rdb$index_name = 'IX_OFF'"),
                     QStringLiteral("dbc")),
              0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from rdb$triggers where rdb$trigger_name = 'PARENT_BI'"),
                     QStringLiteral("dbc")),
              1);
}

// One table without the table it references: its rows are copied, and what the target refuses
// (the foreign key, the routines and views that read the missing table) is logged with the
// engine's whole message, down to the line that names what is missing.
TEST_F(RichClone, whatTheTargetRefusesIsLoggedWithTheEnginesWholeMessage) {
    CloneOptions o = allTables();
    for (CloneTable& t : o.tables)
        t.checked = t.name == QLatin1String("CHILD");
    o.createTables = true;
    LogSink sink;
    ASSERT_EQ(CloneRun(o, sink), CloneEnd::Completed) << sink.text();
    EXPECT_EQ(tableRows(QStringLiteral("CHILD"), QStringLiteral("dbc")),
              tableRows(QStringLiteral("CHILD"), QStringLiteral("dbo")));
    const QStringList refused =
        sink.lines.filter(QStringLiteral("not made: ALTER TABLE CHILD ADD CONSTRAINT FK_CHILD_PARENT"));
    ASSERT_EQ(refused.size(), 1) << sink.text();
    EXPECT_TRUE(refused[0].endsWith(QStringLiteral("ALTER TABLE CHILD failed Table PARENT not found")))
        << sink.text();
}

// A real fault in the middle of a table: the engine kills the target's attachment (as an
// administrator does through the monitoring tables). The log must say what is committed (the
// target holds exactly that), what was lost with the open transaction, and a second run must
// finish the copy.
TEST_F(RichClone, aKilledConnectionLeavesAnHonestLogAndASecondRunTakesUpFromThere) {
    constexpr int kRows = 20000;
    source.exec({QStringLiteral("CREATE TABLE MANY (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(30))"),
                 QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                                "INSERT INTO MANY VALUES (:I, 'row ' || :I); I = I + 1; END END")
                     .arg(kRows)});
    target->exec({QStringLiteral("CREATE TABLE MANY (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(30))")});
    CloneOptions o = allTables();
    for (CloneTable& t : o.tables)
        t.checked = t.name == QLatin1String("MANY");
    o.commitEvery = 1000;

    Connection killer(QStringLiteral("killer"));
    killer.setDriverName(QStringLiteral("INTRBASE"));
    killer.setParams(target->params());
    Session::instance().registerConnection(&killer);
    killer.open();
    LogSink sink;
    bool killed = false;
    sink.onProgress = [&](qint64 position) {
        if (killed || position < 2500)
            return;
        killed = true;
        Query q(QStringLiteral("kill"), QStringLiteral("killer"));
        q.setSql(QStringLiteral("delete from mon$attachments where mon$attachment_id <> current_connection "
                                "and mon$system_flag = 0"));
        q.execSql();
    };
    EXPECT_EQ(CloneRun(o, sink), CloneEnd::Failed) << sink.text();
    ASSERT_TRUE(killed) << sink.text();
    const QStringList counts = sink.lines.filter(QStringLiteral("MANY: "));
    const QRegularExpression line(QStringLiteral("^MANY: (\\d+) records committed; (\\d+) rows sent since "
                                                 "the last commit were not copied; (\\d+) rows not sent$"));
    QRegularExpressionMatch m;
    for (const QString& l : counts)
        if (const auto match = line.match(l); match.hasMatch())
            m = match;
    ASSERT_TRUE(m.hasMatch()) << sink.text();
    const qint64 committed = m.captured(1).toLongLong();
    EXPECT_EQ(committed % o.commitEvery, 0) << sink.text();
    EXPECT_EQ(committed + m.captured(2).toLongLong() + m.captured(3).toLongLong(), kRows) << sink.text();
    EXPECT_EQ(rowCount(QStringLiteral("MANY"), QStringLiteral("killer")), committed);
    EXPECT_LT(committed, kRows);

    LogSink again;
    ASSERT_EQ(CloneRun(o, again), CloneEnd::Completed) << again.text();
    EXPECT_TRUE(
        again.lines.contains(QStringLiteral("MANY done, %1 records copied. Primary key= ID").arg(kRows)))
        << again.text();
    EXPECT_EQ(tableRows(QStringLiteral("MANY"), QStringLiteral("killer")),
              tableRows(QStringLiteral("MANY"), QStringLiteral("dbo")));
    killer.close();
    Session::instance().unregisterConnection(&killer);
}
