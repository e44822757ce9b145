/*
 * Turns the choices made in a query builder into lines of SQL, keeping its working state in
 * structures the caller passes in. A condition starts as a ConditionEditor, becomes text in
 * ConditionText, and reaches WHERE either directly through AddConditionLine or by way of a field
 * record that StoreCondition fills and Go reads back. Go rebuilds the SELECT parts from the
 * checked fields and the records, and BuildSelectCommand joins the parts into a command. INSERT,
 * UPDATE and DELETE have their own parts and Build functions. List positions and label texts are
 * shared between functions, so reordering a list affects the code that reads it.
 */
#include "builder/builder.h"

#include "common/sqlnames.h"

#include <QCoreApplication>
#include <algorithm>

namespace builder {

namespace {
// Shared by the chooser's list and the comparisons in AddSelectItem, which have to match to the
// letter.
const QString kDistinct = QStringLiteral("DISTINCT");
const QString kCount = QStringLiteral("COUNT(*)");

// Sets the word borders for containsName: with '_' counted as part of a name, ID is not found
// inside ORDER_ID.
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Typed values become string literals with their own quotes doubled, so O'Neil stays one value.
QString quoted(const QString& value) {
    return sqlStringLiteral(value);
}

// Ignores case and outer blanks but not inner ones, so "A = 1" and "A=1" count as different.
bool sameText(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

bool hasLineEqual(const QStringList& lines, const QString& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return sameText(l, text); });
}

// Copies the non-blank lines of a part; its first copied line gets the keyword.
void copyPart(QStringList& out, const QStringList& lines, const QString& keyword) {
    // Stays true across blank lines, so the keyword lands on the first line with text. A part with
    // nothing but blank lines adds nothing, not even its keyword.
    bool first = true;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        out << (first ? keyword + line : line);
        first = false;
    }
}

// A leading AND / OR joiner of a condition text, as stored or typed: " AND", " OR".
int joinerLength(const QString& text) {
    // The leading blank belongs to the match and to the returned length, so mid() with that length
    // removes the whole joiner.
    if (text.startsWith(QLatin1String(" AND")))
        return 4;
    if (text.startsWith(QLatin1String(" OR")))
        return 3;
    return 0;
}

// The star stands for all fields, alone or as "table.*" in any case. AddSelectItem replaces such a
// line instead of adding to it.
bool isStar(const QString& line, const QString& table) {
    const QString t = line.trimmed();
    return t == QLatin1String("*") ||
           (!table.isEmpty() && t.compare(table + QLatin1String(".*"), Qt::CaseInsensitive) == 0);
}
} // namespace

// An empty entry means no function. DISTINCT and COUNT(*) get their own treatment in
// AddSelectItem; the others are put around the field as a call.
QStringList functionItems() {
    return {QString(),
            kCount,
            QStringLiteral("SUM"),
            QStringLiteral("MIN"),
            QStringLiteral("MAX"),
            kDistinct,
            QStringLiteral("SUBSTR"),
            QStringLiteral("LOWER"),
            QString()};
}

QStringList operatorItems() {
    // The blanks around each word are part of the value, because it is pasted between conditions
    // as it stands and joinerLength looks for the leading one.
    return {QString(), QStringLiteral(" NOT "), QStringLiteral(" AND "), QStringLiteral(" OR ")};
}

// The position of an entry is the kind that ConditionText switches on, and the text before its
// first blank is the operator put into the SQL. Entries therefore can't be moved without changing
// the switch, and a translation has to keep that first part. Stored records hold the label as
// well, so storedKindIndex finds them again just while the wording stays the same.
QStringList conditionKinds() {
    return {QCoreApplication::translate("Builder", "    (nincs)"),
            QCoreApplication::translate("Builder", "=   (egyenlő)"),
            QCoreApplication::translate("Builder", "<>  (nem egyenlő)"),
            QCoreApplication::translate("Builder", "<   (kisebb)"),
            QCoreApplication::translate("Builder", "<=  (kisebb, vagy egyenlő)"),
            QCoreApplication::translate("Builder", ">   (nagyobb)"),
            QCoreApplication::translate("Builder", ">=  (nagyobb, vagy egyenlő)"),
            QCoreApplication::translate("Builder", "()  (tól - ig)"),
            QCoreApplication::translate("Builder", "x%  (szöveg kezdete egyezik)"),
            QCoreApplication::translate("Builder", "%x% (szöveget tartalmaz)"),
            QCoreApplication::translate("Builder", "%x  (szöveg vége egyezik)"),
            QCoreApplication::translate("Builder", "NULL (nincs értéke)"),
            QCoreApplication::translate("Builder", "NOT NULL (van értéke)")};
}

