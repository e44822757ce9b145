#include "clone/clonebatch.h"

#include "common/sqlnames.h"

namespace {

constexpr int kMaxGroupRows = 16;
// The server takes an input message up to 64 KB and (Firebird 3) a statement text of 64 KB.
constexpr qsizetype kMessageBudget = 32 * 1024;
constexpr qsizetype kTextBudget = 48 * 1024;

// Bytes a value of the column takes in the input message at most: character columns as the
// client's UTF-8 (4 bytes a character), plus the length word, the NULL flag and alignment.
qsizetype messageBytes(const IbColumn& c) {
    const IbFieldType& t = c.type;
    if (t.typeName == QLatin1String("VARYING") || t.typeName == QLatin1String("TEXT") ||
        t.typeName == QLatin1String("CSTRING")) {
        const int chars = t.characterLength > 0 ? t.characterLength : t.storeLength;
        return 4 * qsizetype(chars) + 2 + 8;
    }
    return qsizetype(t.storeLength) + 8;
}

QString parameterList(const QString& table, const QVector<IbColumn>& columns, int rows) {
    QStringList params;
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < columns.size(); ++i)
            params << QStringLiteral("P%1 TYPE OF COLUMN %2.%3 = ?")
                          .arg(r * columns.size() + i + 1)
                          .arg(sqlName(table), sqlName(columns[i].name));
    return params.join(QLatin1Char(','));
}

} // namespace

int cloneGroupRows(const QString& table, const QVector<IbColumn>& targetColumns) {
    qsizetype rowBytes = 0;
    for (const IbColumn& c : targetColumns) {
        if (c.type.typeName == QLatin1String("BLOB"))
            return 1;
        rowBytes += messageBytes(c);
    }
    // Halving keeps a group size that divides the source's chunks of rows.
    int rows = kMaxGroupRows;
    while (rows > 1 && (rowBytes * rows > kMessageBudget ||
                        cloneGroupStatement(table, targetColumns, rows).toUtf8().size() > kTextBudget))
        rows /= 2;
    return rows;
}

QString cloneGroupStatement(const QString& table, const QVector<IbColumn>& targetColumns, int rows) {
    QStringList names;
    for (const IbColumn& c : targetColumns)
        names << sqlName(c.name);
    const QString insert = QStringLiteral("INSERT INTO ") + sqlName(table) + QLatin1Char('(') +
                           names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (");
    QString text = QStringLiteral("EXECUTE BLOCK (") + parameterList(table, targetColumns, rows) +
                   QStringLiteral(") AS BEGIN\n");
    for (int r = 0; r < rows; ++r) {
        QStringList values;
        for (int i = 0; i < targetColumns.size(); ++i)
            values << QStringLiteral(":P") + QString::number(r * targetColumns.size() + i + 1);
        text += insert + values.join(QLatin1Char(',')) + QStringLiteral(");\n");
    }
    return text + QStringLiteral("END");
}
