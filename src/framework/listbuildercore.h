#pragma once

#include "engine/query.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// The list builder without its widgets: the fields of one table with their marks, sort numbers,
// connectives and conditions, and the SELECT statement made from them.
//
// Conditions are kept as operator and values, never as SQL text: a value is bound as a
// parameter, so whatever it contains ("Black and Decker", an apostrophe, a range's "and") it
// cannot change the statement.

enum class ListOperator {
    Equal,
    Greater,
    GreaterOrEqual,
    Less,
    LessOrEqual,
    NotEqual,
    Contains,
    EndsWith,
    StartsWith,
    Between,
    IsNull,
};

struct ListCondition {
    ListOperator op = ListOperator::Equal;
    QString value;  // trimmed
    QString value2; // trimmed; the upper end of a range
};

// One row of the field grid.
struct ListField {
    QString label;      // VEZERLO.MEGNEVEZES or the column name
    QString column;     // VEZERLO.MEZO or the column name
    QString mark;       // one character of the mark alphabet; empty = not listed
    int sortNumber = 0; // place in ORDER BY; 0 = not sorted
    QString connective; // "and", "or" or empty: joins this field's conditions to the earlier ones
    // The field's conditions; each after the first joined to the one before it by "and" when it
    // is a "<>" condition, otherwise by "or".
    QList<ListCondition> conditions;
};

// The statement the builder made: its lines, the values of its parameters (":P1" ...), and
// readable summaries for the user.
struct ListStatement {
    QStringList lines;
    QList<QPair<QString, QVariant>> params;
    QString fieldsText; // the listed columns, qualified, joined by ","
    QString filterText; // the condition with the values written in as literals: for reading only
    QString orderText;  // the sort columns joined by " , "
};

class ListBuilderCore {
public:
    // The characters that mark listed fields, in order.
    static const QString& MarkAlphabet();
    // The condition editor's operator list, in order; the operator of item i is ListOperator(i).
    static QStringList OperatorItems();
    // The operator code: the first four characters of the item, trimmed ("=", "%t%", "[]" ...).
    static QString OperatorCode(ListOperator op);

    QString tableName;
    std::vector<ListField> fields;
    int markCounter = 0;
    int sortCounter = 0;
    // Firebird gives a parameter the type of the column it is compared with, so a value longer
    // than a CHAR(4) column fails instead of matching nothing: there each parameter is written
    // as a text of its own length, which Firebird converts to the column's type where needed.
    bool castParameters = false;

    // Fills the fields of the table: its VEZERLO rows except memos, in SORREND order, or when it
    // has none (or the database has no VEZERLO), its own columns.
    void FillFields(const QString& table);

    // Cell actions of the grid; row is an index into fields.
    void ToggleMark(int row);
    void ToggleSort(int row);
    void ToggleConnective(int row);
    void AddCondition(int row, const ListCondition& condition);
    void ClearConditions(int row);
    void ClearAllConditions();
    // "Új lekérdezés": marks, sort numbers and conditions go, connectives stay.
    void NewQuery();
    // The counters continue from the highest mark and sort number still in use.
    void RestartCounters();

    // The text the grid shows for a field's conditions, values quoted.
    static QString ConditionText(const ListField& field);

    ListStatement Generate() const;

    // Up to limit distinct values of a column in order; truncated tells whether there were more.
    QStringList DistinctValues(const QString& column, int limit, bool* truncated) const;

private:
    QString qualified(const ListField& f) const;
};

// Gives the query the statement lines and the values of the parameters it names (a parameter
// without a value stays NULL), then opens it, but only when the engine reports the statement
// as a SELECT: a statement typed by hand must not change data. False (and the query closed)
// when refused.
bool OpenReadingStatement(Query& query, const QStringList& lines,
                          const QList<QPair<QString, QVariant>>& params);
