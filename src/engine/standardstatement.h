#pragma once

#include "engine/standardtables.h"

// A statement of the STANDARD driver: SQL over the folder's tables, run by SQLite.
namespace standardsql {

// The error of the last failed call: what a table callback raised itself, a table that is not
// in the folder, or SQLite's own error with its extended code.
EngineError lastError(Link& link);

class StandardStatement final : public DriverStatement {
public:
    StandardStatement(std::shared_ptr<Link> link, const QString& sql);
    ~StandardStatement() override;

    // The connection closes: the prepared statement goes with it.
    void detach();

    StatementType type() const override { return m_type; }
    int paramCount() const override { return m_stmt ? sqlite3_bind_parameter_count(m_stmt) : 0; }
    void execute(const QVector<QVariant>& params) override;
    std::vector<FieldDef> columns() const override { return m_defs; }
    void fetchAll(ResultStore& store) override { fetchSome(store, -1); }
    bool fetchSome(ResultStore& store, qsizetype maxRows) override;
    qint64 rowsAffected() const override { return m_affected; }

private:
    void bind(int index, const QVariant& v);
    int step();
    void appendColumn(ResultStore& store, int col);

    std::shared_ptr<Link> m_link;
    sqlite3_stmt* m_stmt = nullptr;
    StatementType m_type = StatementType::Unknown;
    std::vector<FieldDef> m_defs;
    bool m_rowPending = false;
    qint64 m_affected = -1;
};

} // namespace standardsql
