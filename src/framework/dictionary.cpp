/*
 * Fills form fields and their descriptions from dictionary tables, and resolves filter and default
 * rules that refer to form fields. The form is reached only through DictionaryForm, whose
 * fieldText gives no value for a field the form lacks. A picked or looked-up row travels as an
 * ASelectedRecord, which ApplyDictionaryRecord writes into the fields. For descriptions,
 * ParseInfoSource splits the source text, InfoLookups runs the query and the joined result goes
 * back to the form. InfoLookups keeps its queries between calls, so one instance should serve many
 * refreshes.
 */
#include "framework/dictionary.h"

#include "common/altproc.h"
#include "engine/connection.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "framework/tdm.h"
#include "schema/catalog.h"

#include <QDate>
#include <QDateTime>
#include <QSet>

namespace {
// Counted after trimming and including the leading "$" or "#" of the alternative.
constexpr int kAlternativeLength = 40;
// Firebird's SQL codes for a text that the column's type cannot hold (checked when the value is
// bound, or when it is compared).
constexpr int kConversionErrors[] = {-303, -413};

// "TABLE" and "REST" of "TABLE.REST", split at the first ".".
bool splitTableDot(const QString& text, QString& table, QString& rest) {
    // Without a dot the outputs stay untouched. Later dots belong to the rest: "T.A.B" gives "T"
    // and "A.B".
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    table = text.left(dot).trimmed();
    rest = text.mid(dot + 1);
    return true;
}

// Throws when the column is missing, so callers test with findField first.
QString currentText(const Query& query, const QString& column) {
    return DictionaryValueText(query.fieldByName(column)->value());
}

// The value of the field after "#" in a DIFOLC rule, or the rule's alternative.
QString fieldReference(const QString& reference, const DictionaryForm& form) {
    // "KOD OR $0" reads field KOD and falls back to "0". The fallback applies only when the form
    // has no such field; a field that exists but is empty gives an empty text.
    const qsizetype orAt = reference.indexOf(QLatin1String(" OR "), 0, Qt::CaseInsensitive);
    const QString field = (orAt < 0 ? reference : reference.left(orAt)).trimmed();
    if (const auto text = form.fieldText(field))
        return *text;
    if (orAt < 0)
        return QString();
    // The 4 skips the length of " OR ".
    const QString alternative = reference.mid(orAt + 4).trimmed().left(kAlternativeLength);
    if (alternative.startsWith(QLatin1Char('$')))
        return alternative.mid(1);
    // A second field reference has no further fallback, and an alternative with neither "$" nor
    // "#" gives an empty text.
    if (alternative.startsWith(QLatin1Char('#')))
        return form.fieldText(alternative.mid(1).trimmed()).value_or(QString());
    return QString();
}
} // namespace

// Everything after the first "#" is taken as a field name, so the reference must end the filter.
// With B holding 5, "WHERE A = #B" becomes "WHERE A = :" plus the parameter name, and 5 is
// returned in params to be bound, not pasted into the SQL.
DictionaryFilter DictionaryFilterFor(const QString& filter, const DictionaryForm& form) {
    DictionaryFilter out;
    out.where = filter;
    const qsizetype hash = filter.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        const QString field = filter.mid(hash + 1).trimmed();
        const auto text = form.fieldText(field);
        // When the form lacks the field, the whole condition is dropped: a parameter without a
        // value could not be run.
        if (!text) {
            out.where.clear();
            return out;
        }
        out.where = filter.left(hash) + QLatin1Char(':') + kDictionaryFilterParam;
        out.params.insert(kDictionaryFilterParam, *text);
    }
    // Only the first "$" is removed, with or without a "#" before it: "A = $5" becomes "A = 5".
    const qsizetype dollar = out.where.indexOf(QLatin1Char('$'));
    if (dollar >= 0)
        out.where.remove(dollar, 1);
    return out;
}

