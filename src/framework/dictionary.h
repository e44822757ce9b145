#pragma once

#include "framework/controltables.h"
#include "framework/formplan.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <map>
#include <memory>
#include <optional>

class Query;

// Dictionary look-ups of generated forms without their widgets: what a pick copies into the form,
// how a typed code is looked up, and the info texts that describe the codes of a row.

// The form as the look-ups see it: edits by field name ("E_" + field) and info texts by their
// control name ("PF1_" + field ...), whose source is kept in the control's hint.
class DictionaryForm {
public:
    virtual ~DictionaryForm() = default;
    virtual std::optional<QString> fieldText(const QString& field) const = 0;
    virtual bool fieldReadOnly(const QString& field) const = 0;
    virtual void setFieldText(const QString& field, const QString& text) = 0;
    virtual QStringList infoTextNames() const = 0;
    virtual std::optional<QString> infoSource(const QString& name) const = 0;
    virtual void setInfoText(const QString& name, const QString& text) = 0;
};

// The name of the bound parameter that carries a "#FIELD" value in a dictionary filter.
inline const QString kDictionaryFilterParam = QStringLiteral("DICTIONARY_VALUE");

// A dictionary window's filter: a "#" starts a reference to a form field that runs to the end of
// the filter. The field's current text is bound as a parameter, never written into the SQL, so a
// quote in it cannot change the statement. Without such a field on the form the filter is empty.
// The first "$" of the filter is removed.
struct DictionaryFilter {
    QString where;
    QVariantMap params;
};
DictionaryFilter DictionaryFilterFor(const QString& filter, const DictionaryForm& form);

// The default values the DIFOLC rows of a dictionary module give for a new dictionary row, as two
// parallel lists. Rows in SORREND order; ERTEK "$text" is the text, "#F [OR alternative]" the
// form field's text (the alternative when F is not on the form), "@FDATE", "@FDATETIME" and
// "@USER" today, now and the session's user; anything else an empty value.
void DifolcDefaults(const QString& module, const DictionaryForm& form, QStringList& names,
                    QStringList& values);
// One ERTEK rule evaluated on its own (the rows' reading is left out).
QString DifolcValue(const QString& rule, const DictionaryForm& form);

// Looks a typed code up in a dictionary. The dictionary text is split as the dictionary
// window splits it ("TABLE", "TABLE,MODULE", "TABLE+x"); the value is bound. True when a row was
// found; `row` then holds its columns.
bool LookupDictionaryValue(const QString& value, const QString& tableSpec, const QString& column,
                           ASelectedRecord& row);

// Index of the last element named exactly `field`, or -1.
int FindSelectedField(const ASelectedRecord& row, const QString& field);
// The element's value as text; empty when the name is empty or not found.
QString SelectedFieldText(const ASelectedRecord& row, const QString& field);
// The text a picked value is written into an edit with: numbers as the plain text of the value,
// dates as "yyyy.mm.dd", and any other value (large integers included) as its text.
QString DictionaryValueText(const QVariant& value);

// One PVEZERLO row: which column of a picked row goes into which field of the form.
struct PanelMapping {
    QString szotmezo; // column of the picked row
    QString qmezo;    // target field
    QString szotmezo2;
    QString muvelet;
};
std::vector<PanelMapping> ReadPanelMappings(const QString& panel);

// An info text's source: "#COLUMN", or TABLE.EXPRESSION[@RESULT],K1+K2=F1+F2.
struct InfoSource {
    enum Kind { Invalid, Column, Lookup };
    Kind kind = Invalid;
    QString column; // Column: the row's column
    QString table;
    QString expression;
    QString resultColumn;
    QStringList keys;   // key columns of the looked-up table
    QStringList fields; // fields of the edited table, one per key
};
InfoSource ParseInfoSource(const QString& source);

// Prepared look-up statements of info sources, one per source text, kept while a form lives:
// moving through the rows only binds new values.
class InfoLookups {
public:
    InfoLookups();
    ~InfoLookups();
    InfoLookups(const InfoLookups&) = delete;
    InfoLookups& operator=(const InfoLookups&) = delete;

    // The result values of the rows whose keys equal the values, in row order.
    QStringList lookup(const InfoSource& source, const QVariantList& keyValues);
    void clear() { m_queries.clear(); }

private:
    std::map<QString, std::unique_ptr<Query>> m_queries;
};

// After a pick: copies values of the picked row into the form. With a mapping panel (param4)
// every PVEZERLO row of the panel fills its target; a row with MUVELET "+" also looks the value up
// in SZOTMEZO2 ("TABLE.EXPRESSION", by KOD) into the target's first info text. Without a panel the
// button's field gets the column param6 (KOD when empty); KEYNUM 999 appends it to a
// comma-separated list instead, once.
void ApplyDictionaryRecord(const ButtonParams& button, const ASelectedRecord& row, DictionaryForm& form);

// The first info text of the button's field, filled from the field's current text: every result
// value, in row order.
void RefreshInfoText(const ButtonParams& button, DictionaryForm& form, InfoLookups& lookups);

// Every info text of the form, filled from the query's current row: "#COLUMN" shows the column,
// a look-up shows its distinct non-empty results. Emptied when there is no current row.
void RefreshInfoTexts(DictionaryForm& form, const Query& query, InfoLookups& lookups);
