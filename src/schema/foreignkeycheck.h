#pragma once

#include "schema/foreignkeys.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// A foreign key as a definition file declares it.
struct DeclaredForeignKey {
    QString name; // empty when the engine names it (no CONSTRAINT, or an engine-made name)
    QString table;
    QStringList columns;
    QString referencedTable;
    QStringList referencedColumns; // empty: the referenced table's primary key
    QString onUpdate = QStringLiteral("RESTRICT");
    QString onDelete = QStringLiteral("RESTRICT");
};

// Reads "ALTER TABLE T ADD [CONSTRAINT K] FOREIGN KEY (..) REFERENCES R [(..)] [ON UPDATE ..]
// [ON DELETE ..]" in the processed form of definition lines (upper case outside quotes); none
// when the text is not such a statement.
std::optional<DeclaredForeignKey> parseForeignKey(const QString& statement);

// Pairs the foreign keys a definition declares with those of the database. A declared key that
// the database has with the same table, columns, referenced table and columns and rules is kept
// as it is whatever the engine named it; a key the file names keeps only a database key of that
// very name (a new name is a drop and an add). Database keys that no declared key kept are
// dropped.
class ForeignKeyMatcher {
public:
    explicit ForeignKeyMatcher(QList<ForeignKeyDefinition> database);

    // The database key that the declared key is (it is then neither dropped nor added), or -1.
    int match(const DeclaredForeignKey& declared);
    bool kept(int databaseKey) const { return databaseKey >= 0 && m_kept[databaseKey]; }
    // Gives up every kept key that references the primary key of one of these tables: that key
    // is dropped and made again, which a foreign key on it cannot outlive.
    void releaseKeysReferencing(const QSet<QString>& tables);
    // "ALTER TABLE .. DROP CONSTRAINT ..;" of every database key not kept, in catalogue order.
    QStringList drops() const;

private:
    QList<ForeignKeyDefinition> m_database;
    QList<bool> m_kept;
    QHash<QString, QList<int>> m_byTable;
};
