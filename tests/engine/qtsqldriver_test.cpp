/*
 * Exercises the database drivers through the DriverConnection and DriverStatement interfaces, from
 * the text of ODBC connection strings up to reading, binding and transactions on a live MariaDB
 * server. Tests that need the server first probe its port, then open a connection, usually create
 * a ScratchTable on it, and run SQL through exec or select. select copies columns and values into
 * a Rows object, so checks run after the statement is gone. A ScratchTable holds a reference to
 * its connection and must be destroyed first, hence the order of the declarations. The ODBC tests
 * and the one on out-of-range TIME values are built only when VELMOR_TEST_MARIADB_DRIVER is not
 * defined.
 */
#include "engine/errormap.h"
#include "engine/mariadbdriver.h"
#include "engine/qtsqldriver.h"
#include "engine/temporal.h"
#include "servers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <netdb.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// The same MySQL tests run against Qt's driver and, built with VELMOR_TEST_MARIADB_DRIVER,
// against the driver on the MariaDB client library.
#ifdef VELMOR_TEST_MARIADB_DRIVER
#define MYSQL_SUITE MariaDbDriver
#else
// The suite name differs between the two builds, so their results can be told apart in a test
// report. TEST passes its arguments on to another macro, which is why this name is expanded before
// googletest turns it into text.
#define MYSQL_SUITE QtSqlDriverMySql
#endif

namespace {

// ---------------------------------------------------------------------------------------------
// Helpers

std::unique_ptr<DriverConnection> createMySqlDriver() {
#ifdef VELMOR_TEST_MARIADB_DRIVER
    return createMariaDbDriver();
#else
    return createQtSqlDriver(QtSqlFlavor::MySql);
#endif
}

std::string str(const QString& s) {
    return s.toStdString();
}

// An empty result means that f returned normally. Only EngineError is caught; an exception of
// another type passes through and fails the test. The error is returned by value, so callers may
// keep it after the handler has ended.
std::optional<EngineError> errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EngineError& e) {
        return e;
    }
    return std::nullopt;
}

// Sets an environment variable for one test and puts the old value back.
class EnvOverride {
public:
    // The old value is read before the new one is written. The name is kept as a pointer, not
    // copied, so it must outlive the object; the callers pass string literals.
    EnvOverride(const char* name, const QString& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)) {
        m_old = qgetenv(name);
        qputenv(name, value.toUtf8());
    }
    // Overrides in one scope are undone in reverse order of declaration. In these tests they are
    // declared after the temporary directories, so the variables are restored before the
    // directories they point to are deleted.
    ~EnvOverride() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    // Needed beside m_old because qgetenv gives an empty array both for an unset variable and for
    // one set to an empty value. With the array alone the destructor could not tell whether to
    // restore or to unset.
    bool m_had;
    QByteArray m_old;
};

// Whether anything listens on the MariaDB port: a refused login is then a real failure.
bool mysqlReachable(QString* why) {
    // The zeroed family field lets the lookup return IPv4 and IPv6 addresses alike. Asking for
    // stream sockets keeps the same address from being listed again for other socket types.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray host = testservers::mysqlHost().toUtf8();
    const QByteArray port = QByteArray::number(testservers::mysqlPort());
    // On this path the list was not obtained, so there is nothing to free before returning.
    if (getaddrinfo(host.constData(), port.constData(), &hints, &found) != 0 || !found) {
        *why = QStringLiteral("cannot resolve %1").arg(testservers::mysqlHost());
        return false;
    }
    bool ok = false;
    for (addrinfo* a = found; a && !ok; a = a->ai_next) {
        // A blocking connect to a host that drops packets could hang for the system's own long
        // timeout. Without blocking, the wait is limited by the poll below.
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            ok = true;
        } else if (errno == EINPROGRESS) {
            // The connection is still being set up. The socket becomes writable when the attempt
            // ends, whether it succeeded or failed.
            pollfd p{fd, POLLOUT, 0};
            int err = 0;
            socklen_t len = sizeof err;
            // Waits up to 3 seconds per address. A ready socket alone proves nothing, since a
            // refused connection also ends the wait, so SO_ERROR must read 0 as well. On a timeout
            // poll returns 0 and the address counts as unreachable.
            ok = poll(&p, 1, 3000) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
        }
        // Reached for each socket that was opened, connected or not. The continue above skips it
        // only when there is no descriptor to close.
        close(fd);
    }
    // The loop advances its own pointer, so found still points to the head of the list, which is
    // what freeaddrinfo needs.
    freeaddrinfo(found);
    if (!ok)
        *why = QStringLiteral("nothing listens on %1:%2 (start tools/test-servers.sh)")
                   .arg(testservers::mysqlHost())
                   .arg(testservers::mysqlPort());
    return ok;
}

// The do/while(0) shell makes the macro a single statement that takes a semicolon, and it gives
// why_ a scope of its own so that it cannot clash with names in the test.
#define REQUIRE_MYSQL()                                                                                      \
    do {                                                                                                     \
        QString why_;                                                                                        \
        VELMOR_REQUIRE_SERVER(mysqlReachable(&why_), why_);                                                  \
    } while (0)

// Builds the parameter lines of a working alias, in NAME=value form with the port inside the
// server name. The password can be replaced so that a login fails for that reason alone.
QStringList mysqlLines(const QString& password = testservers::mysqlPassword()) {
    return {QStringLiteral("SERVER NAME=%1:%2").arg(testservers::mysqlHost()).arg(testservers::mysqlPort()),
            QStringLiteral("USER NAME=") + testservers::mysqlUser(), QStringLiteral("PASSWORD=") + password,
            QStringLiteral("DATABASE NAME=") + testservers::mysqlDatabase()};
}

// databaseName is a fixed label here; the database to use on the server travels in the DATABASE
// NAME line instead.
ConnectParams connectParams(const QStringList& lines, const QString& driver = QStringLiteral("MYSQL")) {
    ConnectParams p;
    p.databaseName = QStringLiteral("qtsql_test");
    p.driverName = driver;
    p.lines = lines;
    return p;
}

// A failed open throws out of this function, so a test that gets a pointer back has a connected
// driver.
std::unique_ptr<DriverConnection> openMySql() {
    auto c = createMySqlDriver();
    c->open(connectParams(mysqlLines()));
    return c;
}

// For statements whose rows are of no interest. The count is read while the statement still
// exists, because s is destroyed on return.
qint64 exec(DriverConnection& c, const QString& sql, const QVector<QVariant>& params = {}) {
    auto s = c.prepare(sql);
    s->execute(params);
    return s->rowsAffected();
}

// The result of one query, independent of the statement that produced it. The value -1 stands
// until fetchInto has stored a count.
struct Rows {
    std::vector<FieldDef> defs;
    ResultStore store;
    qint64 affected = -1;
};

// The statement must have been executed. The order matters: the columns give the storage kinds,
// and reset lays out the store with one kind per column before fetchAll fills it. A Rows object
// can be passed in again, since its three members are all overwritten.
void fetchInto(DriverStatement& s, Rows& r) {
    r.defs = s.columns();
    std::vector<StoreKind> kinds;
    for (const auto& d : r.defs)
        kinds.push_back(d.storeKind);
    r.store.reset(kinds);
    s.fetchAll(r.store);
    r.affected = s.rowsAffected();
}

