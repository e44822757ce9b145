#pragma once

#include "engine/qtsqlcolumns.h"
#include "engine/qtsqltext.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>
#include <optional>
#include <vector>

// A statement on a Qt SQL connection, and what it shares with its connection.
namespace qtsql {

class QtSqlStatement;

// What a connection's statements need of it; it outlives the connection while statements remain.
struct Link {
    QtSqlFlavor flavor = QtSqlFlavor::MySql;
    bool nativeMySql = false;                           // QMYSQL (not ODBC): column metadata in MySQL's terms
    int bytesPerChar = 4;                               // of texts in QMYSQL metadata
    TextLiterals textLiterals = TextLiterals::Standard; // ODBC: how texts are written into statements
    QString password;                                   // kept out of messages
    std::optional<QSqlDatabase> db;
    qint64 serverThreadId = 0; // QMYSQL: the server's id of this connection, for KILL QUERY
    std::vector<QtSqlStatement*> statements;
};

class QtSqlStatement final : public DriverStatement {
public:
    QtSqlStatement(std::shared_ptr<Link> link, const QString& sql);
    ~QtSqlStatement() override;

    StatementType type() const override { return m_type; }
    int paramCount() const override { return m_paramCount; }
    void execute(const QVector<QVariant>& params) override;
    std::vector<FieldDef> columns() const override;
    void fetchAll(ResultStore& store) override;
    qint64 rowsAffected() const override { return m_affected; }

    // The connection closes: the server-side statement goes with it.
    void detach() {
        m_query.reset();
        m_rowsPending = false;
    }

private:
    void freshQuery();

    std::shared_ptr<Link> m_link;
    QString m_sql;
    StatementType m_type = StatementType::Unknown;
    int m_paramCount = 0;
    StatementShape m_shape;
    QString m_qtText;   // ODBC: the text as Qt may prepare it, markers still in place
    QString m_prepared; // ODBC: the text prepared now (texts among the values written in)
    std::optional<QSqlQuery> m_query;
    std::vector<ColumnPlan> m_plans;
    bool m_rowsPending = false;
    qint64 m_affected = -1;
};

} // namespace qtsql