QStringList selectTemplates() {
    return {QStringLiteral("SELECT *"),         QStringLiteral("SELECT"),
            QStringLiteral("SELECT COUNT (*)"), QStringLiteral("SELECT MAX ( )"),
            QStringLiteral("SELECT MIN ( )"),   QStringLiteral("SELECT DISTINCT")};
}

QStringList alterTemplates() {
    // akt_table is a placeholder that QuickTemplateText replaces with the current table, so its
    // spelling has to agree there.
    return {QStringLiteral("ALTER TABLE akt_table ADD"), QStringLiteral("ALTER TABLE akt_table ALTER   TYPE"),
            QStringLiteral("ALTER TABLE akt_table ADD CONSTRAINT")};
}

QString firstLine(const QStringList& lines) {
    return lines.isEmpty() ? QString() : lines.first();
}

// Lines after the first are kept.
void setFirstLine(QStringList& lines, const QString& text) {
    if (lines.isEmpty())
        lines << text;
    else
        lines[0] = text;
}

bool hasNonBlankLine(const QStringList& lines) {
    return std::any_of(lines.begin(), lines.end(), [](const QString& l) { return !l.trimmed().isEmpty(); });
}

QString qualifiedField(const QString& field, const QString& table, bool qualified) {
    return qualified ? table + QLatin1Char('.') + field : field;
}

// Splits at commas outside brackets and quotes: "A,SUBSTR(B,1,2),'x,y'" gives three items. Blanks
// around an item stay, so callers trim or compare with sameText.
QStringList splitItems(const QString& list) {
    QStringList items;
    QString current;
    int depth = 0;
    QChar quote;
    for (const QChar c : list) {
        // A null quote means outside a literal. A doubled quote inside one closes it and opens it
        // again at once, so the text after it is still protected.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            // Held at zero so that a surplus closing bracket doesn't stop later commas from
            // splitting.
            depth = std::max(0, depth - 1);
        } else if (c == QLatin1Char(',') && depth == 0) {
            items << current;
            current.clear();
            continue;
        }
        current += c;
    }
    // The last item has no comma after it. Empty text therefore gives one empty item, not an empty
    // list.
    items << current;
    return items;
}

// Looks for the name as a whole word in any case, trying each occurrence until one has proper
// borders. In "ORDER_ID,ID" the first ID is refused because of the underscore before it, the
// second is accepted. A dot is a border, so NAME is found in "T.NAME". A blank name is not found
// anywhere.
bool containsName(const QString& text, const QString& name) {
    const QString n = name.trimmed();
    if (n.isEmpty())
        return false;
    for (qsizetype at = text.indexOf(n, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(n, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + n.size();
        // A name that itself starts with another character, such as a quote, needs no border on
        // that side.
        const bool startOk = at == 0 || !isNameChar(text.at(at - 1)) || !isNameChar(n.front());
        const bool endOk = end == text.size() || !isNameChar(text.at(end)) || !isNameChar(n.back());
        if (startOk && endOk)
            return true;
    }
    return false;
}

QStringList sortedFieldNames(const QStringList& names) {
    QStringList sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names that differ in case alone fall back to an exact comparison, which gives them a
        // fixed order.
        return c != 0 ? c < 0 : a < b;
    });
    return sorted;
}

// One record per name in the same order; Go pairs fields and records by position, so both lists
// have to be sorted alike.
AFieldarray fieldRecords(const QStringList& names) {
    AFieldarray records;
    records.reserve(names.size());
    for (const QString& name : names)
        records.append(TFieldcondition::forField(name));
    return records;
}

// "<=  (kisebb, vagy egyenlő)" gives "<=", and the first entry, which starts with blanks, gives an
// empty token.
QString conditionToken(const QString& kindText) {
    const qsizetype blank = kindText.indexOf(QLatin1Char(' '));
    return blank < 0 ? kindText : kindText.left(blank);
}

