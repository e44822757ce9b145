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

// Runs a piece that goes to the database: a statement, or COMMIT/ROLLBACK. isql commits and
// rolls back its own transaction, so on Firebird these end the connection's explicit transaction
// (statements outside one are committed each on its own); the mysql client sends them to the
// server, whose session holds the transaction. Returns the rows affected; throws what the
// engine throws.
qint64 run(Query& query, const CutPiece& piece, ScriptDialect dialect);

// Whether an error says the connection broke down: a statement running then may have been
// stored or not, nobody can tell.
bool connectionLost(std::exception_ptr error);

// One line for a log about a piece that was not sent: "/* <what> */" without the terminator.
QString notSentLine(const CutPiece& piece, const QString& why);

// The text of a statement whose outcome is unknown, as it goes into a file a user may run again:
// every line commented out under a warning, so that running the file does not repeat it blindly.
QStringList unknownOutcomeLines(const QStringList& statement);

} // namespace ScriptSteps
