/*
 * Builds a table's INSERT, UPDATE and DELETE, turns form text into typed values, and stores or
 * deletes one row together with its audit rows in DOKU. The Build functions fill Query objects
 * whose parameter names are column names, with OLD_ in front for the conditions of an UPDATE;
 * PostRecord and DeleteRecord later find form inputs and row values by those names, so the naming
 * must stay in step. Both run their statement through runWithAudit, which counts a change as done
 * only when exactly one row was affected. The SELECT must still stand on the edited row at that
 * point, because the old values are read from it.
 */
#include "framework/persistence.h"

#include "common/altproc.h"
#include "common/interaction.h"
#include "common/sqlnames.h"
#include "common/textfile.h"
#include "engine/connection.h"
#include "engine/engineerror.h"
#include "engine/floatformat.h"
#include "engine/query.h"
#include "engine/session.h"
#include "framework/tdm.h"
#include "framework/validation.h"
#include "schema/catalog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLocale>

namespace {
// Without a Tdm instance this answers false, so the non-MySQL syntax is the default.
bool isMySql() {
    const Tdm* dm = Tdm::instance();
    return dm && dm->workingEngineKind.startsWith(QLatin1String("MYSQL"));
}

// Key conditions compare with "="; without a key every column takes part, and a NULL in any of
// them must still find its row.
QString nullSafeCondition(const QString& column, const QString& param) {
    // In MySQL <=> is true when both sides are NULL, where a plain = would yield NULL and miss the
    // row.
    if (isMySql())
        return sqlName(column) + QStringLiteral(" <=> :") + param;
    return sqlName(column) + QStringLiteral(" IS NOT DISTINCT FROM :") + param;
}

// Trims the names and drops blank entries: "ID, ,KOD " gives ID and KOD. An empty result matters
// to the callers, which then let every column identify the row.
QStringList splitKeys(const QString& keys) {
    QStringList out;
    for (const QString& k : keys.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!k.trimmed().isEmpty())
            out << k.trimmed();
    return out;
}

// Does nothing unless the configured folder already exists; the folder is not created here. The
// file name depends on the table alone.
void saveDebugCopy(const QString& table, const QStringList& lines) {
    const QString dir = Session::instance().settings().debugSqlDir;
    if (dir.isEmpty() || !QDir(dir).exists())
        return;
    TextFileWriter w(QDir(dir).filePath(table + QStringLiteral("_qd.sql")));
    for (const QString& line : lines)
        w.writeLine(line);
    w.commit();
}
} // namespace

// Finds the line holding FROM, then cuts the first table name out of what follows. The patterns go
// from strict to loose and each is tried on every line before the next, so a later line with "
// FROM " wins over an earlier one that merely starts with "FROM ".
QString TableNameFromSelect(const QStringList& lines) {
    int found = -1;
    const char* patterns[] = {" FROM ", "FROM ", " FROM"};
    for (const char* p : patterns) {
        for (int i = 0; i < lines.size() && found < 0; ++i)
            if (lines[i].contains(QLatin1String(p), Qt::CaseInsensitive))
                found = i;
        if (found >= 0)
            break;
    }
    // The patterns above all contain a blank, so a line that is nothing but FROM is found only
    // here.
    if (found < 0)
        for (int i = 0; i < lines.size() && found < 0; ++i)
            if (lines[i].compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0)
                found = i;
    if (found < 0)
        return {};
    const QString line = lines[found].trimmed().toUpper();
    QString table;
    // Trimming has removed any blank after FROM, so a line ending in it has the name on the next
    // line. When FROM is on the last line the name stays empty.
    if (line.endsWith(QLatin1String("FROM")))
        table = found + 1 < lines.size() ? lines[found + 1].trimmed() : QString();
    else
        table = line.mid(line.indexOf(QLatin1String("FROM ")) + 5, 200);
    table = table.trimmed();
    // Cutting at the first blank drops an alias and whatever follows: "CIKK C, VEVO V" becomes
    // "CIKK".
    table = table.left(table.indexOf(QLatin1Char(' ')) >= 0 ? table.indexOf(QLatin1Char(' ')) : table.size())
                .trimmed();
    // A list written without blanks survives the cut above, so "CIKK,VEVO" is shortened to "CIKK"
    // here.
    table = table.left(table.indexOf(QLatin1Char(',')) >= 0 ? table.indexOf(QLatin1Char(',')) : table.size())
                .trimmed();
    return table.toUpper();
}

