/*
 * Keeps one table's rows open, sorted and filtered, and stores or deletes them, with the browse,
 * insert or update state deciding what is allowed. A rebuild comes first: startRebuild learns the
 * columns and the key from an empty result, finishRebuild derives the statements and closes the
 * rows, and Reload then opens them for use. Storing runs the checks, a hook, the statement and
 * Reload in that order, and deleting ends in Reload as well. m_locateNames and m_keyValues tell
 * Reload which row to return to, so they have to be filled before it reopens the rows.
 */
#include "framework/torzscore.h"

#include "common/interaction.h"
#include "engine/engineerror.h"
#include "framework/customhooks.h"
#include "schema/catalog.h"

#include <QCoreApplication>

namespace {
// FilterLine spells this column name out again in its SQL text, so the two must change together.
const QString kActive = QStringLiteral("AKTIV");
} // namespace

TorzsCore::TorzsCore() = default;

QString TorzsCore::FilterLine(const QString& where, bool activeOnly) {
    if (!activeOnly)
        return where;
    // A string literal: in double quotes Firebird (dialect 3) would read I as a column name.
    return where.trimmed().isEmpty() ? QStringLiteral("Where AKTIV='I'")
                                     : where + QStringLiteral(" and AKTIV='I'");
}

// Empty when the index points outside the list, for example index 4 with 3 fields. SelectText then
// orders by the first column and Search returns false.
QString TorzsCore::sortField() const {
    return m_sortIndex >= 0 && m_sortIndex < m_sortFields.size() ? m_sortFields[m_sortIndex] : QString();
}

QStringList TorzsCore::SelectText() const {
    const QString order =
        sortField().isEmpty() ? QStringLiteral("order by 1") : QStringLiteral("order by ") + sortField();
    // For a table without the column the active filter is dropped, as the condition would make the
    // statement fail.
    return {QStringLiteral("Select * From"), table, FilterLine(whereClause, activeOnly && m_hasAktiv), order};
}

QString TorzsCore::StateName(EditState state) {
    switch (state) {
    case EditState::Insert:
        return QStringLiteral("insert");
    case EditState::Update:
        return QStringLiteral("update");
    default:
        return QStringLiteral("browse");
    }
}

