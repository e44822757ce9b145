/*
 * Turns the marks, sort numbers and conditions set on a table's fields into a SELECT, and opens
 * statements that only read. FillFields has to run first: it sets the table name that goes into
 * the SQL and loads the rows that the cell actions index. Those actions keep marks and sort
 * numbers free of gaps, with the two counters holding the highest in use. Generate walks the same
 * conditions twice, once binding values as parameters and once quoting them for display. Its lines
 * and parameters have the form OpenReadingStatement takes.
 */
#include "framework/listbuildercore.h"

#include "common/sqlnames.h"
#include "engine/engineerror.h"
#include "schema/catalog.h"

#include <QCoreApplication>
#include <algorithm>

namespace {
// The first four characters of item double as the operator's code, so a reworded item must still
// begin with it, padded with blanks. sqlOperator is null where conditionTail writes the SQL
// itself.
struct OperatorInfo {
    const char* item;
    const char* sqlOperator; // comparisons: the operator itself
};

// The order is that of ListOperator.
const OperatorInfo kOperators[] = {
    {QT_TRANSLATE_NOOP("Framework", "=    egyenlő"), "="},
    {QT_TRANSLATE_NOOP("Framework", ">    nagyobb"), ">"},
    {QT_TRANSLATE_NOOP("Framework", ">=  nagyobb, vagy egyenlő"), ">="},
    {QT_TRANSLATE_NOOP("Framework", "<    kisebb"), "<"},
    {QT_TRANSLATE_NOOP("Framework", "<=  kisebb, vagy egyenlő"), "<="},
    {QT_TRANSLATE_NOOP("Framework", "<>  nem egyenlő"), "<>"},
    {QT_TRANSLATE_NOOP("Framework", "%t% szöveget tartalmaz bárhol"), nullptr},
    {QT_TRANSLATE_NOOP("Framework", "%t   szöveg vége"), nullptr},
    {QT_TRANSLATE_NOOP("Framework", "t%   szöveg kezdete"), nullptr},
    {QT_TRANSLATE_NOOP("Framework", "[]    tól - ig"), nullptr},
    {QT_TRANSLATE_NOOP("Framework", "null érték nélkül"), nullptr},
};

// Relies on the six comparisons standing first in ListOperator; an operator inserted before
// NotEqual would be taken for one and needs an sqlOperator.
bool isComparison(ListOperator op) {
    return op <= ListOperator::NotEqual;
}

// The pattern a LIKE operator matches.
QString likePattern(const ListCondition& c) {
    switch (c.op) {
    case ListOperator::Contains:
        return QLatin1Char('%') + c.value + QLatin1Char('%');
    case ListOperator::EndsWith:
        return QLatin1Char('%') + c.value;
    // Only StartsWith gets here, as conditionTail asks for a pattern after isLike. For the value
    // "ab" the three patterns are "%ab%", "%ab" and "ab%".
    default:
        return c.value + QLatin1Char('%');
    }
}

bool isLike(ListOperator op) {
    return op == ListOperator::Contains || op == ListOperator::EndsWith || op == ListOperator::StartsWith;
}

// The text after the column: with literals (valueOf quotes them) or with parameter markers.
QString conditionTail(const ListCondition& c, const std::function<QString(const QString&)>& valueOf) {
    if (isComparison(c.op))
        return QLatin1Char(' ') + QLatin1String(kOperators[int(c.op)].sqlOperator) + QLatin1Char(' ') +
               valueOf(c.value);
    if (isLike(c.op))
        return QStringLiteral(" like ") + valueOf(likePattern(c));
    // The low end is fetched in its own statement because C++ does not fix the order in which the
    // operands of + are evaluated; in one expression the upper end could become P1.
    if (c.op == ListOperator::Between) {
        // One after the other: parameters are numbered in the order valueOf sees them.
        const QString low = valueOf(c.value);
        return QStringLiteral(" between ") + low + QStringLiteral(" and ") + valueOf(c.value2);
    }
    return QStringLiteral(" is null");
}

// The word that joins a condition to the one before it on the same field.
QString joinWord(const ListCondition& c) {
    // Exclusions need "and": "<> 1 or <> 2" would let both 1 and 2 through. Other conditions add
    // alternatives, as in "= 1 or = 2".
    return c.op == ListOperator::NotEqual ? QStringLiteral("and") : QStringLiteral("or");
}

// Position counted from 1, so "9" gives 9 and "A" gives 10; a text outside the alphabet gives 0.
// Callers skip empty marks first, since a search for an empty string succeeds at index 0 and would
// look like mark "1".
int markPosition(const QString& mark) {
    return int(ListBuilderCore::MarkAlphabet().indexOf(mark)) + 1;
}

QString quoted(const QString& text) {
    return sqlStringLiteral(text);
}

// The field's conditions as one group; with several, in brackets so that the connective to the
// other fields applies to the whole group.
QString conditionGroup(const QString& name, const ListField& f,
                       const std::function<QString(const QString&)>& valueOf) {
    QString text;
    for (qsizetype i = 0; i < f.conditions.size(); ++i) {
        const ListCondition& c = f.conditions[i];
        if (i > 0)
            text += QLatin1Char(' ') + joinWord(c) + QLatin1Char(' ');
        text += name + conditionTail(c, valueOf);
    }
    // SQL binds "and" tighter than "or", so two values on one field become "(T.A = :P1 or T.A =
    // :P2)" before another field's group is joined on.
    return f.conditions.size() > 1 ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}
} // namespace