// Prepares, executes and fetches in one go. Errors from any of the three steps reach the caller as
// exceptions, which the tests on failing SQL rely on.
Rows select(DriverConnection& c, const QString& sql, const QVector<QVariant>& params = {}) {
    auto s = c.prepare(sql);
    s->execute(params);
    Rows r;
    fetchInto(*s, r);
    return r;
}

// A table of its own for one test process; dropped again at the end.
class ScratchTable {
public:
    // The process id in the name keeps test runs that share a server apart, for example
    // velmor_qt_types_1234. Two tables in one process need different tags if they live at the same
    // time.
    ScratchTable(DriverConnection& c, const char* tag, const QString& columns)
        : m_c(c), m_name(QStringLiteral("velmor_qt_%1_%2")
                             .arg(QLatin1String(tag))
                             .arg(QCoreApplication::applicationPid())) {
        // Clears a table left behind by a run that was killed and whose process id has come round
        // again; CREATE TABLE would fail on it.
        exec(c, QStringLiteral("DROP TABLE IF EXISTS ") + m_name);
        // InnoDB is asked for by name because the rollback test needs a transactional engine. The
        // character set is fixed so that the accented text does not depend on the server's
        // default.
        exec(c,
             QStringLiteral("CREATE TABLE %1 (%2) CHARACTER SET utf8mb4 ENGINE=InnoDB").arg(m_name, columns));
    }
    // Destructors are noexcept by default, so an exception leaving this one would end the whole
    // test program. That matters when the connection is no longer usable or when a failed test is
    // already being unwound.
    ~ScratchTable() {
        try {
            exec(m_c, QStringLiteral("DROP TABLE IF EXISTS ") + m_name);
        } catch (...) {
        }
    }
    const QString& name() const { return m_name; }
    // The statement with "%T" replaced by the table's name.
    QString sql(const char* text) const {
        // A plain text replacement, so "?" markers, quotes and backslashes in the statement stay
        // as they are, and each "%T" is replaced.
        return QString::fromUtf8(text).replace(QLatin1String("%T"), m_name);
    }

private:
    // A reference, not ownership: the connection has to stay open until the destructor has dropped
    // the table.
    DriverConnection& m_c;
    QString m_name;
};

// Returns the position of the first column with that name, ignoring case, or -1 if there is none.
int indexOf(const std::vector<FieldDef>& defs, const char* name) {
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Holds ő and ű, which Latin-1 lacks, so a conversion through an 8-bit Western character set would
// show. It is 22 characters long but 31 bytes in UTF-8, which also exposes a mix-up of the two
// lengths.
const QString hungarian = QStringLiteral("Árvíztűrő tükörfúrógép");

} // namespace

#ifndef VELMOR_TEST_MARIADB_DRIVER
// ---------------------------------------------------------------------------------------------
// ODBC connection strings (no server needed)

