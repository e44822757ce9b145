#pragma once

#include "engine/driver.h"
#include "engine/field.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

class DriverConnection;

// Reads a statement's rows one at a time, a chunk in memory at a time, for loops that walk two
// results side by side (Query::openChunked hands its chunks to one callback and cannot be
// interleaved with another read). Parameters are bound by position ("?" markers).
class RowCursor {
public:
    RowCursor(const QString& databaseName, const QString& sql, const QVector<QVariant>& params = {},
              qsizetype chunkRows = 4096);
    ~RowCursor();
    RowCursor(const RowCursor&) = delete;
    RowCursor& operator=(const RowCursor&) = delete;

    // Moves to the next row; false when there is none (the statement is finished then).
    bool next();
    qsizetype row() const { return m_row; } // the current row within the chunk in memory
    int fieldCount() const { return int(m_fields.size()); }
    const Field& field(int index) const { return *m_fields[size_t(index)]; }
    int indexOf(const QString& name) const; // -1 when no column has that name

private:
    void finish(bool succeeded);

    DriverConnection* m_driver = nullptr;
    std::unique_ptr<DriverStatement> m_statement;
    ResultStore m_store;
    std::vector<StoreKind> m_kinds;
    std::vector<std::unique_ptr<Field>> m_fields;
    qsizetype m_chunkRows;
    qsizetype m_row = -1;
    bool m_more = true;
    bool m_open = false;
};
