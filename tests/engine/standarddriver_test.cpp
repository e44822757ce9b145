#include "engine/connection.h"
#include "engine/errormap.h"
#include "engine/filetable.h"
#include "engine/query.h"
#include "engine/session.h"
#include "engine/standarddriver.h"
#include "engine/temporal.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

template <typename F>
EngineErrorEntry errorOf(F&& f) {
    try {
        f();
    } catch (const EngineError& e) {
        EXPECT_FALSE(e.entries().isEmpty());
        return e.entries().value(0);
    }
    ADD_FAILURE() << "no EngineError raised";
    return {};
}

FieldDef field(const char* name, DataType type, StoreKind kind, int size = 0, int precision = 0, int scale = 0) {
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.dataType = type;
    f.storeKind = kind;
    f.size = size;
    f.precision = precision;
    f.scale = scale;
    f.exact = scale > 0;
    return f;
}

std::vector<FieldDef> workerFields() {
    return {field("ID", DataType::Integer, StoreKind::Int32), field("NEV", DataType::String, StoreKind::Text, 30),
            field("FIZETES", DataType::Float, StoreKind::Int64, 0, 10, 2),
            field("BELEPES", DataType::Date, StoreKind::Int32), field("OSZT", DataType::Integer, StoreKind::Int32)};
}

std::vector<FieldDef> departmentFields() {
    return {field("OID", DataType::Integer, StoreKind::Int32), field("ONEV", DataType::String, StoreKind::Text, 40)};
}

struct Worker {
    int id;
    const char* name; // UTF-8
    int64_t pay;      // in cents
    QDate joined;
    int dept;
};

void writeWorkers(const QString& path, const std::vector<Worker>& rows) {
    ResultStore s;
    s.reset({StoreKind::Int32, StoreKind::Text, StoreKind::Int64, StoreKind::Int32, StoreKind::Int32});
    for (const auto& w : rows) {
        s.appendInt(0, w.id);
        s.appendBytes(1, w.name, strlen(w.name));
        s.appendInt(2, w.pay);
        s.appendInt(3, temporal::fromDate(w.joined));
        s.appendInt(4, w.dept);
        s.finishRow();
    }
    writeFileTable(path, workerFields(), s);
}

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

// A folder of tables, an alias over it and a connection on the alias, as the program makes them.
class StandardDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(dir.isValid());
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
        Session::instance().aliases().set({QStringLiteral("FILES"), QStringLiteral("STANDARD"),
                                           {QStringLiteral("PATH=") + dir.path()}});
        conn = std::make_unique<Connection>(QStringLiteral("stdconn"));
        Session::instance().registerConnection(conn.get());
        conn->setAliasName(QStringLiteral("FILES"));
    }
    void TearDown() override {
        conn->close();
        Session::instance().unregisterConnection(conn.get());
    }

    QString workersPath() const { return dir.filePath(QStringLiteral("dolgozo.dbf")); }

    std::unique_ptr<Query> query(const QString& sql) {
        auto q = std::make_unique<Query>(QStringLiteral("q"), QStringLiteral("stdconn"));
        q->setSql(sql);
        return q;
    }
    QStringList column(Query& q, int col) {
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.field(col)->asString();
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<Connection> conn;
};

} // namespace

TEST_F(StandardDriverTest, tableListAgreesWithTheFolder) {
    EXPECT_EQ(StandardDriver::tableNames(dir.path()), (QStringList{QStringLiteral("dolgozo"), QStringLiteral("osztaly")}));
    EXPECT_EQ(StandardDriver::tableFile(dir.path(), QStringLiteral("DOLGOZO")), QFileInfo(workersPath()).absoluteFilePath());
    EXPECT_TRUE(StandardDriver::tableFile(dir.path(), QStringLiteral("pdoxusrs")).isEmpty());
}

TEST_F(StandardDriverTest, selectWithWhereAndOrderByKeepsTypesAndAccents) {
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
    } types[] = {{0, DataType::String, 30, 0}, {1, DataType::Float, 0, 2}, {2, DataType::Date, 0, 0},
                 {3, DataType::Largeint, 0, 0}}; // dBase keeps integers as N(11)
    for (const auto& t : types) {
        SCOPED_TRACE(t.col);
        EXPECT_EQ(q->field(t.col)->dataType(), t.type);
        EXPECT_EQ(q->field(t.col)->def().size, t.size);
        EXPECT_EQ(q->field(t.col)->def().scale, t.scale);
    }
    q->first();
    EXPECT_EQ(q->field(1)->value().toDouble(), 2500.00);
    EXPECT_EQ(q->field(2)->value().toDate(), QDate(2021, 12, 31));
    EXPECT_EQ(q->field(3)->asLargeInt(), 3);
}

