/*
 * Compares one table of two databases and writes the statements that bring the second up to the
 * main one. Structure comes first, then the primary key, then the rows, because the row statements
 * rely on the columns and key the earlier ones set up. Rows are paired either by merging two
 * key-ordered cursors or, for keys the client cannot order, by one lookup query per main row.
 * Lines gather in m_pending and go to the sink in blocks. Statements that must wait until later,
 * such as deletes and values of cyclic keys, go into the lists of the shared CompareRun instead.
 */
#include "compare/tablecompare.h"

#include "common/sqlnames.h"
#include "compare/comparerun.h"
#include "compare/ibtable.h"
#include "compare/rowcursor.h"
#include "engine/field.h"
#include "engine/query.h"

#include <QElapsedTimer>
#include <QSet>
#include <functional>
#include <optional>

namespace {

// Tested between rows, so a block can be somewhat longer than this.
constexpr int kLinesPerBlock = 1000;
// Progress and window events are handled at most this often, so that quick rows are not slowed by
// them.
constexpr qint64 kEventsEveryMs = 50;

QString commentText(const QString& text) {
    QString s = text;
    s.replace(QLatin1String("*/"), QLatin1String("* /"));
    return s;
}

QString joinedNames(const QStringList& names) {
    QStringList out;
    for (const QString& n : names)
        out << sqlName(n);
    return out.join(QLatin1Char(','));
}

// Key types whose order on the client is the server's order: two key-ordered reads can then be
// merged. Texts are left to the server (its collation decides equality).
bool mergeableKey(const Field& a, const Field& b) {
    // Exact numerics are asked for first, whatever their data type; a type not listed here sends
    // the whole key to the lookup.
    const auto ordered = [](const Field& f) {
        if (f.isExactNumeric())
            return true;
        switch (f.dataType()) {
        case DataType::Smallint:
        case DataType::Integer:
        case DataType::Word:
        case DataType::Largeint:
        case DataType::Date:
        case DataType::Time:
        case DataType::DateTime:
            return true;
        default:
            return false;
        }
    };
    // Scales must agree because keyCompare sees the raw integers: 1.5 is 15 at scale 1 but 150 at
    // scale 2. Integer types of different widths may be paired.
    return ordered(a) && ordered(b) && a.isExactNumeric() == b.isExactNumeric() && a.scale() == b.scale() &&
           (a.isExactNumeric() || a.dataType() == b.dataType() ||
            (isIntegerType(a.dataType()) && isIntegerType(b.dataType())));
}

// Two values whose stored form is the same have the same script text: most rows of two tables
// that agree are settled without writing any text.
bool sameStoredValue(const Field& a, qsizetype ar, const Field& b, qsizetype br) {
    // False means "not settled here", not "different": compareRow then compares the script texts.
    // Differing types or scales, or a NULL on one side, end here.
    const FieldDef& x = a.def();
    const FieldDef& y = b.def();
    if (x.dataType != y.dataType || x.exact != y.exact || x.scale != y.scale ||
        a.isNullAt(ar) != b.isNullAt(br))
        return false;
    // The NULL flags were found equal above, so both sides are NULL.
    if (a.isNullAt(ar))
        return true;
    if (isIntKind(x.storeKind) && isIntKind(y.storeKind))
        return a.intAt(ar) == b.intAt(br);
    if (x.storeKind == StoreKind::Double && y.storeKind == StoreKind::Double)
        return a.floatAt(ar) == b.floatAt(br);
    if (isBytesKind(x.storeKind) && isBytesKind(y.storeKind))
        return a.bytesAt(ar) == b.bytesAt(br);
    return false;
}

// Made for a single run(): the counts, the pending lines and the position in the second table
// build up in members and are not reset.
class TableComparison {
public:
    TableComparison(const QString& table, CompareRun& run)
        : m_table(table), m_t(sqlName(table)), m_run(run), m_sink(run.sink), m_mainDb(run.mainDb),
          m_secondDb(run.secondDb), m_exact(run.options.exact) {}

