#pragma once

#include "engine/connection.h"

#include <QString>
#include <functional>

// Points the connection at the MariaDB test database and opens it, then runs afterOpen (the data
// module's after-connect work, say). Returns why that failed, or an empty text when it is open:
// fixtures hand it to VELMOR_REQUIRE_SERVER.
QString openTestMySql(Connection& connection, const std::function<void()>& afterOpen = {});

// Runs a fixture's own statement on the working connection as it is written: no ":name"
// parameters are looked for in it.
void execFixtureSql(const QString& sql);