TEST(QtSqlConnectionString, ComposesAttributesFromAliasParams) {
    // A unixODBC configuration of our own that knows the FreeTDS driver by name.
    QTemporaryDir sys;
    // An empty home directory keeps ODBC settings of the user who runs the tests from influencing
    // the result.
    QTemporaryDir home;
    ASSERT_TRUE(sys.isValid() && home.isValid());
    QFile ini(sys.path() + QStringLiteral("/odbcinst.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[FreeTDS]\nDescription=TDS driver\nDriver=libtdsodbc.so\n");
    // Closing writes the buffered text to disk; until then a reader could find the file empty.
    ini.close();
    EnvOverride sysIni("ODBCSYSINI", sys.path());
    EnvOverride instIni("ODBCINSTINI", QStringLiteral("odbcinst.ini"));
    EnvOverride homeDir("HOME", home.path());

    // Each row gives the alias parameters and the exact string expected, including the order of
    // the attributes.
    struct Case {
        QtSqlFlavor flavor;
        QStringList params;
        const char* expected;
    };
    // The rows fix these rules for SQL Server: "db1:1500" and "db1,1500" both split into
    // SERVER=db1 and PORT=1500, a missing port becomes 1433, a separate PORT line is honoured, and
    // a server name with a backslash gets no PORT at all. When ODBC DSN is present it wins over
    // SERVER NAME. Oracle and generic ODBC take SERVER NAME as the data source if there is no ODBC
    // DSN. Parameter names match in any case, and absent ones leave no empty attribute behind.
    const std::vector<Case> cases = {
        {QtSqlFlavor::SqlServer,
         {"SERVER NAME=db1:1500", "DATABASE NAME=sales", "USER NAME=sa", "PASSWORD=secret"},
         "DRIVER={FreeTDS};SERVER=db1;PORT=1500;DATABASE=sales;UID=sa;PWD=secret;TDS_Version=7.4"},
        {QtSqlFlavor::SqlServer,
         {"SERVER NAME=db1,1500", "DATABASE NAME=sales", "USER NAME=sa", "PASSWORD=secret"},
         "DRIVER={FreeTDS};SERVER=db1;PORT=1500;DATABASE=sales;UID=sa;PWD=secret;TDS_Version=7.4"},
        {QtSqlFlavor::SqlServer,
         {"SERVER NAME=db1", "USER NAME=sa", "PASSWORD=secret"},
         "DRIVER={FreeTDS};SERVER=db1;PORT=1433;UID=sa;PWD=secret;TDS_Version=7.4"},
        {QtSqlFlavor::SqlServer,
         {"SERVER NAME=db1", "PORT=2433", "USER NAME=sa"},
         "DRIVER={FreeTDS};SERVER=db1;PORT=2433;UID=sa;TDS_Version=7.4"},
        {QtSqlFlavor::SqlServer,
         {"SERVER NAME=db1\\SQLEXPRESS", "USER NAME=sa"},
         "DRIVER={FreeTDS};SERVER=db1\\SQLEXPRESS;UID=sa;TDS_Version=7.4"},
        {QtSqlFlavor::SqlServer,
         {"SERVER NAME=db1", "USER NAME=sa;x", "PASSWORD=}{;"},
         "DRIVER={FreeTDS};SERVER=db1;PORT=1433;UID={sa;x};PWD={}}{;};TDS_Version=7.4"},
        {QtSqlFlavor::SqlServer,
         {"ODBC DSN=mssql", "SERVER NAME=ignored", "DATABASE NAME=sales", "USER NAME=sa", "PASSWORD=secret"},
         "DSN=mssql;UID=sa;PWD=secret;DATABASE=sales"},
        {QtSqlFlavor::Oracle,
         {"ODBC DSN=ORA19", "USER NAME=scott", "PASSWORD=tiger"},
         "DSN=ORA19;UID=scott;PWD=tiger"},
        {QtSqlFlavor::Oracle,
         {"SERVER NAME=ORCL", "USER NAME=scott", "PASSWORD=tiger"},
         "DSN=ORCL;UID=scott;PWD=tiger"},
        {QtSqlFlavor::Oracle, {"odbc dsn=ORA19", "user name=scott"}, "DSN=ORA19;UID=scott"},
        {QtSqlFlavor::GenericOdbc, {"ODBC DSN=Access Files"}, "DSN=Access Files"},
        {QtSqlFlavor::GenericOdbc, {"SERVER NAME=dbase;files"}, "DSN={dbase;files}"},
        {QtSqlFlavor::MySql,
         {"ODBC DSN=maria", "USER NAME=u", "PASSWORD=p", "DATABASE NAME=shop"},
         "DSN=maria;UID=u;PWD=p;DATABASE=shop"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(odbcConnectionString(c.flavor, c.params)), c.expected)
            << str(c.params.join(QLatin1String(" | ")));
}

// A value is put in braces when it contains a semicolon or a brace, or starts or ends with a
// space; a closing brace inside is doubled. So "p}w;UID=sa" becomes "{p}}w;UID=sa}" and stays one
// PWD value, where the bare text would end at the semicolon and start a second UID. An inner space
// or an equals sign needs no braces.
TEST(QtSqlConnectionString, BracesKeepAPasswordFromAddingAttributes) {
    struct Case {
        const char* password;
        const char* written;
    };
    const std::vector<Case> cases = {
        {"a;b", "{a;b}"},
        {"x}y", "{x}}y}"},
        {"{z", "{{z}"},
        {" lead", "{ lead}"},
        {"trail ", "{trail }"},
        {"pw;DATABASE=master", "{pw;DATABASE=master}"},
        {"p}w;UID=sa", "{p}}w;UID=sa}"},
        {"in side", "in side"},
        {"a=b", "a=b"},
    };
    for (const Case& c : cases) {
        // The data source and user stay the same in all rows, so a difference in the result can
        // only come from the password.
        const QStringList params = {QStringLiteral("ODBC DSN=ora"), QStringLiteral("USER NAME=scott"),
                                    QStringLiteral("PASSWORD=") + QString::fromUtf8(c.password)};
        EXPECT_EQ(str(odbcConnectionString(QtSqlFlavor::Oracle, params)),
                  std::string("DSN=ora;UID=scott;PWD=") + c.written)
            << "password \"" << c.password << "\"";
    }
}

TEST(QtSqlConnectionString, UsesTheFreeTdsLibraryWhenTheDriverIsNotRegistered) {
    // This directory stays empty: with no odbcinst.ini in it, the name FreeTDS is not registered,
    // unlike in the first test.
    QTemporaryDir sys;
    QTemporaryDir home;
    ASSERT_TRUE(sys.isValid() && home.isValid());
    EnvOverride sysIni("ODBCSYSINI", sys.path());
    EnvOverride instIni("ODBCINSTINI", QStringLiteral("odbcinst.ini"));
    EnvOverride homeDir("HOME", home.path());
    const QString library = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so");
    // The expected text depends on the machine. If the library exists at this path, the string
    // names the file directly and without braces; otherwise it falls back to the driver's name in
    // braces.
    const QString driver = QFile::exists(library) ? library : QStringLiteral("{FreeTDS}");
    EXPECT_EQ(str(odbcConnectionString(QtSqlFlavor::SqlServer, {QStringLiteral("SERVER NAME=db1")})),
              str(QStringLiteral("DRIVER=%1;SERVER=db1;PORT=1433;TDS_Version=7.4").arg(driver)));
}

// ---------------------------------------------------------------------------------------------
// ODBC connects that cannot succeed

TEST(QtSqlDriverOdbc, FailedConnectsGiveEngineErrorsQuickly) {
    // The semicolon forces the password into braces in the connection string, so the checks below
    // also cover messages that quote only a part of it.
    const QString password = QStringLiteral("Tds;Secret-4711");
    struct Case {
        const char* what;
        QtSqlFlavor flavor;
        QStringList params;
        EngineCondition condition;
    };
    // The first row relies on nothing listening on port 1 of the local machine, where a connect is
    // normally refused at once. The second fails in the lookup of the data source, and the third
    // lacks the parameter that would name one, which is why it expects a different condition.
    const std::vector<Case> cases = {
        {"SQL Server at 127.0.0.1:1",
         QtSqlFlavor::SqlServer,
         {"SERVER NAME=127.0.0.1:1", "DATABASE NAME=master", "USER NAME=sa", "PASSWORD=" + password},
         EngineCondition::ServerSqlError},
        {"Oracle through a data source that does not exist",
         QtSqlFlavor::Oracle,
         {"ODBC DSN=velmor_no_such_dsn", "USER NAME=scott", "PASSWORD=" + password},
         EngineCondition::ServerSqlError},
        {"ODBC without any data source",
         QtSqlFlavor::GenericOdbc,
         {"USER NAME=scott"},
         EngineCondition::InvalidParameter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto conn = createQtSqlDriver(c.flavor);
        QElapsedTimer timer;
        timer.start();
        // The driver name in the parameters is the same for all rows, Oracle included; the flavor
        // given to createQtSqlDriver is what tells them apart.
        const auto e = errorOf([&] { conn->open(connectParams(c.params, QStringLiteral("SQL SERVER"))); });
        const qint64 ms = timer.elapsed();
        ASSERT_TRUE(e.has_value()) << "the connect succeeded";
        // Has to stop the test on a mismatch, because first() on an empty list is not allowed.
        ASSERT_EQ(e->entries().size(), 1);
        const EngineErrorEntry& entry = e->entries().first();
        // Looked at before the expected condition, since without Qt's ODBC plugin none of the rows
        // can give its own error. FAIL and GTEST_SKIP both return from the test, so the remaining
        // rows are not tried.
        if (entry.engineCode == engineCodeFor(EngineCondition::UnknownDriver)) {
            if (testservers::underCi())
                FAIL() << "Qt's ODBC driver is missing under CI: " << str(entry.message);
            GTEST_SKIP() << "Qt's ODBC driver is not installed: " << str(entry.message);
        }
        EXPECT_EQ(entry.engineCode, engineCodeFor(c.condition)) << str(entry.message);
        EXPECT_FALSE(entry.message.trimmed().isEmpty());
        EXPECT_FALSE(entry.message.contains(password)) << str(entry.message);
        // Searches for the part behind the semicolon as well, in case a message shows the password
        // cut at that point.
        EXPECT_FALSE(entry.message.contains(QLatin1String("Secret-4711"))) << str(entry.message);
        // In milliseconds: a failed connect has to come back within 10 seconds instead of sitting
        // out a long network timeout.
        EXPECT_LT(ms, 10000);
        // A failed open must leave the object in the plain unconnected state: no transaction, and
        // prepare refuses.
        EXPECT_FALSE(conn->inTransaction());
        EXPECT_THROW(conn->prepare(QStringLiteral("SELECT 1")), EngineError);
    }
}

// ---------------------------------------------------------------------------------------------
// MariaDB

#endif

TEST(MYSQL_SUITE, ConnectsWithThePortInTheServerNameOrAsAParam) {
    REQUIRE_MYSQL();
    const QString port = QString::number(testservers::mysqlPort());
    const QString host = testservers::mysqlHost();
    const QStringList common = {QStringLiteral("USER NAME=") + testservers::mysqlUser(),
                                QStringLiteral("PASSWORD=") + testservers::mysqlPassword(),
                                QStringLiteral("DATABASE NAME=") + testservers::mysqlDatabase()};
    // Both forms describe the same server, once as "host:port" and once with a PORT line. The
    // remaining lines are appended unchanged.
    const std::vector<QStringList> forms = {
        QStringList{QStringLiteral("SERVER NAME=") + host + QLatin1Char(':') + port} + common,
        QStringList{QStringLiteral("SERVER NAME=") + host, QStringLiteral("PORT=") + port} + common,
    };
    for (const QStringList& lines : forms) {
        SCOPED_TRACE(str(lines.first()));
        auto c = createMySqlDriver();
        c->open(connectParams(lines));
        // DATABASE() shows that the DATABASE NAME line took effect, which a successful login alone
        // would not prove.
        const Rows r = select(*c, QStringLiteral("SELECT DATABASE() AS db, 41 + 1 AS answer"));
        ASSERT_EQ(r.store.rowCount(), 1);
        EXPECT_EQ(str(r.store.textAt(0, 0)), str(testservers::mysqlDatabase()));
        EXPECT_EQ(r.store.intAt(0, 1), 42);
        c->close();
    }
}

TEST(MYSQL_SUITE, ReadsEveryColumnTypeIntoTheStore) {
    REQUIRE_MYSQL();
    auto c = openMySql();
    // The columns are in the same order as the expectations further down, which are compared by
    // position.
    ScratchTable t(*c, "types",
                   QStringLiteral("id int NOT NULL PRIMARY KEY, i int, bi bigint, d152 decimal(15,2), "
                                  "d184 decimal(18,4), dbl double, dt date, tm time(3), ts datetime, "
                                  "vc varchar(40), tx text, bl blob, flag bit(1), yes tinyint(1), "
                                  "ui int unsigned, wide decimal(30,5)"));
    // Ends up as 512 hex digits, two for each byte from 00 to ff; the padding turns 10 into "0a".
    // Zero bytes, quotes and bytes that are not valid UTF-8 are all among them.
    QString allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0'));
    // arg binds to the last literal only, so it fills %1 there and leaves the parts before it
    // alone. The 20000 letters take 40000 bytes in UTF-8, which still fits the 65535 bytes of a
    // TEXT column.
    exec(*c,
         t.sql("INSERT INTO %T VALUES (1, -2147483648, 9007199254740993, -1234567890123.45, "
               "99999999999999.9999, 0.1, '2024-02-29', '23:59:58.125', '1999-12-31 23:59:59', '") +
             hungarian +
             QStringLiteral("', REPEAT('ő', 20000), x'%1', b'1', 1, 4294967295, 12345678901234567890.12345)")
                 .arg(allBytes));
    exec(*c, t.sql("INSERT INTO %T (id) VALUES (2)"));
    exec(*c, t.sql("INSERT INTO %T (id, vc, tx, bl, flag) VALUES (3, '', '', '', b'0')"));

    const Rows r = select(*c, t.sql("SELECT * FROM %T ORDER BY id"));
    ASSERT_EQ(r.store.rowCount(), 3);
    // For a SELECT the count of affected rows is the number of rows fetched.
    EXPECT_EQ(r.affected, 3);

    struct ColumnCase {
        const char* name;
        DataType type;
        StoreKind kind;
        bool exact;
        int precision;
        int scale;
        int size;
    };
    // A decimal of up to 18 digits is stored as a scaled 64-bit integer and marked exact, since
    // even 999999999999999999 fits. The unsigned int needs 64 bits because 4294967295 is beyond a
    // signed 32-bit value. Where wide is kept as text, its size of 32 leaves room for 30 digits, a
    // sign and a point.
    const std::vector<ColumnCase> columns = {
        {"id", DataType::Integer, StoreKind::Int32, false, 0, 0, 0},
        {"i", DataType::Integer, StoreKind::Int32, false, 0, 0, 0},
        {"bi", DataType::Largeint, StoreKind::Int64, false, 0, 0, 0},
        {"d152", DataType::Float, StoreKind::Int64, true, 15, 2, 0},
        {"d184", DataType::Float, StoreKind::Int64, true, 18, 4, 0},
        {"dbl", DataType::Float, StoreKind::Double, false, 0, 0, 0},
        {"dt", DataType::Date, StoreKind::Int32, false, 0, 0, 0},
#ifdef VELMOR_TEST_MARIADB_DRIVER
        // TIME is an interval up to 838 hours: our own driver keeps the server's text.
        {"tm", DataType::String, StoreKind::Text, false, 0, 0, 14},
#else
        {"tm", DataType::Time, StoreKind::Int32, false, 0, 0, 0},
#endif
        {"ts", DataType::DateTime, StoreKind::Int64, false, 0, 0, 0},
        {"vc", DataType::String, StoreKind::Text, false, 0, 0, 40},
        {"tx", DataType::Memo, StoreKind::LongText, false, 0, 0, 0},
        {"bl", DataType::Blob, StoreKind::Binary, false, 0, 0, 0},
        {"flag", DataType::Smallint, StoreKind::Int16, false, 0, 0, 0},
        {"yes", DataType::Smallint, StoreKind::Int16, false, 0, 0, 0},
        {"ui", DataType::Largeint, StoreKind::Int64, false, 0, 0, 0},
#ifdef VELMOR_TEST_MARIADB_DRIVER
        // Beyond 18 digits our own driver keeps the exact text; Qt's gives a double.
        {"wide", DataType::Float, StoreKind::Text, false, 30, 5, 32},
#else
        {"wide", DataType::Float, StoreKind::Double, false, 0, 0, 0},
#endif
    };
    // Guards the loop, which uses the same index for both lists.
    ASSERT_EQ(r.defs.size(), columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnCase& want = columns[i];
        const FieldDef& d = r.defs[i];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(str(d.name), want.name);
        EXPECT_EQ(d.dataType, want.type) << str(dataTypeName(d.dataType));
        EXPECT_EQ(d.storeKind, want.kind);
        EXPECT_EQ(d.exact, want.exact);
        EXPECT_EQ(d.precision, want.precision);
        EXPECT_EQ(d.scale, want.scale);
        EXPECT_EQ(d.size, want.size);
    }
    // The NOT NULL of the key must show up as required, and the nullable column next to it must
    // not.
    EXPECT_TRUE(r.defs[0].required);
    EXPECT_FALSE(r.defs[1].required);

    // Finds columns by name, so that the value checks do not depend on positions; a name that is
    // missing is reported along with the failure.
    auto col = [&](const char* name) {
        const int i = indexOf(r.defs, name);
        EXPECT_GE(i, 0) << name;
        return i;
    };
    // Row 1: every value, exactly.
    EXPECT_EQ(r.store.intAt(0, col("i")), -2147483648LL);
    EXPECT_EQ(r.store.intAt(0, col("bi")), 9007199254740993LL); // no double holds this
    // Scaled by the column's two decimals: -1234567890123.45 times 100. The next line does the
    // same with four decimals, giving eighteen nines.
    EXPECT_EQ(r.store.intAt(0, col("d152")), -123456789012345LL);
    EXPECT_EQ(r.store.intAt(0, col("d184")), 999999999999999999LL);
    EXPECT_EQ(r.store.doubleAt(0, col("dbl")), 0.1);
    // Dates are stored as Julian day numbers; 29 February 2024 is 2460370.
    EXPECT_EQ(r.store.intAt(0, col("dt")), QDate(2024, 2, 29).toJulianDay());
#ifdef VELMOR_TEST_MARIADB_DRIVER
    EXPECT_EQ(r.store.textAt(0, col("tm")), QStringLiteral("23:59:58.125"));
#else
    // Times count tenths of a millisecond since midnight. 23:59:58 is 86398 seconds, so 863980000,
    // and .125 seconds adds 1250, which makes 863981250.
    EXPECT_EQ(r.store.intAt(0, col("tm")), ((23 * 60 + 59) * 60 + 58) * 10000 + 1250);
#endif
    EXPECT_EQ(r.store.intAt(0, col("ts")), temporal::fromDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)));
    EXPECT_EQ(str(r.store.textAt(0, col("vc"))), str(hungarian));
    EXPECT_EQ(std::string(r.store.bytesAt(0, col("vc"))), hungarian.toUtf8().toStdString()); // kept as UTF-8
    EXPECT_EQ(r.store.textAt(0, col("tx")), QString(20000, QChar(0x0151)));
    const std::string_view blob = r.store.bytesAt(0, col("bl"));
    // The length is checked first so that the loop stays inside the data. A driver that treated
    // the value as a C string would stop at the very first byte, which is zero.
    ASSERT_EQ(blob.size(), 256u);
    // The cast to uint8_t is needed because char may be signed; byte 255 would otherwise compare
    // as -1.
    for (int b = 0; b < 256; ++b)
        ASSERT_EQ(uint8_t(blob[size_t(b)]), b) << "byte " << b;
    // A bit(1) column must arrive as a number and not as a one-byte binary string.
    EXPECT_EQ(r.store.intAt(0, col("flag")), 1);
    EXPECT_EQ(r.store.intAt(0, col("yes")), 1);
    EXPECT_EQ(r.store.intAt(0, col("ui")), 4294967295LL);
#ifdef VELMOR_TEST_MARIADB_DRIVER
    EXPECT_EQ(r.store.textAt(0, col("wide")), QStringLiteral("12345678901234567890.12345"));
#else
    EXPECT_DOUBLE_EQ(r.store.doubleAt(0, col("wide")), 12345678901234567890.12345);
#endif

    // Row 2: NULL everywhere but the key.
    EXPECT_FALSE(r.store.isNull(1, 0));
    // Starts at 1 because column 0 is the key, the one value this row was given.
    for (int i = 1; i < r.store.columnCount(); ++i)
        EXPECT_TRUE(r.store.isNull(1, i)) << str(r.defs[size_t(i)].name);

    // Row 3: empty values are no NULLs, and a zero bit is a zero.
    for (const char* name : {"vc", "tx", "bl"}) {
        EXPECT_FALSE(r.store.isNull(2, col(name))) << name;
        EXPECT_TRUE(r.store.bytesAt(2, col(name)).empty()) << name;
    }
    EXPECT_FALSE(r.store.isNull(2, col("flag")));
    EXPECT_EQ(r.store.intAt(2, col("flag")), 0);
}

TEST(MYSQL_SUITE, ExactDecimalsKeepEveryDigit) {
    REQUIRE_MYSQL();
    auto c = openMySql();
    struct Case {
        const char* value;
        int precision;
        int scale;
        DataType type;
        int64_t stored;
    };
    // With decimals, the stored integer is the value times ten to the scale: "-0.05" at scale 2 is
    // -5, and "0.0001" at scale 4 is 1. "12.345" becomes 12.35 on the server and is stored as
    // 1235. With scale 0 the type follows the precision: 3 digits give Smallint, 8 give Integer
    // and 18 give Largeint.
    const std::vector<Case> cases = {
        {"-0.05", 15, 2, DataType::Float, -5},
        {"0.5", 15, 2, DataType::Float, 50},
        {"12.345", 10, 2, DataType::Float, 1235}, // the server rounds
        {"0", 5, 3, DataType::Float, 0},
        {"0.0001", 18, 4, DataType::Float, 1},
        {"-99999999999999.9999", 18, 4, DataType::Float, -999999999999999999LL},
        {"-999", 3, 0, DataType::Smallint, -999},
        {"99999999", 8, 0, DataType::Integer, 99999999},
        {"999999999999999999", 18, 0, DataType::Largeint, 999999999999999999LL},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.value) + " as decimal(" + std::to_string(k.precision) + "," +
                     std::to_string(k.scale) + ")");
        // The type comes from the metadata of a computed column here, so no table is needed.
        const Rows r = select(*c, QStringLiteral("SELECT CAST('%1' AS DECIMAL(%2,%3)) AS v")
                                      .arg(QLatin1String(k.value))
                                      .arg(k.precision)
                                      .arg(k.scale));
        ASSERT_EQ(r.store.rowCount(), 1);
        const FieldDef& d = r.defs[0];
        EXPECT_EQ(d.dataType, k.type);
        // For whole numbers only the data type and the value are checked; the exact flag and the
        // storage kind are left open.
        if (k.scale > 0) {
            EXPECT_TRUE(d.exact);
            EXPECT_EQ(d.storeKind, StoreKind::Int64);
            EXPECT_EQ(d.precision, k.precision);
            EXPECT_EQ(d.scale, k.scale);
        }
        EXPECT_EQ(r.store.intAt(0, 0), k.stored);
    }
}

