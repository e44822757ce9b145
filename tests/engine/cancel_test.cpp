/*
 * Checks that a statement running on one thread can be cancelled from another, against a live
 * Firebird and a live MariaDB server. runAndCancel blocks the calling thread in a huge cross join
 * while a helper thread asks the same Connection to cancel, and hands back the error and timing.
 * Both tests then send a small statement through firstValue, which shows that the connection
 * outlived the cancel and that a cancel issued while idle does not hit the next statement.
 */
#include "engine/connection.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "engine/session.h"
#include "fbtempdb.h"
#include "servers.h"

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {
// Runs the statement on this thread and cancels it from another one once it has run for a
// while. Returns the error the statement ended with ("" when it was not stopped) and how long
// the cancel took to end it.
struct Stopped {
    QString error;
    qint64 msAfterCancel = -1;
    bool cancelAccepted = false;
};

Stopped runAndCancel(Connection& c, const QString& sql) {
    Query q(QStringLiteral("long"), c.name());
    q.setParamCheck(false);
    q.setSql(sql);
    Stopped out;
    QElapsedTimer sinceCancel;
    std::atomic<bool> cancelled{false};
    std::thread canceller([&] {
        // The head start lets open() reach the server before the cancel goes out. A statement that
        // ends sooner leaves error empty, and the join still waits out the 700 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        // Started before the call, so the measured time includes the cancel request itself.
        sinceCancel.start();
        out.cancelAccepted = c.cancelRunningStatement();
        cancelled = true;
    });
    try {
        q.open();
    } catch (const AppError& e) {
        out.error = e.message();
    }
    // The helper writes out and sinceCancel through references, so it must be joined before either
    // is read.
    canceller.join();
    if (cancelled)
        out.msAfterCancel = sinceCancel.elapsed();
    return out;
}

QString firstValue(Connection& c, const QString& sql) {
    Query q(QStringLiteral("after"), c.name());
    q.setParamCheck(false);
    q.setSql(sql);
    q.open();
    return q.field(0)->asString();
}
} // namespace

TEST(CancelRunningStatement, firebirdStopsAStatementFromAnotherThreadAndTheConnectionGoesOn) {
    QString why;
    VELMOR_REQUIRE_SERVER(testservers::firebirdServerReachable(&why), why);
    FbTempDb db(QStringLiteral("fbcancel"), true);
    Connection& c = db.connection();
    ASSERT_TRUE(c.open());
    // A cancel while nothing runs must not stop the next statement.
    c.cancelRunningStatement();
    // rdb$database holds exactly one row, so the count is 1. A leftover cancel would surface here
    // as an exception.
    EXPECT_EQ(firstValue(c, QStringLiteral("select count(*) from rdb$database")), QStringLiteral("1"));

    // Four copies multiply: 300 rows would already give 8.1 billion combinations, far more than
    // the delay allows.
    const Stopped s =
        runAndCancel(c, QStringLiteral("select count(*) from rdb$relation_fields a, rdb$relation_fields b, "
                                       "rdb$relation_fields c, rdb$relation_fields d"));
    EXPECT_TRUE(s.cancelAccepted);
    EXPECT_TRUE(s.error.contains(QStringLiteral("cancelled"), Qt::CaseInsensitive)) << s.error.toStdString();
    // The field starts at -1, so zero or more shows that the time was taken.
    EXPECT_GE(s.msAfterCancel, 0);
    EXPECT_LT(s.msAfterCancel, 5000);
    EXPECT_EQ(firstValue(c, QStringLiteral("select count(*) from rdb$database")), QStringLiteral("1"));
}

TEST(CancelRunningStatement, mariaDbKillsTheQueryThroughASecondConnection) {
    using namespace testservers;
    Session::instance().aliases().set(
        {QStringLiteral("mdbcancel"),
         QStringLiteral("MYSQL"),
         {QStringLiteral("SERVER NAME=%1:%2").arg(mysqlHost()).arg(mysqlPort()),
          QStringLiteral("USER NAME=") + mysqlUser(), QStringLiteral("PASSWORD=") + mysqlPassword(),
          QStringLiteral("DATABASE NAME=") + mysqlDatabase()}});
    Connection c(QStringLiteral("mdbcancel"));
    c.setAliasName(QStringLiteral("mdbcancel"));
    Session::instance().registerConnection(&c);
    QString why;
    try {
        c.open();
    } catch (const AppError& e) {
        why = e.message();
    }
    VELMOR_REQUIRE_SERVER(why.isEmpty(), why);

    EXPECT_TRUE(c.cancelRunningStatement()); // nothing runs: no harm to the next statement
    EXPECT_EQ(firstValue(c, QStringLiteral("SELECT 1")), QStringLiteral("1"));
    // The server gives each session its own id, so a silent reconnect would show up as a different
    // number.
    const QString id = firstValue(c, QStringLiteral("SELECT CONNECTION_ID()"));

    // The seq_ tables come from MariaDB's Sequence engine; 100000 times 100000 makes 10 billion
    // rows.
    const Stopped s =
        runAndCancel(c, QStringLiteral("SELECT COUNT(*) FROM seq_1_to_100000 a, seq_1_to_100000 b"));
    EXPECT_TRUE(s.cancelAccepted);
    EXPECT_TRUE(s.error.contains(QStringLiteral("interrupted"), Qt::CaseInsensitive))
        << s.error.toStdString() << " after " << s.msAfterCancel << " ms";
    EXPECT_LT(s.msAfterCancel, 5000);
    // Still the same session on the server, and it works.
    EXPECT_EQ(firstValue(c, QStringLiteral("SELECT CONNECTION_ID()")), id);
    EXPECT_EQ(firstValue(c, QStringLiteral("SELECT 2")), QStringLiteral("2"));
    c.close();
}
