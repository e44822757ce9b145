/*
 * Reads the column definitions of one import from BEOVEZ and decides whether the set can run.
 * LoadImportDefs copies the rows one by one, has IsImportColumn vet the column name and lets
 * MaxColumnName carry the latest one along.
 */
#include "import/importdefs.h"

#include "common/altproc.h"
#include "engine/query.h"

namespace {
QString columnText(const Query& q, const char* name, int length) {
    const Field* f = q.findField(QString::fromLatin1(name));
    if (!f || f->isNull())
        return {};
    // CHAR columns come back padded; the definitions compare as written.
    return f->asString().trimmed().left(length);
}
} // namespace

QString MaxColumnName(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return a.size() > b.size() ? a : b;
    // Text order matches sheet order only between names of equal length: "AB" beats "AA", while
    // "Z" against "AA" is settled by length above. "-" sorts before the letters, so it gives way
    // to "A".
    return a.compare(b) >= 0 ? a : b;
}

bool IsImportColumn(const QString& column) {
    return column == QLatin1String("-") || ColumnIndex(column) >= 0;
}

bool LoadImportDefs(const QString& module, const QString& table, AXLSdef& defs, QString& lastColumn) {
    Query q(QStringLiteral("q_beovez"));
    q.setSql(QStringList{QStringLiteral("SELECT * FROM BEOVEZ"),
                         QStringLiteral("WHERE MODUL = :MODUL AND TABLANEV = :TABLANEV")});
    q.paramByName(QStringLiteral("MODUL")).setValue(module);
    q.paramByName(QStringLiteral("TABLANEV")).setValue(table);
    q.open();
    defs.clear();
    lastColumn.clear();
    bool result = q.recordCount() > 0;
    for (q.first(); result && !q.eof(); q.next()) {
        TXLSdef d;
        d.TableField = columnText(q, "TABLAMEZO", 20);
        d.XlsColumn = columnText(q, "XLSOSZLOP", 2).toUpper();
        d.XlsHeader = columnText(q, "XLSROVATFEJ", 30);
        d.Storable = columnText(q, "TAROLHATO", 1) == QLatin1String("I");
        d.MasterTable = columnText(q, "TORZSTABLA", 20);
        d.MasterField = columnText(q, "TORZSMEZO", 20);
        // One bad row rejects the whole set, also when only the table field is blank. Rows read
        // before it stay in defs, so the result must be looked at first.
        if ((d.XlsColumn.isEmpty() && d.XlsHeader.isEmpty()) || !IsImportColumn(d.XlsColumn) ||
            d.TableField.isEmpty()) {
            result = false;
            break;
        }
        lastColumn = MaxColumnName(d.XlsColumn, lastColumn);
        defs.push_back(d);
    }
    q.close();
    return result;
}
