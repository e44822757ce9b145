// What the driver on the MariaDB client library does beyond the MySQL tests it shares with
// Qt's driver: exact round trips of wide values, in the text protocol (no parameters) and the
// binary one (with parameters), and rows read a few at a time.
#include "engine/errormap.h"
#include "engine/field.h"
#include "engine/mariadbdriver.h"
#include "servers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// Returns null for any EngineError raised while opening, so OPEN_MARIADB can tell a server that
// cannot be used from a test that fails.
std::unique_ptr<DriverConnection> openMariaDb() {
    ConnectParams p;
    p.databaseName = QStringLiteral("mariadb_test");
    p.driverName = QStringLiteral("MYSQL");
    p.lines = {
        QStringLiteral("SERVER NAME=%1:%2").arg(testservers::mysqlHost()).arg(testservers::mysqlPort()),
        QStringLiteral("USER NAME=") + testservers::mysqlUser(),
        QStringLiteral("PASSWORD=") + testservers::mysqlPassword(),
        QStringLiteral("DATABASE NAME=") + testservers::mysqlDatabase()};
    auto c = createMariaDbDriver();
    try {
        c->open(p);
    } catch (const EngineError&) {
        return nullptr;
    }
    return c;
}

// Expands to a declaration and a check in the test body itself, so c is visible to the rest of the
// test and is checked before its first use. Being two statements, it cannot be the body of an if
// without braces.
#define OPEN_MARIADB(c)                                                                                      \
    auto c = openMariaDb();                                                                                  \
    VELMOR_REQUIRE_SERVER(c != nullptr, QStringLiteral("MariaDB is not reachable (tools/test-servers.sh)"))

// For statements whose rows, if any, are not wanted. The statement object is a temporary and is
// gone when the call returns, so the connection is free for the next one.
void exec(DriverConnection& c, const QString& sql, const QVector<QVariant>& params = {}) {
    c.prepare(sql)->execute(params);
}

// A result taken out of its statement. Column i of defs describes column i of store, and both
// remain usable after the statement is destroyed.
struct Rows {
    std::vector<FieldDef> defs;
    ResultStore store;
};

// Belongs between execute() and the first fetch: the store needs one column of the right kind for
// each result column before rows can be added. Calling it again empties the store.
void startRows(DriverStatement& s, Rows& r) {
    r.defs = s.columns();
    std::vector<StoreKind> kinds;
    for (const auto& d : r.defs)
        kinds.push_back(d.storeKind);
    r.store.reset(kinds);
}

// Runs the whole sequence of prepare, execute, startRows and fetchAll. Whether params is empty
// decides the protocol: without parameters the text one is used, with them the binary one.
Rows select(DriverConnection& c, const QString& sql, const QVector<QVariant>& params = {}) {
    auto s = c.prepare(sql);
    s->execute(params);
    Rows r;
    startRows(*s, r);
    s->fetchAll(r.store);
    return r;
}

// The process id keeps test programs running at the same time on one server from sharing a table.
// Within one process the tag must be different for each test.
QString tableName(const char* tag) {
    return QStringLiteral("velmor_mdb_%1_%2").arg(QLatin1String(tag)).arg(QCoreApplication::applicationPid());
}

// The emoji lies outside the 16-bit range: it is two QChars and four bytes of UTF-8, so it
// survives only if both the table and the connection use utf8mb4.
const QString emojiText = QStringLiteral("Grüße 😀 Árvíz");

} // namespace