// Puts each column on its own line of the statement. Columns ID and NEV with the key ID give, name
// quoting aside, SET ID= :ID, NEV= :NEV WHERE ID= :OLD_ID for the update and WHERE ID= :ID for the
// delete.
void BuildWindowStatements(const QString& table, const QStringList& columns, Query& insert, Query& update,
                           const QString& keys, Query& del) {
    const QString t = sqlName(table);
    QStringList ins{QStringLiteral("INSERT INTO ") + t + QStringLiteral(" (")};
    for (int i = 0; i < columns.size(); ++i)
        ins << sqlName(columns[i]) + (i + 1 < columns.size() ? QStringLiteral(",") : QString());
    ins << QStringLiteral(") VALUES (");
    for (int i = 0; i < columns.size(); ++i)
        ins << QLatin1Char(':') + columns[i] + (i + 1 < columns.size() ? QStringLiteral(",") : QString());
    ins << QStringLiteral(")");

    QStringList upd{QStringLiteral("UPDATE ") + t + QStringLiteral(" SET")};
    for (int i = 0; i < columns.size(); ++i)
        upd << sqlName(columns[i]) + QStringLiteral("= :") + columns[i] +
                   (i + 1 < columns.size() ? QStringLiteral(",") : QString());
    QStringList dl{QStringLiteral("DELETE FROM ") + t};
    const QStringList keyList = splitKeys(keys);
    // With no keys the conditions run over the same columns that are written. The reference copies
    // neither list; both outlive the loop.
    const QStringList& conditionColumns = keyList.isEmpty() ? columns : keyList;
    for (int i = 0; i < conditionColumns.size(); ++i) {
        const QString prefix = i == 0 ? QStringLiteral("WHERE ") : QStringLiteral("AND ");
        const QString& k = conditionColumns[i];
        // The update needs the OLD_ prefix because the plain name already carries the new value in
        // SET. A delete has no new values, so its parameters use the plain column name.
        if (keyList.isEmpty()) {
            upd << prefix + nullSafeCondition(k, QStringLiteral("OLD_") + k);
            dl << prefix + nullSafeCondition(k, k);
        } else {
            upd << prefix + sqlName(k) + QStringLiteral("= :OLD_") + k;
            dl << prefix + sqlName(k) + QStringLiteral("= :") + k;
        }
    }
    insert.setSql(ins);
    update.setSql(upd);
    del.setSql(dl);
    saveDebugCopy(table, dl);
}