    CompareCounts run() {
        m_sink.addLines({QStringLiteral("/* Összehasonlítás (") + commentText(m_table) +
                         QStringLiteral(") indult ") + compareTime() + QStringLiteral("-kor */")});
        try {
            body();
        } catch (...) {
            // The statements gathered before the error still reach the sink; the end comment is
            // left out.
            flush();
            throw;
        }
        flush();
        m_sink.addLines({QStringLiteral("/* Összehasonlítás (") + commentText(m_table) +
                         QStringLiteral(") véget ért ") + compareTime() + QStringLiteral("-kor. */")});
        return m_counts;
    }

private:
    void body() {
        if (!ibRelationExists(m_table, m_mainDb)) {
            m_sink.message(QStringLiteral("A fő adatbázisban nincs ") + m_table +
                           QStringLiteral(" nevű tábla."));
            m_counts.tablesNotCompared = 1;
            return;
        }
        // For a new table m_second stays empty. Its empty key list makes keys() add the primary
        // key, and rows() then writes inserts without reading the second database.
        m_isNew = !ibRelationExists(m_table, m_secondDb);
        m_main = readIbTable(m_table, m_mainDb);
        if (!m_isNew)
            m_second = readIbTable(m_table, m_secondDb);
        structure();
        // Sent now, so that the structure lines are with the sink before keys() may send a
        // message.
        flush();
        if (!keys()) {
            m_counts.tablesNotCompared = 1;
            return;
        }
        flush();
        rows();
        // These wait in the run's list, since the row statements must fill the added columns
        // before NOT NULL can hold. When keys() refuses the rows, this is not reached.
        for (const QString& c : m_setNotNullLater)
            m_run.setNotNull << QStringLiteral("ALTER TABLE ") + m_t + QStringLiteral(" ALTER ") +
                                    sqlName(c) + QStringLiteral(" SET NOT NULL;");
    }

    void structure() {
        if (m_isNew) {
            QStringList cols;
            for (const IbColumn& c : m_main.columns)
                cols << sqlName(c.name) + QLatin1Char(' ') + ibColumnDefinition(c);
            addStructure(QStringLiteral("CREATE TABLE ") + m_t + QStringLiteral(" (") +
                         cols.join(QLatin1Char(',')) + QStringLiteral(");"));
            return;
        }
        // Counted for the summary; no DROP is written for them.
        for (const IbColumn& s : m_second.columns)
            if (!s.computed() && !m_main.column(s.name))
                ++m_counts.columnsOnlyInSecond;
        // A sorted copy gives the ALTER lines a steady order by name, while m_main.columns keeps
        // the table's own order for rows().
        QVector<IbColumn> byName = m_main.columns;
        std::sort(byName.begin(), byName.end(),
                  [](const IbColumn& a, const IbColumn& b) { return a.name < b.name; });
        // Empty until asked: the second database is queried at most once, and not at all when no
        // added column needs the answer.
        std::optional<bool> secondHasRows;
        for (const IbColumn& m : byName) {
            const IbColumn* s = m_second.column(m.name);
            if (!s) {
                if (!m.computed())
                    m_changed.insert(m.name);
                // A NOT NULL column without a default cannot be added to a table with rows: it is
                // added nullable, filled by the row statements and made NOT NULL after them.
                bool deferNotNull = false;
                if (!m.computed() && m.ownNotNull && !m.hasDefault()) {
                    if (!secondHasRows)
                        secondHasRows = tableHasRows(m_secondDb);
                    deferNotNull = *secondHasRows;
                }
                if (deferNotNull) {
                    // Counted here because the later SET NOT NULL line does not pass through
                    // addStructure. Such a column counts as two statements, its ADD and its SET
                    // NOT NULL.
                    m_setNotNullLater << m.name;
                    ++m_counts.structure;
                }
                // Pads short names to 15 characters so that the definitions line up; a longer name
                // is kept whole.
                QString name = sqlName(m.name);
                name = name.leftJustified(15) + QLatin1Char(' ');
                addStructure(QStringLiteral("ALTER TABLE ") + m_t + QStringLiteral(" ADD ") + name +
                             ibColumnDefinition(m, !deferNotNull) + QLatin1Char(';'));
            } else if (!m.computed() && !s->computed() && s->type.characterLength < m.type.characterLength) {
                // Shorter in the second table, say 20 characters against 40: the column is
                // widened. Being in m_changed, its non-NULL main values are then written for
                // matched rows even where both sides agree. A column that is longer in the second
                // table is left alone.
                m_changed.insert(m.name);
                addStructure(QStringLiteral("ALTER TABLE ") + m_t + QStringLiteral(" ALTER ") +
                             sqlName(m.name) + QStringLiteral(" TYPE ") + m.typeOrDomain() +
                             QLatin1Char(';'));
            }
        }
    }