QString ConditionText(const QString& field, const ConditionEditor& editor) {
    const QStringList kinds = conditionKinds();
    // An index outside the list yields empty text, which StoreCondition and AddConditionLine both
    // treat as nothing to add.
    if (editor.kind < 0 || editor.kind >= kinds.size())
        return QString();
    const QString token = conditionToken(kinds.at(editor.kind));
    const QString& v1 = editor.value1;
    switch (editor.kind) {
    case 0:
        return field;
    case kindBetween:
        return field + QLatin1String(" Between ") + quoted(v1) + QLatin1String(" And ") +
               quoted(editor.value2);
    case 8:
    case 9:
    case 10:
        // The value takes the place of the x before quoting, so the percent sign ends up inside
        // the literal: "x%" with O'N gives like 'O''N%'.
        return field + QLatin1String(" like ") + quoted(QString(token).replace(QLatin1Char('x'), v1));
    case 11:
        return field + QLatin1String(" IS NULL");
    case 12:
        return QLatin1String(" not ") + field + QLatin1String(" IS NULL");
    default:
        // The value is written as a string literal whatever the column's type, for example
        // PRICE>='10'.
        return field + token + quoted(v1);
    }
}

bool isJoiner(const QString& op) {
    const QString t = op.trimmed();
    return t.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0 ||
           t.compare(QLatin1String("OR"), Qt::CaseInsensitive) == 0;
}

// Returns false when the condition is blank or already there. The check runs twice because a line
// may be stored bare or with its joiner: first for the condition as given, then for the finished
// line.
bool AddConditionLine(QStringList& lines, const QString& condition, const QString& op) {
    if (condition.trimmed().isEmpty() || hasLineEqual(lines, condition))
        return false;
    QString line = condition;
    // A condition after others must be joined to them, and the first one has nothing to join to.
    if (hasNonBlankLine(lines)) {
        if (isJoiner(op))
            line = op + condition;
        else if (!op.trimmed().isEmpty())
            line = QLatin1String(" AND") + op + condition;
        else
            line = QLatin1String(" AND ") + condition;
    } else if (!op.trimmed().isEmpty() && !isJoiner(op)) {
        // On the first line a NOT is kept, while AND and OR are dropped.
        line = op + condition;
    }
    if (hasLineEqual(lines, line))
        return false;
    lines << line;
    return true;
}

bool StoreCondition(TFieldcondition& record, const QString& field, const ConditionEditor& editor) {
    const QString condition = ConditionText(field, editor);
    if (editor.kind < 0 || condition.isEmpty())
        return false;
    // Adding needs an operator to join with; without one the new condition replaces the old. A='1'
    // followed by " OR " and A='2' is stored as one text with condcount 2.
    if (editor.add && !editor.op.isEmpty()) {
        // Texts longer than the record's field are cut to its length, here and in the assignments
        // below.
        record.condtext = (record.condtext + editor.op + condition).left(TFieldcondition::condtextLength);
        // Stops counting at 255. AddFieldCondition just needs to know whether there are none, one
        // or several.
        if (record.condcount < 255)
            ++record.condcount;
    } else {
        // A replaced condition is one condition again, whatever was stored before.
        record.condtext = condition.left(TFieldcondition::condtextLength);
        record.condcount = 1;
    }
    record.op = editor.op.left(TFieldcondition::operatorLength);
    // Stores the label cut to the field's length; storedKindIndex cuts the labels in the same way
    // before comparing.
    record.condition = conditionKinds().at(editor.kind).left(TFieldcondition::conditionLength);
    record.value1 = editor.value1.left(TFieldcondition::valueLength);
    record.value2 = editor.value2.left(TFieldcondition::valueLength);
    return true;
}

void ClearCondition(TFieldcondition& record) {
    // Everything but the field name goes back to the state of a new record.
    record = TFieldcondition::forField(record.fieldname);
}

// Returns -1 for an empty or unknown label, so the caller can tell "nothing stored" from the first
// entry. storedOperatorIndex differs: it falls back to 0, the empty operator.
int storedKindIndex(const QString& condition) {
    if (condition.isEmpty())
        return -1;
    const QStringList kinds = conditionKinds();
    for (int i = 0; i < kinds.size(); ++i)
        if (kinds.at(i).left(TFieldcondition::conditionLength) == condition)
            return i;
    return -1;
}

int storedOperatorIndex(const QString& op) {
    const int i = static_cast<int>(operatorItems().indexOf(op));
    return i < 0 ? 0 : i;
}

