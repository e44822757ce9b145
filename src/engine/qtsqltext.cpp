/*
 * Classifies SQL statements by their leading words, records where their "?" markers and comments
 * stand, and turns values into literals or into forms that ODBC can bind. shapeOf scans the text
 * once, and its result feeds both forQtPrepare, which blanks colons inside comments, and the
 * header's replaceMarkers, which puts literals in place of markers. Both work by position, so a
 * shape belongs to the text it was made from. textLiteral hands its hexadecimal style to
 * mysqlLiteral, and odbcBindable tells the caller when a value has to go into the text instead.
 * Nothing is kept between calls.
 */
#include "engine/qtsqltext.h"

#include "engine/errormap.h"
#include "engine/statementwords.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace qtsql {
namespace {

QString hexDigits(const QByteArray& b) {
    return QString::fromLatin1(b.toHex());
}

} // namespace

// The first word decides alone, except that START and BEGIN also need the word after them, and
// BEGIN and DECLARE depend on the flavor. A word that no branch knows ends as Other.
StatementType typeOfStatement(const QString& sql, QtSqlFlavor flavor) {
    const bool mysql = flavor == QtSqlFlavor::MySql;
    qsizetype i = 0;
    const QString w = firstSqlWord(sql, mysql, &i);
    if (w == QLatin1String("SELECT") || w == QLatin1String("WITH") || w == QLatin1String("SHOW") ||
        w == QLatin1String("DESCRIBE") || w == QLatin1String("DESC") || w == QLatin1String("EXPLAIN") ||
        w == QLatin1String("VALUES"))
        return StatementType::Select;
    if (const auto change = rowChangeType(w))
        return *change;
    if (w == QLatin1String("CREATE") || w == QLatin1String("ALTER") || w == QLatin1String("DROP") ||
        w == QLatin1String("TRUNCATE") || w == QLatin1String("RENAME") || w == QLatin1String("GRANT") ||
        w == QLatin1String("REVOKE") || w == QLatin1String("COMMENT"))
        return StatementType::DDL;
    if (w == QLatin1String("CALL") || w == QLatin1String("EXEC") || w == QLatin1String("EXECUTE"))
        return StatementType::ExecProcedure;
    if (w == QLatin1String("COMMIT"))
        return StatementType::Commit;
    if (w == QLatin1String("ROLLBACK"))
        return StatementType::Rollback;
    if (w == QLatin1String("SAVEPOINT"))
        return StatementType::SavePoint;
    if (w == QLatin1String("START")) {
        // START TRANSACTION opens a transaction; START followed by anything else is Other.
        qsizetype j = skipSqlTrivia(sql, i, mysql);
        return sqlWordAt(sql, j) == QLatin1String("TRANSACTION") ? StatementType::StartTransaction
                                                                 : StatementType::Other;
    }
    if (w == QLatin1String("BEGIN") || w == QLatin1String("DECLARE")) {
        // Oracle: an anonymous PL/SQL block. Elsewhere BEGIN [WORK | TRAN[SACTION]] opens a transaction.
        if (flavor == QtSqlFlavor::Oracle)
            return StatementType::ExecProcedure;
        if (w == QLatin1String("DECLARE"))
            return StatementType::Other;
        qsizetype j = skipSqlTrivia(sql, i, mysql);
        const QString next = sqlWordAt(sql, j);
        // An empty next word means that BEGIN stands alone, which opens a transaction too. BEGIN
        // TRY, for instance, falls through to Other.
        if (next.isEmpty() || next == QLatin1String("WORK") || next == QLatin1String("TRAN") ||
            next == QLatin1String("TRANSACTION"))
            return StatementType::StartTransaction;
        return StatementType::Other;
    }
    return StatementType::Other;
}

// Steps over one comment, one quoted piece or one character at a time. "SELECT '?', ? -- ?" gives
// one marker at 12 and one comment from 14 to 18, as the other two "?" are hidden. Positions rise
// within each list, which replaceMarkers relies on.
StatementShape shapeOf(const QString& sql, QtSqlFlavor flavor) {
    const bool mysql = flavor == QtSqlFlavor::MySql;
    const qsizetype n = sql.size();
    StatementShape shape;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const bool lineComment = (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) ||
                                 (mysql && c == QLatin1Char('#'));
        if (lineComment) {
            const qsizetype e = sql.indexOf(QLatin1Char('\n'), i);
            // The newline stays outside the comment, and a comment on the last line runs to the
            // end of the text.
            const qsizetype end = e < 0 ? n : e;
            shape.comments.emplace_back(i, end);
            i = end;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype e = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype end = e < 0 ? n : e + 2;
            shape.comments.emplace_back(i, end);
            i = end;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || (mysql && c == QLatin1Char('`')) ||
                   (!mysql && c == QLatin1Char('['))) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            ++i;
            // In the MySQL text 'a\'?' the backslash makes the scan step over the next quote, so
            // the "?" still counts as quoted. An unclosed quote can leave i beyond n, which simply
            // ends the outer loop.
            while (i < n && sql[i] != close) {
                // MySQL strings know backslash escapes.
                if (mysql && sql[i] == QLatin1Char('\\') && c != QLatin1Char('`'))
                    ++i;
                ++i;
            }
            ++i; // a doubled quote simply opens the next quoted piece
        } else {
            if (c == QLatin1Char('?'))
                shape.markers.push_back(i);
            ++i;
        }
    }
    return shape;
}

