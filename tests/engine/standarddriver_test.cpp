/*
 * Runs SQL through the STANDARD driver against real dBase and Paradox files in a temporary folder
 * and checks both the rows that come back and the bytes that end up on disk. The fixture writes
 * two tables, makes an alias for the folder and registers a connection under a fixed name; queries
 * find the connection by that name and connect on first use. What SQL changed is read back by a
 * separate FileTable or as raw bytes, so a value merely held in memory does not pass for a written
 * one. Closing the connection is how a test makes the driver look at the folder and its files
 * afresh.
 */
#include "engine/connection.h"
#include "engine/errormap.h"
#include "engine/filetable.h"
#include "engine/query.h"
#include "engine/session.h"
#include "engine/standarddriver.h"
#include "engine/temporal.h"
#include "fielddefs.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextCodec>
#include <gtest/gtest.h>
// pxlib's header declares C functions without extern "C".
extern "C" {
#include <paradox.h>
}
#include <cstdio>
#include <shapefil.h>

namespace {

// Runs the callable and hands back the first entry of the EngineError it throws. An error with no
// entries fails the test but still yields a default entry, because value(0) tolerates an empty
// list. Exceptions of other types pass through to the test framework.
template <typename F> EngineErrorEntry errorOf(F&& f) {
    try {
        f();
    } catch (const EngineError& e) {
        EXPECT_FALSE(e.entries().isEmpty());
        return e.entries().value(0);
    }
    // ADD_FAILURE records the failure and goes on; the fatal FAIL would not compile here, as it
    // returns without a value from a function that must return one.
    ADD_FAILURE() << "no EngineError raised";
    return {};
}

// The order of these fields is the column order of the store filled in writeWorkers, and the tests
// index columns by it: 0 ID, 1 NEV, 2 FIZETES, 3 BELEPES, 4 OSZT. FIZETES is a scaled integer with
// two decimals, so a stored 123456 reads as 1234.56 in SQL.
std::vector<FieldDef> workerFields() {
    return {testFieldDef("ID", DataType::Integer, StoreKind::Int32),
            testFieldDef("NEV", DataType::String, StoreKind::Text, 30),
            testFieldDef("FIZETES", DataType::Float, StoreKind::Int64, 0, 10, 2),
            testFieldDef("BELEPES", DataType::Date, StoreKind::Int32),
            testFieldDef("OSZT", DataType::Integer, StoreKind::Int32)};
}

// Also describes the table of names in the sorting test, so a change here reaches more than the
// departments.
std::vector<FieldDef> departmentFields() {
    return {testFieldDef("OID", DataType::Integer, StoreKind::Int32),
            testFieldDef("ONEV", DataType::String, StoreKind::Text, 40)};
}

struct Worker {
    int id;
    const char* name; // UTF-8
    int64_t pay;      // in cents
    QDate joined;
    int dept;
};

// Replaces whatever table is at the path. Besides filling the folder at the start, tests call it
// in the middle of a run to play another program that rewrites a file behind the driver's back.
void writeWorkers(const QString& path, const std::vector<Worker>& rows) {
    ResultStore s;
    // These storage kinds must match workerFields one for one, since the two are joined by
    // position when the file is written.
    s.reset({StoreKind::Int32, StoreKind::Text, StoreKind::Int64, StoreKind::Int32, StoreKind::Int32});
    for (const auto& w : rows) {
        s.appendInt(0, w.id);
        // The length is in UTF-8 bytes, not characters: an accented letter such as é counts as
        // two.
        s.appendBytes(1, w.name, strlen(w.name));
        s.appendInt(2, w.pay);
        s.appendInt(3, temporal::fromDate(w.joined));
        s.appendInt(4, w.dept);
        s.finishRow();
    }
    writeFileTable(path, workerFields(), s);
}

// Department 3 has no workers in the fixture's rows. An inner join therefore has to leave it out,
// and its name can be set to null without disturbing other checks.
void writeDepartments(const QString& path) {
    ResultStore s;
    s.reset({StoreKind::Int32, StoreKind::Text});
    const std::pair<int, const char*> rows[] = {{1, "Könyvelés"}, {2, "Fejlesztés"}, {3, "Üres osztály"}};
    for (const auto& [id, name] : rows) {
        s.appendInt(0, id);
        s.appendBytes(1, name, strlen(name));
        s.finishRow();
    }
    writeFileTable(path, departmentFields(), s);
}

// A file that cannot be opened gives an empty array, not a test failure.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A keyed Paradox table as Paradox keeps one: ID autoinc is the key, the records are in key
// order, the header counts the autoinc values given, and the primary index is in the .PX file.
void makeKeyedParadox(const QString& path, const std::vector<std::pair<int, const char*>>& rows) {
    // The field array and the names in it come from the document's own allocator, because they are
    // handed over to pxlib with PX_create_fp and are not freed here.
    pxdoc_t* px = PX_new();
    auto* pf = static_cast<pxfield_t*>(px->malloc(px, 2 * sizeof(pxfield_t), "test"));
    pf[0] = {PX_strdup(px, "ID"), pxfAutoInc, 4, 0};
    pf[1] = {PX_strdup(px, "NEV"), pxfAlpha, 20, 0};
    FILE* fp = std::fopen(QFile::encodeName(path).constData(), "w+b");
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(PX_create_fp(px, pf, 2, fp, pxfFileTypIndexDB), 0);
    // Tells readers how the text bytes are encoded; it has to agree with the IBM852 codec used for
    // the names below.
    px->px_head->px_doscodepage = 852;
    px->px_head->px_primarykeyfields = 1;
    for (const auto& [id, name] : rows) {
        // 24 bytes are the 4 of the ID plus the 20 of NEV. Zeroing them pads short names, and a
        // name must not encode to more than 20 bytes or the copy would run past the record.
        char rec[24] = {};
        PX_put_data_long(px, rec, 4, id);
        const QByteArray n = QTextCodec::codecForName("IBM852")->fromUnicode(QString::fromUtf8(name));
        std::memcpy(rec + 4, n.constData(), size_t(n.size()));
        ASSERT_GE(PX_put_record(px, rec), 0);
        // The counter ends at the last ID given, not at the number of rows. With rows 1, 2 and 3
        // it is left at 3, so the next automatic value is 4.
        px->px_head->px_autoinc = id;
    }
    pxdoc_t* index = PX_new();
    auto* xf = static_cast<pxfield_t*>(index->malloc(index, sizeof(pxfield_t), "test"));
    xf[0] = {PX_strdup(index, "ID"), pxfAutoInc, 4, 0};
    // Cuts off the two letters of the extension, so TERMEK.DB gets TERMEK.PX beside it. The path
    // must end in a two-letter extension for this to work.
    const QString indexPath = path.left(path.size() - 2) + QStringLiteral("PX");
    FILE* ip = std::fopen(QFile::encodeName(indexPath).constData(), "w+b");
    ASSERT_EQ(PX_create_fp(index, xf, 1, ip, pxfFileTypPrimIndex), 0);
    // The index is built from the table's finished blocks, so this comes after the last record and
    // before the table is closed.
    ASSERT_EQ(PX_write_primary_index(px, index), 0);
    PX_close(index);
    PX_delete(index);
    std::fclose(ip);
    // The streams were opened here and not by pxlib, so they stay ours to close, and that happens
    // after the document that still uses them is closed.
    PX_close(px);
    PX_delete(px);
    std::fclose(fp);
}

// The record count the primary index of a table covers, read the way pxlib reads it; -1 when it
// cannot be read or does not fit the table.
int indexedRecords(const QString& path, const QString& indexPath) {
    pxdoc_t* px = PX_new();
    pxdoc_t* index = PX_new();
    FILE* fp = std::fopen(QFile::encodeName(path).constData(), "rb");
    FILE* ip = std::fopen(QFile::encodeName(indexPath).constData(), "rb");
    // Stays -1 unless the whole chain of conditions below holds, which keeps an unreadable index
    // apart from a readable one that covers 0 records.
    int covered = -1;
    // The order matters: the null checks come first so that pxlib never gets a missing stream, and
    // the index is attached to the table only after it was read and its file type confirmed.
    if (fp && ip && PX_open_fp(px, fp) == 0 && PX_open_fp(index, ip) == 0 &&
        PX_read_primary_index(index) == 0 && index->px_head->px_filetype == pxfFileTypPrimIndex &&
        PX_add_primary_index(px, index) == 0) {
        covered = 0;
        const auto* entries = static_cast<const pxpindex_t*>(px->px_indexdata);
        // Sums the record counts of the level 1 entries and skips other levels, so the result can
        // be compared directly with the number of rows in the table.
        for (int i = 0; i < px->px_indexdatalen; ++i)
            if (entries[i].level == 1)
                covered += entries[i].numrecords;
    }
    PX_close(px);
    PX_delete(px);
    if (fp)
        std::fclose(fp);
    if (ip)
        std::fclose(ip);
    return covered;
}

// A folder of tables, an alias over it and a connection on the alias, as the program makes them.
class StandardDriverTest : public ::testing::Test {
protected:
    // Builds the folder before the connection is set up, but does not connect. Tests can still add
    // files to the folder, and the first query or an explicit open then sees them.
    void SetUp() override {
        // Fixes the default locale, so that conversions relying on it do not change with the
        // settings of the machine running the tests.
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(dir.isValid());
        // The values sit on edges the tests use: 999.50 is exactly the limit of a comparison, 5 is
        // a pay of 0.05, and one date is a leap day. Workers 1 and 3 are in department 2, workers
        // 2 and 4 in department 1.
        writeWorkers(workersPath(), {{1, "Árvíztűrő Éva", 123456, QDate(2020, 2, 29), 2},
                                     {2, "Kovács Ödön", 99950, QDate(2019, 1, 15), 1},
                                     {3, "Szőke Űrsula", 250000, QDate(2021, 12, 31), 2},
                                     {4, "Nagy Béla", 5, QDate(2018, 6, 1), 1}});
        writeDepartments(dir.filePath(QStringLiteral("osztaly.db")));
        // Paradox's control file is no table.
        QFile ctl(dir.filePath(QStringLiteral("PDOXUSRS.DB")));
        ASSERT_TRUE(ctl.open(QIODevice::WriteOnly));
        ctl.write("x");
        ctl.close();
        // Set again for each test, since the temporary folder has a new path every time while the
        // alias keeps its name.
        Session::instance().aliases().set(
            {QStringLiteral("FILES"), QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + dir.path()}});
        // The name must equal the one given to the queries in query(), which is their only link to
        // this connection.
        conn = std::make_unique<Connection>(QStringLiteral("stdconn"));
        Session::instance().registerConnection(conn.get());
        conn->setAliasName(QStringLiteral("FILES"));
    }
    // The session was given a bare pointer, so the connection is unregistered while the fixture
    // still owns it. The object itself goes later, with the members.
    void TearDown() override {
        conn->close();
        Session::instance().unregisterConnection(conn.get());
    }

