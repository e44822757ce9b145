/*
 * Opens one Qt SQL connection, through QMYSQL or QODBC, and hands out statements that run on it.
 * Opening registers a uniquely named Qt connection, configures it, and puts it in a Link that is
 * shared with the statements; further queries then fill in what those statements need, such as the
 * character width or the style of text literals. Closing works in reverse: statements are detached
 * first, then the database is closed, then its name is removed from Qt's registry. Transactions
 * are tracked by a local flag, and cancelling goes through a second, short-lived connection.
 */
#include "engine/qtsqldriver.h"

#include "engine/configfiles.h"
#include "engine/errormap.h"
#include "engine/qtsqlerrors.h"
#include "engine/qtsqlodbc.h"
#include "engine/qtsqlstatement.h"

#include <QAtomicInteger>
#include <QSqlDriver>
#include <QSqlError>

namespace {

using namespace qtsql;

class QtSqlConnection final : public DriverConnection {
public:
    explicit QtSqlConnection(QtSqlFlavor flavor) : m_flavor(flavor) {
        // Qt keeps connections in a registry by name, and adding a name again replaces the earlier
        // connection, so names must differ within the process. fetchAndAddRelaxed returns the old
        // value, so the first name ends in 1.
        static QAtomicInteger<quint64> counter;
        m_name = QStringLiteral("velmor-qtsql-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
    }
    ~QtSqlConnection() override {
        // An exception leaving a destructor would end the program, so a failure while closing is
        // dropped here.
        try {
            close();
        } catch (...) {
        }
    }

    void open(const ConnectParams& params) override;
    void close() override;
    std::unique_ptr<DriverStatement> prepare(const QString& sql) override {
        // There is no link before open() or after close(), so preparing is refused then. The
        // statement shares the link and may outlive this object.
        if (!m_link || !m_link->db)
            throw notConnectedError();
        return std::make_unique<QtSqlStatement>(m_link, sql);
    }
    void startTransaction() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return m_inTransaction; }
    // Without an explicit transaction the server commits every statement itself.
    void finishStatement(bool) override {}
    bool cancelRunningStatement() override;

private:
    // The single check that the connection is open, used by the transaction methods; the reference
    // is valid only until close().
    QSqlDatabase& db() {
        if (!m_link || !m_link->db)
            throw notConnectedError();
        return *m_link->db;
    }
    void setUpOdbc(QSqlDatabase& db, const QStringList& lines) const;
    void setUpMySql(QSqlDatabase& db, const QStringList& lines, const QString& password);
    void readCharsetWidth();
    void readServerThreadId();
    void chooseTextLiterals();

    QtSqlFlavor m_flavor;
    QString m_name;
    std::shared_ptr<Link> m_link;
    bool m_inTransaction = false;
    // How to reach the server again: KILL QUERY has to come through a second connection.
    struct Reach {
        QString host;
        int port = -1;
        QString user;
        QString password;
    } m_reach;
};

void QtSqlConnection::setUpOdbc(QSqlDatabase& db, const QStringList& lines) const {
    if (m_flavor != QtSqlFlavor::SqlServer && paramValue(lines, QStringLiteral("ODBC DSN")).isEmpty() &&
        paramValue(lines, QStringLiteral("SERVER NAME")).trimmed().isEmpty())
        throw engineError(EngineCondition::InvalidParameter, 0,
                          QStringLiteral("No ODBC data source is given (ODBC DSN or SERVER NAME)"));
    // User name and password travel inside this string, so they are not set on the QSqlDatabase
    // separately.
    db.setDatabaseName(forQtOdbc(odbcConnectionString(m_flavor, lines)));
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(connectTimeoutSeconds));
}

void QtSqlConnection::setUpMySql(QSqlDatabase& db, const QStringList& lines, const QString& password) {
    const HostPort hp = splitHostPort(paramValue(lines, QStringLiteral("SERVER NAME")));
    // A port written in SERVER NAME wins over the PORT line: "db1:3307" with PORT 3306 connects to
    // 3307.
    const QString port = hp.port.isEmpty() ? paramValue(lines, QStringLiteral("PORT")).trimmed() : hp.port;
    db.setHostName(hp.host.isEmpty() ? QStringLiteral("127.0.0.1") : hp.host);
    // portNumber gives 0 when no port is named; the port then stays unset and the client library
    // picks its default.
    if (const int n = portNumber(port))
        db.setPort(n);
    db.setUserName(paramValue(lines, QStringLiteral("USER NAME")));
    db.setPassword(password);
    m_reach = {db.hostName(), db.port(), db.userName(), password};
    db.setDatabaseName(paramValue(lines, QStringLiteral("DATABASE NAME")));
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(connectTimeoutSeconds));
}

