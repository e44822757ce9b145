#include "compare/tablecompare.h"

#include "common/sqlnames.h"
#include "compare/ibtable.h"
#include "compare/rowcursor.h"
#include "engine/field.h"
#include "engine/query.h"
#include "schema/datascript.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <functional>
#include <optional>

namespace {

// Longer values are written as a text or binary BLOB built from pieces: one string literal may
// not pass 64 KB.
constexpr qsizetype kTextPiece = 8000;
constexpr qsizetype kBinaryPiece = 16000;
constexpr int kLinesPerBlock = 1000;
constexpr qint64 kEventsEveryMs = 50;

QString commentText(const QString& text) {
    QString s = text;
    s.replace(QLatin1String("*/"), QLatin1String("* /"));
    return s;
}

QString textValue(const QString& text) {
    if (text.size() <= kTextPiece)
        return firebirdTextExpression(text);
    QStringList parts;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype n = std::min(kTextPiece, text.size() - at);
        if (at + n < text.size() && text[at + n - 1].isHighSurrogate())
            --n;
        parts << firebirdTextExpression(text.mid(at, n));
        at += n;
    }
    parts[0] = QStringLiteral("CAST(") + parts[0] + QStringLiteral(" AS BLOB SUB_TYPE TEXT)");
    return parts.join(QLatin1String(" || "));
}

QString binaryValue(std::string_view bytes) {
    const QByteArray all = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    if (all.size() <= kBinaryPiece)
        return QStringLiteral("x'") + QString::fromLatin1(all.toHex().toUpper()) + QLatin1Char('\'');
    QStringList parts;
    for (qsizetype at = 0; at < all.size(); at += kBinaryPiece)
        parts << QStringLiteral("x'") + QString::fromLatin1(all.mid(at, kBinaryPiece).toHex().toUpper()) +
                     QLatin1Char('\'');
    parts[0] = QStringLiteral("CAST(") + parts[0] + QStringLiteral(" AS BLOB SUB_TYPE BINARY)");
    return parts.join(QLatin1String(" || "));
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
    return ordered(a) && ordered(b) && a.isExactNumeric() == b.isExactNumeric() && a.scale() == b.scale() &&
           (a.isExactNumeric() || a.dataType() == b.dataType() ||
            (isIntegerType(a.dataType()) && isIntegerType(b.dataType())));
}