    // The first "1" is the row limit and the second the value selected, so a large table is not
    // read through.
    bool tableHasRows(const QString& db) {
        Query q(QStringLiteral("q_hasrows"), db);
        q.setParamCheck(false);
        q.setSql(QStringLiteral("select first 1 1 from ") + m_t);
        q.open();
        const bool rows = !q.isEmpty();
        q.close();
        return rows;
    }

    // Gives the progress its maximum and, in lookup mode, the total from which the unmatched rows
    // are worked out. count(*) returns one row even for an empty table, so field(0) needs no
    // check.
    qint64 rowCount(const QString& db) {
        Query q(QStringLiteral("q_count"), db);
        q.setParamCheck(false);
        q.setSql(QStringLiteral("select count(*) from ") + m_t);
        q.open();
        const qint64 n = q.field(0)->asLargeInt();
        q.close();
        return n;
    }

    bool keys() {
        // Without a key there is nothing to order, look up or address a row by.
        if (m_main.keyFields.isEmpty()) {
            m_sink.message(
                QStringLiteral("A fö táblának nincsen elsődleges kulcsa. Nem lehet összehasonlítani."));
            return false;
        }
        const QString mainList = joinedNames(m_main.keyFields);
        // The constraint's name is carried over unless it has none of its own; then the second
        // database names the constraint itself.
        const QString add =
            QStringLiteral("ALTER TABLE ") + m_t + QStringLiteral(" ADD ") +
            (isUnnamedOrEngineConstraint(m_main.keyConstraint)
                 ? QString()
                 : QStringLiteral("CONSTRAINT ") + sqlName(m_main.keyConstraint) + QLatin1Char(' ')) +
            QStringLiteral("PRIMARY KEY (") + mainList + QStringLiteral(");");
        // A new table comes this way too, as its m_second has no key fields.
        if (m_second.keyFields.isEmpty()) {
            addStructure(add);
        } else if (m_second.keyFields != m_main.keyFields) {
            // The old key has to go first, since a table can have one primary key. The lists are
            // compared in order, so (A,B) against (B,A) also leads here.
            addStructure(QStringLiteral("ALTER TABLE ") + m_t + QStringLiteral(" DROP CONSTRAINT ") +
                         sqlName(m_second.keyConstraint) + QLatin1Char(';'));
            addStructure(add);
        }
        if (!m_isNew) {
            QStringList missing;
            // The rows are read from the second table as it stands now, before the script has run.
            // A key column that the script is still to add cannot be used to find them.
            for (const QString& k : m_main.keyFields) {
                const IbColumn* s = m_second.column(k);
                if (!s || !s->comparable())
                    missing << k;
            }
            if (!missing.isEmpty()) {
                m_sink.message(QStringLiteral("A 2. adatbázis ") + m_table +
                               QStringLiteral(" táblájában nincs ") + missing.join(QLatin1String(", ")) +
                               QStringLiteral(" kulcsmező, a sorokat nem lehet összehasonlítani."));
                // The structure lines already gathered are still written, by the flush in run().
                return false;
            }
        }
        return true;
    }

    // The columns of keys no order satisfies whose values can wait: NULL is allowed there.
    void readCyclicColumns() {
        // Both tables must have the column in comparable form, because its value is written by a
        // separate UPDATE after the inserts.
        for (const QString& c : m_run.cyclicColumns.value(m_table)) {
            const IbColumn* s = m_second.column(c);
            const IbColumn* m = m_main.column(c);
            if (s && m && s->comparable() && m->comparable() && !s->notNull())
                m_cyclic.insert(c);
        }
    }

