/*
 * Runs one statement and steps through its result, refilling one store chunk by chunk. The
 * constructor prepares and executes it; the first row comes with the first next(). The Field
 * objects hold pointers to the store and to the current row number, so next() moves them all by
 * changing m_row.
 */
#include "compare/rowcursor.h"

#include "engine/connection.h"
#include "engine/engineerror.h"
#include "engine/session.h"

RowCursor::RowCursor(const QString& databaseName, const QString& sql, const QVector<QVariant>& params,
                     qsizetype chunkRows)
    : m_chunkRows(chunkRows) {
    Connection* c = Session::instance().connection(databaseName);
    if (!c->connected() && !c->open())
        throw DatabaseError(QStringLiteral("Login cancelled"));
    m_driver = c->driver();
    try {
        m_statement = m_driver->prepare(sql);
        m_statement->execute(params);
        m_open = true;
        const auto defs = m_statement->columns();
        for (size_t i = 0; i < defs.size(); ++i) {
            m_kinds.push_back(defs[i].storeKind);
            m_fields.push_back(std::make_unique<Field>(defs[i], int(i), &m_store, &m_row));
        }
        m_store.reset(m_kinds);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the statement is finished here.
        finish(false);
        throw;
    }
}

RowCursor::~RowCursor() {
    finish(true);
}

void RowCursor::finish(bool succeeded) {
    if (!m_driver)
        return;
    DriverConnection* d = m_driver;
    // Cleared first, so the destructor's call after a failed fetch returns at once.
    m_driver = nullptr;
    m_statement.reset();
    try {
        d->finishStatement(succeeded);
    } catch (...) {
    }
}

bool RowCursor::next() {
    if (m_row + 1 < m_store.rowCount()) {
        ++m_row;
        return true;
    }
    if (!m_more || !m_open)
        return false;
    try {
        m_store.reset(m_kinds);
        m_row = -1;
        m_more = m_statement->fetchSome(m_store, m_chunkRows);
    } catch (...) {
        m_more = false;
        finish(false);
        throw;
    }
    // A fetch that brings no rows is the end; m_more then keeps later calls from fetching.
    if (m_store.rowCount() == 0) {
        m_more = false;
        return false;
    }
    m_row = 0;
    return true;
}

int RowCursor::indexOf(const QString& name) const {
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i]->fieldName() == name)
            return int(i);
    return -1;
}