// Qt's driver knows TIME only as a time of day (our own driver keeps the interval: see
// mariadbdriver_test).
#ifndef VELMOR_TEST_MARIADB_DRIVER
TEST(MYSQL_SUITE, TimesOutsideADayAreNull) {
    REQUIRE_MYSQL();
    auto c = openMySql();
    // Column a is the longest interval that fits whole seconds in TIME, b is negative, c is the
    // last tenth of a millisecond of a day and d is midnight.
    const Rows r =
        select(*c, QStringLiteral("SELECT CAST('838:59:59' AS TIME) AS a, CAST('-01:00:00' AS TIME) AS b, "
                                  "CAST('23:59:59.9999' AS TIME(4)) AS c, CAST('00:00:00' AS TIME) AS d"));
    ASSERT_EQ(r.store.rowCount(), 1);
    for (const FieldDef& d : r.defs)
        EXPECT_EQ(d.dataType, DataType::Time) << str(d.name);
    EXPECT_TRUE(r.store.isNull(0, 0));
    EXPECT_TRUE(r.store.isNull(0, 1));
    // 86399 seconds times 10000, plus 9999 for the fraction.
    EXPECT_EQ(r.store.intAt(0, 2), 863999999);
    // Midnight is stored as 0, so it has to be told apart from a NULL by the flag and not by the
    // value.
    EXPECT_FALSE(r.store.isNull(0, 3));
    EXPECT_EQ(r.store.intAt(0, 3), 0);
}
#endif

