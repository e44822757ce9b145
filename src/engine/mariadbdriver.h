#pragma once

#include "engine/driver.h"

// MariaDB and MySQL through the client library itself: SERVER NAME (host, optional ":port"),
// PORT, USER NAME, PASSWORD, DATABASE NAME; the connection character set is utf8mb4. Rows are
// streamed from the server into the store. An alias that gives ODBC DSN goes through Qt's
// ODBC driver instead.
std::unique_ptr<DriverConnection> createMariaDbDriver();