void QtSqlConnection::open(const ConnectParams& p) {
    // Reopening starts clean: old statements are detached and m_name is free again before
    // addDatabase uses it.
    close();
    const QStringList& lines = p.lines;
    const QString password = paramValue(lines, QStringLiteral("PASSWORD"));
    // The MySQL flavor uses ODBC as soon as an ODBC DSN is given; the other flavors have no other
    // way.
    const bool viaOdbc =
        m_flavor != QtSqlFlavor::MySql || !paramValue(lines, QStringLiteral("ODBC DSN")).isEmpty();
    const QString qtDriver = viaOdbc ? QStringLiteral("QODBC") : QStringLiteral("QMYSQL");
    if (!QSqlDatabase::isDriverAvailable(qtDriver))
        throw engineError(EngineCondition::UnknownDriver, 0,
                          QStringLiteral("The %1 database driver of Qt is not installed").arg(qtDriver));

    QSqlDatabase db = QSqlDatabase::addDatabase(qtDriver, m_name);
    // HighPrecision has Qt deliver decimals as text, since a double would lose digits beyond about
    // 15.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    try {
        if (viaOdbc)
            setUpOdbc(db, lines);
        else
            setUpMySql(db, lines, password);
        if (!db.open()) {
            const QSqlError e = db.lastError();
            throw engineError(EngineCondition::ServerSqlError, nativeCodeOf(e), messageOf(e, password));
        }
    } catch (...) {
        // The local handle must be let go before removeDatabase, or Qt warns that the connection
        // is still in use. m_link is not set yet, so a failed open leaves the object closed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw;
    }
    m_link = std::make_shared<Link>();
    m_link->flavor = m_flavor;
    m_link->nativeMySql = !viaOdbc;
    m_link->password = password;
    m_link->db = db;
    // These queries need m_link->db, so they come after the link is filled. They do not fail the
    // open: when one gets no answer, a default stays in place.
    if (m_link->nativeMySql) {
        readCharsetWidth();
        readServerThreadId();
    } else
        chooseTextLiterals();
}

// Text widths in QMYSQL metadata are bytes of the result character set; a column's size is
// in characters.
void QtSqlConnection::readCharsetWidth() {
    QSqlQuery q(*m_link->db);
    // If character_set_results is NULL, the comparison matches no row and bytesPerChar keeps its
    // initial 4.
    if (q.exec(QStringLiteral("SELECT MAXLEN FROM information_schema.CHARACTER_SETS "
                              "WHERE CHARACTER_SET_NAME = @@character_set_results")) &&
        q.next()) {
        const int n = q.value(0).toInt();
        if (n > 0)
            m_link->bytesPerChar = n;
    }
}

void QtSqlConnection::readServerThreadId() {
    QSqlQuery q(*m_link->db);
    // If this fails, the id stays 0 and cancelRunningStatement returns false.
    if (q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next())
        m_link->serverThreadId = q.value(0).toLongLong();
}

// MariaDB stops a statement only when asked from another connection: one is opened for the
// request with the same host, port and login, and closed again.
bool QtSqlConnection::cancelRunningStatement() {
    // A copy of the shared pointer keeps the link alive until this call ends.
    const std::shared_ptr<Link> link = m_link;
    if (!link || !link->nativeMySql || link->serverThreadId <= 0)
        return false;
    static QAtomicInteger<quint64> counter;
    const QString name = QStringLiteral("velmor-qtsql-cancel-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
    bool done = false;
    {
        QSqlDatabase killer = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        killer.setHostName(m_reach.host);
        if (m_reach.port > 0)
            killer.setPort(m_reach.port);
        killer.setUserName(m_reach.user);
        killer.setPassword(m_reach.password);
        killer.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(connectTimeoutSeconds));
        if (killer.open()) {
            QSqlQuery q(killer);
            // KILL QUERY ends the running statement but leaves its connection open. True means
            // that the server accepted the request, not that the statement has already stopped.
            done = q.exec(QStringLiteral("KILL QUERY %1").arg(link->serverThreadId));
            q.finish();
            killer.close();
        }
    }
    // The block above has ended by now, so killer and its query are destroyed and nothing refers
    // to the name any more.
    QSqlDatabase::removeDatabase(name);
    return done;
}