    void rows() {
        // The place of a column in this list is its number throughout: in the main cursor's
        // fields, in m_cyclicOf and in secondOf.
        QStringList mainCols;
        for (const IbColumn& c : m_main.columns) {
            if (c.isArray())
                ++m_counts.arrayColumns;
            if (c.comparable())
                mainCols << c.name;
        }
        QStringList secondCols;
        // A new table skips this, so its m_cyclic stays empty and its inserts carry all their
        // values at once.
        if (!m_isNew) {
            readCyclicColumns();
            for (const QString& n : mainCols) {
                const IbColumn* s = m_second.column(n);
                if (s && s->comparable())
                    secondCols << n;
            }
        }
        // Looked up by name once here, so that compareRow can test by number for each value.
        m_cyclicOf.fill(false, mainCols.size());
        for (int i = 0; i < mainCols.size(); ++i)
            m_cyclicOf[i] = m_cyclic.contains(mainCols[i]);
        // Both cursors are read in the main table's key order, even when the second table's own
        // key differs; the merge depends on it.
        const QString order = QStringLiteral(" order by ") + joinedNames(m_main.keyFields);
        m_sink.progressStart(rowCount(m_mainDb));

        RowCursor main(m_mainDb, QStringLiteral("select ") + joinedNames(mainCols) +
                                     QStringLiteral(" from ") + m_t + order);
        QVector<int> mainKey;
        for (const QString& k : m_main.keyFields)
            mainKey << main.indexOf(k);

        std::unique_ptr<RowCursor> second;
        std::unique_ptr<Query> lookup;
        QVector<int> secondKey;
        QVector<int> secondOf(mainCols.size(), -1); // main column -> second column
        if (!m_isNew) {
            const QString select =
                QStringLiteral("select ") + joinedNames(secondCols) + QStringLiteral(" from ") + m_t;
            bool merge = true;
            {
                // Returns no rows but gives the second table's column types. The block closes this
                // cursor before the real one is opened.
                RowCursor probe(m_secondDb, select + QStringLiteral(" where 1=0"));
                // One column that cannot be merged decides for the whole key: an integer followed
                // by a text means lookup.
                for (int i = 0; i < mainKey.size(); ++i)
                    merge = merge && mergeableKey(main.field(mainKey[i]),
                                                  probe.field(probe.indexOf(m_main.keyFields[i])));
            }
            if (merge) {
                second = std::make_unique<RowCursor>(m_secondDb, select + order);
                // In merge mode the second cursor stands on its first row before the main loop
                // starts; m_secondValid tells whether there is one.
                m_secondValid = second->next();
                for (const QString& k : m_main.keyFields)
                    secondKey << second->indexOf(k);
                // Stays -1 for a column the second table lacks, which compareRow takes as "no
                // field".
                for (int i = 0; i < mainCols.size(); ++i)
                    secondOf[i] = second->indexOf(mainCols[i]);
            } else {
                m_secondCount = rowCount(m_secondDb);
                QStringList where;
                // Markers are numbered from 1 in key order, P1, P2 and so on, and compareRow fills
                // the parameters in the same order from index 0.
                for (int i = 0; i < m_main.keyFields.size(); ++i)
                    where << sqlName(m_main.keyFields[i]) + QStringLiteral(" = :P") + QString::number(i + 1);
                lookup = std::make_unique<Query>(QStringLiteral("q_lookup"), m_secondDb);
                lookup->setSql(select + QStringLiteral(" where ") + where.join(QLatin1String(" and ")));
            }
        }
        qint64 done = 0;
        QElapsedTimer events;
        events.start();
        while (main.next()) {
            compareRow(main, mainCols, mainKey, second.get(), secondKey, secondOf, lookup.get());
            ++done;
            if (events.elapsed() >= kEventsEveryMs) {
                m_sink.progressSet(done);
                m_sink.processEvents();
                events.restart();
            }
            if (m_pending.size() >= kLinesPerBlock)
                flush();
        }
        m_sink.progressSet(done);
        if (second) {
            // The row matched last is still the current one, since compareRow steps past it when
            // the next main row comes. Without this step it would be reported as missing from the
            // main table.
            if (m_secondMatched)
                m_secondValid = second->next();
            // What is left lies after the last main key.
            for (; m_secondValid; m_secondValid = second->next())
                onlyInSecond(*second, secondKey);
        } else if (lookup && m_secondCount > m_matched) {
            // The exact mode must know which rows they are. For the default mode the number is
            // enough: 10 rows in the second table and 7 matched give 3.
            if (m_exact)
                findRowsOnlyInSecond();
            else
                m_counts.onlyInSecond += m_secondCount - m_matched;
        }
    }