// Moves one field's stored conditions into WHERE as a single line. After other lines, one
// condition becomes " AND A='1'" and several become " AND (A='1' OR A='2')"; without the brackets
// the OR would also split the earlier conditions. A text that brings its own joiner is added as it
// stands.
bool AddFieldCondition(QStringList& where, const TFieldcondition& record) {
    QString text = record.condtext;
    if (record.condcount == 0 || text.trimmed().isEmpty())
        return false;
    const int joiner = joinerLength(text);
    if (hasNonBlankLine(where)) {
        if (joiner == 0)
            text = record.condcount <= 1 ? QLatin1String(" AND ") + text
                                         : QLatin1String(" AND (") + text + QLatin1Char(')');
    } else {
        // The first condition of WHERE joins nothing; several conditions of one field stay
        // together when other fields' conditions are joined after them.
        if (joiner > 0)
            text = text.mid(joiner).trimmed();
        if (record.condcount > 1)
            text = QLatin1Char('(') + text + QLatin1Char(')');
    }
    if (hasLineEqual(where, text))
        return false;
    where << text;
    return true;
}

// Adds a field or a function on it to the first SELECT line and returns false when the same item
// is already there. "A,B" with MAX on B becomes "A,MAX(B) MAX_B": the plain B goes and the
// function form is put at the end.
bool AddSelectItem(QStringList& select, QStringList& expressions, const QString& field,
                   const QString& qualified, const QString& function, const QString& table) {
    QString item = qualified;
    QString line = firstLine(select);
    const bool withFunction = !function.isEmpty();
    if (withFunction) {
        // The plain field gives way to its function form.
        QStringList items = splitItems(line);
        const qsizetype before = items.size();
        items.removeIf([&](const QString& i) { return sameText(i, item); });
        // Rejoined just when something was taken out, so an untouched line keeps its text.
        if (items.size() != before)
            line = items.join(QLatin1Char(','));
        if (function == kDistinct)
            item = kDistinct + QLatin1Char(' ') + item;
        else if (function == kCount)
            item = kCount + QLatin1String(" COUNT_") + field;
        else
            item = function + QLatin1Char('(') + item + QLatin1String(") ") + function + QLatin1Char('_') +
                   field;
    }
    bool placed = true;
    if (line.trimmed().isEmpty() || isStar(line, table)) {
        line = item;
    } else {
        const QStringList items = splitItems(line);
        if (std::any_of(items.begin(), items.end(), [&](const QString& i) { return sameText(i, item); }))
            placed = false;
        else if (function == kDistinct)
            line = item + QLatin1String(", ") + line;
        else
            line = line + QLatin1Char(',') + item;
    }
    // Written back even when the item was not placed, since the plain field may have been removed
    // above. The test avoids putting an empty first line into an empty list.
    if (!select.isEmpty() || !line.isEmpty())
        setFirstLine(select, line);
    if (placed && withFunction) {
        // The alias is cut off at the first blank: "MAX(B) MAX_B" is remembered as "MAX(B)".
        const qsizetype blank = item.indexOf(QLatin1Char(' '));
        const QString expression = blank < 0 ? item : item.left(blank);
        if (!expressions.contains(expression))
            expressions << expression;
    }
    return placed;
}

// Rebuilds GROUP BY from the first SELECT line, clearing the old one first. Without a bracket in
// that line nothing is grouped. "A,T.B X,MAX(C) MAX_C" gives "A,T.B": items with brackets are left
// out and aliases dropped.
void DeriveGroupBy(SelectTexts& texts) {
    texts.groupby.clear();
    const QString line = firstLine(texts.select);
    if (!line.contains(QLatin1Char('(')))
        return;
    QStringList grouped;
    for (const QString& raw : splitItems(line)) {
        QString item = raw.trimmed();
        if (item.contains(QLatin1Char('(')))
            continue;
        if (item.startsWith(kDistinct + QLatin1Char(' '), Qt::CaseInsensitive))
            item = item.mid(kDistinct.size()).trimmed();
        item = item.section(QLatin1Char(' '), 0, 0); // an alias is no grouping column
        // A star names no single column to group by.
        if (item.isEmpty() || item == QLatin1String("*") || item.endsWith(QLatin1String(".*")))
            continue;
        if (!grouped.contains(item, Qt::CaseInsensitive))
            grouped << item;
    }
    if (!grouped.isEmpty())
        texts.groupby << grouped.join(QLatin1Char(','));
}

