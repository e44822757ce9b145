#include "engine/standarddriver.h"

#include "engine/errormap.h"
#include "engine/standardcells.h"
#include "engine/standardstatement.h"
#include "engine/standardvtab.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

using namespace standardsql;

QList<std::pair<QString, QFileInfo>> namedTableFiles(const QString& folder);

int compareHungarian(void* collator, int n1, const void* s1, int n2, const void* s2) {
    const QString a = QString::fromUtf8(static_cast<const char*>(s1), n1);
    const QString b = QString::fromUtf8(static_cast<const char*>(s2), n2);
    const int d = static_cast<QCollator*>(collator)->compare(a, b);
    // Texts the collation holds equal but which differ still get an order, so that only equal
    // texts are equal in WHERE and GROUP BY.
    return d != 0 ? d : (a < b ? -1 : (b < a ? 1 : 0));
}

int denySchemaChanges(void* data, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        static_cast<Link*>(data)->pending = engineError(
            EngineCondition::InvalidParameter, SQLITE_AUTH,
            QStringLiteral("The tables of a folder are files: this program does not create, change or "
                           "drop tables, views, indexes or triggers with SQL on them."));
        return SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

class StandardConnection final : public DriverConnection {
public:
    ~StandardConnection() override { close(); }

    void open(const ConnectParams& params) override;
    void close() override;
    std::unique_ptr<DriverStatement> prepare(const QString& sql) override {
        if (!m_link)
            throw notConnectedError();
        return std::make_unique<StandardStatement>(m_link, sql);
    }
    void startTransaction() override {
        if (m_inTransaction)
            return;
        exec("BEGIN");
        m_inTransaction = true;
    }
    void commit() override {
        if (!m_inTransaction)
            return;
        m_inTransaction = false;
        try {
            exec("COMMIT");
        } catch (...) {
            if (!sqlite3_get_autocommit(m_link->db))
                sqlite3_exec(m_link->db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
    void rollback() override {
        if (!m_inTransaction)
            return;
        m_inTransaction = false;
        if (!sqlite3_get_autocommit(m_link->db))
            exec("ROLLBACK");
    }
    bool inTransaction() const override { return m_inTransaction; }
    // Outside an explicit transaction SQLite commits (and writes the files) per statement.
    void finishStatement(bool) override {}

private:
    void exec(const char* sql) {
        if (!m_link)
            throw notConnectedError();
        m_link->pending.reset();
        if (sqlite3_exec(m_link->db, sql, nullptr, nullptr, nullptr) != SQLITE_OK || m_link->pending)
            throw lastError(*m_link);
    }

    std::shared_ptr<Link> m_link;
    bool m_inTransaction = false;
};

void StandardConnection::open(const ConnectParams& params) {
    close();
    const QString folder = params.value(QStringLiteral("PATH")).trimmed();
    if (folder.isEmpty())
        throw engineError(EngineCondition::InvalidParameter, 0,
                          QStringLiteral("No folder is given for %1 (PATH)").arg(params.databaseName));
    if (!QFileInfo(folder).isDir())
        throw engineError(
            EngineCondition::InvalidParameter, 0,
            QStringLiteral("The table folder does not exist: %1").arg(QDir::toNativeSeparators(folder)));
    auto link = std::make_shared<Link>();
    link->folder = QFileInfo(folder).absoluteFilePath();
    if (sqlite3_open_v2(":memory:", &link->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        const QString message =
            link->db ? QString::fromUtf8(sqlite3_errmsg(link->db)) : QStringLiteral("out of memory");
        sqlite3_close(link->db);
        throw engineError(EngineCondition::ServerSqlError, SQLITE_CANTOPEN, message);
    }
    auto collator = std::make_unique<QCollator>(QLocale(QLocale::Hungarian, QLocale::Hungary));
    // SQLite owns the collator once the collation is created (and only then).
    if (sqlite3_create_collation_v2(link->db, collationName, SQLITE_UTF8, collator.get(), compareHungarian,
                                    [](void* p) { delete static_cast<QCollator*>(p); }) == SQLITE_OK)
        collator.release();
    if (collator || sqlite3_create_module_v2(link->db, moduleName, &fileTableModule(), link.get(), nullptr) !=
                        SQLITE_OK) {
        const EngineError e = lastError(*link);
        sqlite3_close(link->db);
        throw e;
    }
    for (const auto& [name, file] : namedTableFiles(link->folder)) {
        const QString path = file.absoluteFilePath();
        const QByteArray ddl = QStringLiteral("CREATE VIRTUAL TABLE temp.%1 USING %2(%3)")
                                   .arg(quotedName(name), QLatin1String(moduleName), quotedText(path))
                                   .toUtf8();
        // A table that cannot be read is left out; using it reports why (lastError).
        if (sqlite3_exec(link->db, ddl.constData(), nullptr, nullptr, nullptr) != SQLITE_OK &&
            !link->unreadable.contains(name.toLower()))
            link->unreadable.insert(
                name.toLower(),
                engineError(EngineCondition::InvalidFile, sqlite3_extended_errcode(link->db),
                            QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path),
                                                         QString::fromUtf8(sqlite3_errmsg(link->db)))));
    }
    // From here on SQL reaches only the tables' rows: a table, view, index or trigger made or
    // dropped by SQL would live in the in-memory database only and be gone at disconnect, and
    // an attached database would be a file of SQLite's.
    sqlite3_set_authorizer(link->db, denySchemaChanges, link.get());
    m_link = std::move(link);
}

void StandardConnection::close() {
    m_inTransaction = false;
    if (!m_link)
        return;
    std::shared_ptr<Link> link = std::move(m_link);
    for (StandardStatement* s : link->statements)
        s->detach();
    // Uncommitted changes are dropped with the database; the files keep what was committed.
    sqlite3_close_v2(link->db);
    link->db = nullptr;
    link->tables.clear();
}

// The table files of a folder in name order: dBase and Paradox files, Paradox's network control
// and lock files left out.
QFileInfoList tableFileInfos(const QString& folder) {
    QFileInfoList tables;
    if (folder.isEmpty())
        return tables;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.dbf"), QStringLiteral("*.db")},
                                                           QDir::Files, QDir::Name);
    for (const auto& f : files) {
        const QString suffix = f.suffix().toLower();
        if (suffix != QLatin1String("dbf") && suffix != QLatin1String("db"))
            continue;
        const QString base = f.completeBaseName();
        if (base.compare(QLatin1String("pdoxusrs"), Qt::CaseInsensitive) == 0 ||
            base.compare(QLatin1String("paradox"), Qt::CaseInsensitive) == 0)
            continue;
        tables << f;
    }
    return tables;
}

// Every table file with the name it has in SQL. SQL names are not case-sensitive, so a .db and a
// .dbf file (or two files differing only in case) can share a base name: the first in name order
// is named by it, each other one by its whole file name ("x.dbf"), which SQL reaches quoted.
QList<std::pair<QString, QFileInfo>> namedTableFiles(const QString& folder) {
    QList<std::pair<QString, QFileInfo>> named;
    QSet<QString> taken; // lower case
    for (const auto& f : tableFileInfos(folder)) {
        QString name = f.completeBaseName();
        if (taken.contains(name.toLower()))
            name = f.fileName();
        if (taken.contains(name.toLower()))
            continue; // "x.dbf.db" beside "x.dbf" and "x.dbf.dbf": no third name is left
        taken.insert(name.toLower());
        named.append({name, f});
    }
    return named;
}

} // namespace

std::unique_ptr<DriverConnection> createStandardDriver() {
    return std::make_unique<StandardConnection>();
}

QStringList StandardDriver::tableNames(const QString& folder) {
    QStringList names;
    for (const auto& [name, file] : namedTableFiles(folder))
        names << name;
    return names;
}

QString StandardDriver::tableFile(const QString& folder, const QString& table) {
    for (const auto& [name, file] : namedTableFiles(folder))
        if (name.compare(table, Qt::CaseInsensitive) == 0)
            return file.absoluteFilePath();
    return {};
}
