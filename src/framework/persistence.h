#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class Field;
class Query;

// Moving values between a table's rows and a generated form: the statements, the typed values
// bound to them, and the audit rows in DOKU.

// What the form holds for one field: an edit or memo named "E_" + field.
struct FieldInput {
    bool isMemo = false;
    QString text;         // the edit's text, or the memo's lines joined by line breaks
    QString shownText;    // what the form showed for the current row (edits)
    bool changed = false; // the user changed it since the row was shown
};

// The form's controls by field name.
class RecordFields {
public:
    virtual ~RecordFields() = default;
    virtual std::optional<FieldInput> input(const QString& field) const = 0;
};

// The table named by a SELECT's text; empty when it has no FROM.
QString TableNameFromSelect(const QStringList& lines);

// INSERT, UPDATE and DELETE of a table over the given columns, with ":COLUMN" parameters for the
// new values and ":OLD_KEY" (update) / ":KEY" (delete) in the conditions. keys: comma list;
// empty: every column identifies the row (compared null-safely). The DELETE text is also saved
// as table + "_qd.sql" into the debugSqlDir setting's folder when that folder exists.
void BuildWindowStatements(const QString& table, const QStringList& columns, Query& insert, Query& update,
                           const QString& keys, Query& del);
// The same from the columns of a SELECT (opened when closed); SQL Server identity columns are
// left out of INSERT and SET.
void BuildRecordStatements(Query& select, Query& insert, Query& update, Query& del, const QString& keys);

// Shown text of the current row's value in an edit: numbers with the display format when there
// is one, right-aligned to the input length; dates "yyyy.mm.dd"; null empty.
QString ShownText(const Field& column, const QString& displayFormat, int inputLength);

// The value a text stands for in a column of that type; an empty text is NULL. Throws
// ConvertError for a text that does not read as the type.
QVariant TypedValue(const Field& column, const QString& text);
// The current row's value as it is bound back unchanged (exact numbers as decimal text).
QVariant CurrentValue(const Query& query, const Field& column);

// Names of the required fields that are empty, each followed by ";". required(field) tells
// whether the form marks the field required.
QString MissingRequiredFields(const Query& insert, const RecordFields& fields,
                              const std::function<bool(const QString&)>& required);

enum class EditState { Browse, Insert, Update };

// Binds the form to the insert or update statement and runs it with its audit rows in one
// transaction. An update must change exactly one row. False, after telling the user, when
// nothing was stored.
bool PostRecord(const QString& table, Query& select, Query& update, Query& insert, const QStringList& keys,
                EditState state, const RecordFields& fields);

// Deletes the select's current row through the delete statement, with its audit row; exactly
// one row or nothing.
bool DeleteRecord(const QString& table, Query& select, Query& del, const QStringList& keys);

// Key values of a row joined by ";", at most 200 characters.
QString KeyText(const QStringList& values);