    QString workersPath() const { return dir.filePath(QStringLiteral("dolgozo.dbf")); }

    // Only prepares the query. The caller decides between open() for rows and execSql() for a
    // change, and that call is where errors come out.
    std::unique_ptr<Query> query(const QString& sql) {
        auto q = std::make_unique<Query>(QStringLiteral("q"), QStringLiteral("stdconn"));
        q->setSql(sql);
        return q;
    }
    // Collects one column as text and leaves the query past its last row. A caller that reads
    // field values afterwards must call first() again.
    QStringList column(Query& q, int col) {
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.field(col)->asString();
        return out;
    }

    // Declared before conn and therefore destroyed after it: the connection is gone before the
    // folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<Connection> conn;
};

} // namespace

TEST_F(StandardDriverTest, tableListAgreesWithTheFolder) {
    // Names come without their extension, and PDOXUSRS.DB must not be among them although it ends
    // in .DB.
    EXPECT_EQ(StandardDriver::tableNames(dir.path()),
              (QStringList{QStringLiteral("dolgozo"), QStringLiteral("osztaly")}));
    // The lookup ignores case but gives the path as the file is really spelled: DOLGOZO finds
    // dolgozo.dbf.
    EXPECT_EQ(StandardDriver::tableFile(dir.path(), QStringLiteral("DOLGOZO")),
              QFileInfo(workersPath()).absoluteFilePath());
    EXPECT_TRUE(StandardDriver::tableFile(dir.path(), QStringLiteral("pdoxusrs")).isEmpty());
}