// The first character picks the kind of rule: "$" a literal ("$12" gives "12"), "#" a form field
// with an optional alternative, "@" a value of the session or clock. Any other rule, or an unknown
// "@" name, gives an empty text.
QString DifolcValue(const QString& rule, const DictionaryForm& form) {
    if (rule.startsWith(QLatin1Char('$')))
        return rule.mid(1);
    if (rule.startsWith(QLatin1Char('#')))
        return fieldReference(rule.mid(1), form);
    if (rule.startsWith(QLatin1Char('@'))) {
        const QString name = rule.mid(1).trimmed().toUpper();
        if (name == QLatin1String("FDATE"))
            return TodayText();
        if (name == QLatin1String("FDATETIME"))
            return QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"));
        if (name == QLatin1String("USER"))
            return Tdm::instance() ? Tdm::instance()->sessionUserName : QString();
    }
    return QString();
}

// names and values run in parallel, one entry per rule in SORREND order, and the old contents are
// cleared first. The form is only read here, so a rule that refers to a field sees its text from
// before these defaults are applied.
void DifolcDefaults(const QString& module, const DictionaryForm& form, QStringList& names,
                    QStringList& values) {
    names.clear();
    values.clear();
    Query q(QStringLiteral("q_difolc"));
    q.setSql(QStringLiteral("SELECT MEZO, ERTEK FROM DIFOLC WHERE MODUL = :MODUL ORDER BY SORREND"));
    q.paramByName(QStringLiteral("MODUL")).setValue(module.toUpper());
    q.open();
    for (; !q.eof(); q.next()) {
        names << q.field(0)->asString().trimmed();
        values << DifolcValue(q.field(1)->asString(), form);
    }
}

// The text form that fields, descriptions and list codes share. Dates have a fixed pattern, so 5
// March 2024 is "2024.03.05" whatever the locale, and NULL is an empty text.
QString DictionaryValueText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toString();
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy.MM.dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        break;
    }
    const QString text = VariantToText(value);
    // Where VariantToText yields nothing, Qt's own conversion is tried before the value is given
    // up as empty.
    return text.isEmpty() && value.canConvert<QString>() ? value.toString() : text;
}

// row is cleared at once, so it is empty whenever the result is false. The table and column names
// are joined into the SQL because names cannot be parameters; only the value is bound. Of a spec
// such as "CUST,FORM" just the table part is used. If several rows match, the first one is taken.
bool LookupDictionaryValue(const QString& value, const QString& tableSpec, const QString& column,
                           ASelectedRecord& row) {
    row.clear();
    if (value.isEmpty())
        return false;
    Query q(QStringLiteral("q_szotar"));
    q.setSql(QStringLiteral("SELECT * FROM ") + SplitTableModule(tableSpec).table +
             QStringLiteral(" WHERE ") + column.trimmed() + QStringLiteral(" = :VALUE"));
    q.paramByName(QStringLiteral("VALUE")).setValue(value);
    try {
        q.open();
    } catch (const EngineError& e) {
        // A code that a numeric key column cannot hold is simply not in the dictionary.
        for (const EngineErrorEntry& entry : e.entries())
            for (int code : kConversionErrors)
                if (entry.nativeCode == code)
                    return false;
        // Other database errors go on to the caller, so a failed query is not mistaken for an
        // unknown code.
        throw;
    }
    if (q.isEmpty())
        return false;
    for (int i = 0; i < q.fieldCount(); ++i) {
        const Field* f = q.field(i);
        row.push_back({f->fieldName(), GenericTypeName(f->dataType()), f->value()});
    }
    return true;
}

// Searches from the end, so with columns A, B, A the name A gives index 2. The comparison is
// case-sensitive; -1 means not found.
int FindSelectedField(const ASelectedRecord& row, const QString& field) {
    for (int i = int(row.size()) - 1; i >= 0; --i)
        if (row[size_t(i)].fieldName == field)
            return i;
    return -1;
}

// An unknown column and a NULL value both give an empty text; use FindSelectedField to tell them
// apart.
QString SelectedFieldText(const ASelectedRecord& row, const QString& field) {
    if (field.isEmpty())
        return QString();
    const int i = FindSelectedField(row, field);
    return i < 0 ? QString() : DictionaryValueText(row[size_t(i)].value);
}