TEST(MariaDbDriverValues, WideValuesRoundTripInBothProtocols) {
    OPEN_MARIADB(c);
    const QString t = tableName("wide");
    exec(*c, QStringLiteral("DROP TABLE IF EXISTS ") + t);
    exec(*c, QStringLiteral("CREATE TABLE %1 (id int PRIMARY KEY, d30 decimal(30,10), dt6 datetime(6), "
                            "ub bigint unsigned, bl longblob, tx varchar(20)) CHARACTER SET utf8mb4")
                 .arg(t));
    // Runs through all 256 byte values, including zeros, so a value cut at a zero byte or changed
    // by a character conversion would be noticed.
    QByteArray blob;
    for (int i = 0; i < 100000; ++i) // longer than the first buffer of the binary protocol
        blob.append(char(i % 256));
    // QTime stops at milliseconds while the column keeps six digits, so the value comes back as
    // .123000.
    const QDateTime stamp(QDate(2024, 2, 29), QTime(23, 59, 59, 123));
    // The decimal is bound as text because a double could not carry its 15 digits after rounding
    // to ten decimals with certainty. The unsigned value is 2^63 - 1, the largest that a signed
    // 64-bit integer also holds.
    exec(*c, QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?)").arg(t),
         {1, QStringLiteral("12345.6789012345"), stamp,
          QVariant::fromValue(qulonglong(9223372036854775807ULL)), blob, emojiText});
    // Written as text: the six digits of the fraction and the top of the unsigned range.
    exec(*c, QStringLiteral("INSERT INTO %1 VALUES (2, 12345678901234567890.123456789, "
                            "'1999-12-31 23:59:59.123456', 18446744073709551615, '', '')")
                 .arg(t));

    const QString text = QStringLiteral("SELECT id, d30, dt6, ub, bl, tx FROM %1 WHERE id = 1").arg(t);
    const QString bound = QStringLiteral("SELECT id, d30, dt6, ub, bl, tx FROM %1 WHERE id = ?").arg(t);
    // Both passes read the same row with the same expectations; only the way the id reaches the
    // server differs, and with it the protocol of the answer.
    for (const bool withParam : {false, true}) {
        SCOPED_TRACE(withParam ? "binary protocol" : "text protocol");
        const Rows r = withParam ? select(*c, bound, {1}) : select(*c, text);
        ASSERT_EQ(r.store.rowCount(), 1);
        // Beyond 18 digits the decimal is kept as its exact text, all digits of the scale.
        EXPECT_EQ(r.defs[1].storeKind, StoreKind::Text);
        EXPECT_EQ(r.defs[1].scale, 10);
        EXPECT_EQ(r.store.textAt(0, 1), QStringLiteral("12345.6789012345"));
        // Microseconds are kept in the server's text; no zone conversion.
        EXPECT_EQ(r.defs[2].storeKind, StoreKind::Text);
        EXPECT_EQ(r.store.textAt(0, 2), QStringLiteral("2024-02-29 23:59:59.123000"));
        EXPECT_EQ(r.store.textAt(0, 3), QStringLiteral("9223372036854775807"));
        EXPECT_EQ(r.defs[4].dataType, DataType::Blob);
        // The comparison carries an explicit length, because the blob contains zero bytes and
        // would otherwise end at the first one.
        EXPECT_EQ(r.store.bytesAt(0, 4), std::string_view(blob.constData(), size_t(blob.size())));
        // The size is in characters. The same column can take 80 bytes in utf8mb4, so a size of 80
        // would mean the byte length was passed on.
        EXPECT_EQ(r.defs[5].size, 20);
        EXPECT_EQ(r.store.textAt(0, 5), emojiText);
        EXPECT_EQ(std::string(r.store.bytesAt(0, 5)), emojiText.toUtf8().toStdString());
    }

    // Values read back and written again as they were read come back unchanged, to the last
    // digit and microsecond, in both protocols.
    const QString wide = QStringLiteral("12345678901234567890.1234567890");
    const QString micro = QStringLiteral("1999-12-31 23:59:59.123456");
    for (const bool withParam : {false, true}) {
        SCOPED_TRACE(withParam ? "binary protocol" : "text protocol");
        const Rows r2 = withParam
                            ? select(*c, QStringLiteral("SELECT dt6, d30 FROM %1 WHERE id = ?").arg(t), {2})
                            : select(*c, QStringLiteral("SELECT dt6, d30 FROM %1 WHERE id = 2").arg(t));
        EXPECT_EQ(r2.store.textAt(0, 0), micro);
        EXPECT_EQ(r2.store.textAt(0, 1), wide);
        // id is the primary key, so each pass writes a row of its own: 3 after the text read, 4
        // after the binary one. The insert has parameters both times; only the way the values were
        // read differs.
        const int id = withParam ? 4 : 3;
        exec(*c, QStringLiteral("INSERT INTO %1 (id, dt6, d30) VALUES (?, ?, ?)").arg(t),
             {id, r2.store.textAt(0, 0), r2.store.textAt(0, 1)});
        const Rows back = select(*c, QStringLiteral("SELECT dt6, d30 FROM %1 WHERE id = %2").arg(t).arg(id));
        EXPECT_EQ(back.store.textAt(0, 0), micro);
        EXPECT_EQ(back.store.textAt(0, 1), wide);
    }
    exec(*c, QStringLiteral("DROP TABLE ") + t);
}

