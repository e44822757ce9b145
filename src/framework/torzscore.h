#pragma once

#include "engine/query.h"
#include "framework/persistence.h"
#include "framework/prefixsearch.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// The master data window without its widgets: the rows of one table, its sort order and
// filter, the browse/insert/update state and the statements that store a row. The window
// asks it for everything it shows and hands it the form's fields when storing.
class TorzsCore {
public:
    TorzsCore();

    // What the window was opened on.
    QString table;
    QString whereClause;      // empty or "WHERE ..."
    QVariantMap filterParams; // bound into the filter's ":name" parameters
    bool writable = false;
    bool activeOnly = true; // "Csak az aktív tételeket látjuk"

    // The filter line of the row query: the stored filter, narrowed to active rows when asked.
    static QString FilterLine(const QString& where, bool activeOnly);
    // Opens the table with no rows to learn its columns, its keys and builds the statements.
    // The form is built over rows() between this and finishRebuild().
    void startRebuild();
    void finishRebuild();

    bool hasActiveColumn() const { return m_hasAktiv; }
    const QStringList& keyNames() const { return m_keyNames; }
    QString keyFields() const { return m_keyNames.join(QLatin1Char(',')); }

    // The grid's field names (the sort list is in the same order) and the chosen entry.
    void setSortFields(const QStringList& fields) { m_sortFields = fields; }
    const QStringList& sortFields() const { return m_sortFields; }
    void setSortIndex(int index) {
        m_sortIndex = index;
        m_search.reset();
    }
    int sortIndex() const { return m_sortIndex; }
    QString sortField() const;

    // The row query's four lines for the current filter and sort order.
    QStringList SelectText() const;
    // Reopens the rows and returns to the row that was current (or the one just stored).
    void Reload();
    // Moves to the best match of a search text in the sort column; false when none matched
    // (the row stays). An empty text goes to the first row.
    bool Search(const QString& text);

    EditState state() const { return m_state; }
    void setState(EditState state) { m_state = state; }
    static QString StateName(EditState state);

    // True when the form holds something not yet stored.
    bool HasChanges(const RecordFields& fields) const;
    // The checks before storing: required fields and a duplicate key. Empty when fine.
    QString PostErrors(const RecordFields& fields, const std::function<bool(const QString&)>& required);
    // Stores the form (after the checks, which tell the user), reloads onto the row; true when
    // the row was stored and the state is browse again.
    bool Post(const RecordFields& fields, const std::function<bool(const QString&)>& required);
    // Deletes the current row after asking; true when it was deleted.
    bool Delete();

    Query& rows() { return q_torzs; }
    Query& insertStatement() { return qi_torzs; }
    Query& updateStatement() { return qu_torzs; }
    Query& duplicateCheck() { return q_dupla; }

private:
    // The columns that find a row again after a reload: the key, or every plain column.
    QStringList locateNames() const;
    void rememberCurrentRow();
    void keyValuesFromForm(const RecordFields& fields);
    bool keyChanged(const RecordFields& fields);

    Query q_torzs{QStringLiteral("q_torzs")};
    Query qi_torzs{QStringLiteral("qi_torzs")};
    Query qu_torzs{QStringLiteral("qu_torzs")};
    Query qd_torzs{QStringLiteral("qd_torzs")};
    Query q_dupla{QStringLiteral("q_dupla")};
    QStringList m_keyNames;
    QStringList m_locateNames; // with m_keyValues: the row to return to after a reload
    QVariantList m_keyValues;
    QStringList m_sortFields;
    int m_sortIndex = -1;
    bool m_hasAktiv = false;
    PrefixSearch m_search; // of the sort column over the open rows
    EditState m_state = EditState::Browse;
};