void TorzsCore::startRebuild() {
    m_search.reset();
    for (Query* q : {&qi_torzs, &qu_torzs, &qd_torzs, &q_dupla, &q_torzs})
        q->close();
    // The condition is never true, so the query delivers its columns and no rows.
    q_torzs.setSql(QStringList{QStringLiteral("Select * From"), table, QStringLiteral("where 1=2"),
                               QStringLiteral("order by 1")});
    q_torzs.open();
    m_hasAktiv = q_torzs.findField(kActive) != nullptr;
    const PrimaryKeyFields keys = GetPrimaryKeyFields(table);
    m_keyNames.clear();
    for (const QString& k : keys.list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        m_keyNames << k.trimmed();
    // A row remembered before the rebuild may name columns that no longer apply, so both lists
    // start empty.
    m_keyValues.clear();
    m_locateNames.clear();
}

void TorzsCore::finishRebuild() {
    if (writable) {
        // Every engine reports the columns of the open query; the catalogue is InterBase only.
        QStringList columns;
        for (int i = 0; i < q_torzs.fieldCount(); ++i)
            columns << q_torzs.field(i)->fieldName();
        BuildWindowStatements(table, columns, qi_torzs, qu_torzs, keyFields(), qd_torzs);
        // The duplicate check borrows the delete statement: a first line "DELETE FROM T" becomes
        // "SELECT * FROM T" and the condition with its parameters stays. keyChanged fills those
        // parameters by key name.
        QStringList text = qd_torzs.sql();
        if (!text.isEmpty()) {
            const qsizetype at = text[0].indexOf(QLatin1String("DELETE"), 0, Qt::CaseInsensitive);
            if (at >= 0)
                text[0].replace(at, 6, QStringLiteral("SELECT *"));
        }
        q_dupla.setSql(text);
    } else if (!m_keyNames.isEmpty()) {
        QStringList text{QStringLiteral("SELECT * FROM"), table, QStringLiteral("WHERE")};
        // Keys A and B give the lines "A= :A AND" and "B= :B"; the last key gets no AND.
        for (qsizetype i = 0; i < m_keyNames.size(); ++i)
            text << m_keyNames[i] + QStringLiteral("= :") + m_keyNames[i] +
                        (i + 1 < m_keyNames.size() ? QStringLiteral(" AND") : QString());
        q_dupla.setSql(text);
    }
    // Closed again so that the next Reload counts as a first opening and does not try to return to
    // a row.
    q_torzs.close();
}

QStringList TorzsCore::locateNames() const {
    if (!m_keyNames.isEmpty())
        return m_keyNames;
    // Without a key the row is found again by its values; memos and blobs are left out (they
    // would be compared whole, and a text is rarely what tells rows apart).
    QStringList names;
    for (int i = 0; i < q_torzs.fieldCount(); ++i) {
        const Field* f = q_torzs.field(i);
        switch (f->dataType()) {
        case DataType::Memo:
        case DataType::FmtMemo:
        case DataType::Blob:
        case DataType::Bytes:
            break;
        default:
            names << f->fieldName();
        }
    }
    return names;
}

void TorzsCore::rememberCurrentRow() {
    m_locateNames.clear();
    m_keyValues.clear();
    // Both lists are empty at this point, which makes Reload skip the locate when there was no
    // current row.
    if (q_torzs.recNo() < 0)
        return;
    m_locateNames = locateNames();
    for (const QString& k : m_locateNames)
        m_keyValues << q_torzs.fieldByName(k)->valueAt(q_torzs.recNo());
}

void TorzsCore::Reload() {
    const bool wasOpen = q_torzs.active();
    // Read before setSql closes the rows, as the fallback position. If the last of 10 rows is
    // deleted, this is 9, 9 rows remain, and min(9, 8) selects row 8, the new last one.
    const qsizetype oldRow = q_torzs.recNo();
    // Post calls this while the state is still insert or update, with the lists already filled
    // from the form. Remembering the current row then would overwrite them and lead back to the
    // wrong row.
    if (wasOpen && m_state == EditState::Browse)
        rememberCurrentRow();
    m_search.reset();
    q_torzs.setSql(SelectText()); // closes it
    // Values whose name does not occur in the present statement are passed over.
    for (auto it = filterParams.cbegin(); it != filterParams.cend(); ++it)
        if (Param* p = q_torzs.findParam(it.key()))
            p->setValue(it.value());
    q_torzs.open();
    if (const Field* sorted = q_torzs.findField(sortField()))
        m_search.prepare(*sorted, q_torzs.recordCount());
    if (!wasOpen || q_torzs.isEmpty())
        return;
    bool found = false;
    if (!m_locateNames.isEmpty() && m_keyValues.size() == m_locateNames.size())
        found = q_torzs.locate(m_locateNames.join(QLatin1Char(';')), m_keyValues);
    // The row is gone (deleted or filtered out): stay at the same place in the list.
    if (!found && oldRow >= 0)
        q_torzs.setRecNo(std::min(oldRow, q_torzs.recordCount() - 1));
}

bool TorzsCore::Search(const QString& text) {
    if (m_state != EditState::Browse || sortField().isEmpty() || !q_torzs.active())
        return false;
    if (text.trimmed().isEmpty()) {
        q_torzs.first();
        return true;
    }
    const qsizetype row = m_search.find(*q_torzs.fieldByName(sortField()), q_torzs.recordCount(), text);
    if (row < 0)
        return false;
    q_torzs.setRecNo(row);
    return true;
}

// A new row counts as changed even before anything is typed. When updating, columns without an
// input on the form are ignored.
bool TorzsCore::HasChanges(const RecordFields& fields) const {
    if (m_state == EditState::Insert)
        return true;
    for (int i = 0; i < q_torzs.fieldCount(); ++i) {
        const auto in = fields.input(q_torzs.field(i)->fieldName());
        if (in && in->changed)
            return true;
    }
    return false;
}

// Also fills the parameters of q_dupla, so it must run before that query is opened. The loop does
// not stop at the first change, because with keys A and B the check needs both values even if B
// alone was edited. An update with an untouched key returns false; otherwise the row would be
// reported as a duplicate of itself.
bool TorzsCore::keyChanged(const RecordFields& fields) {
    bool changed = false;
    for (const QString& k : m_keyNames) {
        const auto in = fields.input(k);
        if (!in)
            continue;
        Field* column = q_torzs.fieldByName(k);
        QVariant value;
        try {
            value = TypedValue(*column, in->text.trimmed());
        } catch (const ConvertError&) {
            return false; // storing reports the unreadable value
        }
        Param* p = q_dupla.findParam(k);
        if (p)
            p->value = value;
        if (m_state == EditState::Insert || in->text != in->shownText)
            changed = true;
    }
    return changed;
}

QString TorzsCore::PostErrors(const RecordFields& fields,
                              const std::function<bool(const QString&)>& required) {
    QString errors;
    const QString missing = MissingRequiredFields(qi_torzs, fields, required);
    if (!missing.isEmpty())
        errors += QCoreApplication::translate("Framework", "Kitöltendő mezőt üresen hagyott : ") + missing +
                  QLatin1Char('\n');
    // The order inside the condition matters: keyChanged supplies the values the query below is
    // opened with. Without a key there is nothing to compare.
    if (!m_keyNames.isEmpty() && keyChanged(fields)) {
        q_dupla.open();
        const bool exists = !q_dupla.isEmpty();
        q_dupla.close();
        if (exists)
            errors += QCoreApplication::translate("Framework", "Már van ilyen kódú tétel.\n");
    }
    return errors;
}

// Takes the values from the form, since the open rows still hold what was there before storing. A
// key column the form does not show, or whose text cannot be converted, goes in with a null value.
// Names and values are added in pairs, because Reload uses them only when both lists have the same
// length.
void TorzsCore::keyValuesFromForm(const RecordFields& fields) {
    m_locateNames.clear();
    m_keyValues.clear();
    for (const QString& k : locateNames()) {
        const auto in = fields.input(k);
        if (!in && m_keyNames.isEmpty())
            continue; // a column the form does not show tells nothing about the stored row
        QVariant value;
        if (in) {
            try {
                value = TypedValue(*q_torzs.fieldByName(k), in->text.trimmed());
            } catch (const ConvertError&) {
            }
        }
        m_locateNames << k;
        m_keyValues << value;
    }
}

bool TorzsCore::Post(const RecordFields& fields, const std::function<bool(const QString&)>& required) {
    if (!writable || m_state == EditState::Browse)
        return false;
    const QString errors = PostErrors(fields, required);
    if (!errors.isEmpty()) {
        ui().information(QCoreApplication::translate("Framework", "Nem tárolható az alábbi hiba miatt:\n") +
                         errors);
        return false;
    }
    CustomHooks::BeforePost(table, q_torzs, m_state);
    // On failure the state is left alone, so the form stays in insert or update and can be stored
    // again.
    if (!PostRecord(table, q_torzs, qu_torzs, qi_torzs, m_keyNames, m_state, fields))
        return false;
    // Has to come before Reload, which looks for the row by these values.
    keyValuesFromForm(fields);
    Reload();
    CustomHooks::AfterPost(table, qi_torzs, q_torzs, m_state);
    // Set last: Reload depends on the state not being browse yet, and the AfterPost hook is told
    // whether the row was inserted or updated.
    m_state = EditState::Browse;
    return true;
}

bool TorzsCore::Delete() {
    if (!writable || m_state != EditState::Browse || q_torzs.recNo() < 0)
        return false;
    // Engines whose catalogue is not read for keys (file tables, MySQL) report none for any
    // table: there the row is deleted by all its values, and only when exactly one row matches.
    if (m_keyNames.isEmpty() && workingEngine() != EngineKind::Other) {
        ui().information(
            QCoreApplication::translate("Framework", "Nem törölhet elsődleges kulcs nélküli táblából"));
        return false;
    }
    // A stray click must not destroy a row: the answer defaults to No.
    if (!ui().confirmDefaultNo(
            QCoreApplication::translate("Framework", "Biztosan törli az aktuális tételt?")))
        return false;
    // The hook runs after the user has agreed and can still stop the deletion by returning false.
    if (!CustomHooks::BeforeDelete(table, keyFields(), q_torzs))
        return false;
    if (!DeleteRecord(table, q_torzs, qd_torzs, m_keyNames))
        return false;
    // When the deleted row is not found again, Reload keeps the position, so the row that followed
    // moves under the cursor.
    Reload();
    return true;
}