// Works from the columns the SELECT really delivers, so the query has to be open; it is left open
// afterwards. The table name is taken from the SELECT's own text.
void BuildRecordStatements(Query& select, Query& insert, Query& update, Query& del, const QString& keys) {
    if (!select.active())
        select.open();
    const QString table = TableNameFromSelect(select.sql());
    // Two lists are kept because an identity column may not be written but can still identify the
    // row: "included" feeds INSERT and SET, "all" feeds the conditions when there are no keys.
    QStringList all, included;
    for (int i = 0; i < select.fieldCount(); ++i) {
        const QString name = select.field(i)->fieldName();
        all << name;
        if (workingEngine() == EngineKind::SqlServer && GetIdentityInfo(table, name).isIdentity)
            continue;
        included << name;
    }
    QStringList ins{QStringLiteral("INSERT INTO "), table, QStringLiteral(" (")};
    // Here the separator stands before each name but the first, while the SET list below puts it
    // after each but the last.
    for (int i = 0; i < included.size(); ++i)
        ins << (i == 0 ? QStringLiteral(" ") : QStringLiteral(",")) + sqlName(included[i]);
    ins << QStringLiteral(")") << QStringLiteral("VALUES (");
    for (int i = 0; i < included.size(); ++i)
        ins << (i == 0 ? QStringLiteral(" :") : QStringLiteral(",:")) + included[i];
    ins << QStringLiteral(")");

    QStringList upd{QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ")};
    for (int i = 0; i < included.size(); ++i)
        upd << sqlName(included[i]) + QStringLiteral("= :") + included[i] +
                   (i + 1 < included.size() ? QStringLiteral(" , ") : QStringLiteral(" "));
    upd << QStringLiteral("WHERE");
    QStringList dl{QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ")};
    const QStringList keyList = splitKeys(keys);
    const QStringList& conditionColumns = keyList.isEmpty() ? all : keyList;
    for (int i = 0; i < conditionColumns.size(); ++i) {
        const QString& k = conditionColumns[i];
        // WHERE already stands on the line before, so the conditions are joined by a trailing AND
        // that the last one must not have.
        const QString tail = i + 1 < conditionColumns.size() ? QStringLiteral(" AND") : QString();
        if (keyList.isEmpty()) {
            upd << nullSafeCondition(k, QStringLiteral("OLD_") + k) + tail;
            dl << nullSafeCondition(k, k) + tail;
        } else {
            upd << sqlName(k) + QStringLiteral("= :OLD_") + k + tail;
            dl << sqlName(k) + QStringLiteral("= :") + k + tail;
        }
    }
    insert.setSql(ins);
    update.setSql(upd);
    del.setSql(dl);
}

QString ShownText(const Field& column, const QString& displayFormat, int inputLength) {
    if (column.isNull())
        return {};
    // Only this type is formatted and padded; every other value is returned as plain text without
    // regard to the input length.
    if (GenericTypeName(column.dataType()) == QLatin1String("FLOAT")) {
        const QString text =
            displayFormat.isEmpty() ? column.asString() : formatFloat(displayFormat, column.asFloat());
        return PadLeft(text, QLatin1Char(' '), inputLength);
    }
    return column.asString();
}

namespace {
// Both arguments go into a single arg call, which replaces them in one pass, so a "%2" typed by
// the user is shown as typed instead of being replaced by the field name.
QString columnError(const Field& column, const QString& text) {
    return QCoreApplication::translate("Framework", "'%1' is not a valid value for the field %2")
        .arg(text, column.fieldName());
}

// The formats are tried in order and the first that gives a valid time wins. Text that fits none,
// such as "25:00", gives nullopt and the caller raises the error.
std::optional<QTime> parseTime(const QString& text) {
    for (const char* f : {"hh:mm:ss", "h:mm:ss", "hh:mm", "h:mm", "hh:mm:ss.zzz"}) {
        const QTime t = QTime::fromString(text, QLatin1String(f));
        if (t.isValid())
            return t;
    }
    return std::nullopt;
}
} // namespace

// The type of the column, not the look of the text, decides how the input is read. Error messages
// quote the input as it was typed, before trimming.
QVariant TypedValue(const Field& column, const QString& input) {
    const QString text = input.trimmed();
    const DataType type = column.dataType();
    // The invalid QVariant means NULL for every type, so a text column given only blanks becomes
    // NULL as well.
    if (text.isEmpty())
        return QVariant();
    if (isIntegerType(type)) {
        // Blanks between digits are accepted as grouping: "12 500" gives 12500. A number too large
        // for 64 bits fails the conversion and ends in the ConvertError below.
        QString digits = text;
        digits.remove(QLatin1Char(' '));
        bool ok = false;
        const qlonglong v = digits.toLongLong(&ok);
        if (!ok)
            throw ConvertError(columnError(column, input));
        return v;
    }
    switch (type) {
    case DataType::Float:
    case DataType::Currency:
    case DataType::BCD: {
        // These columns skip the conversion to double, which could change the last digits of a
        // decimal number.
        if (column.isExactNumeric() || column.isDecimalText()) {
            const auto decimal = ParseDecimalText(text);
            if (!decimal)
                throw ConvertError(columnError(column, input));
            return *decimal; // the server converts the decimal text exactly
        }
        const auto v = ParseNumber(text);
        if (!v)
            throw ConvertError(columnError(column, input));
        return *v;
    }
    case DataType::Date: {
        const DateCheck d = NormaliseDate(text);
        if (!d.valid)
            throw ConvertError(columnError(column, input));
        return d.date;
    }
    case DataType::DateTime: {
        // The first blank separates date and time. A date alone means midnight, while "2024.05.01
        // 8:30" goes through the time formats; either part failing rejects the whole input.
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        const DateCheck d = NormaliseDate(blank < 0 ? text : text.left(blank));
        const auto t =
            blank < 0 ? std::optional<QTime>(QTime(0, 0)) : parseTime(text.mid(blank + 1).trimmed());
        if (!d.valid || !t)
            throw ConvertError(columnError(column, input));
        return QDateTime(d.date, *t);
    }
    case DataType::Time: {
        const auto t = parseTime(text);
        if (!t)
            throw ConvertError(columnError(column, input));
        return *t;
    }
    case DataType::Boolean: {
        // Upper-casing makes the accepted words independent of case. Anything outside the two
        // lists is an error and is not taken as false.
        const QString u = text.toUpper();
        if (u == QLatin1String("TRUE") || u == QLatin1String("T") || u == QLatin1String("I") ||
            u == QLatin1String("1"))
            return true;
        if (u == QLatin1String("FALSE") || u == QLatin1String("F") || u == QLatin1String("N") ||
            u == QLatin1String("0"))
            return false;
        throw ConvertError(columnError(column, input));
    }
    default:
        // Returns the untrimmed input, so leading and trailing blanks of a text are kept; trimming
        // served only the emptiness test.
        return input; // texts as typed
    }
}

QVariant CurrentValue(const Query& query, const Field& column) {
    // No current row and a NULL column both give the invalid QVariant, which bind turns into a
    // NULL parameter.
    if (query.recNo() < 0 || column.isNull())
        return QVariant();
    if (column.isExactNumeric() || column.isDecimalText())
        return column.decimalTextAt(query.recNo());
    return column.value();
}

QString KeyText(const QStringList& values) {
    return values.join(QLatin1Char(';')).left(200);
}

// Walks the INSERT's parameters, so names come in statement order and a field without a control in
// the form is never reported. For ID and NEV both empty and required the result is "ID;NEV;".
QString MissingRequiredFields(const Query& insert, const RecordFields& fields,
                              const std::function<bool(const QString&)>& required) {
    QString missing;
    // The cast is there to reach params() from a const reference; the loop only reads the
    // parameters.
    for (const Param& p : const_cast<Query&>(insert).params()) {
        const auto in = fields.input(p.name);
        if (!in || !required(p.name))
            continue;
        // Only the first line of a memo counts: one that starts with an empty line is reported as
        // missing even if text follows.
        const QString text = in->isMemo ? in->text.section(QLatin1Char('\n'), 0, 0) : in->text;
        if (text.trimmed().isEmpty())
            missing += p.name + QLatin1Char(';');
    }
    return missing;
}

namespace {
// Writes key values for the audit in fixed formats, independent of the user's locale. Fifteen
// significant digits keep a double readable: 0.1 stays "0.1", where seventeen would show its
// binary rounding.
QString valueText(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy.MM.dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"));
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

// A NULL is set through clear with the column's type, since the invalid value itself carries none.
void bind(Query& q, const QString& name, const QVariant& value, DataType type) {
    Param& p = q.paramByName(name);
    if (!value.isValid() || value.isNull())
        p.clear(type);
    else
        p.setValue(value);
}

// One field's change as text. For an insert oldValue stays empty, which writeAudit stores as NULL.
struct AuditRow {
    QString field;
    QString oldValue;
    QString newValue;
};

// DOKU rows of one change, written on the data statement's connection and transaction.
void writeAudit(const QString& databaseName, const QString& table, const QString& key, QChar action,
                const std::vector<AuditRow>& rows) {
    // Without a configured key column no audit is written, and the data change still goes through.
    const Tdm* dm = Tdm::instance();
    if (!dm || dm->dokuKeyColumn.isEmpty())
        return;
    // Taken once before the rows are written, so all rows of one change carry the same time.
    const QString mikor = QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"));
    Query q(QStringLiteral("q_doku"), databaseName);
    const QString head = QStringLiteral("INSERT INTO DOKU (JUZER, MIKOR, TABLA, ") +
                         sqlName(dm->dokuKeyColumn) + QStringLiteral(", AKCIO");
    if (action == QLatin1Char('D')) {
        q.setSql(head + QStringLiteral(") VALUES (:JUZER, :MIKOR, :TABLA, :KULCS, :AKCIO)"));
    } else {
        q.setSql(head + QStringLiteral(", MEZO, MIROL, MIRE) VALUES (:JUZER, :MIKOR, :TABLA, :KULCS, :AKCIO, "
                                       ":MEZO, :MIROL, :MIRE)"));
    }
    // Binds and executes one DOKU row. The field parameters exist only in the longer statement, so
    // a null row goes with action D and a real one with the other actions.
    auto run = [&](const AuditRow* row) {
        q.paramByName(QStringLiteral("JUZER")).setValue(dm->sessionUserName);
        q.paramByName(QStringLiteral("MIKOR")).setValue(mikor);
        q.paramByName(QStringLiteral("TABLA")).setValue(table);
        q.paramByName(QStringLiteral("KULCS")).setValue(key);
        q.paramByName(QStringLiteral("AKCIO")).setValue(QString(action));
        if (row) {
            q.paramByName(QStringLiteral("MEZO")).setValue(row->field);
            // An insert has no old value: NULL, not an empty text.
            bind(q, QStringLiteral("MIROL"), row->oldValue.isEmpty() ? QVariant() : QVariant(row->oldValue),
                 DataType::Memo);
            bind(q, QStringLiteral("MIRE"), row->newValue.isEmpty() ? QVariant() : QVariant(row->newValue),
                 DataType::Memo);
        }
        q.execSql();
    };
    // A delete leaves a single row naming just the key. Its list of fields is empty, so the loop
    // below adds nothing.
    if (action == QLatin1Char('D'))
        run(nullptr);
    for (const AuditRow& r : rows)
        run(&r);
    q.close();
}

// Runs a data statement and its audit inside one transaction: both are stored, or neither.
// Returns the rows the statement affected; anything but one is taken back.
qint64 runWithAudit(Query& statement, const std::function<void()>& audit,
                    const std::function<qint64()>& run = {}) {
    Connection* c = statement.connection();
    // When the caller already has a transaction open, this function joins it and leaves both
    // commit and rollback to whoever started it.
    const bool own = !c->inTransaction();
    if (own)
        c->startTransaction();
    try {
        // The optional run replaces execSql for statements that return rows, and must itself
        // deliver the number of affected rows.
        const qint64 rows = run ? run() : statement.execSql();
        // The audit is written before the commit, so an error in it reaches the catch block and
        // takes the data change back too.
        if (rows == 1)
            audit();
        if (own) {
            if (rows == 1)
                c->commit();
            else
                c->rollback();
        }
        return rows;
    } catch (...) {
        // The transaction is asked again because the exception may arrive when it has already
        // ended, for instance out of the commit.
        if (own && c->inTransaction())
            c->rollback();
        throw;
    }
}

QString insertText(const QString& table, const QStringList& columns) {
    // With no column to set, the row consists of defaults alone, and MySQL spells that differently
    // from the other engines.
    if (columns.isEmpty())
        return isMySql()
                   ? QStringLiteral("INSERT INTO ") + sqlName(table) + QStringLiteral(" () VALUES ()")
                   : QStringLiteral("INSERT INTO ") + sqlName(table) + QStringLiteral(" DEFAULT VALUES");
    QStringList names, params;
    for (const QString& c : columns) {
        names << sqlName(c);
        params << QLatin1Char(':') + c;
    }
    return QStringLiteral("INSERT INTO ") + sqlName(table) + QStringLiteral(" (") +
           names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
           params.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Collects the form's values first and then builds its own INSERT from those that are not NULL;
// the prepared insert only supplies parameter names and the database. A ConvertError from
// TypedValue leaves the function before any transaction is started.
bool postInsert(const QString& table, Query& select, Query& insert, const QStringList& keys,
                const RecordFields& fields) {
    // Columns left NULL are left out of the statement, so their DEFAULT applies.
    QStringList columns;
    QVariantList values;
    std::vector<DataType> types;
    std::vector<AuditRow> audit;
    for (const Param& p : insert.params()) {
        const Field* column = select.findField(p.name);
        const auto in = fields.input(p.name);
        if (!column || !in)
            continue;
        // A memo is stored exactly as typed and only a truly empty one is NULL, whereas an edit
        // holding only blanks becomes NULL through TypedValue.
        const QVariant v = in->isMemo ? (in->text.isEmpty() ? QVariant() : QVariant(in->text))
                                      : TypedValue(*column, in->text);
        if (!v.isValid())
            continue;
        columns << column->fieldName();
        values << v;
        types.push_back(column->dataType());
        if (!in->text.trimmed().isEmpty())
            audit.push_back({column->fieldName(), QString(), in->isMemo ? in->text : in->text.trimmed()});
    }
    QStringList keyValues;
    bool keyFromServer = false;
    for (const QString& k : keys) {
        // Looks the key up among the columns being written. One that was left empty gets an empty
        // text for now and marks the key as still to come from the server.
        qsizetype i = -1;
        for (qsizetype c = 0; c < columns.size(); ++c)
            if (columns[c].compare(k, Qt::CaseInsensitive) == 0)
                i = c;
        keyValues << (i >= 0 ? valueText(values[i]) : QString());
        keyFromServer = keyFromServer || i < 0;
    }
    // A key left to a trigger or an identity comes back from Firebird, so the audit rows name
    // the row that was really stored.
    keyFromServer = keyFromServer && workingEngine() == EngineKind::InterBase;
    Query q(QStringLiteral("qi_post"), insert.databaseName());
    QString sql = insertText(table, columns);
    if (keyFromServer) {
        QStringList names;
        for (const QString& k : keys)
            names << sqlName(k);
        sql += QStringLiteral(" RETURNING ") + names.join(QStringLiteral(", "));
    }
    q.setSql(sql);
    for (int i = 0; i < columns.size(); ++i)
        bind(q, columns[i], values[i], types[size_t(i)]);
    // RETURNING delivers a result row, so the statement is opened and the rows read count as the
    // affected ones. With the keys ID and KOD and only KOD typed as "A1", keyValues goes from ""
    // and "A1" to, say, "57" and "A1".
    auto runReturning = [&]() -> qint64 {
        q.open();
        const qint64 n = q.recordCount();
        if (n == 1)
            for (int i = 0; i < keys.size() && i < q.fieldCount(); ++i)
                keyValues[i] = q.field(i)->asString();
        q.close();
        return n;
    };
    qint64 rows = 0;
    try {
        // The audit lambda holds keyValues by reference and runs after the statement, so it sees
        // the keys RETURNING has just filled in.
        rows = runWithAudit(
            q, [&] { writeAudit(q.databaseName(), table, KeyText(keyValues), QLatin1Char('I'), audit); },
            keyFromServer ? std::function<qint64()>(runReturning) : std::function<qint64()>());
    } catch (const EngineError&) {
        // An engine error is treated like an insert that stored nothing, so both end in the same
        // message.
        rows = 0;
    }
    if (rows != 1) {
        ui().information(QCoreApplication::translate("Framework", "Nem sikerült az új adat felvitel."));
        return false;
    }
    return true;
}

// Binds each parameter of the UPDATE from the row or the form, gathering the audit rows on the
// way, and then runs it. A ConvertError goes to the caller before the statement is run.
bool postUpdate(const QString& table, Query& select, Query& update, const QStringList& keys,
                const RecordFields& fields) {
    std::vector<AuditRow> audit;
    QStringList keyValues;
    for (Param& p : update.params()) {
        // OLD_ parameters come from the row as it was read, not from the form, so the condition
        // still finds the row when the user has changed its key.
        if (p.name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
            const Field* column = select.fieldByName(p.name.mid(4));
            bind(update, p.name, CurrentValue(select, *column), column->dataType());
            continue;
        }
        const Field* column = select.fieldByName(p.name);
        const auto in = fields.input(p.name);
        QVariant value;
        if (!in || !in->changed) {
            // Untouched fields keep the row's value exactly, whatever the form shows of it.
            value = CurrentValue(select, *column);
        } else if (in->isMemo) {
            value = in->text.isEmpty() ? QVariant() : QVariant(in->text);
            audit.push_back({column->fieldName(), column->asString(), in->text});
        } else {
            value = TypedValue(*column, in->text);
            // The value is bound even if the user retyped the same text, but an audit row is made
            // only when the trimmed texts differ.
            if (in->text.trimmed() != in->shownText.trimmed())
                audit.push_back({column->fieldName(), in->shownText.trimmed(), in->text.trimmed()});
        }
        bind(update, p.name, value, column->dataType());
    }
    // Read after binding from the plain key parameters, so the audit carries the new key: changing
    // a key from A to B is logged under B.
    for (const QString& k : keys) {
        const Param* p = update.findParam(k);
        keyValues << (p ? valueText(p->value) : QString());
    }
    qint64 rows = 0;
    try {
        rows = runWithAudit(update, [&] {
            // An update that changed no audited text still runs, but leaves no trace in DOKU.
            if (!audit.empty())
                writeAudit(update.databaseName(), table, KeyText(keyValues), QLatin1Char('U'), audit);
        });
    } catch (const EngineError&) {
        rows = 0;
    }
    if (rows == 1)
        return true;
    if (rows > 1) {
        ui().information(QCoreApplication::translate(
            "Framework", "A módosítás egynél több sort érintett volna, ezért nem történt meg.\n"
                         "A tábla sorai nem különböztethetők meg egymástól."));
        return false;
    }
    if (ui().confirm(QCoreApplication::translate(
            "Framework", "Nem sikerült a módosítás.\n"
                         "Valaki törölte a tételt, vagy átírta a kulcsot vagy egyéb hiba történt.\n"
                         "Mindenképpen tárolni akarja a módosításait?")))
        ui().information(QCoreApplication::translate("Framework", "Javítsa a hibás adatokat!"));
    return false;
}
} // namespace

bool PostRecord(const QString& table, Query& select, Query& update, Query& insert, const QStringList& keys,
                EditState state, const RecordFields& fields) {
    switch (state) {
    case EditState::Insert:
        return postInsert(table, select, insert, keys, fields);
    case EditState::Update:
        return postUpdate(table, select, update, keys, fields);
    // Browse has nothing to store and returns false without a message.
    default:
        return false;
    }
}

// Engine errors are not caught here, unlike in PostRecord: runWithAudit rolls back its own
// transaction and the exception goes on to the caller.
bool DeleteRecord(const QString& table, Query& select, Query& del, const QStringList& keys) {
    if (select.recNo() < 0)
        return false;
    // The DELETE's parameters are named after columns, so each takes the current row's value; with
    // no keys defined that covers the whole row.
    for (Param& p : del.params()) {
        const Field* column = select.fieldByName(p.name);
        bind(del, p.name, CurrentValue(select, *column), column->dataType());
    }
    // The key text is put together before the delete runs, from the row still held by the select.
    QStringList keyValues;
    for (const QString& k : keys)
        keyValues << valueText(CurrentValue(select, *select.fieldByName(k)));
    const qint64 rows = runWithAudit(
        del, [&] { writeAudit(del.databaseName(), table, KeyText(keyValues), QLatin1Char('D'), {}); });
    if (rows == 1)
        return true;
    // More than one row means the conditions do not single out the record; none means the row no
    // longer matches the values that were read.
    if (rows > 1)
        ui().information(QCoreApplication::translate(
            "Framework", "A törlés egynél több sort érintett volna, ezért nem történt meg.\n"
                         "A tábla sorai nem különböztethetők meg egymástól."));
    else
        ui().information(QCoreApplication::translate(
            "Framework", "A tétel már nincs meg: valaki törölte vagy átírta a kulcsát."));
    return false;
}