bool AddOrderBy(SelectTexts& texts, const QString& qualified) {
    const QString item = qualified + QLatin1Char(' ');
    const QString groupby = firstLine(texts.groupby);
    // In a grouped query a column outside GROUP BY can't be sorted on, so it is refused. The
    // function returns false here and for a column already in the order list.
    if (!groupby.trimmed().isEmpty() && !containsName(groupby, qualified))
        return false;
    const QString orderby = firstLine(texts.orderby);
    if (orderby.trimmed().isEmpty())
        setFirstLine(texts.orderby, item);
    else if (!containsName(orderby, qualified))
        setFirstLine(texts.orderby, orderby + QLatin1Char(',') + item);
    else
        return false;
    return true;
}

// Takes effect while FROM is still blank and returns true for that first entry. Later calls change
// nothing, so coming back to the page keeps the parts already built.
bool EnterSelectPage(SelectTexts& texts, const QString& table) {
    if (!firstLine(texts.from).trimmed().isEmpty())
        return false;
    if (!texts.select.isEmpty())
        texts.select[0].clear();
    setFirstLine(texts.from, table);
    return true;
}

// Starts FROM anew when it or the SELECT line is blank. Otherwise the table is added once: "ORDERS
// " and ITEMS give "ORDERS ,ITEMS ".
void TableIntoFrom(SelectTexts& texts, const QString& table) {
    const QString from = firstLine(texts.from);
    if (from.trimmed().isEmpty() || firstLine(texts.select).trimmed().isEmpty())
        setFirstLine(texts.from, table + QLatin1Char(' '));
    else if (!containsName(from, table))
        setFirstLine(texts.from, from + QLatin1Char(',') + table + QLatin1Char(' '));
}

GoResult Go(SelectTexts& texts, QStringList& expressions, const GoInput& input, const AFieldarray& records) {
    GoResult result;
    const qsizetype count = input.fields.size();
    // A check list shorter than the field list counts as unchecked for the missing ones.
    auto isChecked = [&](qsizetype i) { return i < input.checked.size() && input.checked.at(i); };
    int checkedCount = 0;
    for (qsizetype i = 0; i < count; ++i)
        checkedCount += isChecked(i) ? 1 : 0;
    // No field checked asks for no particular field: all of them, rather than an empty list.
    const bool all = checkedCount == 0 || checkedCount == count;

    if (firstLine(texts.from) != input.table)
        setFirstLine(texts.from, input.table);
    texts.select.clear();
    if (all)
        texts.select << (input.qualified ? input.table + QLatin1String(".*") : QStringLiteral("*"));
    // WHERE is rebuilt from the records alone, so lines added to it in another way are dropped.
    texts.where.clear();

    QString function = input.function;
    for (qsizetype i = 0; i < count; ++i) {
        // When all fields are taken, the star already stands for them and the loop just collects
        // conditions; lastSelected then keeps its initial value.
        if (!all && isChecked(i)) {
            const QString& field = input.fields.at(i);
            AddSelectItem(texts.select, expressions, field,
                          qualifiedField(field, input.table, input.qualified), function, input.table);
            function.clear(); // the SELECT step resets the chooser
            result.lastSelected = static_cast<int>(i);
        }
        // Independent of the check mark: a field can restrict the result without being selected.
        if (i < records.size() && records.at(i).condcount > 0)
            AddFieldCondition(texts.where, records.at(i));
    }
    return result;
}

QStringList BuildSelectCommand(SelectTexts& texts) {
    // Fills in GROUP BY when the line has a function and none was given; one entered by the user
    // is kept. The derived text is stored in texts, so it is still there on the next call.
    if (firstLine(texts.select).contains(QLatin1Char('(')) && firstLine(texts.groupby).trimmed().isEmpty())
        DeriveGroupBy(texts);
    QStringList out;
    copyPart(out, texts.select, QStringLiteral("Select "));
    copyPart(out, texts.from, QStringLiteral("From "));
    copyPart(out, texts.where, QStringLiteral("Where "));
    copyPart(out, texts.groupby, QStringLiteral("Group By "));
    copyPart(out, texts.having, QStringLiteral("Having "));
    copyPart(out, texts.orderby, QStringLiteral("Order by "));
    return out;
}