const QString& ListBuilderCore::MarkAlphabet() {
    static const QString alphabet = QStringLiteral("123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    return alphabet;
}

QStringList ListBuilderCore::OperatorItems() {
    QStringList items;
    for (const auto& o : kOperators)
        items << QCoreApplication::translate("Framework", o.item);
    return items;
}

// Cut from the untranslated item, so the code stays the same in every interface language: ">=
// nagyobb" gives ">=  " and, trimmed, ">=".
QString ListBuilderCore::OperatorCode(ListOperator op) {
    return QString::fromUtf8(kOperators[int(op)].item).left(4).trimmed();
}

void ListBuilderCore::FillFields(const QString& table) {
    tableName = table;
    fields.clear();
    // The counters must go back with the rows, otherwise the first mark on the new table would not
    // be "1".
    markCounter = sortCounter = 0;
    castParameters = workingEngine() == EngineKind::InterBase;
    if (TableExists(QStringLiteral("VEZERLO"))) {
        Query q_mazsidef(QStringLiteral("q_mazsidef"));
        q_mazsidef.setTrimFixedChar(true);
        // "button is null" is asked for separately because a null compared with <> is neither true
        // nor false, and such rows would drop out.
        q_mazsidef.setSql(
            QStringList{QStringLiteral("Select SORREND, MEGNEVEZES, MEZO"), QStringLiteral("  from VEZERLO"),
                        QStringLiteral(" where (BUTTON <> 'MEMO' or button is null) and (MODUL = :TABLA)"),
                        QStringLiteral("Order By SORREND")});
        q_mazsidef.paramByName(QStringLiteral("TABLA")).setValue(table);
        q_mazsidef.open();
        for (q_mazsidef.first(); !q_mazsidef.eof(); q_mazsidef.next()) {
            ListField f;
            f.label = q_mazsidef.fieldByName(QStringLiteral("MEGNEVEZES"))->asString();
            f.column = q_mazsidef.fieldByName(QStringLiteral("MEZO"))->asString().trimmed();
            fields.push_back(f);
        }
    }
    if (!fields.empty())
        return;
    Query q_tmp(QStringLiteral("q_tmp"));
    q_tmp.setParamCheck(false);
    // The condition is never true, so no rows come back, but the result still describes the
    // table's columns. The table name is joined in as text because a parameter can stand only for
    // a value.
    q_tmp.setSql(QStringLiteral("Select * From ") + table + QStringLiteral(" where 1=2"));
    q_tmp.open();
    for (int i = 0; i < q_tmp.fieldCount(); ++i) {
        ListField f;
        f.label = f.column = q_tmp.field(i)->fieldName();
        fields.push_back(f);
    }
}

void ListBuilderCore::ToggleMark(int row) {
    ListField& f = fields[size_t(row)];
    const QString& alphabet = MarkAlphabet();
    if (f.mark.trimmed().isEmpty()) {
        // Every mark is in use: a further one would repeat the last and make the order ambiguous.
        if (markCounter >= alphabet.size())
            return;
        ++markCounter;
        f.mark = alphabet.at(markCounter - 1);
        return;
    }
    // Closes the gap the removed mark leaves. With 1, 2 and 3 in use, removing 2 turns 3 into 2
    // and sets the counter to 2, so the next field marked gets 3.
    const int removed = markPosition(f.mark);
    f.mark.clear();
    int highest = 0;
    for (ListField& other : fields) {
        if (other.mark.isEmpty())
            continue;
        int p = markPosition(other.mark);
        if (p > removed)
            other.mark = alphabet.at(--p - 1);
        highest = std::max(highest, p);
    }
    markCounter = highest;
}

void ListBuilderCore::ToggleSort(int row) {
    ListField& f = fields[size_t(row)];
    if (f.sortNumber == 0) {
        f.sortNumber = ++sortCounter;
        return;
    }
    const int removed = f.sortNumber;
    // Cleared before the loop so that this row neither moves nor counts towards the highest
    // number; unsorted rows hold 0 and are never above the removed one.
    f.sortNumber = 0;
    int highest = 0;
    for (ListField& other : fields) {
        if (other.sortNumber > removed)
            --other.sortNumber;
        highest = std::max(highest, other.sortNumber);
    }
    sortCounter = highest;
}

// An empty connective already counts as "and" in Generate, so the first toggle only makes it
// explicit and the second one changes the statement.
void ListBuilderCore::ToggleConnective(int row) {
    QString& c = fields[size_t(row)].connective;
    if (c.isEmpty() || c == u"or")
        c = QStringLiteral("and");
    else if (c == u"and")
        c = QStringLiteral("or");
}

void ListBuilderCore::AddCondition(int row, const ListCondition& condition) {
    ListField& f = fields[size_t(row)];
    ListCondition c = condition;
    c.value = c.value.trimmed();
    c.value2 = c.value2.trimmed();
    f.conditions << c;
    // Each added condition sets the connective back to "and", even if "or" had been chosen for the
    // field.
    f.connective = QStringLiteral("and");
}

void ListBuilderCore::ClearConditions(int row) {
    fields[size_t(row)].conditions.clear();
}

void ListBuilderCore::ClearAllConditions() {
    for (ListField& f : fields)
        f.conditions.clear();
}

void ListBuilderCore::NewQuery() {
    for (ListField& f : fields) {
        f.conditions.clear();
        f.mark.clear();
        f.sortNumber = 0;
    }
    markCounter = sortCounter = 0;
}

void ListBuilderCore::RestartCounters() {
    markCounter = sortCounter = 0;
    for (const ListField& f : fields) {
        if (!f.mark.isEmpty())
            markCounter = std::max(markCounter, markPosition(f.mark));
        sortCounter = std::max(sortCounter, f.sortNumber);
    }
}

QString ListBuilderCore::ConditionText(const ListField& field) {
    QString text;
    // Each tail starts with a blank, so the pieces need no further spacing: greater than 5 and not
    // equal to 7 gives "> '5' and <> '7'" once the leading blank is trimmed.
    for (qsizetype i = 0; i < field.conditions.size(); ++i) {
        const ListCondition& c = field.conditions[i];
        if (i > 0)
            text += QLatin1Char(' ') + joinWord(c); // the condition begins with a blank
        text += conditionTail(c, quoted);
    }
    return text.trimmed();
}

QString ListBuilderCore::qualified(const ListField& f) const {
    return tableName + QLatin1Char('.') + f.column;
}

ListStatement ListBuilderCore::Generate() const {
    ListStatement s;
    // These point into fields, which this const method leaves unchanged, so sorting them orders
    // the output without moving the grid's rows.
    std::vector<const ListField*> listed, sorted;
    for (const ListField& f : fields) {
        if (!f.mark.isEmpty())
            listed.push_back(&f);
        if (f.sortNumber > 0)
            sorted.push_back(&f);
    }
    std::stable_sort(listed.begin(), listed.end(), [](const ListField* a, const ListField* b) {
        return markPosition(a->mark) < markPosition(b->mark);
    });
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ListField* a, const ListField* b) { return a->sortNumber < b->sortNumber; });

    QStringList names;
    for (const ListField* f : listed)
        names << qualified(*f);
    s.fieldsText = names.join(QLatin1Char(','));
    s.lines << (names.isEmpty() ? QStringLiteral(" SELECT *") : QStringLiteral(" SELECT ") + s.fieldsText);
    s.lines << QStringLiteral("From ") + tableName;

    // The conditions in grid order, each field's group joined to the earlier ones by the field's
    // connective: the statement means what the grid shows.
    auto bind = [this, &s](const QString& value) {
        // The number comes from the list's size before the append, so names run P1, P2 and so on
        // in the order values are bound.
        const QString name = QStringLiteral("P%1").arg(s.params.size() + 1);
        s.params.append({name, value});
        // The cast is as long as the bound text, wildcards included: "%ab%" gives VARCHAR(4). An
        // empty value still gets length 1, as a VARCHAR of length 0 is not valid.
        if (castParameters)
            return QStringLiteral("CAST(:%1 AS VARCHAR(%2))")
                .arg(name)
                .arg(std::max<qsizetype>(value.size(), 1));
        return QLatin1Char(':') + name;
    };
    QStringList filter;
    for (const ListField& f : fields) {
        if (f.conditions.isEmpty())
            continue;
        // The first group written has nothing before it, so its connective is left out whatever
        // the grid holds.
        const QString join =
            filter.isEmpty()
                ? QString()
                : (f.connective.isEmpty() ? QStringLiteral("and") : f.connective) + QLatin1Char(' ');
        if (filter.isEmpty())
            s.lines << QStringLiteral(" where ");
        // Each call with bind appends to the parameters, so it may run only once per field; the
        // readable copy on the next line uses quoted, which adds none.
        s.lines << join + conditionGroup(qualified(f), f, bind);
        filter << join + conditionGroup(qualified(f), f, quoted);
    }
    s.filterText = filter.join(QLatin1Char(' '));

    if (!sorted.empty())
        s.lines << QStringLiteral(" order by ");
    for (size_t i = 0; i < sorted.size(); ++i) {
        QString e = qualified(*sorted[i]);
        s.orderText += e;
        if (i + 1 < sorted.size()) {
            e += QStringLiteral(" , ");
            s.orderText += QStringLiteral(" , ");
        }
        s.lines << e;
    }
    return s;
}

