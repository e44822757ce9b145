/*
 * Loads the type, character set and collation data of a Firebird catalogue into hash maps and
 * builds DDL fragments from them. The constructor runs all its queries up front; the lookups and
 * text builders afterwards work from memory alone and never change the maps. Types are keyed by
 * source name and collations by a number packed from two ids. The text builders treat a negative
 * character set id as "not a text type" and an unknown id as nothing to write.
 */
#include "schema/ibmetadata.h"

#include "engine/query.h"
#include "schema/td.h"

#include <QStringList>

namespace {
// A null and a blank text both come back empty, so callers test isEmpty() to learn whether a
// clause exists.
QString nullableText(const Query& q, const char* field) {
    const Field* f = q.fieldByName(QString::fromLatin1(field));
    return f->isNull() ? QString() : f->asString().trimmed();
}
int nullableInt(const Query& q, const char* field, int whenNull) {
    const Field* f = q.fieldByName(QString::fromLatin1(field));
    return f->isNull() ? whenNull : int(f->asLargeInt());
}
} // namespace

IbMetadata::IbMetadata(const QString& databaseName) {
    Td* d = Td::instance();
    {
        Query& q = d->query(QStringLiteral("q_IBfieldsources"), databaseName);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            IbFieldSource s;
            s.name = textOf(q, "FIELD_NAME");
            s.type.typeName = textOf(q, "FIELD_TYPE");
            s.type.subType = nullableInt(q, "FIELD_SUB_TYPE", 0);
            s.type.characterLength = nullableInt(q, "FIELD_LENGTH", 0);
            s.type.storeLength = nullableInt(q, "FIELD_STORE", 0);
            s.type.precision = nullableInt(q, "FIELD_PRECISION", 0);
            s.type.scale = nullableInt(q, "FIELD_SCALE", 0);
            s.type.segmentLength = nullableInt(q, "SEGMENT_LENGTH", 0);
            // A BLOB counts as text only with sub type 1. The -1 given to the other types stops
            // typeText and collateClause from writing anything, while a null id on a text type
            // becomes 0.
            const bool text = s.type.typeName == QLatin1String("TEXT") ||
                              s.type.typeName == QLatin1String("VARYING") ||
                              s.type.typeName == QLatin1String("CSTRING") ||
                              (s.type.typeName == QLatin1String("BLOB") && s.type.subType == 1);
            s.characterSet = text ? nullableInt(q, "CHARACTER_SET", 0) : -1;
            s.collation = nullableInt(q, "COLLATION", 0);
            s.notNull = nullableInt(q, "NULL_FLAG", 0) == 1;
            s.computedSource = nullableText(q, "COMPUTED_SOURCE");
            s.validationSource = nullableText(q, "VALIDATION_SOURCE");
            s.defaultSource = nullableText(q, "DEFAULT_SOURCE");
            m_sources.insert(s.name, s);
        }
        q.close();
    }
    {
        Query& q = d->query(QStringLiteral("q_IBdimensions"), databaseName);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            // Bounds go into entries the first query made, so this block must run after it; rows
            // for an unknown name are dropped. They are appended in row order, which becomes the
            // order of the array's dimensions.
            auto it = m_sources.find(textOf(q, "FIELD_NAME"));
            if (it != m_sources.end())
                it->dimensions.append({intOf(q, "LOWER_BOUND"), intOf(q, "UPPER_BOUND")});
        }
        q.close();
    }
    {
        Query& q = d->query(QStringLiteral("q_IBcharsets"), databaseName);
        q.open();
        for (q.first(); !q.eof(); q.next())
            m_charsets.insert(intOf(q, "CHARACTER_SET"), textOf(q, "CHARACTER_SET_NAME"));
        q.close();
    }
    {
        Query& q = d->query(QStringLiteral("q_IBcollations"), databaseName);
        q.open();
        // Collation ids are unique only within a character set, hence the packed key: set 4 with
        // collation 2 is 4 * 65536 + 2 = 262146. collationName must pack the same way.
        for (q.first(); !q.eof(); q.next())
            m_collations.insert(qint64(intOf(q, "CHARACTER_SET")) << 16 | intOf(q, "COLLATION"),
                                textOf(q, "COLLATION_NAME"));
        q.close();
    }
    {
        Query& q = d->query(QStringLiteral("q_IBdbcharset"), databaseName);
        q.open();
        // No row and a null name both end as NONE.
        m_databaseCharset = q.isEmpty() ? QString() : nullableText(q, "CHARACTER_SET_NAME");
        q.close();
        if (m_databaseCharset.isEmpty())
            m_databaseCharset = QStringLiteral("NONE");
    }
}

// The pointer leads into the map, so it is valid only as long as this object; null means the name
// is unknown.
const IbFieldSource* IbMetadata::source(const QString& name) const {
    auto it = m_sources.constFind(name);
    return it == m_sources.constEnd() ? nullptr : &*it;
}

QString IbMetadata::characterSetName(int id) const {
    return m_charsets.value(id);
}

QString IbMetadata::collationName(int characterSet, int collation) const {
    return m_collations.value(qint64(characterSet) << 16 | collation);
}

QString IbMetadata::typeText(const IbFieldSource& s, bool blankBeforeLength, bool withCharacterSet) const {
    QString text = ibColumnTypeText(s.type, blankBeforeLength);
    if (!s.dimensions.isEmpty())
        text += QLatin1Char(' ') + arrayDimensionsText(s.dimensions);
    // With a default of UTF8, a WIN1252 column gets " CHARACTER SET WIN1252" and a UTF8 column
    // gets nothing.
    if (withCharacterSet && s.characterSet >= 0) {
        const QString set = characterSetName(s.characterSet);
        if (!set.isEmpty() && set != m_databaseCharset)
            text += QStringLiteral(" CHARACTER SET ") + set;
    }
    return text;
}

QString IbMetadata::collateClause(int characterSet, int collation) const {
    // Collation 0 is the set's default and -1 is what callers pass for none given; neither needs a
    // clause.
    if (characterSet < 0 || collation <= 0)
        return QString();
    const QString name = collationName(characterSet, collation);
    return name.isEmpty() ? QString() : QStringLiteral(" COLLATE ") + name;
}

QString arrayDimensionsText(const QList<std::pair<int, int>>& dimensions) {
    if (dimensions.isEmpty())
        return QString();
    QStringList parts;
    for (const auto& [lower, upper] : dimensions)
        parts << QStringLiteral("%1:%2").arg(lower).arg(upper);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

bool isEngineConstraintName(const QString& name) {
    return name.isEmpty() || name.startsWith(QLatin1String("INTEG_")) || name.startsWith(QLatin1String("RDB$"));
}