TEST(MYSQL_SUITE, BindsParametersByPositionIncludingNull) {
    REQUIRE_MYSQL();
    auto c = openMySql();
    ScratchTable t(
        *c, "params",
        QStringLiteral(
            "id int, name varchar(40), amount decimal(15,2), day date, stamp datetime, data blob"));
    // The length is given because the first byte is zero; without it the constructor would take
    // the literal for an empty string.
    const QByteArray bytes("\x00\x01\xff", 3);
    {
        // The block ends the insert statement before the selects are prepared.
        auto ins = c->prepare(t.sql("INSERT INTO %T VALUES (?, ?, ?, ?, ?, ?)"));
        EXPECT_EQ(ins->type(), StatementType::Insert);
        ASSERT_EQ(ins->paramCount(), 6);
        // The values have different Qt types on purpose: the decimal goes in as text, the dates as
        // QDate and QDateTime, the blob as a byte array.
        ins->execute({1, hungarian, QStringLiteral("-12.34"), QDate(2024, 2, 29),
                      QDateTime(QDate(2024, 3, 31), QTime(2, 30, 15)), bytes});
        EXPECT_EQ(ins->rowsAffected(), 1);
        // A second execute with nothing but NULLs shows that no value of the first row is carried
        // over.
        ins->execute(
            {2, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}); // the same statement again
        EXPECT_EQ(ins->rowsAffected(), 1);
        // The name contains a quote, a backslash, a colon name and a question mark. As a bound
        // value it is data, so none of them may be read as SQL or as a marker. The amount is a
        // double this time.
        ins->execute({3, QStringLiteral("it's \\ :name ?"), 7.5, QVariant(), QVariant(), QVariant()});

        // One value for six markers must be refused as an invalid parameter. Row 4 is not looked
        // up later; the error is what counts.
        const auto e = errorOf([&] { ins->execute({4}); });
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->entries().first().engineCode, engineCodeFor(EngineCondition::InvalidParameter));
    }

    // One prepared statement is run three times with different keys, so each fetch must show the
    // new row and nothing of the one before.
    auto byId = c->prepare(t.sql("SELECT id, name, amount, day, stamp, data FROM %T WHERE id = ?"));
    ASSERT_EQ(byId->paramCount(), 1);
    Rows one;
    byId->execute({1});
    fetchInto(*byId, one);
    ASSERT_EQ(one.store.rowCount(), 1);
    EXPECT_EQ(str(one.store.textAt(0, 1)), str(hungarian));
    // The text "-12.34" in hundredths; row 3 gets 750 from 7.5 in the same way.
    EXPECT_EQ(one.store.intAt(0, 2), -1234);
    EXPECT_EQ(one.store.intAt(0, 3), QDate(2024, 2, 29).toJulianDay());
    // In much of Europe the clocks skip from 02:00 to 03:00 on this date, so 02:30:15 does not
    // exist there as local time. The value is expected back unshifted, as a plain date and time.
    EXPECT_EQ(one.store.intAt(0, 4), temporal::fromDateTime(QDate(2024, 3, 31), QTime(2, 30, 15)));
    EXPECT_EQ(std::string(one.store.bytesAt(0, 5)), bytes.toStdString());

    Rows two;
    byId->execute({2});
    fetchInto(*byId, two);
    ASSERT_EQ(two.store.rowCount(), 1);
    EXPECT_EQ(two.store.intAt(0, 0), 2);
    for (int i = 1; i < 6; ++i)
        EXPECT_TRUE(two.store.isNull(0, i)) << "column " << i;

    Rows three;
    byId->execute({3});
    fetchInto(*byId, three);
    ASSERT_EQ(three.store.rowCount(), 1);
    EXPECT_EQ(str(three.store.textAt(0, 1)), "it's \\ :name ?");
    EXPECT_EQ(three.store.intAt(0, 2), 750);

    // Uses the accented text in a comparison, so it must match on the server and not merely
    // survive the way there and back.
    const Rows byName = select(*c, t.sql("SELECT id FROM %T WHERE name = ?"), {hungarian});
    ASSERT_EQ(byName.store.rowCount(), 1);
    EXPECT_EQ(byName.store.intAt(0, 0), 1);
}