// Two values whose stored form is the same have the same script text: most rows of two tables
// that agree are settled without writing any text.
bool sameStoredValue(const Field& a, qsizetype ar, const Field& b, qsizetype br) {
    const FieldDef& x = a.def();
    const FieldDef& y = b.def();
    if (x.dataType != y.dataType || x.exact != y.exact || x.scale != y.scale ||
        a.isNullAt(ar) != b.isNullAt(br))
        return false;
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

class TableComparison {
public:
    TableComparison(const QString& table, CompareSink& sink, const QString& mainDb, const QString& secondDb)
        : m_table(table), m_t(sqlName(table)), m_sink(sink), m_mainDb(mainDb), m_secondDb(secondDb) {}

    void run() {
        m_sink.addLines({QStringLiteral("/* Összehasonlítás (") + commentText(m_table) +
                         QStringLiteral(") indult ") + compareTime() + QStringLiteral("-kor */")});
        try {
            body();
        } catch (...) {
            flush();
            throw;
        }
        flush();
        m_sink.addLines({QStringLiteral("/* Összehasonlítás (") + commentText(m_table) +
                         QStringLiteral(") véget ért ") + compareTime() + QStringLiteral("-kor. */")});
    }

private:
    void body() {
        if (!ibRelationExists(m_table, m_mainDb)) {
            m_sink.message(QStringLiteral("A fő adatbázisban nincs ") + m_table +
                           QStringLiteral(" nevű tábla."));
            return;
        }
        m_isNew = !ibRelationExists(m_table, m_secondDb);
        m_main = readIbTable(m_table, m_mainDb);
        if (!m_isNew)
            m_second = readIbTable(m_table, m_secondDb);
        structure();
        flush();
        if (!keys())
            return;
        flush();
        rows();
        for (const QString& c : m_setNotNullLater)
            add(QStringLiteral("ALTER TABLE ") + m_t + QStringLiteral(" ALTER ") + sqlName(c) +
                QStringLiteral(" SET NOT NULL;"));
    }

    void structure() {
        if (m_isNew) {
            QStringList cols;
            for (const IbColumn& c : m_main.columns)
                cols << sqlName(c.name) + QLatin1Char(' ') + ibColumnDefinition(c);
            add(QStringLiteral("CREATE TABLE ") + m_t + QStringLiteral(" (") + cols.join(QLatin1Char(',')) +
                QStringLiteral(");"));
            return;
        }
        QVector<IbColumn> byName = m_main.columns;
        std::sort(byName.begin(), byName.end(),
                  [](const IbColumn& a, const IbColumn& b) { return a.name < b.name; });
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
                if (deferNotNull)
                    m_setNotNullLater << m.name;
                QString name = sqlName(m.name);
                name = name.leftJustified(15) + QLatin1Char(' ');
                add(QStringLiteral("ALTER TABLE ") + m_t + QStringLiteral(" ADD ") + name +
                    ibColumnDefinition(m, !deferNotNull) + QLatin1Char(';'));
            } else if (!m.computed() && !s->computed() && s->type.characterLength < m.type.characterLength) {
                m_changed.insert(m.name);
                add(QStringLiteral("ALTER TABLE ") + m_t + QStringLiteral(" ALTER ") + sqlName(m.name) +
                    QStringLiteral(" TYPE ") + m.typeOrDomain() + QLatin1Char(';'));
            }
        }
    }

    bool tableHasRows(const QString& db) {
        Query q(QStringLiteral("q_hasrows"), db);
        q.setParamCheck(false);
        q.setSql(QStringLiteral("select first 1 1 from ") + m_t);
        q.open();
        const bool rows = !q.isEmpty();
        q.close();
        return rows;
    }

    bool keys() {
        if (m_main.keyFields.isEmpty()) {
            m_sink.message(
                QStringLiteral("A fö táblának nincsen elsődleges kulcsa. Nem lehet összehasonlítani."));
            return false;
        }
        const QString mainList = joinedNames(m_main.keyFields);
        const QString add =
            QStringLiteral("ALTER TABLE ") + m_t + QStringLiteral(" ADD ") +
            (isUnnamedOrEngineConstraint(m_main.keyConstraint)
                 ? QString()
                 : QStringLiteral("CONSTRAINT ") + sqlName(m_main.keyConstraint) + QLatin1Char(' ')) +
            QStringLiteral("PRIMARY KEY (") + mainList + QStringLiteral(");");
        if (m_second.keyFields.isEmpty()) {
            this->add(add);
        } else if (m_second.keyFields != m_main.keyFields) {
            this->add(QStringLiteral("ALTER TABLE ") + m_t + QStringLiteral(" DROP CONSTRAINT ") +
                      sqlName(m_second.keyConstraint) + QLatin1Char(';'));
            this->add(add);
        }
        if (!m_isNew) {
            QStringList missing;
            for (const QString& k : m_main.keyFields) {
                const IbColumn* s = m_second.column(k);
                if (!s || s->computed())
                    missing << k;
            }
            if (!missing.isEmpty()) {
                m_sink.message(QStringLiteral("A 2. adatbázis ") + m_table +
                               QStringLiteral(" táblájában nincs ") + missing.join(QLatin1String(", ")) +
                               QStringLiteral(" kulcsmező, a sorokat nem lehet összehasonlítani."));
                return false;
            }
        }
        return true;
    }

    void rows() {
        QStringList mainCols;
        for (const IbColumn& c : m_main.columns)
            if (!c.computed())
                mainCols << c.name;
        QStringList secondCols;
        if (!m_isNew)
            for (const QString& n : mainCols) {
                const IbColumn* s = m_second.column(n);
                if (s && !s->computed())
                    secondCols << n;
            }
        const QString order = QStringLiteral(" order by ") + joinedNames(m_main.keyFields);

        qint64 total = 0;
        {
            Query q(QStringLiteral("q_count"), m_mainDb);
            q.setParamCheck(false);
            q.setSql(QStringLiteral("select count(*) from ") + m_t);
            q.open();
            total = q.field(0)->asLargeInt();
            q.close();
        }
        m_sink.progressStart(total);

        RowCursor main(m_mainDb, QStringLiteral("select ") + joinedNames(mainCols) +
                                     QStringLiteral(" from ") + m_t + order);
        QVector<int> mainKey;
        for (const QString& k : m_main.keyFields)
            mainKey << main.indexOf(k);

        std::unique_ptr<RowCursor> second;
        std::unique_ptr<Query> lookup;
        QVector<int> secondKey;
        QVector<int> secondOf(mainCols.size(), -1); // main column -> second column
        bool merge = false;
        qint64 done = 0;
        QElapsedTimer events;
        events.start();
        while (main.next()) {
            if (!m_isNew && !second && !lookup) {
                // The kind of the keys is known once the first row is there.
                const QString select =
                    QStringLiteral("select ") + joinedNames(secondCols) + QStringLiteral(" from ") + m_t;
                merge = true;
                {
                    RowCursor probe(m_secondDb, select + QStringLiteral(" where 1=0"));
                    for (int i = 0; i < mainKey.size(); ++i)
                        merge = merge && mergeableKey(main.field(mainKey[i]),
                                                      probe.field(probe.indexOf(m_main.keyFields[i])));
                }
                if (merge) {
                    second = std::make_unique<RowCursor>(m_secondDb, select + order);
                    m_secondValid = second->next();
                    for (const QString& k : m_main.keyFields)
                        secondKey << second->indexOf(k);
                    for (int i = 0; i < mainCols.size(); ++i)
                        secondOf[i] = second->indexOf(mainCols[i]);
                } else {
                    QStringList where;
                    for (int i = 0; i < m_main.keyFields.size(); ++i)
                        where << sqlName(m_main.keyFields[i]) + QStringLiteral(" = :P") +
                                     QString::number(i + 1);
                    lookup = std::make_unique<Query>(QStringLiteral("q_lookup"), m_secondDb);
                    lookup->setSql(select + QStringLiteral(" where ") + where.join(QLatin1String(" and ")));
                }
            }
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
    }

    void compareRow(RowCursor& main, const QStringList& mainCols, const QVector<int>& mainKey,
                    RowCursor* second, const QVector<int>& secondKey, QVector<int>& secondOf, Query* lookup) {
        const qsizetype row = main.row();
        // The second database's row of the same key, if any.
        std::function<const Field*(int)> secondField;
        qsizetype secondRow = -1;
        if (second) {
            while (m_secondValid && keyLess(*second, secondKey, main, mainKey))
                m_secondValid = second->next();
            if (m_secondValid && keyEqual(*second, secondKey, main, mainKey)) {
                secondRow = second->row();
                secondField = [&](int i) { return secondOf[i] < 0 ? nullptr : &second->field(secondOf[i]); };
            }
        } else if (lookup) {
            for (int i = 0; i < mainKey.size(); ++i)
                lookup->params()[size_t(i)].setValue(exactParamValue(main.field(mainKey[i]), row));
            lookup->open();
            if (!lookup->isEmpty()) {
                secondRow = 0;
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

        if (secondRow < 0) {
            QStringList names, values;
            for (int i = 0; i < mainCols.size(); ++i) {
                names << sqlName(mainCols[i]);
                values << compareValueText(main.field(i), row);
            }
            add(QStringLiteral("Insert Into ") + m_t + QStringLiteral(" (") + names.join(QLatin1Char(',')) +
                QStringLiteral(") values (") + values.join(QLatin1Char(',')) + QStringLiteral(");"));
            return;
        }
        QString sets;
        for (int i = 0; i < mainCols.size(); ++i) {
            const Field& m = main.field(i);
            if (m.isNullAt(row))
                continue; // a value taken away in the main database is left as it is
            bool differs = m_changed.contains(mainCols[i]);
            if (!differs) {
                const Field* s = secondField(i);
                differs = !s || (!sameStoredValue(m, row, *s, secondRow) &&
                                 compareValueText(*s, secondRow) != compareValueText(m, row));
            }
            if (!differs)
                continue;
            const QString value = compareValueText(m, row);
            sets += sets.isEmpty() ? QStringLiteral(" Set ") : QStringLiteral(", ");
            sets += sqlName(mainCols[i]) + QLatin1Char('=') + value;
        }
        if (sets.isEmpty())
            return;
        QStringList where;
        for (int i = 0; i < mainKey.size(); ++i)
            where << (i == 0 ? QStringLiteral("where ") : QStringLiteral("and ")) +
                         sqlName(m_main.keyFields[i]) + QLatin1Char('=') +
                         compareValueText(main.field(mainKey[i]), row);
        add(QStringLiteral("Update ") + m_t + sets + QLatin1Char(' ') + where.join(QLatin1Char(' ')) +
            QLatin1Char(';'));
    }

    // Key comparison of mergeable keys: their raw integers (scaled numbers, day numbers, ticks).
    static int keyCompare(const RowCursor& a, const QVector<int>& ak, const RowCursor& b,
                          const QVector<int>& bk) {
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

    void add(const QString& line) { m_pending << line; }
    void flush() {
        if (m_pending.isEmpty())
            return;
        m_sink.addLines(m_pending);
        m_pending.clear();
    }

    QString m_table;
    QString m_t; // the name as written in statements
    CompareSink& m_sink;
    QString m_mainDb;
    QString m_secondDb;
    bool m_isNew = false;
    IbTable m_main;
    IbTable m_second;
    QSet<QString> m_changed;
    QStringList m_setNotNullLater;
    QStringList m_pending;
    bool m_secondValid = false;
    bool m_lookupMapped = false;
};

} // namespace

QString compareValueText(const Field& field, qsizetype row) {
    if (field.isNullAt(row))
        return QStringLiteral("NULL");
    if (field.isExactNumeric())
        return dataScriptValue(field, row);
    switch (field.dataType()) {
    case DataType::String:
    case DataType::WideString:
    case DataType::Memo:
    case DataType::FmtMemo:
        return textValue(field.textAt(row));
    case DataType::FixedChar: {
        QString s = field.textAt(row);
        qsizetype n = s.size();
        while (n > 0 && s[n - 1] == QLatin1Char(' '))
            --n;
        s.truncate(n);
        return textValue(s);
    }
    case DataType::Boolean:
        return field.valueAt(row).toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case DataType::Blob:
    case DataType::Bytes:
        return binaryValue(field.bytesAt(row));
    default:
        return dataScriptValue(field, row);
    }
}

QString compareTime() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh.mm.ss"));
}

void CompareTable(const QString& table, CompareSink& sink, const QString& mainDb, const QString& secondDb) {
    TableComparison(table, sink, mainDb, secondDb).run();
}
