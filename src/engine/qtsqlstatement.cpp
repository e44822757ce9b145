/*
 * Runs one SQL statement on a shared Link and delivers its rows to a ResultStore. The constructor
 * finds the parameter markers and, for ODBC statements with parameters, prepares the text;
 * execute() sends it and plans the result columns, and fetchAll() reads the rows once through
 * those plans. Native MySQL gets its values written into the text, while ODBC binds what it can
 * and writes the rest as literals. The statement is listed in the Link so that a closing
 * connection can detach it.
 */
#include "engine/qtsqlstatement.h"

#include "engine/errormap.h"
#include "engine/qtsqlerrors.h"
#include "engine/qtsqlvalues.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>

namespace qtsql {

QtSqlStatement::QtSqlStatement(std::shared_ptr<Link> link, const QString& sql)
    : m_link(std::move(link)), m_sql(sql) {
    if (!m_link->db)
        throw notConnectedError();
    m_type = typeOfStatement(sql, m_link->flavor);
    m_shape = shapeOf(sql, m_link->flavor);
    m_paramCount = int(m_shape.markers.size());
    freshQuery();
    // MySQL gets its values as literals (see execute); ODBC servers prepare the statement now.
    if (m_paramCount > 0 && !m_link->nativeMySql) {
        m_qtText = forQtPrepare(sql, m_shape);
        if (!m_query->prepare(m_qtText))
            throw statementError(m_query->lastError(), m_link->password);
        m_prepared = m_qtText;
    }
    // Registered last: if anything above throws, the destructor does not run, and an earlier entry
    // would be left dangling in the list.
    m_link->statements.push_back(this);
}

QtSqlStatement::~QtSqlStatement() {
    // The shared link is still there even if the connection is gone, so this works in either order
    // of destruction.
    auto& list = m_link->statements;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// emplace destroys a former query before it builds the new one on the link's database.
void QtSqlStatement::freshQuery() {
    m_query.emplace(*m_link->db);
    m_query->setForwardOnly(true);
    m_query->setNumericalPrecisionPolicy(QSql::HighPrecision);
}

void QtSqlStatement::execute(const QVector<QVariant>& params) {
    // m_query is empty once the connection has detached this statement.
    if (!m_query)
        throw notConnectedError();
    if (params.size() != m_paramCount)
        throw parameterCountError(m_paramCount, params.size());
    // Cleared before running, so a failed execution does not leave the columns or row count of the
    // previous one.
    m_plans.clear();
    m_rowsPending = false;
    m_affected = -1;
    bool ok;
    if (m_paramCount == 0 || m_link->nativeMySql) {
        // Sent as text: Qt must not look for ":name" placeholders in what the user typed. MySQL
        // gets its values as literals too: the server's prepared statements make Qt fetch into
        // buffers sized by the column's declared width, which a value bound to an expression
        // ("SELECT ? AS x") can exceed.
        const QString text = m_paramCount == 0 ? m_sql : replaceMarkers(m_sql, m_shape, [&](qsizetype k) {
            return mysqlLiteral(params[k]);
        });
        m_query->setForwardOnly(true);
        m_query->setNumericalPrecisionPolicy(QSql::HighPrecision);
        ok = m_query->exec(text);
    } else {
        // With two markers where only the second value can be bound, the first becomes a literal
        // in the text, the second stays "?", and bound holds one value.
        QVector<QVariant> bound;
        const QString text = replaceMarkers(m_qtText, m_shape, [&](qsizetype k) {
            if (const auto b = odbcBindable(params[k])) {
                bound << *b;
                return QStringLiteral("?");
            }
            return textLiteral(params[k].toString(), m_link->textLiterals);
        });
        // Literals are part of the text, so a changed one needs a new prepare; with the same text
        // the prepared statement is reused.
        if (text != m_prepared) {
            if (!m_query->prepare(text))
                throw statementError(m_query->lastError(), m_link->password);
            m_prepared = text;
        } else {
            // Ends the previous result before the statement runs again.
            m_query->finish();
        }
        // Positions count the "?" that remain, not the caller's parameters: in the example above,
        // the second parameter is bound at 0.
        for (qsizetype i = 0; i < bound.size(); ++i)
            m_query->bindValue(int(i), bound[i]);
        ok = m_query->exec();
    }
    if (!ok)
        throw statementError(m_query->lastError(), m_link->password);
    if (m_query->isSelect()) {
        const QSqlRecord rec = m_query->record();
        m_plans.reserve(size_t(rec.count()));
        for (int i = 0; i < rec.count(); ++i) {
            const QSqlField f = rec.field(i);
            ColumnPlan p = m_link->nativeMySql ? planMySql(f, m_link->bytesPerChar) : planOdbc(f);
            p.def.name = f.name();
            p.def.required = f.requiredStatus() == QSqlField::Required;
            m_plans.push_back(p);
        }
        m_rowsPending = true;
        m_affected = m_query->size(); // known before fetching with some drivers, else -1
    } else {
        m_affected = m_query->numRowsAffected();
    }
}

std::vector<FieldDef> QtSqlStatement::columns() const {
    std::vector<FieldDef> defs;
    defs.reserve(m_plans.size());
    for (const auto& p : m_plans)
        defs.push_back(p.def);
    return defs;
}

void QtSqlStatement::fetchAll(ResultStore& store) {
    if (!m_rowsPending || !m_query)
        return;
    // Cleared before reading, so rows are delivered once, and a fetch that failed is not resumed
    // by a second call.
    m_rowsPending = false;
    const int n = int(m_plans.size());
    qint64 rows = 0;
    while (m_query->next()) {
        for (int i = 0; i < n; ++i)
            appendValue(store, i, m_plans[size_t(i)], m_query->value(i));
        store.finishRow();
        ++rows;
    }
    // next() returns false both at the end and on an error, so only lastError tells them apart; it
    // is read before finish() can disturb it.
    const QSqlError e = m_query->lastError();
    m_query->finish();
    if (e.type() != QSqlError::NoError)
        throw statementError(e, m_link->password);
    // The counted rows replace the size from execute(), which may have been -1.
    m_affected = rows;
}

} // namespace qtsql