TEST(MariaDbDriverValues, BothProtocolsGiveTheSameColumnsAndValues) {
    OPEN_MARIADB(c);
    const QString t = tableName("same");
    exec(*c, QStringLiteral("DROP TABLE IF EXISTS ") + t);
    exec(*c,
         QStringLiteral("CREATE TABLE %1 (id int, b1 bit(1), b10 bit(10), y year, f float, "
                        "s smallint unsigned, tm time(4), e enum('alma','körte'), d date, dc decimal(9,3), "
                        "c char(3), vb varbinary(8), n int) CHARACTER SET utf8mb4")
             .arg(t));
    // The rows hold the edges of their types: 65535 would turn negative in a signed 16-bit value,
    // 838:00:00 is no time of day, and the zero date is no calendar date.
    exec(*c,
         QStringLiteral("INSERT INTO %1 VALUES (1, b'1', b'1000000001', 2024, 0.25, 65535, '13:14:15.1234', "
                        "'körte', '0000-00-00', -123456.789, 'ab', x'00ff', NULL), "
                        "(2, b'0', b'0', 1901, -1.5, 0, '838:00:00', 'alma', '1000-01-01', 0.001, '', '', 5)")
             .arg(t));
    const Rows text = select(*c, QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(t));
    // Every id is above 0, so the condition only brings in a parameter. ORDER BY is needed in both
    // queries because rows are compared by position.
    const Rows bound = select(*c, QStringLiteral("SELECT * FROM %1 WHERE id > ? ORDER BY id").arg(t), {0});
    ASSERT_EQ(text.store.rowCount(), 2);
    ASSERT_EQ(bound.store.rowCount(), 2);
    ASSERT_EQ(text.defs.size(), bound.defs.size());
    for (size_t col = 0; col < text.defs.size(); ++col) {
        const FieldDef& a = text.defs[col];
        const FieldDef& b = bound.defs[col];
        SCOPED_TRACE(a.name.toStdString());
        EXPECT_EQ(a.dataType, b.dataType);
        EXPECT_EQ(a.storeKind, b.storeKind);
        EXPECT_EQ(a.size, b.size);
        EXPECT_EQ(a.scale, b.scale);
        for (qsizetype row = 0; row < 2; ++row) {
            const int i = int(col);
            // Fatal, because the accessors below read a value and need both sides to hold one.
            ASSERT_EQ(text.store.isNull(row, i), bound.store.isNull(row, i)) << "row " << row;
            if (text.store.isNull(row, i))
                continue;
            // Values are compared in the form the store keeps them, not as text, so a difference
            // hidden by formatting still shows. Doubles are compared exactly, which holds since
            // 0.25 and -1.5 have exact binary forms.
            if (isIntKind(a.storeKind))
                EXPECT_EQ(text.store.intAt(row, i), bound.store.intAt(row, i)) << "row " << row;
            else if (a.storeKind == StoreKind::Double)
                EXPECT_EQ(text.store.doubleAt(row, i), bound.store.doubleAt(row, i)) << "row " << row;
            else
                EXPECT_EQ(text.store.bytesAt(row, i), bound.store.bytesAt(row, i)) << "row " << row;
        }
    }
    // A few of the values themselves.
    EXPECT_EQ(text.store.intAt(0, 1), 1);
    // A bit field is read as a number: b'1000000001' is 512 + 1.
    EXPECT_EQ(text.store.intAt(0, 2), 513);
    EXPECT_EQ(text.store.intAt(0, 3), 2024);
    EXPECT_EQ(text.store.intAt(0, 5), 65535);
    EXPECT_EQ(text.store.textAt(0, 6), QStringLiteral("13:14:15.1234"));
    EXPECT_EQ(text.store.textAt(1, 6), QStringLiteral("838:00:00.0000")); // an interval, not a time of day
    EXPECT_EQ(text.store.textAt(0, 7), QStringLiteral("körte"));
    EXPECT_TRUE(text.store.isNull(0, 8)); // the zero date
    // Dates are kept as Julian day numbers, so they are read with intAt.
    EXPECT_EQ(text.store.intAt(1, 8), QDate(1000, 1, 1).toJulianDay());
    // A decimal of few enough digits is kept as an integer scaled by its decimals: -123456.789
    // with scale 3 becomes -123456789.
    EXPECT_EQ(text.store.intAt(0, 9), -123456789);
    EXPECT_EQ(text.store.bytesAt(0, 11), std::string_view("\x00\xff", 2));
    EXPECT_EQ(text.defs[12].required, false);
    exec(*c, QStringLiteral("DROP TABLE ") + t);
}

