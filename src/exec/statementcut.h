#pragma once

#include <QString>

// Pieces of the line-by-line statement cutting shared by the executor and the script runner.
namespace StatementCut {

// Removes "/*...*/" comments from one trimmed line, following the in-comment state across
// lines. Returns the text that stays; textBeforeOpenComment receives the text before a "/*"
// that is not closed on the same line (the caller adds it to the statement).
struct CommentResult {
    QString line;                // what is left of the line
    QString textBeforeOpenComment; // non-empty: add it to the statement now
};
CommentResult stripComments(const QString& trimmedLine, bool& inComment);

// A "SET TERM <t> <current>" line: returns true and the new terminator. Letters in any case;
// the closing token is the terminator in force.
bool isSetTerm(const QString& trimmedLine, const QString& currentTerminator, QString& newTerminator);

// Whether a line switches to running everything up to the end as one statement: one of the
// first two lines of a statement that names a trigger and does not just deactivate one.
bool startsTriggerBody(const QString& line, qsizetype statementLines);

} // namespace StatementCut