    // Text keys: every row of the second table is looked up in the main one, for the deletes.
    void findRowsOnlyInSecond() {
        // The key fields come first, so their numbers in the cursor are simply 0, 1, 2. The cyclic
        // columns follow because onlyInSecond looks for them by name.
        QStringList cols = m_main.keyFields;
        for (const QString& c : m_cyclic)
            if (!cols.contains(c))
                cols << c;
        RowCursor second(m_secondDb,
                         QStringLiteral("select ") + joinedNames(cols) + QStringLiteral(" from ") + m_t);
        QVector<int> secondKey;
        for (int i = 0; i < m_main.keyFields.size(); ++i)
            secondKey << i;
        QStringList where;
        for (int i = 0; i < m_main.keyFields.size(); ++i)
            where << sqlName(m_main.keyFields[i]) + QStringLiteral(" = :P") + QString::number(i + 1);
        Query probe(QStringLiteral("q_lookup"), m_mainDb);
        probe.setSql(QStringLiteral("select 1 from ") + m_t + QStringLiteral(" where ") +
                     where.join(QLatin1String(" and ")));
        // The same query is filled and opened again for each row; an empty result means that the
        // main table lacks this key.
        while (second.next()) {
            for (int i = 0; i < secondKey.size(); ++i)
                probe.params()[size_t(i)].setValue(exactParamValue(second.field(i), second.row()));
            probe.open();
            if (probe.isEmpty())
                onlyInSecond(second, secondKey);
            probe.close();
        }
    }

    // A row of the second table whose key the main table does not have: deleted in the exact mode
    // (after its keys to rows of a cycle are cleared), else counted.
    void onlyInSecond(const RowCursor& second, const QVector<int>& secondKey) {
        ++m_counts.onlyInSecond;
        if (!m_exact)
            return;
        const qsizetype row = second.row();
        QStringList where;
        for (int i = 0; i < secondKey.size(); ++i)
            where << (i == 0 ? QStringLiteral("where ") : QStringLiteral("and ")) +
                         sqlName(m_main.keyFields[i]) + QLatin1Char('=') +
                         compareValueText(second.field(secondKey[i]), row);
        const QString whereText = where.join(QLatin1Char(' '));
        QStringList clear;
        for (const QString& c : m_cyclic) {
            // A key that is already NULL refers to no row and needs no clearing.
            const int at = second.indexOf(c);
            if (at >= 0 && !second.field(at).isNullAt(row))
                clear << sqlName(c) + QStringLiteral("=NULL");
        }
        // Kept apart from the deletes, so that references within a cycle can be cleared before any
        // of its rows is deleted.
        if (!clear.isEmpty())
            m_run.breakCycles << QStringLiteral("Update ") + m_t + QStringLiteral(" Set ") +
                                     clear.join(QLatin1String(", ")) + QLatin1Char(' ') + whereText +
                                     QLatin1Char(';');
        // Filed under the table's name, because the order of deletes depends on the other tables
        // too.
        m_run.deletes[m_table] << QStringLiteral("Delete From ") + m_t + QLatin1Char(' ') + whereText +
                                      QLatin1Char(';');
    }