TEST(MYSQL_SUITE, CountsOnlyMarkersOutsideQuotesAndComments) {
    REQUIRE_MYSQL();
    auto c = openMySql();
    struct Case {
        const char* sql;
        int params;
    };
    // The first row hides question marks in both kinds of quotes and in all three comment styles.
    // In the second the escaped quote must not end the literal, or the "?" after it would count.
    // The third has one inside a backquoted identifier. Rows 0, 1 and 3 are executed below by
    // their index, so their order matters.
    const std::vector<Case> cases = {
        {"SELECT ':var' AS a, '?' AS b, \"?\" AS c -- ?\n /* ? */ # ?\n", 0},
        {"SELECT 'it\\'s ?' AS d", 0},
        {"SELECT `odd?name`.x FROM (SELECT 1 AS x) AS `odd?name`", 0},
        {"SELECT ? AS x, '?' AS y", 1},
        {"SELECT ? + ?", 2},
    };
    for (const Case& k : cases)
        EXPECT_EQ(c->prepare(QString::fromUtf8(k.sql))->paramCount(), k.params) << k.sql;

    // Without markers the text reaches the server untouched, ":var" included.
    const Rows raw = select(*c, QString::fromUtf8(cases[0].sql));
    ASSERT_EQ(raw.store.rowCount(), 1);
    EXPECT_EQ(str(raw.store.textAt(0, 0)), ":var");
    EXPECT_EQ(str(raw.store.textAt(0, 1)), "?");
    EXPECT_EQ(str(raw.store.textAt(0, 2)), "?");
    const Rows escaped = select(*c, QString::fromUtf8(cases[1].sql));
    EXPECT_EQ(str(escaped.store.textAt(0, 0)), "it's ?");
    // The bound value looks like a named placeholder itself and must come back as plain text.
    const Rows mixed = select(*c, QString::fromUtf8(cases[3].sql), {QStringLiteral(":v")});
    EXPECT_EQ(str(mixed.store.textAt(0, 0)), ":v");
    EXPECT_EQ(str(mixed.store.textAt(0, 1)), "?");
}

TEST(MYSQL_SUITE, ReportsRowsAffected) {
    REQUIRE_MYSQL();
    auto c = openMySql();
    ScratchTable t(*c, "affected", QStringLiteral("id int PRIMARY KEY, v int"));
    EXPECT_EQ(exec(*c, t.sql("INSERT INTO %T VALUES (1, 0), (2, 0), (3, 0)")), 3);

    // MySQL by default counts the rows that were changed, not those that matched, so the updates
    // here write values that differ from the old ones. This one matches ids 2 and 3.
    auto upd = c->prepare(t.sql("UPDATE %T SET v = v + 1 WHERE id >= 2"));
    EXPECT_EQ(upd->type(), StatementType::Update);
    upd->execute({});
    EXPECT_EQ(upd->rowsAffected(), 2);
    // An UPDATE gives no result set, so there are no columns to describe.
    EXPECT_TRUE(upd->columns().empty());

    // Changes id 1 from 0 to 7 and id 2 from 1 to 7, hence two rows. The DELETE then removes id 3,
    // which leaves the two rows read at the end.
    EXPECT_EQ(exec(*c, t.sql("UPDATE %T SET v = ? WHERE id <= ?"), {7, 2}), 2);
    EXPECT_EQ(exec(*c, t.sql("DELETE FROM %T WHERE id = ?"), {3}), 1);

    const Rows r = select(*c, t.sql("SELECT id, v FROM %T ORDER BY id"));
    EXPECT_EQ(r.affected, 2);
    ASSERT_EQ(r.store.rowCount(), 2);
    EXPECT_EQ(r.store.intAt(0, 1), 7);
    EXPECT_EQ(r.store.intAt(1, 1), 7);
}

