#pragma once

#include "exec/statementcut.h"

#include <QString>
#include <QStringList>
#include <exception>

class Query;

// What the executor and the script runner do alike with the pieces the cutter hands them.
namespace ScriptSteps {

// The dialect of the connection the query runs on; Firebird's when it cannot be told.
ScriptDialect dialectOf(const Query& query);

// The engine's message of a failed statement, one line per line of it (SQLCODE or the
// server's error number first), as a user reads it under the statement.
QStringList errorLines(std::exception_ptr error);

// The same on one line, made safe to stand inside a /* */ comment of a script.
QString errorComment(std::exception_ptr error);

// Whether an error says the connection broke down: a statement running then may have been
// stored or not, nobody can tell.
bool connectionLost(std::exception_ptr error);

// One line for a log about a piece that was not sent: "/* <what> */" without the terminator.
QString notSentLine(const CutPiece& piece, const QString& why);

// The text of a statement whose outcome is unknown, as it goes into a file a user may run again:
// every line commented out under a warning, so that running the file does not repeat it blindly.
QStringList unknownOutcomeLines(const QStringList& statement);

} // namespace ScriptSteps