TEST_F(StandardDriverTest, joinOfDbaseAndParadoxAndExpressions) {
    auto q = query(QStringLiteral("SELECT o.ONEV, COUNT(*) AS DB, SUM(d.FIZETES) AS OSSZ FROM dolgozo d "
                                  "JOIN osztaly o ON o.OID = d.OSZT GROUP BY o.ONEV ORDER BY o.ONEV"));
    q->open();
    EXPECT_EQ(column(*q, 0), (QStringList{QStringLiteral("Fejlesztés"), QStringLiteral("Könyvelés")}));
    EXPECT_EQ(q->field(0)->dataType(), DataType::String);
    EXPECT_EQ(q->field(1)->dataType(), DataType::Largeint);
    EXPECT_EQ(q->field(2)->dataType(), DataType::Float);
    q->first();
    EXPECT_EQ(q->field(1)->asLargeInt(), 2);
    EXPECT_DOUBLE_EQ(q->field(2)->asFloat(), 3734.56);
}

TEST_F(StandardDriverTest, probeWithoutRowsGivesTheFieldList) {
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
    const struct {
        const char* sql;
        qint64 affected;
    } steps[] = {
        {"INSERT INTO dolgozo (ID, NEV, FIZETES, BELEPES, OSZT) VALUES (5, 'Őry Győző', 1234.5, '2024-02-29', 3)", 1},
        {"UPDATE dolgozo SET FIZETES = FIZETES + 0.01, NEV = NEV || ' ű' WHERE OSZT = 1", 2},
        {"DELETE FROM dolgozo WHERE ID = 3", 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.sql);
        auto q = query(QString::fromUtf8(s.sql));
        EXPECT_EQ(q->execSql(), s.affected);
    }

    FileTable t;
    t.open(workersPath());
    ASSERT_EQ(t.recordCount(), 4);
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
    EXPECT_EQ(q->field(0)->asLargeInt(), 2);
}

TEST_F(StandardDriverTest, parametersAndParadoxWriteBack) {
    auto ins = query(QStringLiteral("INSERT INTO osztaly VALUES (:id, :nev)"));
    ins->paramByName(QStringLiteral("id")).setValue(4);
    ins->paramByName(QStringLiteral("nev")).setValue(QStringLiteral("Ügyfélszolgálat"));
    EXPECT_EQ(ins->execSql(), 1);
    auto upd = query(QStringLiteral("UPDATE osztaly SET ONEV = :nev WHERE OID = 3"));
    upd->paramByName(QStringLiteral("nev")).setValue(QVariant());
    EXPECT_EQ(upd->execSql(), 1);

    FileTable t;
    t.open(dir.filePath(QStringLiteral("osztaly.db")));
    ASSERT_EQ(t.recordCount(), 4);
    EXPECT_TRUE(t.store().isNull(2, 1));
    EXPECT_EQ(t.store().textAt(3, 1), QStringLiteral("Ügyfélszolgálat"));
}

TEST_F(StandardDriverTest, failedWriteLeavesFileAndRowsAsTheyWere) {
    const QByteArray before = [&] {
        QFile f(workersPath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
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
    EXPECT_EQ(f.readAll(), before);
    auto q = query(QStringLiteral("SELECT NEV FROM dolgozo WHERE ID = 1"));
    q->open();
    EXPECT_EQ(q->field(0)->asString(), QStringLiteral("Árvíztűrő Éva"));
}

TEST_F(StandardDriverTest, explicitTransactionWritesOnlyAtCommit) {
    ASSERT_TRUE(conn->open());
    conn->driver()->startTransaction();
    auto del = query(QStringLiteral("DELETE FROM dolgozo WHERE OSZT = 2"));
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
    EXPECT_EQ(del->execSql(), 2);
    conn->driver()->commit();
    FileTable t;
    t.open(workersPath());
    EXPECT_EQ(t.recordCount(), 2);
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
    EXPECT_EQ(e.nativeCode, 1);

    // A file that is not a table is left out at connect and reported when used.
    QFile junk(dir.filePath(QStringLiteral("rossz.dbf")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a dBase file");
    junk.close();
    conn->close();
    auto broken = query(QStringLiteral("SELECT * FROM rossz"));
    e = errorOf([&] { broken->open(); });
    EXPECT_EQ(e.engineCode, 12038);
    EXPECT_TRUE(e.message.contains(QStringLiteral("rossz")));
}

TEST(StandardDriverConnect, badFolderIsAClearError) {
    const QString nowhere = QStringLiteral("/nincs/ilyen/mappa");
    const struct {
        QStringList lines;
        const char* mention;
    } cases[] = {{{QStringLiteral("PATH=") + nowhere}, "/nincs/ilyen/mappa"}, {{}, "PATH"}};
    for (const auto& c : cases) {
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