// TIME is a signed interval, BIGINT UNSIGNED reaches 2^64-1, DECIMAL holds 65 digits and FLOAT
// has fewer digits than a double: each value comes back as the server wrote it, in both
// protocols, for the grid (textAt) and for scripts and the command line (decimalTextAt).
TEST(MariaDbDriverValues, IntervalsUnsignedWideDecimalsAndFloatsComeBackExact) {
    OPEN_MARIADB(c);
    const QString t = tableName("exact");
    exec(*c, QStringLiteral("DROP TABLE IF EXISTS ") + t);
    exec(*c, QStringLiteral("CREATE TABLE %1 (id int PRIMARY KEY, tm time, tm6 time(6), ub bigint unsigned, "
                            "d65 decimal(65,30), f float)")
                 .arg(t));
    // Each text serves both as the SQL literal and as the expected result, which is what makes the
    // comparison exact. Only the float needs two spellings, since 3.40282e38 comes back as
    // 3.40282e+38.
    struct Case {
        const char* tm;
        const char* tm6;
        const char* ub;
        const char* d65;
        const char* f;    // as written into the table
        const char* fOut; // as the grid and the command line show it
    };
    // The rows cover the limits of TIME at 838:59:59 in both directions, an interval of minus one
    // microsecond, the unsigned values on both sides of 2^63 and at 2^64 - 1, and decimals with 35
    // digits before the point and 30 after it.
    const Case cases[] = {
        {"-01:00:00", "-838:59:59.000000", "0",
         "-12345678901234567890123456789012345.123456789012345678901234567890", "-1.17549e-38",
         "-1.17549e-38"},
        {"25:00:00", "838:59:59.000000", "18446744073709551615",
         "99999999999999999999999999999999999.999999999999999999999999999999", "3.40282e38", "3.40282e+38"},
        {"00:00:00", "12:30:00.500000", "9223372036854775808", "0.000000000000000000000000000001", "0.1",
         "0.1"},
        {"838:59:59", "-00:00:00.000001", "9223372036854775807", "1.500000000000000000000000000000", "1.5",
         "1.5"},
    };
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& k = cases[i];
        // The row number is the id, so ORDER BY id returns the rows in the order of the array. The
        // last five texts are filled in by one arg() call, which does not search the inserted
        // values for further markers.
        exec(*c, QStringLiteral("INSERT INTO %1 VALUES (%2, '%3', '%4', %5, %6, %7)")
                     .arg(t)
                     .arg(i)
                     .arg(QLatin1String(k.tm), QLatin1String(k.tm6), QLatin1String(k.ub),
                          QLatin1String(k.d65), QLatin1String(k.f)));
    }
    for (const bool withParam : {false, true}) {
        SCOPED_TRACE(withParam ? "binary protocol" : "text protocol");
        const QString sql = QStringLiteral("SELECT tm, tm6, ub, d65, f FROM %1 WHERE id >= %2 ORDER BY id")
                                .arg(t, withParam ? QStringLiteral("?") : QStringLiteral("0"));
        const Rows r = withParam ? select(*c, sql, {0}) : select(*c, sql);
        ASSERT_EQ(r.store.rowCount(), qsizetype(std::size(cases)));
        EXPECT_EQ(r.defs[0].dataType, DataType::String);
        EXPECT_EQ(r.defs[1].size, 17); // "-838:59:59.000000"
        EXPECT_EQ(r.defs[3].precision, 65);
        EXPECT_EQ(r.defs[3].scale, 30);
        for (int row = 0; row < int(std::size(cases)); ++row) {
            const Case& k = cases[row];
            SCOPED_TRACE(row);
            // The fields read from r.store through a pointer, so they have to be gone before r is;
            // both live only inside the loop over the protocols.
            std::vector<Field> fields;
            for (int col = 0; col < 5; ++col)
                fields.emplace_back(r.defs[size_t(col)], col, &r.store, nullptr);
            EXPECT_EQ(fields[0].textAt(row), QLatin1String(k.tm));
            EXPECT_EQ(fields[1].textAt(row), QLatin1String(k.tm6));
            EXPECT_EQ(fields[2].textAt(row), QLatin1String(k.ub));
            // The same number is asked for in three ways because each has its own conversion: read
            // as signed, 18446744073709551615 would come out as -1.
            EXPECT_EQ(fields[2].decimalTextAt(row), QLatin1String(k.ub));
            EXPECT_EQ(fields[2].valueAt(row).toString(), QLatin1String(k.ub));
            EXPECT_EQ(fields[3].decimalTextAt(row), QLatin1String(k.d65));
            // A float widened to double shows digits that were never stored, 0.1 becoming
            // 0.10000000149, so the text has to be made with the precision of a float.
            EXPECT_EQ(fields[4].decimalTextAt(row), QLatin1String(k.fOut));
        }
    }
    exec(*c, QStringLiteral("DROP TABLE ") + t);
}