void QtSqlConnection::chooseTextLiterals() {
    TextLiterals& style = m_link->textLiterals;
    switch (m_flavor) {
    case QtSqlFlavor::SqlServer:
        style = TextLiterals::National;
        return;
    case QtSqlFlavor::Oracle:
        style = TextLiterals::Standard;
        return;
    // Reached only for MySQL through ODBC; the native driver does not call this method.
    case QtSqlFlavor::MySql:
        style = TextLiterals::MySqlHex;
        return;
    case QtSqlFlavor::GenericOdbc:
        break;
    }
    // A generic data source can lead to any server, so the driver is asked which one it found.
    switch (m_link->db->driver()->dbmsType()) {
    case QSqlDriver::MSSqlServer:
    case QSqlDriver::Sybase:
        style = TextLiterals::National;
        return;
    case QSqlDriver::MySqlServer:
        style = TextLiterals::MySqlHex;
        return;
    case QSqlDriver::PostgreSQL:
        style = TextLiterals::PostgresEscape;
        return;
    case QSqlDriver::Oracle:
        style = TextLiterals::Standard;
        return;
    default:
        break;
    }
    // Any other server: ask it whether a backslash escapes. Servers that need a FROM clause
    // refuse the question, and they keep backslashes as they are.
    QSqlQuery q(*m_link->db);
    q.setForwardOnly(true);
    // After C++ unescaping, the server receives 'a\\b' with two backslashes. A server that escapes
    // returns a\b with one, which equals the compared text; one that does not returns both, and
    // Standard is chosen.
    const bool escapes = q.exec(QStringLiteral("SELECT 'a\\\\b'")) && q.next() &&
                         q.value(0).toString().trimmed() == QLatin1String("a\\b");
    style = escapes ? TextLiterals::BackslashEscapes : TextLiterals::Standard;
}

void QtSqlConnection::close() {
    m_inTransaction = false;
    if (!m_link)
        return;
    // m_link is emptied first, so a second close() returns at once. The local pointer keeps the
    // link until the end of this function.
    std::shared_ptr<Link> link = std::move(m_link);
    // Detaching destroys each statement's QSqlQuery while the driver still exists; the statement
    // objects themselves stay with their owners.
    for (QtSqlStatement* s : link->statements)
        s->detach();
    if (link->db) {
        link->db->close(); // the server rolls back what is not committed
        // The link may live on in statements, so its handle is dropped explicitly before the name
        // is removed.
        link->db.reset();
    }
    QSqlDatabase::removeDatabase(m_name);
}

void QtSqlConnection::startTransaction() {
    if (m_inTransaction)
        return;
    QSqlDatabase& d = db();
    if (!d.transaction())
        throw statementError(d.lastError(), m_link->password);
    m_inTransaction = true;
}

void QtSqlConnection::commit() {
    if (!m_inTransaction)
        return;
    QSqlDatabase& d = db();
    // Cleared before the attempt: whether the commit succeeds or fails, the transaction counts as
    // over and a later rollback() does nothing.
    m_inTransaction = false;
    if (!d.commit()) {
        // The error is copied first because the rollback below can replace the driver's last
        // error.
        const QSqlError e = d.lastError();
        d.rollback();
        throw statementError(e, m_link->password);
    }
}

void QtSqlConnection::rollback() {
    if (!m_inTransaction)
        return;
    QSqlDatabase& d = db();
    m_inTransaction = false;
    if (!d.rollback())
        throw statementError(d.lastError(), m_link->password);
}

} // namespace

std::unique_ptr<DriverConnection> createQtSqlDriver(QtSqlFlavor flavor) {
    return std::make_unique<QtSqlConnection>(flavor);
}
