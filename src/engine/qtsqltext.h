#pragma once

#include "engine/qtsqldriver.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

// Statement texts for the Qt SQL drivers: what a statement is, where its "?" markers stand, and
// values written into the text as literals where they cannot be bound.
namespace qtsql {

StatementType typeOfStatement(const QString& sql, QtSqlFlavor flavor);

// Where a statement's "?" markers and comments are: quoted texts and names hide both.
struct StatementShape {
    std::vector<qsizetype> markers;
    std::vector<std::pair<qsizetype, qsizetype>> comments; // [begin, end)
};

StatementShape shapeOf(const QString& sql, QtSqlFlavor flavor);

// Qt's prepare turns every ":name" outside quotes into a marker of its own, comments included;
// in a comment the colon of such a word can go without changing what the server runs.
QString forQtPrepare(const QString& sql, const StatementShape& shape);

// A parameter value as a MySQL literal. Texts go as hexadecimal UTF-8, so no quote, backslash
// or SQL mode can turn a value into SQL.
QString mysqlLiteral(const QVariant& v);

// The statement with each marker replaced by what literalFor(k) gives for the k-th one.
template <class F> QString replaceMarkers(const QString& sql, const StatementShape& shape, F literalFor) {
    QString out;
    out.reserve(sql.size() + 16 * qsizetype(shape.markers.size()));
    qsizetype from = 0;
    for (size_t k = 0; k < shape.markers.size(); ++k) {
        out += QStringView(sql).mid(from, shape.markers[k] - from);
        out += literalFor(qsizetype(k));
        from = shape.markers[k] + 1;
    }
    out += QStringView(sql).mid(from);
    return out;
}

// How an ODBC server reads a quoted text, so that a value written into a statement stays one value.
enum class TextLiterals {
    Standard,         // '...' with '' for a quote
    National,         // N'...': SQL Server would squeeze '...' into the database's code page
    BackslashEscapes, // '...' where a backslash escapes the next character (MySQL's default)
    MySqlHex,         // hexadecimal UTF-8: right in every MySQL SQL mode
    PostgresEscape,   // E'...': backslashes are escapes whatever the server's settings
};

QString textLiteral(const QString& s, TextLiterals style);

// A value as Qt's ODBC driver binds it faithfully, or nothing when it must go into the text.
// Texts are never bound: this Qt version binds them with their terminating zero character,
// which a server stores as part of the value (or refuses to convert into a number).
std::optional<QVariant> odbcBindable(const QVariant& v);

} // namespace qtsql