// The trimming matters: ApplyDictionaryRecord compares the column names and the "+" exactly, and
// padded CHAR values would not match.
std::vector<PanelMapping> ReadPanelMappings(const QString& panel) {
    std::vector<PanelMapping> out;
    Query q(QStringLiteral("q_pvezerlo"));
    q.setSql(QStringLiteral("SELECT SZOTMEZO, QMEZO, SZOTMEZO2, MUVELET FROM PVEZERLO WHERE PANEL = :PANEL"));
    q.paramByName(QStringLiteral("PANEL")).setValue(panel);
    q.open();
    for (; !q.eof(); q.next())
        out.push_back({q.field(0)->asString().trimmed(), q.field(1)->asString().trimmed(),
                       q.field(2)->asString().trimmed(), q.field(3)->asString().trimmed()});
    return out;
}

// "#NAME" refers to a column of the current row, with at most 20 characters read after the "#".
// Otherwise the form is TABLE.EXPR,KEYS=FIELDS: "CUST.NAME@N,ID+SITE=CID+CSITE" gives table CUST,
// expression "NAME N", result column N, keys ID and SITE, and fields CID and CSITE.
InfoSource ParseInfoSource(const QString& source) {
    InfoSource s;
    if (source.startsWith(QLatin1Char('#'))) {
        s.kind = InfoSource::Column;
        s.column = source.mid(1, 20).trimmed();
        return s;
    }
    // Each separator is searched for behind the one before it, so the expression ends at the first
    // comma after the dot and cannot contain one itself.
    const qsizetype dot = source.indexOf(QLatin1Char('.'));
    const qsizetype comma = source.indexOf(QLatin1Char(','), dot + 1);
    const qsizetype equals = source.indexOf(QLatin1Char('='), comma + 1);
    if (dot < 0 || comma < 0 || equals < 0)
        return s;
    s.table = source.left(dot).trimmed();
    const QString selected = source.mid(dot + 1, comma - dot - 1);
    const qsizetype at = selected.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        // "EXPR@NAME" selects the expression under the result column's name.
        s.expression = QString(selected).replace(QLatin1Char('@'), QLatin1Char(' ')).trimmed();
        s.resultColumn = selected.mid(at + 1).trimmed();
    } else {
        s.expression = selected.trimmed();
        s.resultColumn = s.expression;
    }
    for (const QString& k : source.mid(comma + 1, equals - comma - 1).split(QLatin1Char('+')))
        s.keys << k.trimmed();
    for (const QString& f : source.mid(equals + 1).split(QLatin1Char('+')))
        s.fields << f.trimmed();
    // Keys and fields are paired by position, so their counts must match and none may be blank. A
    // fresh InfoSource is returned so that no half-filled source gets out.
    if (s.table.isEmpty() || s.expression.isEmpty() || s.keys.size() != s.fields.size() ||
        s.keys.contains(QString()) || s.fields.contains(QString()))
        return InfoSource{};
    s.kind = InfoSource::Lookup;
    return s;
}

// Defined here because destroying the queries held by unique_ptr needs the full definition of
// Query.
InfoLookups::InfoLookups() = default;
InfoLookups::~InfoLookups() = default;