QStringList ListBuilderCore::DistinctValues(const QString& column, int limit, bool* truncated) const {
    // One row more than shown tells whether there are more; the database stops there, so a
    // column of a million values costs no more than a short one.
    const QString n = QString::number(limit + 1);
    QString select = QStringLiteral("Select Distinct ");
    QString tail;
    // The row limit has a different place in each dialect: before Distinct in InterBase, after it
    // in SQL Server, and behind Order By for the others, which is why tail is added to the last
    // line.
    switch (workingEngine()) {
    case EngineKind::InterBase:
        select = QStringLiteral("Select First ") + n + QStringLiteral(" Distinct ");
        break;
    case EngineKind::SqlServer:
        select = QStringLiteral("Select Distinct Top ") + n + QLatin1Char(' ');
        break;
    case EngineKind::Oracle:
        tail = QStringLiteral(" Fetch First ") + n + QStringLiteral(" Rows Only");
        break;
    case EngineKind::Other:
        tail = QStringLiteral(" Limit ") + n;
        break;
    }
    Query q_tmp(QStringLiteral("q_tmp"));
    q_tmp.setParamCheck(false);
    q_tmp.setTrimFixedChar(true);
    q_tmp.setSql(QStringList{select + column + QStringLiteral(" From ") + tableName,
                             QStringLiteral("Order By ") + column + tail});
    q_tmp.open();
    QStringList values;
    for (q_tmp.first(); !q_tmp.eof() && values.size() < limit; q_tmp.next())
        values << q_tmp.field(0)->asString();
    // values stops at limit and cannot show that more exist, so the row count is compared. With a
    // limit of 1000, 1001 rows are asked for; if all arrive, 1000 are returned and truncated is
    // true.
    if (truncated)
        *truncated = q_tmp.recordCount() > limit;
    return values;
}

bool OpenReadingStatement(Query& query, const QStringList& lines,
                          const QList<QPair<QString, QVariant>>& params) {
    query.setSql(lines);
    // Goes by the parameters the statement names, not by the list, so a value whose marker was
    // edited out is ignored. Names match without regard to case.
    for (Param& p : query.params()) {
        p.clear();
        for (const auto& [name, value] : params)
            if (name.compare(p.name, Qt::CaseInsensitive) == 0)
                p.setValue(value);
    }
    // The type has to be checked between prepare and open, so that a statement of another kind is
    // turned away before it is opened.
    if (query.prepare() != StatementType::Select)
        return false;
    query.open();
    return true;
}