TEST_F(StandardDriverTest, aDbaseAndAParadoxFileOfOneNameAreBothTables) {
    // osztaly.db is there already; a dBase table of the same name goes beside it.
    writeWorkers(dir.filePath(QStringLiteral("osztaly.dbf")), {{7, "Hetes Hédi", 700, QDate(2022, 7, 7), 3}});
    // When two files share a base name, the Paradox one keeps the bare name and the dBase one is
    // listed with its extension. A dBase file without such a twin, like dolgozo, stays bare.
    EXPECT_EQ(
        StandardDriver::tableNames(dir.path()),
        (QStringList{QStringLiteral("dolgozo"), QStringLiteral("osztaly"), QStringLiteral("osztaly.dbf")}));
    EXPECT_EQ(StandardDriver::tableFile(dir.path(), QStringLiteral("OSZTALY.DBF")),
              QFileInfo(dir.filePath(QStringLiteral("osztaly.dbf"))).absoluteFilePath());

    auto paradox = query(QStringLiteral("SELECT ONEV FROM osztaly ORDER BY OID"));
    paradox->open();
    EXPECT_EQ(column(*paradox, 0).value(0), QStringLiteral("Könyvelés"));
    // The quotes make the name with its dot one identifier; unquoted, SQL would take osztaly for a
    // schema and dbf for the table.
    auto dbase = query(QStringLiteral("SELECT NEV FROM \"osztaly.dbf\""));
    dbase->open();
    EXPECT_EQ(column(*dbase, 0), QStringList{QStringLiteral("Hetes Hédi")});
    query(QStringLiteral("UPDATE \"osztaly.dbf\" SET NEV = 'Hetes Hanna'"))->execSql();
    // Makes the next query connect again, so the changed name has to come from the dBase file and
    // not from memory.
    conn->close();
    auto again = query(QStringLiteral("SELECT NEV FROM \"OSZTALY.DBF\""));
    again->open();
    EXPECT_EQ(column(*again, 0), QStringList{QStringLiteral("Hetes Hanna")});
}

TEST_F(StandardDriverTest, selectWithWhereAndOrderByKeepsTypesAndAccents) {
    // Worker 2 earns exactly 999.50 and falls out because the comparison is strict, although his
    // date meets the lower bound. Worker 4 earns 0.05. That leaves 1 and 3, and the descending
    // order puts 3 first.
    auto q = query(QStringLiteral("SELECT NEV, FIZETES, BELEPES, ID FROM dolgozo WHERE FIZETES > 999.5 "
                                  "AND BELEPES >= '2019-01-15' ORDER BY ID DESC"));
    q->open();
    EXPECT_EQ(column(*q, 0), (QStringList{QStringLiteral("Szőke Űrsula"), QStringLiteral("Árvíztűrő Éva")}));
    EXPECT_EQ(q->recordCount(), 2);
    EXPECT_EQ(q->rowsAffected(), 2);

    const struct {
        int col;
        DataType type;
        int size;
        int scale;
    } types[] = {{0, DataType::String, 30, 0},
                 {1, DataType::Float, 0, 2},
                 {2, DataType::Date, 0, 0},
                 {3, DataType::Largeint, 0, 0}}; // dBase keeps integers as N(11)
    for (const auto& t : types) {
        SCOPED_TRACE(t.col);
        EXPECT_EQ(q->field(t.col)->dataType(), t.type);
        EXPECT_EQ(q->field(t.col)->def().size, t.size);
        EXPECT_EQ(q->field(t.col)->def().scale, t.scale);
    }
    // Needed because column() above left the query at its end.
    q->first();
    // 250000 cents over 100 is a whole number, which a double holds exactly, so plain equality is
    // enough here.
    EXPECT_EQ(q->field(1)->value().toDouble(), 2500.00);
    EXPECT_EQ(q->field(2)->value().toDate(), QDate(2021, 12, 31));
    EXPECT_EQ(q->field(3)->asLargeInt(), 3);
}

TEST_F(StandardDriverTest, joinOfDbaseAndParadoxAndExpressions) {
    // Joins a dBase table to a Paradox one in a single statement. COUNT and SUM have no field
    // definition behind them, so their types, checked below, must come from the expressions.
    auto q = query(QStringLiteral("SELECT o.ONEV, COUNT(*) AS DB, SUM(d.FIZETES) AS OSSZ FROM dolgozo d "
                                  "JOIN osztaly o ON o.OID = d.OSZT GROUP BY o.ONEV ORDER BY o.ONEV"));
    q->open();
    EXPECT_EQ(column(*q, 0), (QStringList{QStringLiteral("Fejlesztés"), QStringLiteral("Könyvelés")}));
    EXPECT_EQ(q->field(0)->dataType(), DataType::String);
    EXPECT_EQ(q->field(1)->dataType(), DataType::Largeint);
    EXPECT_EQ(q->field(2)->dataType(), DataType::Float);
    q->first();
    EXPECT_EQ(q->field(1)->asLargeInt(), 2);
    // The first group is Fejlesztés with workers 1 and 3: 1234.56 + 2500.00 = 3734.56. The sum may
    // carry binary rounding, hence the tolerant comparison.
    EXPECT_DOUBLE_EQ(q->field(2)->asFloat(), 3734.56);
}

TEST_F(StandardDriverTest, probeWithoutRowsGivesTheFieldList) {
    // The condition is never true, so no value exists to infer a type from. Names and types, the
    // date included, must come from the table's definition.
    auto q = query(QStringLiteral("select * from dolgozo where 1=2"));
    q->open();
    EXPECT_EQ(q->recordCount(), 0);
    QStringList names;
    for (int i = 0; i < q->fieldCount(); ++i)
        names << q->field(i)->def().name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("ID"), QStringLiteral("NEV"), QStringLiteral("FIZETES"),
                                  QStringLiteral("BELEPES"), QStringLiteral("OSZT")}));
    EXPECT_EQ(q->field(3)->dataType(), DataType::Date);
}