TEST(MariaDbDriverValues, BoundValuesNeverBecomeSql) {
    OPEN_MARIADB(c);
    // Contains a quote, a backslash and a comment mark, each of which would change the statement
    // if the value were pasted into it. The 5000 letters after them make the value outgrow a small
    // buffer.
    const QString nasty =
        QStringLiteral("x' OR '1'='1\\'; DROP TABLE y; -- ") + QString(5000, QLatin1Char('z'));
    const Rows r = select(*c, QStringLiteral("SELECT ? AS v, ? AS w"), {nasty, QVariant()});
    ASSERT_EQ(r.store.rowCount(), 1);
    EXPECT_EQ(r.store.textAt(0, 0), nasty); // longer than the column the server announces
    EXPECT_TRUE(r.store.isNull(0, 1));
}

TEST(MariaDbDriverStreaming, ReadsRowsAFewAtATimeAndAnotherStatementCanInterrupt) {
    OPEN_MARIADB(c);
    for (const bool withParam : {false, true}) {
        SCOPED_TRACE(withParam ? "binary protocol" : "text protocol");
        // seq_1_to_50000 is a virtual table of MariaDB's Sequence engine: it yields the numbers 1
        // to 50000 without being created or filled.
        auto s = c->prepare(withParam ? QStringLiteral("SELECT seq FROM seq_1_to_50000 WHERE seq > ?")
                                      : QStringLiteral("SELECT seq FROM seq_1_to_50000"));
        s->execute(withParam ? QVector<QVariant>{0} : QVector<QVariant>{});
        Rows r;
        startRows(*s, r);
        // True means rows were added. The call stops at 100 although the result has 50000.
        EXPECT_TRUE(s->fetchSome(r.store, 100));
        EXPECT_EQ(r.store.rowCount(), 100);
        EXPECT_EQ(r.store.textAt(99, 0), QStringLiteral("100")); // seq is BIGINT UNSIGNED: its digits
        EXPECT_TRUE(s->fetchSome(r.store, 1000));
        // Rows are added to those already in the store, 100 + 1000, so a caller can keep one store
        // for the whole result.
        EXPECT_EQ(r.store.rowCount(), 1100);

        // A new statement on the connection drops the rest of the old result.
        EXPECT_EQ(select(*c, QStringLiteral("SELECT 7")).store.intAt(0, 0), 7);
        // The interrupted statement reports the end of its rows instead of an error, and what it
        // had already delivered stays in the store.
        EXPECT_FALSE(s->fetchSome(r.store, 1000));
        EXPECT_EQ(r.store.rowCount(), 1100);

        // Run again, it reads everything.
        s->execute(withParam ? QVector<QVariant>{0} : QVector<QVariant>{});
        Rows all;
        startRows(*s, all);
        s->fetchAll(all.store);
        EXPECT_EQ(all.store.rowCount(), 50000);
        // For a query this is the number of rows read, known only after the last one has been
        // fetched.
        EXPECT_EQ(s->rowsAffected(), 50000);
    }
}