    void compareRow(RowCursor& main, const QStringList& mainCols, const QVector<int>& mainKey,
                    RowCursor* second, const QVector<int>& secondKey, QVector<int>& secondOf, Query* lookup) {
        // Works in two steps: find the second row with this key, then write an INSERT when there
        // is none or an UPDATE of the differing columns when there is. In merge mode the main rows
        // must come in key order, as the second cursor cannot go back.
        const qsizetype row = main.row();
        // The second database's row of the same key, if any.
        std::function<const Field*(int)> secondField;
        qsizetype secondRow = -1;
        if (second) {
            // The step past a matched row is put off until now because its fields were still being
            // read. With main keys 1, 3 and second keys 1, 2, 3, the main row 3 steps past 1,
            // reports 2 as only in the second table and matches 3.
            if (m_secondMatched) { // the row matched by the main row before
                m_secondValid = second->next();
                m_secondMatched = false;
            }
            for (; m_secondValid && keyLess(*second, secondKey, main, mainKey);
                 m_secondValid = second->next())
                onlyInSecond(*second, secondKey);
            if (m_secondValid && keyEqual(*second, secondKey, main, mainKey)) {
                m_secondMatched = true;
                secondRow = second->row();
                secondField = [&](int i) { return secondOf[i] < 0 ? nullptr : &second->field(secondOf[i]); };
            }
        } else if (lookup) {
            for (int i = 0; i < mainKey.size(); ++i)
                lookup->params()[size_t(i)].setValue(exactParamValue(main.field(mainKey[i]), row));
            lookup->open();
            if (!lookup->isEmpty()) {
                // The lookup's answer is read from its first row.
                secondRow = 0;
                ++m_matched;
                // The columns are mapped at the first hit and the numbers kept, since the lookup's
                // SQL stays the same for all rows.
                if (!m_lookupMapped) {
                    for (int i = 0; i < mainCols.size(); ++i) {
                        Field* f = lookup->findField(mainCols[i]);
                        secondOf[i] = f ? f->index() : -1;
                    }
                    m_lookupMapped = true;
                }
                secondField = [&](int i) { return secondOf[i] < 0 ? nullptr : lookup->field(secondOf[i]); };
            }
        }

        QString later; // values of keys of a cycle, set once every row is in
        // Collects assignments in one clause: after A=1 and B=2 it holds " Set A=1, B=2".
        const auto defer = [&](int i, const QString& value) {
            later += later.isEmpty() ? QStringLiteral(" Set ") : QStringLiteral(", ");
            later += sqlName(mainCols[i]) + QLatin1Char('=') + value;
        };
        if (secondRow < 0) {
            QStringList names, values;
            for (int i = 0; i < mainCols.size(); ++i) {
                names << sqlName(mainCols[i]);
                QString value = compareValueText(main.field(i), row);
                // The row it refers to may not be in yet. A value 7 goes into the INSERT as NULL
                // and into the later UPDATE as 7; a value that is NULL anyway needs no second
                // statement.
                if (m_cyclicOf[i] && !main.field(i).isNullAt(row)) {
                    defer(i, value);
                    value = QStringLiteral("NULL");
                }
                values << value;
            }
            ++m_counts.onlyInMain;
            addRow(QStringLiteral("Insert Into ") + m_t + QStringLiteral(" (") +
                   names.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                   values.join(QLatin1Char(',')) + QStringLiteral(");"));
        } else {
            QString sets;
            for (int i = 0; i < mainCols.size(); ++i) {
                const Field& m = main.field(i);
                const Field* s = secondField(i); // none for a column the second table has not
                if (m.isNullAt(row)) {
                    // NULL on both sides, or a column just added that is NULL by itself: nothing
                    // to write.
                    if (!s || s->isNullAt(secondRow))
                        continue;
                    if (!m_exact) {
                        // A value taken away in the main database is left as it is in this mode.
                        ++m_counts.nullInMain;
                        continue;
                    }
                } else if (s && !m_changed.contains(mainCols[i]) &&
                           (sameStoredValue(m, row, *s, secondRow) ||
                            compareValueText(*s, secondRow) == compareValueText(m, row))) {
                    // The stored forms are tried first and the texts built when that does not
                    // settle it. A column that the second table lacks or that was widened does not
                    // get here.
                    continue;
                }
                const QString value = compareValueText(m, row);
                // A NULL, which can come this far in the exact mode alone, refers to no row and is
                // written at once with the other columns.
                if (m_cyclicOf[i] && !m.isNullAt(row)) {
                    defer(i, value);
                    continue;
                }
                sets += sets.isEmpty() ? QStringLiteral(" Set ") : QStringLiteral(", ");
                sets += sqlName(mainCols[i]) + QLatin1Char('=') + value;
            }
            // The row counts as equal even if a NULL left alone was added to nullInMain.
            if (sets.isEmpty() && later.isEmpty())
                return;
            // Counted once, even when the row gets one UPDATE now and another after all rows are
            // in.
            ++m_counts.differing;
            if (!sets.isEmpty())
                addRow(QStringLiteral("Update ") + m_t + sets + QLatin1Char(' ') + mainWhere(main, mainKey) +
                       QLatin1Char(';'));
        }
        // Serves inserted and updated rows alike, as both can be found by the main key by then.
        if (!later.isEmpty())
            m_run.cyclicValues << QStringLiteral("Update ") + m_t + later + QLatin1Char(' ') +
                                      mainWhere(main, mainKey) + QLatin1Char(';');
    }