TEST(MYSQL_SUITE, UnknownTableIsAServerSqlErrorWithTheServersNumber) {
    REQUIRE_MYSQL();
    auto c = openMySql();
    struct Case {
        const char* sql;
        QVector<QVariant> params;
    };
    // Covers a query without markers, one with a bound value and a statement that returns no rows;
    // all three must report the error alike.
    const std::vector<Case> cases = {
        {"SELECT * FROM velmor_no_such_table", {}},
        {"SELECT * FROM velmor_no_such_table WHERE id = ?", {1}},
        {"UPDATE velmor_no_such_table SET a = 1", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sql);
        // Preparing and executing both happen inside select, so it does not matter at which of the
        // two steps the server's refusal arrives.
        const auto e = errorOf([&] { select(*c, QString::fromUtf8(k.sql), k.params); });
        ASSERT_TRUE(e.has_value());
        ASSERT_EQ(e->entries().size(), 1);
        EXPECT_EQ(e->entries().first().engineCode, 13059);
        // 1146 is the server's own number for a table that does not exist; it has to be passed on
        // next to the engine's code.
        EXPECT_EQ(e->entries().first().nativeCode, 1146);
        EXPECT_TRUE(e->entries().first().message.contains(QLatin1String("velmor_no_such_table")))
            << str(e->entries().first().message);
    }
    // The connection is still usable.
    EXPECT_EQ(select(*c, QStringLiteral("SELECT 1")).store.intAt(0, 0), 1);
}

TEST(MYSQL_SUITE, WrongPasswordIsAnEngineErrorThatDoesNotShowThePassword) {
    REQUIRE_MYSQL();
    // A password of its own kind, so that finding it or its digits in a message cannot be a
    // coincidence. The digits are searched for separately because a message could show just a
    // piece.
    const QString wrong = QStringLiteral("Wrong-Pw-8472;x");
    auto c = createMySqlDriver();
    const auto e = errorOf([&] { c->open(connectParams(mysqlLines(wrong))); });
    ASSERT_TRUE(e.has_value());
    ASSERT_EQ(e->entries().size(), 1);
    const EngineErrorEntry& entry = e->entries().first();
    EXPECT_EQ(entry.engineCode, engineCodeFor(EngineCondition::ServerSqlError));
    EXPECT_EQ(entry.nativeCode, 1045); // access denied
    EXPECT_FALSE(entry.message.isEmpty());
    EXPECT_FALSE(entry.message.contains(wrong)) << str(entry.message);
    EXPECT_FALSE(entry.message.contains(QLatin1String("8472"))) << str(entry.message);
    // The text of the exception is checked as well as the entry, because callers may log either.
    EXPECT_FALSE(std::string(e->what()).find("8472") != std::string::npos) << e->what();
}

TEST(MYSQL_SUITE, StatementTypeFollowsTheFirstKeyword) {
    REQUIRE_MYSQL();
    auto c = openMySql();
    struct Case {
        const char* sql;
        StatementType type;
    };
    // Nothing here is executed: without markers, preparing does not reach the server.
    const std::vector<Case> cases = {
        {"SELECT 1", StatementType::Select},
        {"  -- note\n select 1", StatementType::Select},
        {"/* a */ (SELECT 1) UNION (SELECT 2)", StatementType::Select},
        {"WITH x AS (SELECT 1 AS a) SELECT a FROM x", StatementType::Select},
        {"SHOW TABLES", StatementType::Select},
        {"insert into t values (1)", StatementType::Insert},
        {"REPLACE INTO t VALUES (1)", StatementType::Insert},
        {"UPDATE t SET a = 1", StatementType::Update},
        {"DELETE FROM t", StatementType::Delete},
        {"CREATE TABLE t (a int)", StatementType::DDL},
        {"alter table t add b int", StatementType::DDL},
        {"DROP TABLE t", StatementType::DDL},
        {"CALL p()", StatementType::ExecProcedure},
        {"SET @a = 1", StatementType::Other},
        {"COMMIT", StatementType::Commit},
        {"# c\nROLLBACK", StatementType::Rollback},
        {"START TRANSACTION", StatementType::StartTransaction},
    };
    for (const Case& k : cases)
        EXPECT_EQ(c->prepare(QString::fromUtf8(k.sql))->type(), k.type) << k.sql;
}

TEST(MYSQL_SUITE, ExplicitTransactionCommitsOrRollsBack) {
    REQUIRE_MYSQL();
    auto c = openMySql();
    auto other = openMySql(); // sees only what is committed
    // Created before the transaction starts, because CREATE TABLE commits implicitly in MySQL and
    // would end it.
    ScratchTable t(*c, "tx", QStringLiteral("id int PRIMARY KEY"));
    const QString ids = t.sql("SELECT id FROM %T ORDER BY id");
    // Runs a new SELECT at each call. The second connection never starts a transaction, so each of
    // its reads sees the latest committed state; inside one, InnoDB's default isolation would go
    // on showing the first snapshot.
    auto idsSeenBy = [&](DriverConnection& conn) {
        const Rows r = select(conn, ids);
        std::vector<int64_t> v;
        for (qsizetype i = 0; i < r.store.rowCount(); ++i)
            v.push_back(r.store.intAt(i, 0));
        return v;
    };

    EXPECT_FALSE(c->inTransaction());
    c->startTransaction();
    EXPECT_TRUE(c->inTransaction());
    exec(*c, t.sql("INSERT INTO %T VALUES (1)"));
    // The connection sees its own uncommitted row while the other one, checked next, does not.
    // Without the second check a driver that committed at once would pass up to this point.
    EXPECT_EQ(idsSeenBy(*c), std::vector<int64_t>{1});
    EXPECT_TRUE(idsSeenBy(*other).empty());
    c->rollback();
    EXPECT_FALSE(c->inTransaction());
    EXPECT_TRUE(idsSeenBy(*c).empty());

    c->startTransaction();
    exec(*c, t.sql("INSERT INTO %T VALUES (2)"));
    c->finishStatement(true); // inside an explicit transaction this commits nothing
    EXPECT_TRUE(idsSeenBy(*other).empty());
    c->commit();
    EXPECT_FALSE(c->inTransaction());
    EXPECT_EQ(idsSeenBy(*other), std::vector<int64_t>{2});

    // Without a transaction every statement is committed at once.
    exec(*c, t.sql("INSERT INTO %T VALUES (3)"));
    c->finishStatement(true);
    // The extra parentheses keep the preprocessor from taking the comma in {2, 3} as a separator
    // of macro arguments.
    EXPECT_EQ(idsSeenBy(*other), (std::vector<int64_t>{2, 3}));
}

TEST(MYSQL_SUITE, StatementsOfAClosedConnectionFailCleanly) {
    REQUIRE_MYSQL();
    auto c = openMySql();
    // Both kinds of statement are prepared while connected, one without markers and one with,
    // since drivers may handle the two differently.
    auto raw = c->prepare(QStringLiteral("SELECT 1"));
    auto marked = c->prepare(QStringLiteral("SELECT ? + 1"));
    c->close();
    const int notConnected = engineCodeFor(EngineCondition::NotConnected);
    for (DriverStatement* s : {raw.get(), marked.get()}) {
        // Passes exactly as many values as the statement has markers, none for the first and one
        // for the second, so a wrong count cannot be the cause of the error.
        const auto e = errorOf([&] { s->execute(QVector<QVariant>(s->paramCount(), 1)); });
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->entries().first().engineCode, notConnected);
    }
    const auto e = errorOf([&] { c->prepare(QStringLiteral("SELECT 1")); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->entries().first().engineCode, notConnected);

    // Connected again, new statements work; the old ones still refuse.
    c->open(connectParams(mysqlLines()));
    EXPECT_EQ(select(*c, QStringLiteral("SELECT ? + 1"), {41}).store.intAt(0, 0), 42);
    // The connection object is the same and is open again, yet a statement from before the close
    // stays invalid.
    EXPECT_THROW(raw->execute({}), EngineError);

    // A statement may outlive its connection.
    auto late = c->prepare(QStringLiteral("SELECT 1"));
    // Destroys the connection while the statement still exists. Executing it must end in an
    // EngineError and must not touch the connection that is gone.
    c.reset();
    EXPECT_THROW(late->execute({}), EngineError);
}

