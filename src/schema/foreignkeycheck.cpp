/*
 * Compares the foreign keys a script declares with those in the database and writes drops for the
 * rest. parseForeignKey turns a statement into a DeclaredForeignKey, and match() looks for an
 * equal database key and marks it in m_kept. drops() lists whatever is unmarked, so it has to come
 * after all match() calls and after releaseKeysReferencing, which takes marks away again.
 */
#include "schema/foreignkeycheck.h"

#include "common/sqlnames.h"
#include "schema/definitionline.h"
#include "schema/ibmetadata.h"

using namespace definition;

namespace {

// NO ACTION and RESTRICT do the same in Firebird, and a key without a rule has RESTRICT.
QString normalRule(const QString& rule) {
    return rule.isEmpty() || rule == QLatin1String("NO ACTION") ? QStringLiteral("RESTRICT") : rule;
}

} // namespace

std::optional<DeclaredForeignKey> parseForeignKey(const QString& statement) {
    const QList<Token> t = tokens(statement);
    auto word = [&](qsizetype i) { return i < t.size() ? t[i].text : QString(); };
    if (word(0) != QLatin1String("ALTER") || word(1) != QLatin1String("TABLE") || t.size() < 3 ||
        !t[2].isName())
        return std::nullopt;
    DeclaredForeignKey k;
    k.table = t[2].name();
    qsizetype i = 3;
    if (word(i) != QLatin1String("ADD"))
        return std::nullopt;
    ++i;
    if (word(i) == QLatin1String("CONSTRAINT")) {
        if (i + 1 >= t.size() || !t[i + 1].isName())
            return std::nullopt;
        k.name = t[i + 1].name();
        i += 2;
    }
    if (word(i) != QLatin1String("FOREIGN") || word(i + 1) != QLatin1String("KEY"))
        return std::nullopt;
    // Reads an optional name list and leaves the position after its ")"; without a "(" neither
    // position nor names change. An empty referenced list thus means the primary key of the other
    // table.
    const auto listAt = [&](qsizetype& at, QStringList& names) {
        if (word(at) != QLatin1String("("))
            return;
        for (++at; at < t.size() && t[at].text != QLatin1String(")"); ++at)
            if (t[at].isName())
                names << t[at].name();
        ++at;
    };
    i += 2;
    listAt(i, k.columns);
    if (k.columns.isEmpty() || word(i) != QLatin1String("REFERENCES") || i + 1 >= t.size() ||
        !t[i + 1].isName())
        return std::nullopt;
    k.referencedTable = t[i + 1].name();
    i += 2;
    listAt(i, k.referencedColumns);
    // The ON clauses may come in either order. For ON DELETE SET NULL, i first lands on NULL,
    // which is then joined to SET, so the next round starts at the following ON.
    while (word(i) == QLatin1String("ON")) {
        const bool update = word(i + 1) == QLatin1String("UPDATE");
        QString rule = word(i + 2);
        i += 3;
        if ((rule == QLatin1String("SET") &&
             (word(i) == QLatin1String("NULL") || word(i) == QLatin1String("DEFAULT"))) ||
            (rule == QLatin1String("NO") && word(i) == QLatin1String("ACTION")))
            rule += QLatin1Char(' ') + word(i++);
        (update ? k.onUpdate : k.onDelete) = normalRule(rule);
    }
    // An engine-given name is treated as no name, so that match() does not compare it.
    if (isEngineConstraintName(k.name))
        k.name.clear();
    return k;
}

// Members are initialised in the order the class declares them, so m_database has to be declared
// before m_kept, which takes its size from it.
ForeignKeyMatcher::ForeignKeyMatcher(QList<ForeignKeyDefinition> database)
    : m_database(std::move(database)), m_kept(m_database.size(), false) {
    for (qsizetype i = 0; i < m_database.size(); ++i)
        m_byTable[m_database[i].table] << int(i);
}

// Gives the index of the first equal key, or -1. A database key serves one declaration only: a
// second identical declaration needs a second key.
int ForeignKeyMatcher::match(const DeclaredForeignKey& d) {
    for (const int i : m_byTable.value(d.table)) {
        const ForeignKeyDefinition& k = m_database[i];
        if (m_kept[i] || k.columns != d.columns || k.referencedTable != d.referencedTable)
            continue;
        // Without referenced columns the key must point at the primary key; otherwise the lists
        // must agree, order included.
        if (d.referencedColumns.isEmpty() ? !k.referencesPrimaryKey
                                          : k.referencedColumns != d.referencedColumns)
            continue;
        // Only the database side is normalised here; the declared rules must already be in that
        // form.
        if (normalRule(k.onUpdate) != d.onUpdate || normalRule(k.onDelete) != d.onDelete)
            continue;
        if (!d.name.isEmpty() && d.name != k.name)
            continue;
        m_kept[i] = true;
        return int(i);
    }
    return -1;
}

// Firebird refuses to drop a primary key that a foreign key still uses, so keys pointing at these
// tables lose their mark and drops() lists them too.
void ForeignKeyMatcher::releaseKeysReferencing(const QSet<QString>& tables) {
    for (qsizetype i = 0; i < m_database.size(); ++i)
        if (m_database[i].referencesPrimaryKey && tables.contains(m_database[i].referencedTable))
            m_kept[i] = false;
}

QStringList ForeignKeyMatcher::drops() const {
    QStringList out;
    for (qsizetype i = 0; i < m_database.size(); ++i)
        if (!m_kept[i])
            out << QStringLiteral("ALTER TABLE ") + sqlName(m_database[i].table) +
                       QStringLiteral(" DROP CONSTRAINT ") + sqlName(m_database[i].name) + QLatin1Char(';');
    return out;
}
