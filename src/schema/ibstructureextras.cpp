// Collations and descriptions of the Firebird structure script.
#include "common/sqlnames.h"
#include "engine/query.h"
#include "schema/catalog.h"
#include "schema/ibstructure.h"
#include "schema/td.h"

namespace ibstructure {

namespace {
// Turns a null field into an empty string, so the trim and the quoting further down need no null
// check.
QString text(const Query& q, const char* field) {
    const Field* f = q.fieldByName(QString::fromLatin1(field));
    return f->isNull() ? QString() : f->asString();
}
} // namespace

// Has to run before anything that names one of these collations, such as domains and table
// columns. Both queries feed one list, so the heading appears if either has rows.
void collations(QStringList& out) {
    Td* d = Td::instance();
    QStringList lines;
    Query& c = d->query(QStringLiteral("q_IBusercollations"));
    c.open();
    for (c.first(); !c.eof(); c.next()) {
        // The attribute bits: 1 pad space, 2 case insensitive, 4 accent insensitive.
        const int attributes =
            c.fieldByName(QStringLiteral("ATTRIBUTES"))->isNull() ? 0 : intOf(c, "ATTRIBUTES");
        // The base name is a string literal, not an identifier, as FROM EXTERNAL expects. The
        // character set name is written as read.
        QString line = QStringLiteral("CREATE COLLATION ") + sqlName(textOf(c, "COLLATION_NAME")) +
                       QStringLiteral(" FOR ") + textOf(c, "CHARACTER_SET_NAME") +
                       QStringLiteral(" FROM EXTERNAL (") + sqlStringLiteral(textOf(c, "BASE_NAME")) +
                       QLatin1Char(')');
        // Padding is spelled out either way, whereas the other two bits add words only when set.
        // Attributes 3 give PAD SPACE CASE INSENSITIVE; null counts as 0 and gives NO PAD alone.
        line += (attributes & 1) ? QStringLiteral(" PAD SPACE") : QStringLiteral(" NO PAD");
        if (attributes & 2)
            line += QStringLiteral(" CASE INSENSITIVE");
        if (attributes & 4)
            line += QStringLiteral(" ACCENT INSENSITIVE");
        const QString specific = text(c, "SPECIFIC_ATTRIBUTES").trimmed();
        if (!specific.isEmpty())
            line += QLatin1Char(' ') + sqlStringLiteral(specific);
        lines << line + QLatin1Char(';');
    }
    c.close();
    // After the collations: a default may be one of them.
    Query& s = d->query(QStringLiteral("q_IBcharsetdefaults"));
    s.open();
    for (s.first(); !s.eof(); s.next())
        lines << QStringLiteral("ALTER CHARACTER SET ") + textOf(s, "CHARACTER_SET_NAME") +
                     QStringLiteral(" SET DEFAULT COLLATION ") + sqlName(textOf(s, "COLLATION_NAME")) +
                     QLatin1Char(';');
    s.close();
    if (!lines.isEmpty())
        out << QString() << QStringLiteral("/* Collations */") << QString() << lines;
}

// Runs after all other objects are created, since COMMENT ON needs its object to exist.
void comments(QStringList& out) {
    Query& q = Td::instance()->query(QStringLiteral("q_IBcomments"));
    q.open();
    QStringList lines;
    for (q.first(); !q.eof(); q.next()) {
        const QString kind = textOf(q, "KIND");
        const QString first = textOf(q, "NAME1");
        const QString second = textOf(q, "NAME2");
        QString object;
        // DATABASE takes no name. Otherwise a second name is joined with a dot: COLUMN, EMP and
        // PAY give COLUMN EMP.PAY.
        if (kind == QLatin1String("DATABASE"))
            object = kind;
        else if (!second.isEmpty())
            object = kind + QLatin1Char(' ') + sqlName(first) + QLatin1Char('.') + sqlName(second);
        else
            object = kind + QLatin1Char(' ') + sqlName(first);
        // A description of several lines stays one string literal over several script lines.
        QStringList literal = sourceLines(sqlStringLiteral(text(q, "DESCRIPTION")));
        // The text was quoted before it was split, so the opening quote is on the first line and
        // the closing one on the last. For a one-line description both additions go to the same
        // element.
        literal.first().prepend(QStringLiteral("COMMENT ON ") + object + QStringLiteral(" IS "));
        literal.last() += QLatin1Char(';');
        lines << literal;
    }
    q.close();
    if (!lines.isEmpty())
        out << QString() << QStringLiteral("/* Comments */") << QString() << lines;
}

} // namespace ibstructure