#ifndef VELMOR_TEST_MARIADB_DRIVER
// ---------------------------------------------------------------------------------------------
// The ODBC path, against the same MariaDB through its ODBC driver

TEST(QtSqlDriverOdbcMariaDb, ReadsAndBindsThroughOdbc) {
    REQUIRE_MYSQL();
    const QString library = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so");
    if (!QFile::exists(library)) {
        if (testservers::underCi())
            FAIL() << "the MariaDB ODBC driver is missing under CI (Debian package odbc-mariadb)";
        GTEST_SKIP() << "the MariaDB ODBC driver is not installed (Debian package odbc-mariadb)";
    }
    // A data source of our own, in a file only this test reads.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile ini(dir.path() + QStringLiteral("/odbc.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The driver is given by the path of its library, so it need not be registered with unixODBC.
    // The two-argument arg fills %1 and %2 in one step.
    ini.write(QStringLiteral("[velmor_maria_test]\nDriver=%1\nSERVER=%2\nPORT=%3\nDATABASE=%4\n")
                  .arg(library, testservers::mysqlHost())
                  .arg(testservers::mysqlPort())
                  .arg(testservers::mysqlDatabase())
                  .toUtf8());
    ini.close();
    // unixODBC reads the user's data sources from the file named by ODBCINI. The old setting
    // returns when the test ends.
    EnvOverride odbcIni("ODBCINI", ini.fileName());
    // Server, port and database are left out because they come from the data source; only the
    // login is passed along.
    const QStringList lines = {QStringLiteral("ODBC DSN=velmor_maria_test"),
                               QStringLiteral("USER NAME=") + testservers::mysqlUser(),
                               QStringLiteral("PASSWORD=") + testservers::mysqlPassword()};
    const QByteArray bytes("\x00\x01\xff", 3);
    const QString note = QStringLiteral("it's \\ :x ?");

    struct Case {
        const char* what;
        QtSqlFlavor flavor;
        bool asTheProgramPicks = false; // createDriver: the MariaDB driver hands ODBC DSN on
    };
    for (const Case& k :
         {Case{"an ODBC alias", QtSqlFlavor::GenericOdbc},
          Case{"a MySQL alias with ODBC DSN", QtSqlFlavor::MySql},
          Case{"a MySQL alias with ODBC DSN, driver picked by name", QtSqlFlavor::MySql, true}}) {
        SCOPED_TRACE(k.what);
        // The first two rows build the Qt driver directly from the flavor. The last one goes
        // through createDriver, where the name alone decides and the flavor of the row is not
        // used.
        auto c = k.asTheProgramPicks ? createDriver(QStringLiteral("MYSQL")) : createQtSqlDriver(k.flavor);
        c->open(connectParams(lines));
        // Created anew for each of the three ways to connect and dropped at the end of the loop
        // body, before its connection is destroyed.
        ScratchTable t(
            *c, "odbc",
            QStringLiteral("id int NOT NULL, name varchar(40), code char(5), amount decimal(15,2), qty int, "
                           "day date, stamp datetime, note text, data blob"));
        {
            // A ":name" in a comment is no parameter.
            auto ins = c->prepare(t.sql("INSERT INTO %T VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) -- :comment"));
            ASSERT_EQ(ins->paramCount(), 9);
            // Texts go where numbers are wanted too: the server converts them.
            ins->execute({1, hungarian, QStringLiteral("ab"), QStringLiteral("-1234567890123.45"),
                          QStringLiteral("42"), QDate(2024, 2, 29),
                          QDateTime(QDate(2024, 3, 31), QTime(2, 30, 15)), note, bytes});
            EXPECT_EQ(ins->rowsAffected(), 1);
            ins->execute({2, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                          QVariant(), QVariant()});
            EXPECT_EQ(ins->rowsAffected(), 1);
        }
        // The computed length at the end lets the server itself tell how many characters it has
        // stored.
        const Rows r = select(*c, t.sql("SELECT id, name, code, amount, qty, day, stamp, note, data, "
                                        "CHAR_LENGTH(name) AS len FROM %T ORDER BY id"));
        ASSERT_EQ(r.store.rowCount(), 2);
        // Must hold before the definitions are read by index below.
        ASSERT_EQ(r.defs.size(), 10u);
        EXPECT_EQ(r.defs[1].dataType, DataType::String);
        EXPECT_EQ(r.defs[1].size, 40);
        EXPECT_EQ(r.defs[2].dataType, DataType::FixedChar);
        EXPECT_EQ(r.defs[2].size, 5);
        EXPECT_TRUE(r.defs[3].exact);
        EXPECT_EQ(r.defs[3].storeKind, StoreKind::Int64);
        EXPECT_EQ(r.defs[3].precision, 15);
        EXPECT_EQ(r.defs[3].scale, 2);
        EXPECT_EQ(r.defs[4].dataType, DataType::Integer);
        EXPECT_EQ(r.defs[5].dataType, DataType::Date);
        EXPECT_EQ(r.defs[6].dataType, DataType::DateTime);
        EXPECT_EQ(r.defs[7].dataType, DataType::Memo);
        EXPECT_EQ(r.defs[8].dataType, DataType::Blob);

        EXPECT_EQ(str(r.store.textAt(0, 1)), str(hungarian));
        EXPECT_EQ(r.store.intAt(0, 9), hungarian.size()); // nothing added to the text on its way
        // A char(5) value comes back without the blanks that would fill it up to its full width.
        EXPECT_EQ(str(r.store.textAt(0, 2)), "ab");
        // Bound as text, converted by the server and read back in hundredths with all 15 digits
        // intact.
        EXPECT_EQ(r.store.intAt(0, 3), -123456789012345LL);
        EXPECT_EQ(r.store.intAt(0, 4), 42);
        EXPECT_EQ(r.store.intAt(0, 5), QDate(2024, 2, 29).toJulianDay());
        EXPECT_EQ(r.store.intAt(0, 6), temporal::fromDateTime(QDate(2024, 3, 31), QTime(2, 30, 15)));
        EXPECT_EQ(str(r.store.textAt(0, 7)), str(note));
        EXPECT_EQ(std::string(r.store.bytesAt(0, 8)), bytes.toStdString());
        // Covers the eight columns that were bound as NULL; column 0 is the key and column 9 the
        // computed length.
        for (int i = 1; i < 9; ++i)
            EXPECT_TRUE(r.store.isNull(1, i)) << "column " << i;

        const Rows byName = select(*c, t.sql("SELECT id FROM %T WHERE name = ?"), {hungarian});
        ASSERT_EQ(byName.store.rowCount(), 1);
        EXPECT_EQ(byName.store.intAt(0, 0), 1);

        // Error numbers must not depend on the route: through ODBC the same missing table gives
        // the same two codes as a direct connection.
        const auto e = errorOf(
            [&] { select(*c, QStringLiteral("SELECT * FROM velmor_no_such_table WHERE id = ?"), {1}); });
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->entries().first().engineCode, 13059);
        EXPECT_EQ(e->entries().first().nativeCode, 1146);
    }
}
#endif
