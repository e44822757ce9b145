#pragma once

#include "engine/engineerror.h"

// The one table that turns what a driver reports into the engine's error codes. Drivers name
// the condition; nobody else writes engine codes.
enum class EngineCondition {
    ServerSqlError,     // a server's SQL error; native code = SQLCODE or the server's error number
    UnknownAlias,       // no alias of that name is configured
    UnknownDriver,      // the alias names a driver this build does not have
    MissingFileTable,   // a dBase or Paradox table file that is not there
    DuplicateKey,       // a key violation in a file table
    RequiredValue,      // a required value is missing or invalid
    MasterMissing,      // a value that is not in the master table
    LostConnection,     // the connection broke down under a running statement
    NotConnected,       // a statement on a connection that is not open
    InvalidParameter,   // a parameter that the statement does not have, or cannot take
    InvalidFile,        // a file that is not what it claims to be
};

uint16_t engineCodeFor(EngineCondition condition);

// Builds the one-entry error for a condition.
EngineError engineError(EngineCondition condition, int32_t nativeCode, const QString& message);

// The errors every driver raises in the same words: a statement on a closed connection, and a
// statement run with another number of values than it has markers.
EngineError notConnectedError();
EngineError parameterCountError(int expected, qsizetype given);