QStringList InfoLookups::lookup(const InfoSource& source, const QVariantList& keyValues) {
    // The key is made of what shapes the SQL, not of the key values, so look-ups that differ only
    // in values reuse one query.
    const QString key = source.table + QLatin1Char('\n') + source.expression + QLatin1Char('\n') +
                        source.keys.join(QLatin1Char('+'));
    std::unique_ptr<Query>& q = m_queries[key];
    if (!q) {
        q = std::make_unique<Query>(QStringLiteral("q_info"));
        QStringList conditions;
        for (qsizetype i = 0; i < source.keys.size(); ++i)
            conditions << source.keys[i] + QStringLiteral(" = :K%1").arg(i);
        q->setSql(QStringLiteral("SELECT ") + source.expression + QStringLiteral(" FROM ") + source.table +
                  QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")));
    }
    // Parameters are named K0, K1 and so on, as in the conditions. A key without a value is bound
    // as NULL, which "=" never matches.
    for (qsizetype i = 0; i < source.keys.size(); ++i)
        q->paramByName(QStringLiteral("K%1").arg(i))
            .setValue(i < keyValues.size() ? keyValues[i] : QVariant());
    q->open();
    QStringList values;
    if (q->fieldCount() > 0) {
        // A computed expression without "@NAME" may have no column of that name in the result; the
        // query selects one expression, so the first column is used.
        const Field* f = q->findField(source.resultColumn);
        if (!f)
            f = q->field(0);
        for (qsizetype r = 0; r < q->recordCount(); ++r)
            values << DictionaryValueText(f->valueAt(r));
    }
    // The query is closed but kept in m_queries, ready for the next values.
    q->close();
    return values;
}

// Works in two ways: without param4 the row fills the one field param1, with param4 the PVEZERLO
// mappings of that panel spread the row over several fields. Fields that are missing or read-only
// are not written.
void ApplyDictionaryRecord(const ButtonParams& button, const ASelectedRecord& row, DictionaryForm& form) {
    if (button.param4.trimmed().isEmpty()) {
        if (!form.fieldText(button.param1) || form.fieldReadOnly(button.param1))
            return;
        // param6 names the column to take; KOD is used when it is blank.
        const QString value = SelectedFieldText(
            row, button.param6.trimmed().isEmpty() ? QStringLiteral("KOD") : button.param6.trimmed());
        if (button.param3 != 999) {
            form.setFieldText(button.param1, value);
            return;
        }
        // A list of codes: each picked code is added once.
        const QString text = *form.fieldText(button.param1);
        if (text.contains(value))
            return;
        // An empty list takes the code alone, so there is no leading comma: "A" gives "A", and
        // picking "B" next gives "A,B".
        form.setFieldText(button.param1, text.trimmed().isEmpty() ? value : text + QLatin1Char(',') + value);
        return;
    }
    for (const PanelMapping& m : ReadPanelMappings(button.param4.trimmed())) {
        const int index = FindSelectedField(row, m.szotmezo);
        QString valueText;
        if (index >= 0 && form.fieldText(m.qmezo) && !form.fieldReadOnly(m.qmezo)) {
            valueText = DictionaryValueText(row[size_t(index)].value);
            form.setFieldText(m.qmezo, valueText);
        }
        QString table, expression;
        // A "+" mapping also fetches a description. With szotmezo2 "CUST.NAME" and qmezo "CID" it
        // selects NAME from CUST by the code just written and puts the text into PF1_CID.
        if (m.muvelet != QLatin1String("+") || !splitTableDot(m.szotmezo2, table, expression))
            continue;
        Query q(QStringLiteral("q_pvezinfo"));
        q.setSql(QStringLiteral("SELECT ") + expression + QStringLiteral(" AS INFO FROM ") + table +
                 QStringLiteral(" WHERE KOD = :KOD"));
        q.paramByName(QStringLiteral("KOD")).setValue(valueText);
        q.open();
        const QString info = q.isEmpty() ? QString() : DictionaryValueText(q.field(0)->value());
        const QString name = QStringLiteral("PF1_") + m.qmezo;
        if (form.infoSource(name))
            form.setInfoText(name, info);
    }
}

// Refreshes the description of one field from the texts now on the form, unlike RefreshInfoTexts,
// which reads the query's row. Sources of the Column kind are left alone, as they depend on that
// row.
void RefreshInfoText(const ButtonParams& button, DictionaryForm& form, InfoLookups& lookups) {
    const QString name = QStringLiteral("PF1_") + button.param1;
    const auto source = form.infoSource(name);
    const auto text = form.fieldText(button.param1);
    if (!source || !text)
        return;
    const InfoSource s = ParseInfoSource(*source);
    if (s.kind != InfoSource::Lookup)
        return;
    // Cleared before the query runs, so a failing look-up does not leave the old description
    // beside the new code.
    form.setInfoText(name, QString());
    QVariantList keys;
    // With a single key the button's own field supplies the value, whichever field the source
    // names. With several, each field is read from the form and a missing one counts as empty.
    if (s.keys.size() == 1)
        keys << *text;
    else
        for (const QString& f : s.fields)
            keys << form.fieldText(f).value_or(QString());
    form.setInfoText(name, lookups.lookup(s, keys).join(QStringLiteral(", ")));
}

namespace {
// The look-ups of one row share one transaction: on their own, each would start and commit one,
// and a commit costs a write to the database file.
class LookupTransaction {
public:
    // Takes part only when the connection is open and no transaction is running. With a null
    // connection or a transaction begun elsewhere m_own stays false, and neither finish nor the
    // destructor touches it.
    explicit LookupTransaction(Connection* c) : m_connection(c) {
        m_own = c && c->connected() && !c->inTransaction();
        if (m_own)
            c->startTransaction();
    }
    ~LookupTransaction() {
        // Only after a failed look-up, whose error is on its way to the user: nothing was changed,
        // and a failing rollback must not replace that error.
        if (m_own && m_connection->inTransaction()) {
            // An exception leaving a destructor while another is being handled would end the
            // program.
            try {
                m_connection->rollback();
            } catch (...) {
            }
        }
    }
    // Must be called after the last look-up; without it the destructor rolls the transaction back.
    void finish() {
        if (m_own)
            m_connection->commit();
    }

private:
    // Not owned; it has to outlive this object.
    Connection* m_connection;
    bool m_own = false;
};

QString infoTextOfRow(const InfoSource& s, const Query& query, InfoLookups& lookups) {
    // A missing column gives an empty text here, whereas a missing key field of a look-up throws
    // through fieldByName.
    if (s.kind == InfoSource::Column)
        return query.findField(s.column) ? currentText(query, s.column) : QString();
    QVariantList keys;
    for (const QString& f : s.fields) {
        const Field* field = query.fieldByName(f);
        // One key: no description for an empty code. Several: an empty part is compared as such.
        if (field->isNull() && s.fields.size() == 1)
            return QString();
        // NULL is turned into an empty string because "= NULL" would match no row.
        keys << (field->isNull() ? QVariant(QString()) : field->value());
    }
    // Blank and repeated values are left out and the order of first appearance is kept: "A", "",
    // "B", "A" gives "A, B".
    QStringList distinct;
    QSet<QString> seen;
    for (const QString& v : lookups.lookup(s, keys))
        if (!v.isEmpty() && !seen.contains(v)) {
            seen.insert(v);
            distinct << v;
        }
    return distinct.join(QStringLiteral(", "));
}
} // namespace

// Works in two passes: the first clears every text and collects the usable sources, the second
// fills them inside one transaction. Without a current row the texts just stay empty and no query
// runs.
void RefreshInfoTexts(DictionaryForm& form, const Query& query, InfoLookups& lookups) {
    const bool hasRow = query.active() && query.recNo() >= 0;
    std::vector<std::pair<QString, InfoSource>> sources;
    bool anyLookup = false;
    for (const QString& name : form.infoTextNames()) {
        form.setInfoText(name, QString());
        const InfoSource s = ParseInfoSource(form.infoSource(name).value_or(QString()));
        if (!hasRow || s.kind == InfoSource::Invalid)
            continue;
        anyLookup = anyLookup || s.kind == InfoSource::Lookup;
        sources.emplace_back(name, s);
    }
    if (sources.empty())
        return;
    // Column sources need no query, so a form with only those passes null and starts no
    // transaction.
    LookupTransaction transaction(anyLookup ? query.connection() : nullptr);
    for (const auto& [name, s] : sources)
        form.setInfoText(name, infoTextOfRow(s, query, lookups));
    // If a look-up throws, this line is skipped and the destructor rolls back; the texts not yet
    // reached stay empty from the first pass.
    transaction.finish();
}