TEST_F(StandardDriverTest, changesAreWrittenBackToTheFile) {
    // The steps build on each other. The new worker 5 is in department 3, so the update touches
    // only workers 2 and 4; then worker 3 goes, which leaves 4 + 1 - 1 = 4 rows.
    const struct {
        const char* sql;
        qint64 affected;
    } steps[] = {
        {"INSERT INTO dolgozo (ID, NEV, FIZETES, BELEPES, OSZT) VALUES (5, 'Őry Győző', 1234.5, "
         "'2024-02-29', 3)",
         1},
        {"UPDATE dolgozo SET FIZETES = FIZETES + 0.01, NEV = NEV || ' ű' WHERE OSZT = 1", 2},
        {"DELETE FROM dolgozo WHERE ID = 3", 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.sql);
        auto q = query(QString::fromUtf8(s.sql));
        EXPECT_EQ(q->execSql(), s.affected);
    }

    // No transaction was started, so each statement must already be in the file when its execSql
    // returns. A separate FileTable checks that without help from the connection.
    FileTable t;
    t.open(workersPath());
    ASSERT_EQ(t.recordCount(), 4);
    // Pay is compared in cents: adding 0.01 turns 99950 into 99951 and 5 into 6, and the inserted
    // 1234.5 is stored as 123450. An addition that drifted in floating point would show up here.
    const ResultStore& st = t.store();
    const struct {
        int id;
        const char* name;
        int64_t pay;
        QDate joined;
    } expected[] = {{1, "Árvíztűrő Éva", 123456, QDate(2020, 2, 29)},
                    {2, "Kovács Ödön ű", 99951, QDate(2019, 1, 15)},
                    {4, "Nagy Béla ű", 6, QDate(2018, 6, 1)},
                    {5, "Őry Győző", 123450, QDate(2024, 2, 29)}};
    for (qsizetype r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(st.intAt(r, 0), expected[r].id);
        EXPECT_EQ(st.textAt(r, 1), QString::fromUtf8(expected[r].name));
        EXPECT_EQ(st.intAt(r, 2), expected[r].pay);
        EXPECT_EQ(temporal::toDate(int32_t(st.intAt(r, 3))), expected[r].joined);
    }

    // The same connection sees its own changes.
    auto q = query(QStringLiteral("SELECT COUNT(*) FROM dolgozo WHERE NEV LIKE '%ű'"));
    q->open();
    // Workers 2 and 4 were given the ending. The inserted Őry Győző ends in ő, a different letter,
    // and must not match.
    EXPECT_EQ(q->field(0)->asLargeInt(), 2);
}

TEST_F(StandardDriverTest, parametersAndParadoxWriteBack) {
    // Without a column list the values go in field order, so :id fills OID and :nev fills ONEV.
    auto ins = query(QStringLiteral("INSERT INTO osztaly VALUES (:id, :nev)"));
    ins->paramByName(QStringLiteral("id")).setValue(4);
    ins->paramByName(QStringLiteral("nev")).setValue(QStringLiteral("Ügyfélszolgálat"));
    EXPECT_EQ(ins->execSql(), 1);
    auto upd = query(QStringLiteral("UPDATE osztaly SET ONEV = :nev WHERE OID = 3"));
    // An invalid QVariant stands for SQL null, and the Paradox file must give it back as null and
    // not as an empty text.
    upd->paramByName(QStringLiteral("nev")).setValue(QVariant());
    EXPECT_EQ(upd->execSql(), 1);

    FileTable t;
    t.open(dir.filePath(QStringLiteral("osztaly.db")));
    ASSERT_EQ(t.recordCount(), 4);
    // Rows count from 0: row 2 is department 3 with its name cleared, row 3 is the inserted
    // department 4.
    EXPECT_TRUE(t.store().isNull(2, 1));
    EXPECT_EQ(t.store().textAt(3, 1), QStringLiteral("Ügyfélszolgálat"));
}

