#pragma once

#include "engine/datatype.h"
#include "engine/resultstore.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

// What a driver knows about one result column.
struct FieldDef {
    QString name;
    DataType dataType = DataType::Unknown;
    int size = 0;      // characters for texts, bytes for binary values, 0 otherwise
    int precision = 0; // digits of exact numbers
    int scale = 0;     // digits after the point of exact numbers (kept as scaled integers)
    bool exact = false; // value kept as an integer scaled by 10^scale
    bool required = false;
    StoreKind storeKind = StoreKind::Text;
};

enum class StatementType {
    Unknown,
    Select,
    Insert,
    Update,
    Delete,
    DDL,
    ExecProcedure,
    SelectForUpdate,
    SetGenerator,
    StartTransaction,
    Commit,
    Rollback,
    SavePoint,
    Other,
};

// Parameters of one connect: the driver name and the parameter lines in force.
struct ConnectParams {
    QString databaseName; // the alias name or the connection's name, for messages
    QString driverName;
    QStringList lines;
    QString value(const QString& name) const;
};

// A prepared statement. Parameters are bound by position, in the order their markers stand
// in the text; an invalid QVariant is NULL.
class DriverStatement {
public:
    virtual ~DriverStatement() = default;
    virtual StatementType type() const = 0;
    virtual int paramCount() const = 0;
    virtual void execute(const QVector<QVariant>& params) = 0;
    virtual std::vector<FieldDef> columns() const = 0; // empty when it gives no rows
    virtual void fetchAll(ResultStore& store) = 0;     // reads every row after execute
    // Reads at most maxRows more rows; false when the result has no more rows. Drivers that
    // cannot stream read everything at once.
    virtual bool fetchSome(ResultStore& store, qsizetype maxRows) {
        (void)maxRows;
        fetchAll(store);
        return false;
    }
    // Gives up the rows not read yet of a result whose fetch was stopped early.
    virtual void dropRows() {}
    virtual qint64 rowsAffected() const = 0;
    // Fixed-width text without its trailing blanks (catalogue names).
    virtual void setTrimFixedChar(bool on) { (void)on; }
};

// One open database. Statements run in the connection's explicit transaction when one is
// started, otherwise each one is committed on its own (finishStatement).
class DriverConnection {
public:
    virtual ~DriverConnection() = default;
    virtual void open(const ConnectParams& params) = 0;
    virtual void close() = 0;
    // markers: the statement text uses "?" for parameters.
    virtual std::unique_ptr<DriverStatement> prepare(const QString& sql) = 0;
    virtual void startTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    // Ends the implicit transaction of a statement run outside an explicit one.
    virtual void finishStatement(bool succeeded) = 0;
    // Asks the server to stop the statement running on this connection now; called from another
    // thread than the one waiting for the statement, which then fails with the server's
    // "cancelled" error. False when the driver cannot cancel or nothing could be asked.
    virtual bool cancelRunningStatement() { return false; }
};

// The driver for a configured driver name, or an EngineError when there is none.
std::unique_ptr<DriverConnection> createDriver(const QString& driverName);
