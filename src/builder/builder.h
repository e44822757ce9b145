#pragma once

#include "builder/fieldcondition.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The text rules of the visual statement builder. Every builder text (the SELECT list, FROM,
// WHERE, the INSERT lists ...) is handled here as a list of lines, the way its edit shows it; an
// empty edit has no lines. The windows read their edits into these lists, call a rule and put
// the lists back.

namespace builder {

// ---- Fixed item lists -------------------------------------------------------------------------

// The function chooser: "", "COUNT(*)", "SUM", "MIN", "MAX", "DISTINCT", "SUBSTR", "LOWER", "".
QStringList functionItems();
// The logical operators: "", " NOT ", " AND ", " OR ".
QStringList operatorItems();
// The 13 condition kinds, index 0 "    (nincs)" to 12 "NOT NULL (van értéke)".
QStringList conditionKinds();
// The quick-template combos.
QStringList selectTemplates();
QStringList alterTemplates();

// Condition kind 7 ("from - to") is the only one that reads the second value.
constexpr int kindBetween = 7;

// ---- Lines ------------------------------------------------------------------------------------

// The working line of a text: its first line, empty when it has none.
QString firstLine(const QStringList& lines);
// Replaces the first line, or adds it to a text without lines.
void setFirstLine(QStringList& lines, const QString& text);
// Whether some line has a non-blank text.
bool hasNonBlankLine(const QStringList& lines);

// `field`, or table + "." + field when qualified names are on.
QString qualifiedField(const QString& field, const QString& table, bool qualified);

// The items of a comma list, split only at commas outside parentheses and quotes, untrimmed.
QStringList splitItems(const QString& list);
// Whether `name` occurs in `text` as a whole name (not as part of a longer name), letter case
// ignored. "ID" is in "T.ID ,NAME " but not in "PAID ".
bool containsName(const QString& text, const QString& name);

// The field list sorted as the check-list shows it (letter case ignored).
QStringList sortedFieldNames(const QStringList& names);
// One fresh record per field, in the given order.
AFieldarray fieldRecords(const QStringList& names);

// ---- Conditions -------------------------------------------------------------------------------

// What the condition editor holds.
struct ConditionEditor {
    QString op;       // the logical operator's text ("" when none is chosen)
    bool add = false; // "Add": append to the field's stored condition
    int kind = -1;    // index of the condition kind, -1 when none is chosen
    QString value1;
    QString value2;
};

// The operator token of a condition kind: its text before the first blank.
QString conditionToken(const QString& kindText);
// SQL text of the editor's condition for a field or expression; empty without a condition kind.
QString ConditionText(const QString& field, const ConditionEditor& editor);

// Whether an operator text joins two conditions (" AND ", " OR ").
bool isJoiner(const QString& op);

// The WHERE (or HAVING) label: adds the condition as a new line unless the text already holds
// it (letter case ignored). A condition following other lines is joined by the chosen AND / OR,
// or by AND when none is chosen; the first line never starts with AND / OR. An empty condition
// adds nothing. True when a line was added.
bool AddConditionLine(QStringList& lines, const QString& condition, const QString& op);

// OK: stores the editor's condition for `field` (already qualified) in the record; with "Add"
// and an operator the condition is appended to what is stored. False (record untouched) when the
// editor has no condition kind.
bool StoreCondition(TFieldcondition& record, const QString& field, const ConditionEditor& editor);
// X: the record keeps only its field name.
void ClearCondition(TFieldcondition& record);
// The condition kind index a record's (cut) kind text stands for; -1 for none.
int storedKindIndex(const QString& condition);
// The operator index a record's operator text stands for; 0 (no operator) when unknown.
int storedOperatorIndex(const QString& op);

// Go's step for one record: adds its stored condition to WHERE, joined by AND (in parentheses
// when it holds several conditions) unless it brings its own AND / OR. True when a line was added.
bool AddFieldCondition(QStringList& where, const TFieldcondition& record);

// ---- Select page ------------------------------------------------------------------------------

struct SelectTexts {
    QStringList select;
    QStringList from;
    QStringList where;
    QStringList groupby;
    QStringList having;
    QStringList orderby;
};

// The SELECT label for one field: places `qualified` (the field, qualified as the option says),
// wrapped in `function` when one is chosen, in the first SELECT line. An item the list already
// holds is not added twice. A placed function expression is added to `expressions` (once).
// True when the item was placed.
bool AddSelectItem(QStringList& select, QStringList& expressions, const QString& field,
                   const QString& qualified, const QString& function, const QString& table);

// The GROUP BY label: the grouping list is the SELECT list's plain fields (items with "(" and
// "*" left out, DISTINCT and aliases dropped, each field once); empty when the SELECT list has no
// "(" at all.
void DeriveGroupBy(SelectTexts& texts);

// The ORDER BY label for the qualified field. Only grouped fields can be ordered when grouping;
// a field is ordered once. True when ORDER BY changed.
bool AddOrderBy(SelectTexts& texts, const QString& qualified);

// Showing the Select page: an empty FROM gets the current table (and the SELECT line is
// emptied). True when FROM was filled.
bool EnterSelectPage(SelectTexts& texts, const QString& table);

// A table choice on the Select page: with a SELECT list and a FROM line, the table is joined to
// FROM (once); otherwise FROM becomes the table.
void TableIntoFrom(SelectTexts& texts, const QString& table);

// Go: rebuilds SELECT and WHERE from the check-list and the stored conditions.
struct GoInput {
    QStringList fields;     // the check-list's entries
    QVector<bool> checked;  // their check marks
    QString table;          // the current table
    bool qualified = false; // "Use qualified names (Table.Field)"
    QString function;       // the function chooser's text
};
struct GoResult {
    int lastSelected = -1; // the last field the SELECT step ran for (-1: none; the list is "*")
};
GoResult Go(SelectTexts& texts, QStringList& expressions, const GoInput& input, const AFieldarray& records);

// The Select page's command: SELECT, FROM, WHERE, GROUP BY, HAVING and ORDER BY, each part's
// first non-blank line with its keyword. Derives GROUP BY first when the list has a function
// and no grouping yet.
QStringList BuildSelectCommand(SelectTexts& texts);

// ---- Insert, Update, Delete pages -------------------------------------------------------------

struct InsertTexts {
    QString table;
    QStringList fields;
    QStringList values;
};
// The VALUES label: adds the field (never qualified) and the quoted value once.
bool AddInsertValue(InsertTexts& texts, const QString& field, const QString& value);
QStringList BuildInsertCommand(const InsertTexts& texts);

struct UpdateTexts {
    QString table;
    QStringList set;
    QStringList where;
};
// The SET label: adds the assignment field='value' once per field.
bool AddSetValue(UpdateTexts& texts, const QString& field, const QString& value);
// Empty when no table is given.
QStringList BuildUpdateCommand(const UpdateTexts& texts);

struct DeleteTexts {
    QString table;
    QStringList where;
};
// Empty when no table is given.
QStringList BuildDeleteCommand(const DeleteTexts& texts);

// ---- Quick templates --------------------------------------------------------------------------

enum class QuickTemplate { Select, Where, OrderBy, Insert, Update, Delete, SelectCombo, AlterCombo };

struct TemplateText {
    bool clearFirst = false;
    QStringList lines; // appended to the command text
};
// comboText: the combo's chosen text (combo templates only); clearOption: "Clear command before".
TemplateText QuickTemplateText(QuickTemplate which, const QString& table,
                               const QString& comboText = QString(), bool clearOption = false);

} // namespace builder