QString forQtPrepare(const QString& sql, const StatementShape& shape) {
    QString out = sql;
    for (const auto& [begin, end] : shape.comments)
        for (qsizetype i = begin; i + 1 < end; ++i)
            if (out[i] == QLatin1Char(':') && (i == 0 || sql[i - 1] != QLatin1Char(':')) &&
                (sql[i + 1].isLetterOrNumber() || sql[i + 1] == QLatin1Char('_')))
                out[i] = QLatin1Char(' ');
    return out;
}

// The type held in the variant picks the notation, not the target column. The number -5 gives
// (-5), and the bytes 00 FF give X'00ff'.
QString mysqlLiteral(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        // In brackets: "1-?" must not become "1--5".
        const qlonglong x = v.toLongLong();
        return x < 0 ? QStringLiteral("(%1)").arg(x) : QString::number(x);
    }
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QString::number(v.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = v.toDouble();
        // SQL has no number literal for infinity or NaN, so they are refused before any text is
        // built.
        if (!std::isfinite(d))
            throw engineError(EngineCondition::InvalidParameter, 0,
                              QStringLiteral("The server cannot take an infinite or undefined number"));
        // The shortest digits that read back as the same double: 0.1 is written as 0.1, without a
        // tail of rounding digits.
        const QString text = QString::number(d, 'g', QLocale::FloatingPointShortest);
        return d < 0 ? QLatin1Char('(') + text + QLatin1Char(')') : text;
    }
    case QMetaType::QDate: {
        // In Qt 6 a variant that holds an invalid date is not itself null, so it passes the test
        // at the top and has to be caught here.
        const QDate d = v.toDate();
        return d.isValid() ? QLatin1Char('\'') + d.toString(Qt::ISODate) + QLatin1Char('\'')
                           : QStringLiteral("NULL");
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        return t.isValid()
                   ? QLatin1Char('\'') + t.toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char('\'')
                   : QStringLiteral("NULL");
    }
    case QMetaType::QDateTime: {
        // Timestamps carry no zone: the wall-clock value goes to the server as it is.
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return QStringLiteral("NULL");
        return QLatin1Char('\'') + dt.date().toString(Qt::ISODate) + QLatin1Char(' ') +
               dt.time().toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char('\'');
    }
    case QMetaType::QByteArray:
        return QStringLiteral("X'") + hexDigits(v.toByteArray()) + QLatin1Char('\'');
    default:
        // Without the character set in front, MySQL would take X'...' as a binary string. The text
        // "é" becomes _utf8mb4 X'c3a9'.
        return QStringLiteral("_utf8mb4 X'") + hexDigits(v.toString().toUtf8()) + QLatin1Char('\'');
    }
}

QString textLiteral(const QString& s, TextLiterals style) {
    if (style == TextLiterals::MySqlHex)
        return mysqlLiteral(QVariant(s));
    QString q = s;
    // Only these two styles double backslashes, because only there does the server read them as
    // escapes. With PostgresEscape, it's a\b becomes E'it''s a\\b'.
    if (style == TextLiterals::BackslashEscapes || style == TextLiterals::PostgresEscape)
        q.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    q.replace(QLatin1String("'"), QLatin1String("''"));
    const char* open = style == TextLiterals::National         ? "N'"
                       : style == TextLiterals::PostgresEscape ? "E'"
                                                               : "'";
    return QLatin1String(open) + q + QLatin1Char('\'');
}

// An empty optional and a null variant mean different things: the first says that the value must
// be written as a literal, the second is a NULL ready to bind.
std::optional<QVariant> odbcBindable(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QVariant(QMetaType::fromType<QString>()); // a typed NULL; an untyped one binds as binary
    switch (v.metaType().id()) {
    // Small integers are widened to int, which holds each of their values exactly; Float likewise
    // becomes Double below.
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QVariant(v.toInt());
    case QMetaType::Long:
    case QMetaType::ULong:
        return QVariant(v.toLongLong());
    case QMetaType::Float:
        return QVariant(v.toDouble());
    case QMetaType::QDateTime: {
        // Timestamps carry no zone: the wall-clock value goes to the server as it is.
        const QDateTime dt = v.toDateTime();
        // UTC has no clock changes, so a wall time such as 02:30 stays valid even on a day when
        // the local zone skips it.
        return QVariant(QDateTime(dt.date(), dt.time(), Qt::UTC));
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QByteArray:
        return v;
    default:
        return std::nullopt;
    }
}

} // namespace qtsql

StatementType mySqlStatementType(const QString& sql) {
    return qtsql::typeOfStatement(sql, QtSqlFlavor::MySql);
}
