// The statements an import builds from its definitions (BEOVEZ rows typed by users: any field and
// table names): each name is one identifier of the statement, quoted where it is no plain name,
// so no name can add SQL text or a parameter marker of its own.
//
// Input: one byte with the number of key fields (low bits) then names separated by NUL: the
// target, the temporary table, then the fields.

#include "engine/query.h"
#include "import/importdefs.h"
#include "import/importsql.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const QStringList templateWords = {"INSERT", "INTO",    "SELECT", "FROM",   "MERGE", "USING", "ON",
                                   "WHEN",   "MATCHED", "THEN",   "UPDATE", "SET",   "NOT",   "VALUES",
                                   "WHERE",  "AND",     "T",      "S",      "I"};

// The statement with every quoted identifier and every plain one of `plain` replaced by "I", and
// every parameter marker by "?". Aborts on a quoted identifier that is not closed.
QString shape(const QString& sql, const QStringList& plain) {
    QString out;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        if (c == u'"') {
            qsizetype j = i + 1;
            for (;;) {
                if (j >= sql.size())
                    std::abort();
                if (sql[j] == u'"') {
                    if (j + 1 < sql.size() && sql[j + 1] == u'"') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += u'I';
            i = j + 1;
        } else if (c == u':') {
            qsizetype j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                ++j;
            out += u'?';
            i = j;
        } else if (c.isLetter()) {
            qsizetype j = i;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'$'))
                ++j;
            const QString word = sql.mid(i, j - i);
            out += plain.contains(word) ? QStringLiteral("I") : word;
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

void expectShape(const QString& sql, const QStringList& plain, const QRegularExpression& form) {
    if (!form.match(shape(sql, plain)).hasMatch())
        std::abort();
}

// A name in a statement: a plain upper-case identifier, or the name quoted with its quotes doubled.
// Returns the plain form, or "" for a quoted one.
QString checkedName(const QString& name) {
    const QString sqlName = ImportSqlName(name);
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    if (plain.match(sqlName).hasMatch()) {
        if (sqlName != name.toUpper())
            std::abort();
        return sqlName;
    }
    if (sqlName.size() < 2 || !sqlName.startsWith(u'"') || !sqlName.endsWith(u'"'))
        std::abort();
    QString inner = sqlName.mid(1, sqlName.size() - 2);
    if (inner.replace(QStringLiteral("\"\""), QString()).contains(u'"'))
        std::abort();
    // A plain name in any letter case names the upper-case object (quoted when it is a reserved word).
    static const QRegularExpression anyCase(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    const QString named =
        sqlName.mid(1, sqlName.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    if (named != (anyCase.match(name).hasMatch() ? name.toUpper() : name))
        std::abort();
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const QStringList names =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split(QChar(0));
    if (names.size() < 3)
        return 0;
    AXLSdef defs;
    QStringList fields;
    for (const QString& n : names.mid(2)) {
        TXLSdef d;
        d.TableField = n;
        defs.push_back(d);
        fields << n;
    }
    std::vector<size_t> keys;
    for (size_t k = 0; k < size_t(data[0] % 4) && k < defs.size(); ++k)
        keys.push_back(k);

    // One name: one identifier.
    QStringList plain;
    for (const QString& n : names)
        if (const QString p = checkedName(n); !p.isEmpty())
            plain << p;
    // A plain name that is also a word of the statements' own cannot be told from it here.
    for (const QString& p : plain)
        if (templateWords.contains(p))
            return 0;

    const QString list = QStringLiteral("I(, I)*");
    const QString sql = ImportMergeStatement(names[0], names[1], fields, keys, defs);
    if (keys.empty()) {
        expectShape(
            sql, plain,
            QRegularExpression(QStringLiteral("^INSERT INTO I \\(%1\\)\\nSELECT %1 FROM I$").arg(list)));
    } else {
        const QString pair = QStringLiteral("T\\.I = S\\.I");
        const QString set = QStringLiteral("I = S\\.I");
        expectShape(sql, plain,
                    QRegularExpression(QStringLiteral("^MERGE INTO I T\\nUSING I S\\nON \\(%1( AND %1)*\\)\\n"
                                                      "(WHEN MATCHED THEN UPDATE SET %2(, %2)*\\n)?"
                                                      "WHEN NOT MATCHED THEN INSERT \\(%3\\)\\n"
                                                      "VALUES \\(S\\.I(, S\\.I)*\\)$")
                                           .arg(pair, set, list)));
    }

    // The key lines: one marker each, which the query reads as one parameter.
    const QStringList conditions = ImportKeyConditions(keys, defs);
    for (qsizetype k = 0; k < conditions.size(); ++k)
        expectShape(
            conditions[k], plain,
            QRegularExpression(k == 0 ? QStringLiteral("^WHERE I= \\?$") : QStringLiteral("^ AND I= \\?$")));
    QStringList markers;
    translateParamMarkers(QStringLiteral("SELECT 1 FROM T ") + conditions.join(QLatin1Char('\n')), markers);
    if (markers.size() != qsizetype(keys.size()))
        std::abort();
    return 0;
}