TEST_F(StandardDriverTest, failedWriteLeavesFileAndRowsAsTheyWere) {
    const QByteArray before = [&] {
        QFile f(workersPath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // A code of 0 means that the engine code is not checked for that case; the message must be
    // filled in regardless.
    const struct {
        const char* sql;
        uint16_t code;
    } cases[] = {
        // Longer than the 30 characters of NEV: the file cannot take it.
        {"UPDATE dolgozo SET NEV = 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' WHERE ID = 1", 0},
        // Not a date.
        {"INSERT INTO dolgozo (ID, BELEPES) VALUES (9, 'tegnap')", 9732},
        {"UPDATE dolgozo SET FIZETES = 'sok'", 9732},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        auto q = query(QString::fromUtf8(c.sql));
        const EngineErrorEntry e = errorOf([&] { q->execSql(); });
        if (c.code) {
            EXPECT_EQ(e.engineCode, c.code);
        }
        EXPECT_FALSE(e.message.isEmpty());
    }
    QFile f(workersPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compares the whole file, header included, so a failed statement may not even rewrite it with
    // the same rows.
    EXPECT_EQ(f.readAll(), before);
    // Asks the same connection without reconnecting: the rows it holds in memory must have gone
    // back as well, not just the file stayed as it was.
    auto q = query(QStringLiteral("SELECT NEV FROM dolgozo WHERE ID = 1"));
    q->open();
    EXPECT_EQ(q->field(0)->asString(), QStringLiteral("Árvíztűrő Éva"));
}

TEST_F(StandardDriverTest, explicitTransactionWritesOnlyAtCommit) {
    // driver() is used directly here, before any query has had a reason to connect, so the
    // connection is opened by hand.
    ASSERT_TRUE(conn->open());
    conn->driver()->startTransaction();
    auto del = query(QStringLiteral("DELETE FROM dolgozo WHERE OSZT = 2"));
    // The statement reports its two rows, workers 1 and 3, at once, while the file read below
    // still has all four.
    EXPECT_EQ(del->execSql(), 2);
    {
        FileTable t;
        t.open(workersPath());
        EXPECT_EQ(t.recordCount(), 4);
    }
    conn->driver()->rollback();
    auto cnt = query(QStringLiteral("SELECT COUNT(*) FROM dolgozo"));
    cnt->open();
    EXPECT_EQ(cnt->field(0)->asLargeInt(), 4);

    conn->driver()->startTransaction();
    // The same Query object runs a second time and finds two rows again, which holds only if the
    // rollback brought them back.
    EXPECT_EQ(del->execSql(), 2);
    // A statement that fails half-way takes back its own changes only.
    auto half = query(QStringLiteral(
        "UPDATE dolgozo SET NEV = 'x', BELEPES = CASE WHEN ID = 4 THEN 'tegnap' ELSE BELEPES END"));
    EXPECT_EQ(errorOf([&] { half->execSql(); }).engineCode, 9732);
    conn->driver()->commit();
    FileTable t;
    t.open(workersPath());
    ASSERT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.store().textAt(0, 1), QStringLiteral("Kovács Ödön"));
    EXPECT_EQ(t.store().textAt(1, 1), QStringLiteral("Nagy Béla"));
}

TEST_F(StandardDriverTest, errorsNameWhatIsWrong) {
    // A table that is not in the folder: the missing file table condition.
    auto missing = query(QStringLiteral("SELECT * FROM nincsilyen"));
    EngineErrorEntry e = errorOf([&] { missing->open(); });
    EXPECT_EQ(e.engineCode, 8712);
    EXPECT_TRUE(e.message.contains(QStringLiteral("nincsilyen")));

    // SQLite's own SQL errors carry its extended code.
    auto bad = query(QStringLiteral("SELECT NINCS FROM dolgozo"));
    e = errorOf([&] { bad->open(); });
    EXPECT_EQ(e.engineCode, 13059);
    // 1 is SQLITE_ERROR, the general code SQLite gives for an SQL error such as an unknown column.
    EXPECT_EQ(e.nativeCode, 1);

    // Tables, views and indexes made or dropped by SQL would live in memory only.
    const std::pair<const char*, const char*> ddls[] = {
        {"CREATE TABLE uj (A INTEGER)", "are files"},
        {"DROP TABLE dolgozo", "are files"},
        {"CREATE VIEW v AS SELECT * FROM dolgozo", "are files"},
        {"CREATE INDEX ix ON dolgozo (NEV)", "may not be indexed"},
        {"ALTER TABLE dolgozo ADD COLUMN X INTEGER", "may not be altered"}};
    for (const auto& [ddl, said] : ddls) {
        SCOPED_TRACE(ddl);
        auto q = query(QString::fromLatin1(ddl));
        e = errorOf([&] { q->execSql(); });
        EXPECT_TRUE(e.message.contains(QLatin1String(said))) << e.message.toStdString();
    }
    // A refused DROP must leave the file in the folder, and the count below shows that the open
    // connection still has the table too.
    EXPECT_TRUE(QFile::exists(workersPath()));
    auto still = query(QStringLiteral("SELECT COUNT(*) FROM dolgozo"));
    still->open();
    EXPECT_EQ(still->field(0)->asLargeInt(), 4);

    // A file that is not a table is left out at connect and reported when used.
    QFile junk(dir.filePath(QStringLiteral("rossz.dbf")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a dBase file");
    junk.close();
    // The connection has been open since the first query, so it is closed to make the next one go
    // through the folder with the new file in it.
    conn->close();
    auto broken = query(QStringLiteral("SELECT * FROM rossz"));
    e = errorOf([&] { broken->open(); });
    EXPECT_EQ(e.engineCode, 12038);
    EXPECT_TRUE(e.message.contains(QStringLiteral("rossz")));
}

TEST_F(StandardDriverTest, writeBackKeepsTheFilesOwnStructure) {
    // A dBase table as another program made it: narrow integers, an F field, language byte
    // 0x87 (code page 852, though not the byte this program would choose for it).
    const QString path = dir.filePath(QStringLiteral("arak.dbf"));
    // 135 is 0x87 in decimal; the LDID form makes shapelib store that byte in the header.
    DBFHandle h = DBFCreateEx(QFile::encodeName(path).constData(), "LDID/135");
    ASSERT_NE(h, nullptr);
    ASSERT_GE(DBFAddNativeFieldType(h, "KOD", 'N', 5, 0), 0);
    ASSERT_GE(DBFAddNativeFieldType(h, "AR", 'F', 12, 3), 0);
    ASSERT_GE(DBFAddNativeFieldType(h, "NEV", 'C', 12, 0), 0);
    // Numbers are given at full field width, the texts in code page 852, where A0 is á and 90 is
    // É. The first name is split into two literals because a hex escape takes all hex digits after
    // it: the c of "cs" would become part of it.
    const char* rows[][3] = {{"    1", "       1.500",
                              "Kov\xA0"
                              "cs"},
                             {"    2", "       2.250", "\x90va"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            QByteArray v(rows[r][c]);
            v = v.leftJustified(c == 2 ? 12 : int(v.size()), ' ');
            ASSERT_TRUE(DBFWriteAttributeDirectly(h, r, c, v.data()));
        }
    DBFClose(h);
    const QByteArray before = fileBytes(path);
    // A dBase header stores its own length in bytes 8 and 9, low byte first. The uchar casts keep
    // bytes above 0x7F from turning negative.
    const int headerLength = uchar(before[8]) | (uchar(before[9]) << 8);

    auto upd = query(QStringLiteral("UPDATE arak SET AR = AR * 2, NEV = NEV || 'ő' WHERE KOD = 1"));
    EXPECT_EQ(upd->execSql(), 1);
    auto ins = query(QStringLiteral("INSERT INTO arak VALUES (3, 0.125, 'Ödön')"));
    EXPECT_EQ(ins->execSql(), 1);

    const QByteArray after = fileBytes(path);
    ASSERT_GE(after.size(), headerLength);
    // Starts at byte 32, where the field descriptors begin. The first 32 bytes are left out
    // because they hold the record count, which the insert changes from 2 to 3.
    EXPECT_EQ(after.mid(32, headerLength - 32), before.mid(32, headerLength - 32))
        << "field descriptors changed";
    // Byte 29 of the header is the language byte.
    EXPECT_EQ(uchar(after[29]), 0x87);
    FileTable t;
    t.open(path);
    ASSERT_EQ(t.recordCount(), 3);
    EXPECT_EQ(t.store().textAt(0, 2), QStringLiteral("Kovácső"));
    EXPECT_DOUBLE_EQ(t.store().doubleAt(0, 1), 3.0);
    EXPECT_EQ(t.store().textAt(2, 2), QStringLiteral("Ödön"));
    EXPECT_DOUBLE_EQ(t.store().doubleAt(2, 1), 0.125);

    // The field's own width still bounds what it takes.
    auto wide = query(QStringLiteral("UPDATE arak SET KOD = 123456 WHERE KOD = 2"));
    const EngineErrorEntry e = errorOf([&] { wide->execSql(); });
    EXPECT_TRUE(e.message.contains(QStringLiteral("KOD"))) << e.message.toStdString();
    EXPECT_EQ(fileBytes(path), after);
}

TEST_F(StandardDriverTest, keyedParadoxTableKeepsItsKeyAutoincAndIndex) {
    const QString path = dir.filePath(QStringLiteral("TERMEK.DB"));
    const QString indexPath = dir.filePath(QStringLiteral("TERMEK.PX"));
    makeKeyedParadox(path, {{1, "Alma"}, {2, "Körte"}, {3, "Szilva"}});
    // Checks the prepared index first, so that a wrong count at the end can be blamed on the
    // driver.
    ASSERT_EQ(indexedRecords(path, indexPath), 3);

    // Leaves out the ID, so the driver has to give the next automatic value: the counter is 3 and
    // the row becomes 4.
    auto next = query(QStringLiteral("INSERT INTO termek (NEV) VALUES ('Új')"));
    EXPECT_EQ(next->execSql(), 1);
    // Taken after the successful insert; neither of the two key clashes below may change the file
    // from this state.
    const QByteArray written = fileBytes(path);
    auto dup = query(QStringLiteral("INSERT INTO termek VALUES (2, 'Dupla')"));
    const EngineErrorEntry e = errorOf([&] { dup->execSql(); });
    EXPECT_EQ(e.engineCode, 9729);
    EXPECT_TRUE(e.message.contains(QStringLiteral("ID"))) << e.message.toStdString();
    // An update that moves a row onto a key already taken must fail with the same code as a
    // duplicate insert.
    auto clash = query(QStringLiteral("UPDATE termek SET ID = 3 WHERE ID = 1"));
    EXPECT_EQ(errorOf([&] { clash->execSql(); }).engineCode, 9729);
    EXPECT_EQ(fileBytes(path), written);
    // Setting a key by hand also moves the counter: it goes from 4 to 10, so running the first
    // insert again gives 11.
    auto move = query(QStringLiteral("UPDATE termek SET ID = 10 WHERE ID = 1"));
    EXPECT_EQ(move->execSql(), 1);
    EXPECT_EQ(next->execSql(), 1); // after 10 comes 11

    FileTable t;
    t.open(path);
    EXPECT_EQ(t.layout().primaryKeyFields, 1);
    ASSERT_EQ(t.layout().columns.size(), 2u);
    EXPECT_TRUE(t.layout().columns[0].autoIncrement);
    EXPECT_EQ(t.layout().columns[1].size, 20);
    EXPECT_EQ(t.layout().paradoxCodePage, 852);
    EXPECT_EQ(t.layout().lastAutoIncrement, 11);
    QStringList order;
    for (qsizetype r = 0; r < t.recordCount(); ++r)
        order << QString::number(t.store().intAt(r, 0)) + QLatin1Char(' ') + t.store().textAt(r, 1);
    // Records are in key order and not in order of writing: Alma, first as 1, now stands between 4
    // and 11 as 10.
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("2 Körte"), QStringLiteral("3 Szilva"), QStringLiteral("4 Új"),
                           QStringLiteral("10 Alma"), QStringLiteral("11 Új")}));
    // Three rows at the start and two inserts; the index in the .PX file must have been rewritten
    // along with the table.
    EXPECT_EQ(indexedRecords(path, indexPath), 5);

    // Replaced by a new table without a key, the old primary index goes with it.
    conn->close();
    writeDepartments(path);
    EXPECT_FALSE(QFile::exists(indexPath));
}

TEST_F(StandardDriverTest, textsSortInHungarianOrder) {
    ResultStore s;
    s.reset({StoreKind::Int32, StoreKind::Text});
    // In Hungarian cs is a letter of its own after c, so Csaba follows Cukor, where a plain
    // comparison would put it first. Ö comes after all of O, while á sorts with a: Ádám precedes
    // Anna because d comes before n.
    const char* names[] = {"Zoltán", "Ödön", "Csaba", "Anna", "Cukor", "Olga", "Ádám", "Cecil"};
    int id = 0;
    for (const char* n : names) {
        s.appendInt(0, ++id);
        s.appendBytes(1, n, strlen(n));
        s.finishRow();
    }
    writeFileTable(dir.filePath(QStringLiteral("nevek.dbf")), departmentFields(), s);
    auto q = query(QStringLiteral("SELECT ONEV FROM nevek ORDER BY ONEV"));
    q->open();
    EXPECT_EQ(column(*q, 0),
              (QStringList{QStringLiteral("Ádám"), QStringLiteral("Anna"), QStringLiteral("Cecil"),
                           QStringLiteral("Cukor"), QStringLiteral("Csaba"), QStringLiteral("Olga"),
                           QStringLiteral("Ödön"), QStringLiteral("Zoltán")}));
    // Equality stays exact.
    auto eq = query(QStringLiteral("SELECT COUNT(*) FROM nevek WHERE ONEV = 'anna'"));
    eq->open();
    EXPECT_EQ(eq->field(0)->asLargeInt(), 0);
}

TEST_F(StandardDriverTest, transactionOverTwoTablesWritesBothOrNeither) {
    const QString departments = dir.filePath(QStringLiteral("osztaly.db"));
    const QByteArray workersBefore = fileBytes(workersPath());
    const QByteArray departmentsBefore = fileBytes(departments);
    ASSERT_TRUE(conn->open());
    conn->driver()->startTransaction();
    // This change is valid by itself. It is there to show that it does not reach its file when the
    // other table cannot be written.
    EXPECT_EQ(query(QStringLiteral("UPDATE osztaly SET ONEV = 'Pénzügy' WHERE OID = 1"))->execSql(), 1);
    // Twelve digits do not fit the eleven characters of the dBase field: the commit fails.
    EXPECT_EQ(query(QStringLiteral("UPDATE dolgozo SET OSZT = 123456789012 WHERE ID = 1"))->execSql(), 1);
    // The statement with the long number was accepted and counted a row; the field width is
    // enforced at writing, which in a transaction means here.
    const EngineErrorEntry e = errorOf([&] { conn->driver()->commit(); });
    EXPECT_TRUE(e.message.contains(QStringLiteral("OSZT"))) << e.message.toStdString();
    EXPECT_EQ(fileBytes(workersPath()), workersBefore);
    EXPECT_EQ(fileBytes(departments), departmentsBefore);
    // No file whose name starts with a tilde may be left in the folder after the failed commit.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("~*")}, QDir::Files), QStringList());
    // The old name must be back in the connection's own rows too, without reconnecting or calling
    // rollback.
    auto q = query(QStringLiteral("SELECT ONEV FROM osztaly WHERE OID = 1"));
    q->open();
    EXPECT_EQ(q->field(0)->asString(), QStringLiteral("Könyvelés"));

    // A new transaction starts straight away, so the failed commit must have ended the one before
    // it.
    conn->driver()->startTransaction();
    EXPECT_EQ(query(QStringLiteral("UPDATE osztaly SET ONEV = 'Pénzügy' WHERE OID = 1"))->execSql(), 1);
    EXPECT_EQ(query(QStringLiteral("UPDATE dolgozo SET OSZT = 3 WHERE ID = 1"))->execSql(), 1);
    conn->driver()->commit();
    FileTable w;
    w.open(workersPath());
    EXPECT_EQ(w.store().intAt(0, 4), 3);
    FileTable d;
    d.open(departments);
    EXPECT_EQ(d.store().textAt(0, 1), QStringLiteral("Pénzügy"));
}

TEST_F(StandardDriverTest, tablesAreReadWhenFirstUsed) {
    ASSERT_TRUE(conn->open());
    // Changed after the connect but before its first use: the table reads as it is now.
    writeWorkers(workersPath(), {{7, "Más program", 100, QDate(2024, 1, 1), 1}});
    auto count = query(QStringLiteral("SELECT COUNT(*) FROM dolgozo"));
    count->open();
    // The replacement has one row; 4 would mean that the rows were read at connect.
    EXPECT_EQ(count->field(0)->asLargeInt(), 1);
    // A table whose fields changed since the connect is refused until connecting again.
    writeWorkers(dir.filePath(QStringLiteral("osztaly.db")), {{7, "Más", 100, QDate(2024, 1, 1), 1}});
    auto other = query(QStringLiteral("SELECT * FROM osztaly"));
    const EngineErrorEntry e = errorOf([&] { other->open(); });
    EXPECT_TRUE(e.message.contains(QStringLiteral("other fields"))) << e.message.toStdString();
    conn->close();
    // The same Query object is opened again after its failure; it now connects anew and sees the
    // five fields.
    other->open();
    EXPECT_EQ(other->fieldCount(), 5);
}

TEST_F(StandardDriverTest, aFileChangedByAnotherProgramIsNotOverwritten) {
    auto read = query(QStringLiteral("SELECT COUNT(*) FROM dolgozo"));
    // Makes the driver read the table now. Without this the rewrite below would simply be picked
    // up as the current state, and there would be no conflict to detect.
    read->open();
    EXPECT_EQ(read->field(0)->asLargeInt(), 4);
    // Another program writes the table after it was read here.
    writeWorkers(workersPath(), {{7, "Más program", 100, QDate(2024, 1, 1), 1}});
    // The other program's bytes are kept so that the refused update can be shown to have left them
    // alone.
    const QByteArray theirs = fileBytes(workersPath());
    auto upd = query(QStringLiteral("UPDATE dolgozo SET OSZT = 3"));
    const EngineErrorEntry e = errorOf([&] { upd->execSql(); });
    EXPECT_TRUE(e.message.contains(QStringLiteral("another program"))) << e.message.toStdString();
    EXPECT_EQ(fileBytes(workersPath()), theirs);
    // Connected again, the table is theirs and can be changed.
    conn->close();
    // The file now has the one row written above, hence one affected row.
    EXPECT_EQ(upd->execSql(), 1);
    EXPECT_EQ(upd->execSql(), 1); // the driver's own write is no foreign change
}

TEST_F(StandardDriverTest, aFileChangedInPlaceWithItsSizeAndTimePutBackIsNotOverwritten) {
    auto read = query(QStringLiteral("SELECT COUNT(*) FROM dolgozo"));
    // Reads the table before the change, so the driver has an earlier state to compare the file
    // with.
    read->open();
    // Another program changes one letter of a name in place and puts the modification time back.
    const QFileInfo before(workersPath());
    const QDateTime modified = before.lastModified();
    QByteArray theirs = fileBytes(workersPath());
    const qsizetype at = theirs.indexOf("Nagy");
    // indexOf gives -1 when the name is missing, and the write below must not happen at such a
    // position.
    ASSERT_GT(at, 0);
    // One byte for one byte: the length stays the same, so with the time put back only the content
    // can give the change away.
    theirs[at] = 'M';
    {
        QFile f(workersPath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(at));
        ASSERT_EQ(f.write("M", 1), 1);
    }
    // The time is put back only once the letter is surely in the file.
    QFile f(workersPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    f.close();
    // These two checks are about the test itself. If the file system did not restore the time
    // exactly, the driver could notice the change by that and the test would prove nothing.
    ASSERT_EQ(QFileInfo(workersPath()).lastModified(), modified);
    ASSERT_EQ(QFileInfo(workersPath()).size(), before.size());

    auto upd = query(QStringLiteral("UPDATE dolgozo SET OSZT = 3"));
    const EngineErrorEntry e = errorOf([&] { upd->execSql(); });
    EXPECT_TRUE(e.message.contains(QStringLiteral("another program"))) << e.message.toStdString();
    EXPECT_EQ(fileBytes(workersPath()), theirs);
}

// Paradox numbers of up to 32 digits go through SQL and back into the file without a digit lost;
// short ones compare as numbers.
TEST_F(StandardDriverTest, wideParadoxNumbersKeepEveryDigit) {
    const QString path = dir.filePath(QStringLiteral("szamla.db"));
    {
        pxdoc_t* px = PX_new();
        auto* pf = static_cast<pxfield_t*>(px->malloc(px, 2 * sizeof(pxfield_t), "test"));
        pf[0] = {PX_strdup(px, "ID"), pxfLong, 4, 0};
        // 17 is the field's length in the record and 4 the number of decimals, which the
        // comparison at the end shows as 1.5000.
        pf[1] = {PX_strdup(px, "OSSZEG"), pxfBCD, 17, 4};
        FILE* fp = std::fopen(QFile::encodeName(path).constData(), "w+b");
        ASSERT_NE(fp, nullptr);
        ASSERT_EQ(PX_create_fp(px, pf, 2, fp, pxfFileTypNonIndexDB), 0);
        for (int id = 1; id <= 2; ++id) {
            // 4 bytes of ID plus 17 of OSSZEG.
            char rec[21] = {};
            PX_put_data_long(px, rec, 4, id);
            PX_put_data_bcd(px, rec + 4, 4, const_cast<char*>(id == 1 ? "1.5" : "250."));
            ASSERT_GE(PX_put_record(px, rec), 0);
        }
        PX_close(px);
        PX_delete(px);
        std::fclose(fp);
    }
    // 28 digits before the point and 4 after it, 32 in all. A double keeps about 17, so passing
    // through one anywhere on the way would show. For the same reason the update gives it as
    // quoted text.
    const QString wide = QStringLiteral("1234567890123456789012345678.9012");
    auto upd = query(QStringLiteral("UPDATE szamla SET OSSZEG = '%1' WHERE ID = 2").arg(wide));
    EXPECT_EQ(upd->execSql(), 1);
    // Compared as text, the wide number would also lie between 1 and 2, since it begins with 12.
    // Only row 1 coming back shows a numeric comparison.
    auto small = query(QStringLiteral("SELECT ID FROM szamla WHERE OSSZEG > 1 AND OSSZEG < 2"));
    small->open();
    EXPECT_EQ(column(*small, 0), QStringList{QStringLiteral("1")});
    // Forces the next query to read the number from the file.
    conn->close();
    auto all = query(QStringLiteral("SELECT OSSZEG FROM szamla ORDER BY ID"));
    all->open();
    all->first();
    all->next();
    // Rows count from 0, so 1 is the row with ID 2.
    EXPECT_EQ(all->field(0)->decimalTextAt(1), wide);
    FileTable file;
    file.open(path);
    // Builds a Field straight over the file's own store, bypassing SQL, to show that the digits
    // are right in the file and not just in the query result.
    EXPECT_EQ(Field(file.fields()[1], 1, &file.store(), nullptr).decimalTextAt(1), wide);
    EXPECT_EQ(Field(file.fields()[1], 1, &file.store(), nullptr).decimalTextAt(0), QStringLiteral("1.5000"));
}

TEST_F(StandardDriverTest, tablesWithPartsThisProgramCannotKeepAreReadOnly) {
    // A dBase table whose header announces a production index, and a Paradox table with a
    // secondary index beside it.
    QByteArray flagged = fileBytes(workersPath());
    // A byte of the header alone marks the table as indexed; no .mdx file is put beside it, yet
    // the update must be refused.
    flagged[28] = 0x01;
    QFile out(dir.filePath(QStringLiteral("indexelt.dbf")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(flagged);
    out.close();
    QFile::copy(dir.filePath(QStringLiteral("osztaly.db")), dir.filePath(QStringLiteral("masodlagos.db")));
    // The content is no real index, so the presence of a file with this name has to be enough for
    // the refusal. Both tables are made before the first query connects.
    QFile x(dir.filePath(QStringLiteral("masodlagos.X02")));
    ASSERT_TRUE(x.open(QIODevice::WriteOnly));
    x.write("index");
    x.close();

    const struct {
        const char* table;
        const char* sql;
        const char* reason;
    } cases[] = {{"indexelt.dbf", "UPDATE indexelt SET NEV = 'x'", ".mdx"},
                 {"masodlagos.db", "DELETE FROM masodlagos", ".Xnn"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const QString path = dir.filePath(QString::fromLatin1(c.table));
        const QByteArray before = fileBytes(path);
        auto q = query(QString::fromLatin1(c.sql));
        const EngineErrorEntry e = errorOf([&] { q->execSql(); });
        EXPECT_TRUE(e.message.contains(QLatin1String(c.reason))) << e.message.toStdString();
        EXPECT_EQ(fileBytes(path), before);
    }
    // The refusal covers changes only: reading the same table still gives its three departments.
    auto read = query(QStringLiteral("SELECT COUNT(*) FROM masodlagos"));
    read->open();
    EXPECT_EQ(read->field(0)->asLargeInt(), 3);
}

// Works on a driver directly, without the fixture, so no alias, session or folder is involved. A
// folder that does not exist and a missing PATH line share one engine code; the message tells them
// apart by naming the path or the missing setting.
TEST(StandardDriverConnect, badFolderIsAClearError) {
    const QString nowhere = QStringLiteral("/nincs/ilyen/mappa");
    const struct {
        QStringList lines;
        const char* mention;
    } cases[] = {{{QStringLiteral("PATH=") + nowhere}, "/nincs/ilyen/mappa"}, {{}, "PATH"}};
    for (const auto& c : cases) {
        // Each case gets a new driver, so a failed open cannot affect the next one.
        auto d = createDriver(QStringLiteral("STANDARD"));
        ConnectParams p;
        p.databaseName = QStringLiteral("FILES");
        p.driverName = QStringLiteral("STANDARD");
        p.lines = c.lines;
        const EngineErrorEntry e = errorOf([&] { d->open(p); });
        EXPECT_EQ(e.engineCode, 10498);
        EXPECT_TRUE(e.message.contains(QString::fromUtf8(c.mention))) << e.message.toStdString();
    }
}