TEST(MariaDbDriverStreaming, ProceduresAndTransactionsAfterAResult) {
    OPEN_MARIADB(c);
    const QString p = tableName("proc");
    exec(*c, QStringLiteral("DROP PROCEDURE IF EXISTS ") + p);
    exec(*c, QStringLiteral("CREATE PROCEDURE %1(n int) SELECT seq FROM seq_1_to_10 WHERE seq <= n").arg(p));
    // The empty list calls the procedure with a literal 4 over the text protocol, the other binds
    // 3 over the binary one. The different row counts show that each call used its own argument.
    for (const QVector<QVariant>& params : {QVector<QVariant>{}, QVector<QVariant>{3}}) {
        const QString sql =
            params.isEmpty() ? QStringLiteral("CALL %1(4)").arg(p) : QStringLiteral("CALL %1(?)").arg(p);
        const Rows r = select(*c, sql, params);
        EXPECT_EQ(r.store.rowCount(), params.isEmpty() ? 4 : 3);
        // The procedure's closing status is read: the connection takes the next command.
        c->startTransaction();
        // Would fail if anything of the CALL were still waiting on the connection, since the
        // server answers commands strictly in order.
        EXPECT_EQ(select(*c, QStringLiteral("SELECT 1")).store.intAt(0, 0), 1);
        c->rollback();
    }
    exec(*c, QStringLiteral("DROP PROCEDURE ") + p);
}

// A fetch stopped after its first rows must not wait for the rest of a large result to be sent:
// the server is told to stop. Whether the result is large or already sent whole, the connection
// then takes the next statements as usual.
TEST(MariaDbDriverStreaming, AFetchStoppedEarlyEndsQuicklyAndTheConnectionStaysUsable) {
    OPEN_MARIADB(c);
    const QString large = QStringLiteral("SELECT seq, CONCAT('row text ', seq) FROM seq_1_to_1000000");
    QElapsedTimer clock;
    clock.start();
    // Reading the whole result first gives a yardstick from the same server and machine, so the
    // limit below needs no fixed number of milliseconds.
    const Rows whole = select(*c, large);
    const qint64 wholeNs = clock.nsecsElapsed();
    ASSERT_EQ(whole.store.rowCount(), 1000000);

    struct Case {
        const char* name;
        QString sql;
        QVector<QVariant> params;
        // Set for the large results only. The time to stop a result of 200 rows says nothing when
        // measured against a fetch of a million.
        bool timed;
    };
    const Case cases[] = {
        {"large, text protocol", large, {}, true},
        {"large, binary protocol", large + QStringLiteral(" WHERE seq > ?"), {0}, true},
        {"small, sent whole before the stop", QStringLiteral("SELECT seq FROM seq_1_to_200"), {}, false},
        {"small, binary protocol", QStringLiteral("SELECT seq FROM seq_1_to_200 WHERE seq > ?"), {0}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto s = c->prepare(k.sql);
        s->execute(k.params);
        Rows r;
        startRows(*s, r);
        // Takes 100 rows and leaves some unread in every case, since even the small results have
        // 200. Without unread rows dropRows() would have nothing to stop.
        ASSERT_TRUE(s->fetchSome(r.store, 100));
        // Restarted after the first rows have arrived, so only the stop itself is measured, not
        // the execution of the query.
        clock.restart();
        s->dropRows();
        const qint64 stopNs = clock.nsecsElapsed();
        // Dropping concerns the rows not yet read; the 100 already in the store must stay as they
        // are.
        EXPECT_EQ(r.store.rowCount(), 100);
        EXPECT_EQ(r.store.textAt(99, 0), QStringLiteral("100")); // seq is BIGINT UNSIGNED: its digits
        if (k.timed) {
            // Stopping may take less than a fifth of the full fetch: if that took 500 ms, the
            // limit is 100 ms. Multiplying the left side avoids the rounding of a division.
            EXPECT_LT(stopNs * 5, wholeNs) << "stopping took " << stopNs / 1000000 << " ms, the whole fetch "
                                           << wholeNs / 1000000 << " ms";
        }
        // The next statements run and are not cut short by the stop meant for the old one.
        for (int i = 0; i < 2; ++i) {
            // Run twice because a stop that reaches the server late could end the first statement
            // or the one after it. The count is a single row whose value is known, so a statement
            // cut short cannot pass as complete.
            const Rows next = select(*c, QStringLiteral("SELECT COUNT(*) FROM seq_1_to_30000"));
            ASSERT_EQ(next.store.rowCount(), 1);
            EXPECT_EQ(next.store.intAt(0, 0), 30000);
        }
    }
}