// Fields and values are parallel lists on their first lines and have to grow together: "A ,B "
// goes with '1','2'. A field already listed is refused before either line changes.
bool AddInsertValue(InsertTexts& texts, const QString& field, const QString& value) {
    const QString item = field + QLatin1Char(' ');
    const QString fields = firstLine(texts.fields);
    if (fields.trimmed().isEmpty()) {
        setFirstLine(texts.fields, item);
        setFirstLine(texts.values, quoted(value));
        return true;
    }
    if (containsName(fields, field))
        return false;
    setFirstLine(texts.fields, fields + QLatin1Char(',') + item);
    setFirstLine(texts.values, firstLine(texts.values) + QLatin1Char(',') + quoted(value));
    return true;
}

QStringList BuildInsertCommand(const InsertTexts& texts) {
    QStringList out;
    out << QLatin1String("Insert Into ") + texts.table + QLatin1String(" (");
    // No keyword is needed here; copyPart serves to drop the blank lines.
    copyPart(out, texts.fields, QString());
    out << QStringLiteral(") VALUES ( ");
    copyPart(out, texts.values, QString());
    out << QStringLiteral(")");
    return out;
}

bool AddSetValue(UpdateTexts& texts, const QString& field, const QString& value) {
    for (const QString& line : texts.set) {
        // The column is what stands before the first equals sign. Lines after the first start with
        // a comma, which is removed before comparing, so ",B='2'" is recognised as B.
        QString target = line.section(QLatin1Char('='), 0, 0).trimmed();
        if (target.startsWith(QLatin1Char(',')))
            target = target.mid(1).trimmed();
        if (target.compare(field, Qt::CaseInsensitive) == 0)
            return false;
    }
    const QString assignment = field + QLatin1Char('=') + quoted(value);
    // If there are just blank lines, the list is replaced, so the first assignment gets no comma.
    if (hasNonBlankLine(texts.set))
        texts.set << QLatin1Char(',') + assignment;
    else
        texts.set = QStringList{assignment};
    return true;
}

QStringList BuildUpdateCommand(const UpdateTexts& texts) {
    // Without a table there is no command, and the caller gets an empty list. BuildDeleteCommand
    // does the same.
    if (texts.table.trimmed().isEmpty())
        return {};
    QStringList out{QLatin1String("Update ") + texts.table};
    copyPart(out, texts.set, QStringLiteral("Set "));
    copyPart(out, texts.where, QStringLiteral("Where "));
    return out;
}

QStringList BuildDeleteCommand(const DeleteTexts& texts) {
    if (texts.table.trimmed().isEmpty())
        return {};
    QStringList out{QLatin1String("Delete From ") + texts.table};
    // With no condition the WHERE keyword is left out too, and the command then applies to the
    // whole table.
    copyPart(out, texts.where, QStringLiteral("Where "));
    return out;
}

TemplateText QuickTemplateText(QuickTemplate which, const QString& table, const QString& comboText,
                               bool clearOption) {
    switch (which) {
    case QuickTemplate::Select:
        return {true, {QStringLiteral("SELECT * "), QLatin1String("FROM ") + table}};
    case QuickTemplate::Where:
        return {false, {QStringLiteral("WHERE ")}};
    case QuickTemplate::OrderBy:
        return {false, {QStringLiteral("ORDER BY ")}};
    case QuickTemplate::Insert:
        return {
            true,
            {QLatin1String("INSERT INTO ") + table + QLatin1String(" ( ) "), QStringLiteral("VALUES ( );")}};
    case QuickTemplate::Update:
        return {true,
                {QLatin1String("UPDATE ") + table, QStringLiteral("SET ="), QStringLiteral("WHERE "),
                 QStringLiteral(";")}};
    case QuickTemplate::Delete:
        return {true, {QLatin1String("DELETE FROM ") + table, QStringLiteral("WHERE "), QStringLiteral(";")}};
    case QuickTemplate::SelectCombo:
        // Here the caller's option sets the flag, while the other templates have it fixed.
        return {clearOption, {comboText + QLatin1String(" FROM ") + table}};
    case QuickTemplate::AlterCombo:
        // Works on a copy because QString::replace changes the string in place. The placeholder is
        // matched in lower case.
        return {true, {QString(comboText).replace(QLatin1String("akt_table"), table)}};
    }
    return {};
}

} // namespace builder
