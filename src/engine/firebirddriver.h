#pragma once

#include "engine/driver.h"

// Firebird through the client library: a plain path opens the file with the embedded engine,
// "host:path" or "host/port:path" goes to a server. Parameters: SERVER NAME (the database),
// USER NAME, PASSWORD. The connection character set is UTF8.
std::unique_ptr<DriverConnection> createFirebirdDriver();

// Creates an empty database file (UTF8 default character set) and detaches from it.
// Throws EngineError with the server's SQLCODE when it cannot.
void createFirebirdDatabase(const QString& database, const QString& user, const QString& password,
                            int pageSize = 8192);

// isql's own transaction steps, which no other driver has (they do nothing on another driver):
// start the explicit transaction with the options of a SET TRANSACTION statement; let it step
// aside so that each statement runs in a transaction of its own, committed when it succeeds
// (isql runs DDL so under AUTODDL), and take it back.
void firebirdStartTransactionAs(DriverConnection* d, const QString& statement);
void firebirdSuspendTransaction(DriverConnection* d);
void firebirdResumeTransaction(DriverConnection* d);