    // Pairs the key's names with the main row's values, giving for example "where A=1 and B=2".
    QString mainWhere(const RowCursor& main, const QVector<int>& mainKey) const {
        QStringList where;
        for (int i = 0; i < mainKey.size(); ++i)
            where << (i == 0 ? QStringLiteral("where ") : QStringLiteral("and ")) +
                         sqlName(m_main.keyFields[i]) + QLatin1Char('=') +
                         compareValueText(main.field(mainKey[i]), main.row());
        return where.join(QLatin1Char(' '));
    }

    // Key comparison of mergeable keys: their raw integers (scaled numbers, day numbers, ticks).
    static int keyCompare(const RowCursor& a, const QVector<int>& ak, const RowCursor& b,
                          const QVector<int>& bk) {
        // The first column that differs decides: (1,5) against (1,7) passes the equal 1 and
        // returns -1 for 5 < 7. Needs keys that mergeableKey has accepted, or the raw integers
        // could not be compared.
        for (int i = 0; i < ak.size(); ++i) {
            const int64_t x = a.field(ak[i]).intAt(a.row());
            const int64_t y = b.field(bk[i]).intAt(b.row());
            if (x != y)
                return x < y ? -1 : 1;
        }
        return 0;
    }
    static bool keyLess(const RowCursor& a, const QVector<int>& ak, const RowCursor& b,
                        const QVector<int>& bk) {
        return keyCompare(a, ak, b, bk) < 0;
    }
    static bool keyEqual(const RowCursor& a, const QVector<int>& ak, const RowCursor& b,
                         const QVector<int>& bk) {
        return keyCompare(a, ak, b, bk) == 0;
    }

    void addStructure(const QString& line) {
        ++m_counts.structure;
        m_pending << line;
    }
    void addRow(const QString& line) {
        // Whatever beforeRows() returns must stand ahead of the row's own statement.
        m_pending << m_run.beforeRows();
        m_pending << line;
    }
    void flush() {
        if (m_pending.isEmpty())
            return;
        m_sink.addLines(m_pending);
        m_pending.clear();
    }

    QString m_table;
    QString m_t; // the name as written in statements
    CompareRun& m_run;
    CompareSink& m_sink;
    QString m_mainDb;
    QString m_secondDb;
    bool m_exact;
    CompareCounts m_counts;
    bool m_isNew = false;
    IbTable m_main;
    IbTable m_second;
    // Columns added or widened by the script.
    QSet<QString> m_changed;
    QSet<QString> m_cyclic;
    QVector<bool> m_cyclicOf; // by main column
    QStringList m_setNotNullLater;
    QStringList m_pending;
    // Whether the second cursor stands on a row not yet dealt with or just matched.
    bool m_secondValid = false;
    // Set while the second cursor's current row is the one paired with the latest main row.
    bool m_secondMatched = false;
    bool m_lookupMapped = false;
    qint64 m_secondCount = 0;
    // Lookup hits; the merge leaves this at 0.
    qint64 m_matched = 0;
};

} // namespace

// A fresh object for each table, so that no counts or positions carry over.
CompareCounts compareOneTable(const QString& table, CompareRun& run) {
    return TableComparison(table, run).run();
}
