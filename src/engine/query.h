#pragma once

#include "engine/driver.h"
#include "engine/field.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class Connection;

// A named parameter of a query. An invalid value is NULL.
struct Param {
    QString name;
    QVariant value;
    DataType dataType = DataType::Unknown;

    bool isNull() const { return !value.isValid() || value.isNull(); }
    void setValue(const QVariant& v);
    void clear(DataType type = DataType::String); // NULL of the given type
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // a text field matches when it begins with the value
};

// A query object: SQL as lines, named parameters, and after open() the whole result in a
// columnar store with a current row. Bound to a named connection by its database name.
class Query {
public:
    explicit Query(const QString& name = QString(), const QString& databaseName = QStringLiteral("d_alap"));
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    const QString& name() const { return m_name; }
    const QString& databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& name);

    // The statement text. Setting it closes the query and reads its parameters again.
    const QStringList& sql() const { return m_sql; }
    void setSql(const QStringList& lines);
    void setSql(const QString& text);
    QString sqlText() const { return m_sql.join(QLatin1Char('\n')); }

    // With parameter checking off, the text goes to the server as it is: ":name" is not a
    // parameter (statements typed by the user, trigger bodies). On by default.
    bool paramCheck() const { return m_paramCheck; }
    void setParamCheck(bool on);

    // Fixed-width (CHAR) values without trailing blanks: catalogue names compare as written.
    bool trimFixedChar() const { return m_trimChar; }
    void setTrimFixedChar(bool on) { m_trimChar = on; }

    std::vector<Param>& params() { return m_params; }
    Param& paramByName(const QString& name); // letter case ignored; throws DatabaseError
    Param* findParam(const QString& name);

    void open();     // runs the statement and reads its rows (throws EngineError)
    // Runs the statement and hands its rows over in chunks of at most chunkRows: for each chunk
    // the query holds just those rows (fields, navigation and locate work on them) and onChunk
    // runs. Memory stays at one chunk however large the result. The query is closed afterwards.
    void openChunked(qsizetype chunkRows, const std::function<void()>& onChunk);
    // Runs the statement like open(), on a worker thread, while the thread that owns the query
    // shows its rows as they come: once firstRows ran (after the first rows, or at the end) the
    // fields exist and recordCount() counts the rows finished so far; the owner's thread may
    // read them and move the current row, and must not change the query otherwise. stop, set
    // from any thread, ends the fetch early and keeps the rows read; so does the fetch's
    // failure once stop is set (a cancelled statement). Afterwards endStreaming() runs on the
    // owner's thread. What it throws leaves closing the query to the owner's thread.
    void openStreaming(const std::atomic<bool>& stop, const std::function<void()>& firstRows);
    void endStreaming();
    // The last openStreaming() was stopped before the result's end.
    bool fetchHalted() const { return m_fetchHalted; }
    qint64 execSql(); // runs the statement; returns rows affected
    // Runs the statement without asking how many rows it touched (rowsAffected() is then -1): a
    // loop that runs one statement per row saves a round trip to a server each time.
    void execSqlUncounted();
    void close();
    // Prepares the statement without running it and returns its type as the engine reports it
    // (what a statement typed by the user would do, before it does it).
    StatementType prepare();
    bool active() const { return m_active; }
    qint64 rowsAffected() const { return m_rowsAffected; }
    StatementType statementType() const { return m_statementType; }

    int fieldCount() const { return int(m_fields.size()); }
    Field* field(int index) const { return m_fields[size_t(index)].get(); }
    Field* findField(const QString& name) const; // letter case ignored; nullptr when none
    Field* fieldByName(const QString& name) const; // throws DatabaseError when none

    qsizetype recordCount() const { return m_store.rowCount(); }
    qsizetype recNo() const { return m_current; } // 0-based, -1 when there are no rows
    void setRecNo(qsizetype row);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty() const { return m_store.rowCount() == 0; }
    void first();
    void prior();
    void next();
    void last();

    // Moves to the first row whose fields (names separated by ";") equal the values.
    bool locate(const QString& fieldNames, const QVariantList& values, LocateOptions options = {});

    const ResultStore& store() const { return m_store; }
    Connection* connection() const;

private:
    void parseParams();
    DriverStatement* prepared(Connection* c);
    QVector<QVariant> boundValues() const;
    void run(bool withRows, bool countRows);
    // Closes the query and returns the driver of its connection, logging in when needed.
    DriverConnection* openedDriver();
    // Executes the prepared statement with the bound values and notes its type.
    void executeStatement(DriverStatement* s);
    void makeFields(const std::vector<FieldDef>& defs);

    QString m_name;
    QString m_databaseName;
    QStringList m_sql;
    bool m_paramCheck = true;
    bool m_trimChar = false;
    QString m_driverSql;
    std::vector<Param> m_params;
    std::vector<int> m_markerParams; // marker position -> index into m_params

    std::unique_ptr<DriverStatement> m_statement;
    Connection* m_preparedOn = nullptr;
    quint64 m_preparedGeneration = 0;

    bool m_active = false;
    bool m_fetchHalted = false;
    qint64 m_rowsAffected = -1;
    StatementType m_statementType = StatementType::Unknown;
    ResultStore m_store;
    std::vector<std::unique_ptr<Field>> m_fields;
    qsizetype m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
};

// Replaces ":name" parameter markers (outside quotes and comments) by "?"; names in order.
QString translateParamMarkers(const QString& sql, QStringList& names);
