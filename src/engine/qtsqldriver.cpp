#include "engine/qtsqldriver.h"

#include "engine/decimalcolumn.h"

#include "engine/configfiles.h"
#include "engine/errormap.h"
#include "engine/temporal.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Long enough for a slow network, short enough that a wrong host does not freeze the program.
constexpr int connectTimeoutSeconds = 5;
// Texts longer than this are memos: no grid column or edit box is that wide.
constexpr int longestPlainText = 65535;
constexpr int defaultSqlServerPort = 1433;
const char freeTdsLibrary[] = "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so";

// ---------------------------------------------------------------------------------------------
// Connection strings

// An attribute value as ODBC reads it: braces keep ';' and blanks inside the value, so that
// nothing a user types can end the value early and start an attribute of its own.
QString odbcValue(const QString& v) {
    const bool braces = v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('{')) ||
                        v.contains(QLatin1Char('}')) ||
                        (!v.isEmpty() && (v.front().isSpace() || v.back().isSpace()));
    if (!braces)
        return v;
    QString q = v;
    q.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + q + QLatin1Char('}');
}

class OdbcAttributes {
public:
    // Empty values are left out: the data source's own setting applies then.
    void add(const char* key, const QString& value) {
        if (!value.isEmpty())
            m_parts << QLatin1String(key) + QLatin1Char('=') + odbcValue(value);
    }
    void addRaw(const char* key, const QString& value) {
        m_parts << QLatin1String(key) + QLatin1Char('=') + value;
    }
    QString text() const { return m_parts.join(QLatin1Char(';')); }

private:
    QStringList m_parts;
};

struct HostPort {
    QString host;
    QString port;
};

// "host", "host:port", "host,port" (SQL Server's own notation) or "[v6-address]:port".
HostPort splitHostPort(const QString& server) {
    const QString s = server.trimmed();
    if (s.startsWith(QLatin1Char('['))) {
        const qsizetype close = s.indexOf(QLatin1Char(']'));
        if (close > 0) {
            QString rest = s.mid(close + 1).trimmed();
            if (rest.startsWith(QLatin1Char(':')) || rest.startsWith(QLatin1Char(',')))
                rest = rest.mid(1).trimmed();
            return {s.mid(1, close - 1), rest};
        }
    }
    const qsizetype comma = s.lastIndexOf(QLatin1Char(','));
    if (comma >= 0)
        return {s.left(comma).trimmed(), s.mid(comma + 1).trimmed()};
    if (s.count(QLatin1Char(':')) == 1) { // more colons: a bare IPv6 address
        const qsizetype colon = s.indexOf(QLatin1Char(':'));
        return {s.left(colon).trimmed(), s.mid(colon + 1).trimmed()};
    }
    return {s, QString()};
}

bool iniHasSection(const QString& path, const QString& section) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QString wanted = QLatin1Char('[') + section + QLatin1Char(']');
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Whether unixODBC knows a driver named FreeTDS, in the files it reads itself.
bool freeTdsRegistered() {
    const QString sysDir = qEnvironmentVariableIsEmpty("ODBCSYSINI") ? QStringLiteral("/etc")
                                                                     : qEnvironmentVariable("ODBCSYSINI");
    const QString instName = qEnvironmentVariableIsEmpty("ODBCINSTINI") ? QStringLiteral("odbcinst.ini")
                                                                        : qEnvironmentVariable("ODBCINSTINI");
    const QString systemFile =
        QDir::isAbsolutePath(instName) ? instName : sysDir + QLatin1Char('/') + instName;
    return iniHasSection(systemFile, QStringLiteral("FreeTDS")) ||
           iniHasSection(QDir::homePath() + QStringLiteral("/.odbcinst.ini"), QStringLiteral("FreeTDS"));
}

// Qt's ODBC driver puts "DSN=" before a database name unless it already looks like a full
// connection string; give it what makes it pass our string on unchanged.
QString forQtOdbc(const QString& connection) {
    if (connection.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
        connection.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
        return connection;
    if (connection.startsWith(QLatin1String("DSN="), Qt::CaseInsensitive))
        return connection.mid(4);
    return connection;
}

// ---------------------------------------------------------------------------------------------
// Errors

int nativeCodeOf(const QSqlError& e) {
    // One number, or with some Qt versions one per diagnostic record ("0;20009").
    const QStringList parts = e.nativeErrorCode().split(QLatin1Char(';'));
    for (const QString& p : parts) {
        bool ok = false;
        const int n = p.trimmed().toInt(&ok);
        if (ok && n != 0)
            return n;
    }
    return 0;
}

// Never let a password reach a message, a log or an error file.
QString withoutSecrets(QString text, const QString& password) {
    static const QRegularExpression pwd(QStringLiteral("(PWD\\s*=\\s*)(\\{(?:[^}]|\\}\\})*\\}?|[^;]*)"),
                                        QRegularExpression::CaseInsensitiveOption);
    text.replace(pwd, QStringLiteral("\\1****"));
    // Very short passwords would match ordinary words of the message.
    if (password.size() >= 3)
        text.replace(password, QStringLiteral("****"));
    return text;
}

QString messageOf(const QSqlError& e, const QString& password) {
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.driverText().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Database error");
    return withoutSecrets(text, password);
}

bool isBrokenLink(const QSqlError& e, int native) {
    // MySQL client: server gone away, lost connection. ODBC: communication link failure.
    if (native == 2006 || native == 2013)
        return true;
    const QString text = e.databaseText();
    return text.contains(QLatin1String("08S01")) || text.contains(QLatin1String("08003"));
}

EngineError statementError(const QSqlError& e, const QString& password) {
    const int native = nativeCodeOf(e);
    const EngineCondition c =
        isBrokenLink(e, native) ? EngineCondition::LostConnection : EngineCondition::ServerSqlError;
    return engineError(c, native, messageOf(e, password));
}

EngineError notConnected() {
    return engineError(EngineCondition::NotConnected, 0, QStringLiteral("The database is not connected"));
}

// ---------------------------------------------------------------------------------------------
// Statement text

// Skips blanks and comments from i on; '#' starts a comment in MySQL only.
qsizetype skipTrivia(const QString& sql, qsizetype i, bool hashComments) {
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype e = sql.indexOf(QLatin1Char('\n'), i);
            i = e < 0 ? n : e + 1;
        } else if (hashComments && c == QLatin1Char('#')) {
            const qsizetype e = sql.indexOf(QLatin1Char('\n'), i);
            i = e < 0 ? n : e + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype e = sql.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else {
            break;
        }
    }
    return i;
}

QString wordAt(const QString& sql, qsizetype& i) {
    const qsizetype start = i;
    while (i < sql.size() && (sql[i].isLetter() || sql[i] == QLatin1Char('_')))
        ++i;
    return sql.mid(start, i - start).toUpper();
}

StatementType typeOfStatement(const QString& sql, QtSqlFlavor flavor) {
    const bool mysql = flavor == QtSqlFlavor::MySql;
    qsizetype i = skipTrivia(sql, 0, mysql);
    while (i < sql.size() && sql[i] == QLatin1Char('(')) // "(SELECT ...) UNION (SELECT ...)"
        i = skipTrivia(sql, i + 1, mysql);
    const QString w = wordAt(sql, i);
    if (w == QLatin1String("SELECT") || w == QLatin1String("WITH") || w == QLatin1String("SHOW") ||
        w == QLatin1String("DESCRIBE") || w == QLatin1String("DESC") || w == QLatin1String("EXPLAIN") ||
        w == QLatin1String("VALUES"))
        return StatementType::Select;
    if (w == QLatin1String("INSERT") || w == QLatin1String("REPLACE"))
        return StatementType::Insert;
    if (w == QLatin1String("UPDATE"))
        return StatementType::Update;
    if (w == QLatin1String("DELETE"))
        return StatementType::Delete;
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
        qsizetype j = skipTrivia(sql, i, mysql);
        return wordAt(sql, j) == QLatin1String("TRANSACTION") ? StatementType::StartTransaction
                                                              : StatementType::Other;
    }
    if (w == QLatin1String("BEGIN") || w == QLatin1String("DECLARE")) {
        // Oracle: an anonymous PL/SQL block. Elsewhere BEGIN [WORK | TRAN[SACTION]] opens a transaction.
        if (flavor == QtSqlFlavor::Oracle)
            return StatementType::ExecProcedure;
        if (w == QLatin1String("DECLARE"))
            return StatementType::Other;
        qsizetype j = skipTrivia(sql, i, mysql);
        const QString next = wordAt(sql, j);
        if (next.isEmpty() || next == QLatin1String("WORK") || next == QLatin1String("TRAN") ||
            next == QLatin1String("TRANSACTION"))
            return StatementType::StartTransaction;
        return StatementType::Other;
    }
    return StatementType::Other;
}

// Where a statement's "?" markers and comments are: quoted texts and names hide both.
struct StatementShape {
    std::vector<qsizetype> markers;
    std::vector<std::pair<qsizetype, qsizetype>> comments; // [begin, end)
};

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

// Qt's prepare turns every ":name" outside quotes into a marker of its own, comments included;
// in a comment the colon of such a word can go without changing what the server runs.
QString forQtPrepare(const QString& sql, const StatementShape& shape) {
    QString out = sql;
    for (const auto& [begin, end] : shape.comments)
        for (qsizetype i = begin; i + 1 < end; ++i)
            if (out[i] == QLatin1Char(':') && (i == 0 || sql[i - 1] != QLatin1Char(':')) &&
                (sql[i + 1].isLetterOrNumber() || sql[i + 1] == QLatin1Char('_')))
                out[i] = QLatin1Char(' ');
    return out;
}

QString hexOf(const QByteArray& b) {
    return QString::fromLatin1(b.toHex());
}

// A parameter value as a MySQL literal. Texts go as hexadecimal UTF-8, so no quote, backslash
// or SQL mode can turn a value into SQL.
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
        if (!std::isfinite(d))
            throw engineError(EngineCondition::InvalidParameter, 0,
                              QStringLiteral("The server cannot take an infinite or undefined number"));
        const QString text = QString::number(d, 'g', QLocale::FloatingPointShortest);
        return d < 0 ? QLatin1Char('(') + text + QLatin1Char(')') : text;
    }
    case QMetaType::QDate: {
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
        return QStringLiteral("X'") + hexOf(v.toByteArray()) + QLatin1Char('\'');
    default:
        return QStringLiteral("_utf8mb4 X'") + hexOf(v.toString().toUtf8()) + QLatin1Char('\'');
    }
}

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

QString textLiteral(const QString& s, TextLiterals style) {
    if (style == TextLiterals::MySqlHex)
        return mysqlLiteral(QVariant(s));
    QString q = s;
    if (style == TextLiterals::BackslashEscapes || style == TextLiterals::PostgresEscape)
        q.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    q.replace(QLatin1String("'"), QLatin1String("''"));
    const char* open = style == TextLiterals::National         ? "N'"
                       : style == TextLiterals::PostgresEscape ? "E'"
                                                               : "'";
    return QLatin1String(open) + q + QLatin1Char('\'');
}

// A value as Qt's ODBC driver binds it faithfully, or nothing when it must go into the text.
// Texts are never bound: this Qt version binds them with their terminating zero character,
// which a server stores as part of the value (or refuses to convert into a number).
std::optional<QVariant> odbcBindable(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QVariant(QMetaType::fromType<QString>()); // a typed NULL; an untyped one binds as binary
    switch (v.metaType().id()) {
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

// ---------------------------------------------------------------------------------------------
// Columns

enum class ReadAs { Int, Bits, Scaled, Double, Date, Time, DateTime, Text, Bytes, Bool };

struct ColumnPlan {
    FieldDef def;
    ReadAs read = ReadAs::Text;
    int bitBytes = 0; // BIT(n) columns: bytes of the raw value
};

// MySQL's own type numbers, as the client library reports them.
namespace mysqltype {
enum : int {
    Decimal = 0,
    Tiny = 1,
    Short = 2,
    Long = 3,
    Float = 4,
    Double = 5,
    Null = 6,
    Timestamp = 7,
    LongLong = 8,
    Int24 = 9,
    Date = 10,
    Time = 11,
    DateTime = 12,
    Year = 13,
    NewDate = 14,
    VarChar = 15,
    Bit = 16,
    Timestamp2 = 17,
    DateTime2 = 18,
    Time2 = 19,
    Json = 245,
    NewDecimal = 246,
    Enum = 247,
    Set = 248,
    TinyBlob = 249,
    MediumBlob = 250,
    LongBlob = 251,
    Blob = 252,
    VarString = 253,
    String = 254,
    Geometry = 255,
};
} // namespace mysqltype

// ODBC SQL type numbers.
namespace odbctype {
enum : int {
    Char = 1,
    Numeric = 2,
    Decimal = 3,
    Integer = 4,
    SmallInt = 5,
    Float = 6,
    Real = 7,
    Double = 8,
    DateOdbc2 = 9,
    TimeOdbc2 = 10,
    TimestampOdbc2 = 11,
    VarChar = 12,
    TypeDate = 91,
    TypeTime = 92,
    TypeTimestamp = 93,
    LongVarChar = -1,
    Binary = -2,
    VarBinary = -3,
    LongVarBinary = -4,
    BigInt = -5,
    TinyInt = -6,
    Bit = -7,
    WChar = -8,
    WVarChar = -9,
    WLongVarChar = -10,
    Guid = -11,
    SqlServerTime2 = -154,
};
} // namespace odbctype

void setKind(ColumnPlan& p, DataType type, StoreKind kind, ReadAs read) {
    p.def.dataType = type;
    p.def.storeKind = kind;
    p.read = read;
}

// DECIMAL(precision, scale): kept exactly as a scaled 64-bit integer when it fits. widest: the
// most digits a value can have, when the server leaves open whether the column is unsigned.
void planDecimal(ColumnPlan& p, int precision, int scale, int widest) {
    const DecimalColumn d = decimalColumn(precision, scale, widest);
    setKind(p, d.type, d.store, d.scaled ? ReadAs::Scaled : ReadAs::Double);
    if (d.exact) {
        p.def.exact = true;
        p.def.precision = d.precision;
        p.def.scale = d.scale;
    }
}

void planText(ColumnPlan& p, DataType type, int chars) {
    if (chars <= 0 || chars > longestPlainText) {
        setKind(p, DataType::Memo, StoreKind::LongText, ReadAs::Text);
        return;
    }
    setKind(p, type, StoreKind::Text, ReadAs::Text);
    p.def.size = chars;
}

void planBinary(ColumnPlan& p, int bytes) {
    if (bytes <= 0 || bytes > longestPlainText) {
        setKind(p, DataType::Blob, StoreKind::Binary, ReadAs::Bytes);
        return;
    }
    setKind(p, DataType::Bytes, StoreKind::Binary, ReadAs::Bytes);
    p.def.size = bytes;
}

// What the value type alone tells, for columns nobody knows better.
void planByMetaType(ColumnPlan& p, const QSqlField& f) {
    switch (f.metaType().id()) {
    case QMetaType::Bool:
        setKind(p, DataType::Boolean, StoreKind::Int16, ReadAs::Bool);
        break;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
        setKind(p, DataType::Smallint, StoreKind::Int16, ReadAs::Int);
        break;
    case QMetaType::UShort:
    case QMetaType::Int:
        setKind(p, DataType::Integer, StoreKind::Int32, ReadAs::Int);
        break;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        setKind(p, DataType::Largeint, StoreKind::Int64, ReadAs::Int);
        break;
    case QMetaType::Float:
    case QMetaType::Double:
        setKind(p, DataType::Float, StoreKind::Double, ReadAs::Double);
        break;
    case QMetaType::QDate:
        setKind(p, DataType::Date, StoreKind::Int32, ReadAs::Date);
        break;
    case QMetaType::QTime:
        setKind(p, DataType::Time, StoreKind::Int32, ReadAs::Time);
        break;
    case QMetaType::QDateTime:
        setKind(p, DataType::DateTime, StoreKind::Int64, ReadAs::DateTime);
        break;
    case QMetaType::QByteArray:
        planBinary(p, 0);
        break;
    default:
        planText(p, DataType::String, f.length());
        break;
    }
}

ColumnPlan planMySql(const QSqlField& f, int bytesPerChar) {
    ColumnPlan p;
    const bool binary = f.metaType().id() == QMetaType::QByteArray;
    const int length = f.length(); // display width; bytes for texts
    switch (f.typeID()) {
    case mysqltype::Decimal:
    case mysqltype::NewDecimal: {
        // The width counts the point of decimals and, unless the column is unsigned (which Qt
        // does not tell), a sign.
        const int scale = std::max(f.precision(), 0);
        const int digits = length - (scale > 0 ? 1 : 0);
        planDecimal(p, digits - 1, scale, digits);
        break;
    }
    case mysqltype::Tiny:
    case mysqltype::Year:
        setKind(p, DataType::Smallint, StoreKind::Int16, ReadAs::Int);
        break;
    case mysqltype::Short:
        if (f.metaType().id() == QMetaType::UShort)
            setKind(p, DataType::Integer, StoreKind::Int32, ReadAs::Int);
        else
            setKind(p, DataType::Smallint, StoreKind::Int16, ReadAs::Int);
        break;
    case mysqltype::Long:
    case mysqltype::Int24:
        if (f.metaType().id() == QMetaType::UInt)
            setKind(p, DataType::Largeint, StoreKind::Int64, ReadAs::Int);
        else
            setKind(p, DataType::Integer, StoreKind::Int32, ReadAs::Int);
        break;
    case mysqltype::LongLong:
        setKind(p, DataType::Largeint, StoreKind::Int64, ReadAs::Int);
        break;
    case mysqltype::Bit:
        if (length <= 1)
            setKind(p, DataType::Smallint, StoreKind::Int16, ReadAs::Bits);
        else
            setKind(p, DataType::Largeint, StoreKind::Int64, ReadAs::Bits);
        p.bitBytes = std::max((length + 7) / 8, 1);
        break;
    case mysqltype::Float:
    case mysqltype::Double:
        setKind(p, DataType::Float, StoreKind::Double, ReadAs::Double);
        break;
    case mysqltype::Date:
    case mysqltype::NewDate:
        setKind(p, DataType::Date, StoreKind::Int32, ReadAs::Date);
        break;
    case mysqltype::Time:
    case mysqltype::Time2:
        setKind(p, DataType::Time, StoreKind::Int32, ReadAs::Time);
        break;
    case mysqltype::Timestamp:
    case mysqltype::DateTime:
    case mysqltype::Timestamp2:
    case mysqltype::DateTime2:
        setKind(p, DataType::DateTime, StoreKind::Int64, ReadAs::DateTime);
        break;
    case mysqltype::VarChar:
    case mysqltype::VarString:
    case mysqltype::String:
    case mysqltype::Enum:
    case mysqltype::Set:
    case mysqltype::Null:
        if (binary)
            planBinary(p, length);
        else
            planText(p, DataType::String, length < 0 ? -1 : std::max(length / std::max(bytesPerChar, 1), 1));
        break;
    case mysqltype::Json:
    case mysqltype::TinyBlob:
    case mysqltype::MediumBlob:
    case mysqltype::LongBlob:
    case mysqltype::Blob:
    case mysqltype::Geometry:
        if (binary)
            setKind(p, DataType::Blob, StoreKind::Binary, ReadAs::Bytes);
        else
            setKind(p, DataType::Memo, StoreKind::LongText, ReadAs::Text);
        break;
    default:
        planByMetaType(p, f);
        break;
    }
    return p;
}

ColumnPlan planOdbc(const QSqlField& f) {
    ColumnPlan p;
    const int length = f.length(); // characters for texts, digits for numbers
    const int id = f.metaType().id();
    switch (f.typeID()) {
    case odbctype::Numeric:
    case odbctype::Decimal:
        planDecimal(p, length, f.precision(), length);
        break;
    case odbctype::TinyInt:
        setKind(p, DataType::Smallint, StoreKind::Int16, ReadAs::Int);
        break;
    case odbctype::Bit:
        if (id == QMetaType::Bool)
            setKind(p, DataType::Boolean, StoreKind::Int16, ReadAs::Bool);
        else
            setKind(p, DataType::Smallint, StoreKind::Int16, ReadAs::Int);
        break;
    case odbctype::SmallInt:
        if (id == QMetaType::UShort)
            setKind(p, DataType::Integer, StoreKind::Int32, ReadAs::Int);
        else
            setKind(p, DataType::Smallint, StoreKind::Int16, ReadAs::Int);
        break;
    case odbctype::Integer:
        if (id == QMetaType::UInt)
            setKind(p, DataType::Largeint, StoreKind::Int64, ReadAs::Int);
        else
            setKind(p, DataType::Integer, StoreKind::Int32, ReadAs::Int);
        break;
    case odbctype::BigInt:
        setKind(p, DataType::Largeint, StoreKind::Int64, ReadAs::Int);
        break;
    case odbctype::Float:
    case odbctype::Real:
    case odbctype::Double:
        setKind(p, DataType::Float, StoreKind::Double, ReadAs::Double);
        break;
    case odbctype::DateOdbc2:
    case odbctype::TypeDate:
        setKind(p, DataType::Date, StoreKind::Int32, ReadAs::Date);
        break;
    case odbctype::TimeOdbc2:
    case odbctype::TypeTime:
    case odbctype::SqlServerTime2:
        setKind(p, DataType::Time, StoreKind::Int32, ReadAs::Time);
        break;
    case odbctype::TimestampOdbc2:
    case odbctype::TypeTimestamp:
        setKind(p, DataType::DateTime, StoreKind::Int64, ReadAs::DateTime);
        break;
    case odbctype::Char:
    case odbctype::WChar:
        planText(p, DataType::FixedChar, length);
        break;
    case odbctype::VarChar:
    case odbctype::WVarChar:
        planText(p, DataType::String, length);
        break;
    case odbctype::Guid:
        planText(p, DataType::String, 36);
        break;
    case odbctype::LongVarChar:
    case odbctype::WLongVarChar:
        setKind(p, DataType::Memo, StoreKind::LongText, ReadAs::Text);
        break;
    case odbctype::Binary:
    case odbctype::VarBinary:
        planBinary(p, length);
        break;
    case odbctype::LongVarBinary:
        setKind(p, DataType::Blob, StoreKind::Binary, ReadAs::Bytes);
        break;
    default:
        planByMetaType(p, f);
        break;
    }
    return p;
}

// "-1234.5" with scale 2 -> -123450, digit by digit: a double would lose the last digits.
// Digits beyond the scale are rounded half away from zero. False when the text is no plain
// decimal number (overflow false) or the value does not fit (overflow true).
bool parseScaled(const QString& text, int scale, int64_t& out, bool& overflow) {
    overflow = false;
    const QString s = text.trimmed();
    auto digitAt = [&](qsizetype k) {
        return k < s.size() && s[k] >= QLatin1Char('0') && s[k] <= QLatin1Char('9') ? s[k].unicode() - '0'
                                                                                    : -1;
    };
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    const uint64_t limit = uint64_t(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    uint64_t magnitude = 0;
    auto push = [&](int digit) {
        if (magnitude > (limit - uint64_t(digit)) / 10) {
            overflow = true;
            return false;
        }
        magnitude = magnitude * 10 + uint64_t(digit);
        return true;
    };
    bool anyDigit = false;
    for (; digitAt(i) >= 0; ++i) {
        anyDigit = true;
        if (!push(digitAt(i)))
            return false;
    }
    int fraction = 0;
    bool roundUp = false;
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        for (++i; digitAt(i) >= 0; ++i) {
            anyDigit = true;
            if (fraction < scale) {
                if (!push(digitAt(i)))
                    return false;
            } else if (fraction == scale) {
                roundUp = digitAt(i) >= 5;
            }
            ++fraction;
        }
    }
    if (!anyDigit || i != s.size())
        return false;
    for (; fraction < scale; ++fraction)
        if (!push(0))
            return false;
    if (roundUp) {
        if (magnitude == limit) {
            overflow = true;
            return false;
        }
        ++magnitude;
    }
    out = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    return true;
}

// MySQL TIME text: "[-]h:mm:ss[.ffffff]", hours up to 838. Only times of day fit a time column.
std::optional<int32_t> parseTimeOfDay(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*(-?)(\\d{1,3}):(\\d{1,2}):(\\d{1,2})(?:\\.(\\d+))?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch() || !m.captured(1).isEmpty())
        return std::nullopt;
    const qint64 h = m.captured(2).toLongLong();
    const qint64 mi = m.captured(3).toLongLong();
    const qint64 s = m.captured(4).toLongLong();
    if (h >= 24 || mi >= 60 || s >= 60)
        return std::nullopt;
    QString frac = m.captured(5).left(4);
    while (frac.size() < 4)
        frac += QLatin1Char('0');
    return int32_t(((h * 60 + mi) * 60 + s) * temporal::ticksPerSecond + frac.toLongLong());
}

[[noreturn]] void outOfRange(const FieldDef& def, const QVariant& v) {
    throw engineError(EngineCondition::ServerSqlError, 0,
                      QStringLiteral("The value %1 of column %2 is out of the range the program can hold")
                          .arg(v.toString(), def.name));
}

void appendValue(ResultStore& store, int col, const ColumnPlan& plan, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        store.appendNull(col);
        return;
    }
    switch (plan.read) {
    case ReadAs::Int: {
        if (v.metaType().id() == QMetaType::ULongLong &&
            v.toULongLong() > uint64_t(std::numeric_limits<int64_t>::max()))
            outOfRange(plan.def, v);
        bool ok = false;
        const qlonglong x = v.toLongLong(&ok);
        if (!ok)
            outOfRange(plan.def, v);
        store.appendInt(col, x);
        break;
    }
    case ReadAs::Bool:
        store.appendInt(col, v.toBool() ? 1 : 0);
        break;
    case ReadAs::Bits: {
        const int id = v.metaType().id();
        if (id == QMetaType::ULongLong || id == QMetaType::LongLong || id == QMetaType::UInt ||
            id == QMetaType::Int) {
            store.appendInt(col, int64_t(v.toULongLong()));
            break;
        }
        // Some Qt versions hand the raw bytes over as text; they survive unless they were no UTF-8.
        QByteArray raw;
        if (id == QMetaType::QByteArray) {
            raw = v.toByteArray();
        } else {
            const QString s = v.toString();
            if (s.contains(QChar::ReplacementCharacter)) {
                store.appendNull(col);
                break;
            }
            raw = s.toUtf8();
        }
        if (raw.size() != plan.bitBytes && id != QMetaType::QByteArray) {
            store.appendNull(col);
            break;
        }
        uint64_t x = 0;
        for (const char b : raw)
            x = (x << 8) | uint8_t(b);
        store.appendInt(col, int64_t(x));
        break;
    }
    case ReadAs::Scaled: {
        int64_t x = 0;
        bool overflow = false;
        if (parseScaled(v.toString(), plan.def.scale, x, overflow)) {
            store.appendInt(col, x);
            break;
        }
        if (overflow)
            outOfRange(plan.def, v);
        // Not plain decimal text (a driver gave a double): round it to the scale.
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            outOfRange(plan.def, v);
        double scaled = d;
        for (int k = 0; k < plan.def.scale; ++k)
            scaled *= 10;
        if (!(std::abs(scaled) < 9.2e18))
            outOfRange(plan.def, v);
        store.appendInt(col, std::llround(scaled));
        break;
    }
    case ReadAs::Double:
        store.appendDouble(col, v.toDouble());
        break;
    case ReadAs::Date: {
        const QDate d = v.toDate();
        if (d.isValid())
            store.appendInt(col, temporal::fromDate(d));
        else
            store.appendNull(col); // MySQL's zero date
        break;
    }
    case ReadAs::Time: {
        if (v.metaType().id() == QMetaType::QTime) {
            const QTime t = v.toTime();
            if (t.isValid())
                store.appendInt(col, temporal::fromTime(t));
            else
                store.appendNull(col);
            break;
        }
        // A MySQL duration outside a day has no time-of-day value.
        const auto ticks = parseTimeOfDay(v.toString());
        if (ticks)
            store.appendInt(col, *ticks);
        else
            store.appendNull(col);
        break;
    }
    case ReadAs::DateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.isValid() && dt.date().isValid())
            store.appendInt(col, temporal::fromDateTime(dt.date(), dt.time()));
        else
            store.appendNull(col); // MySQL's zero timestamp
        break;
    }
    case ReadAs::Text: {
        const QByteArray b =
            v.metaType().id() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
        store.appendBytes(col, b.constData(), size_t(b.size()));
        break;
    }
    case ReadAs::Bytes: {
        const QByteArray b = v.toByteArray();
        store.appendBytes(col, b.constData(), size_t(b.size()));
        break;
    }
    }
}

// ---------------------------------------------------------------------------------------------
// Connection and statements

class QtSqlStatement;

// What a connection's statements need of it; it outlives the connection while statements remain.
struct Link {
    QtSqlFlavor flavor = QtSqlFlavor::MySql;
    bool nativeMySql = false;                           // QMYSQL (not ODBC): column metadata in MySQL's terms
    int bytesPerChar = 4;                               // of texts in QMYSQL metadata
    TextLiterals textLiterals = TextLiterals::Standard; // ODBC: how texts are written into statements
    QString password;                                   // kept out of messages
    std::optional<QSqlDatabase> db;
    qint64 serverThreadId = 0; // QMYSQL: the server's id of this connection, for KILL QUERY
    std::vector<QtSqlStatement*> statements;
};

class QtSqlStatement final : public DriverStatement {
public:
    QtSqlStatement(std::shared_ptr<Link> link, const QString& sql);
    ~QtSqlStatement() override;

    StatementType type() const override { return m_type; }
    int paramCount() const override { return m_paramCount; }
    void execute(const QVector<QVariant>& params) override;
    std::vector<FieldDef> columns() const override;
    void fetchAll(ResultStore& store) override;
    qint64 rowsAffected() const override { return m_affected; }

    // The connection closes: the server-side statement goes with it.
    void detach() {
        m_query.reset();
        m_rowsPending = false;
    }

private:
    void freshQuery();

    std::shared_ptr<Link> m_link;
    QString m_sql;
    StatementType m_type = StatementType::Unknown;
    int m_paramCount = 0;
    StatementShape m_shape;
    QString m_qtText;   // ODBC: the text as Qt may prepare it, markers still in place
    QString m_prepared; // ODBC: the text prepared now (texts among the values written in)
    std::optional<QSqlQuery> m_query;
    std::vector<ColumnPlan> m_plans;
    bool m_rowsPending = false;
    qint64 m_affected = -1;
};

QtSqlStatement::QtSqlStatement(std::shared_ptr<Link> link, const QString& sql)
    : m_link(std::move(link)), m_sql(sql) {
    if (!m_link->db)
        throw notConnected();
    m_type = typeOfStatement(sql, m_link->flavor);
    m_shape = shapeOf(sql, m_link->flavor);
    m_paramCount = int(m_shape.markers.size());
    freshQuery();
    // MySQL gets its values as literals (see execute); ODBC servers prepare the statement now.
    if (m_paramCount > 0 && !m_link->nativeMySql) {
        m_qtText = forQtPrepare(sql, m_shape);
        if (!m_query->prepare(m_qtText))
            throw statementError(m_query->lastError(), m_link->password);
        m_prepared = m_qtText;
    }
    m_link->statements.push_back(this);
}

QtSqlStatement::~QtSqlStatement() {
    auto& list = m_link->statements;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void QtSqlStatement::freshQuery() {
    m_query.emplace(*m_link->db);
    m_query->setForwardOnly(true);
    m_query->setNumericalPrecisionPolicy(QSql::HighPrecision);
}

void QtSqlStatement::execute(const QVector<QVariant>& params) {
    if (!m_query)
        throw notConnected();
    if (params.size() != m_paramCount)
        throw engineError(EngineCondition::InvalidParameter, 0,
                          QStringLiteral("The statement has %1 parameters, %2 values were given")
                              .arg(m_paramCount)
                              .arg(params.size()));
    m_plans.clear();
    m_rowsPending = false;
    m_affected = -1;
    bool ok;
    if (m_paramCount == 0 || m_link->nativeMySql) {
        // Sent as text: Qt must not look for ":name" placeholders in what the user typed. MySQL
        // gets its values as literals too: the server's prepared statements make Qt fetch into
        // buffers sized by the column's declared width, which a value bound to an expression
        // ("SELECT ? AS x") can exceed.
        const QString text = m_paramCount == 0 ? m_sql : replaceMarkers(m_sql, m_shape, [&](qsizetype k) {
            return mysqlLiteral(params[k]);
        });
        m_query->setForwardOnly(true);
        m_query->setNumericalPrecisionPolicy(QSql::HighPrecision);
        ok = m_query->exec(text);
    } else {
        QVector<QVariant> bound;
        const QString text = replaceMarkers(m_qtText, m_shape, [&](qsizetype k) {
            if (const auto b = odbcBindable(params[k])) {
                bound << *b;
                return QStringLiteral("?");
            }
            return textLiteral(params[k].toString(), m_link->textLiterals);
        });
        if (text != m_prepared) {
            if (!m_query->prepare(text))
                throw statementError(m_query->lastError(), m_link->password);
            m_prepared = text;
        } else {
            m_query->finish();
        }
        for (qsizetype i = 0; i < bound.size(); ++i)
            m_query->bindValue(int(i), bound[i]);
        ok = m_query->exec();
    }
    if (!ok)
        throw statementError(m_query->lastError(), m_link->password);
    if (m_query->isSelect()) {
        const QSqlRecord rec = m_query->record();
        m_plans.reserve(size_t(rec.count()));
        for (int i = 0; i < rec.count(); ++i) {
            const QSqlField f = rec.field(i);
            ColumnPlan p = m_link->nativeMySql ? planMySql(f, m_link->bytesPerChar) : planOdbc(f);
            p.def.name = f.name();
            p.def.required = f.requiredStatus() == QSqlField::Required;
            m_plans.push_back(p);
        }
        m_rowsPending = true;
        m_affected = m_query->size(); // known before fetching with some drivers, else -1
    } else {
        m_affected = m_query->numRowsAffected();
    }
}

std::vector<FieldDef> QtSqlStatement::columns() const {
    std::vector<FieldDef> defs;
    defs.reserve(m_plans.size());
    for (const auto& p : m_plans)
        defs.push_back(p.def);
    return defs;
}

void QtSqlStatement::fetchAll(ResultStore& store) {
    if (!m_rowsPending || !m_query)
        return;
    m_rowsPending = false;
    const int n = int(m_plans.size());
    qint64 rows = 0;
    while (m_query->next()) {
        for (int i = 0; i < n; ++i)
            appendValue(store, i, m_plans[size_t(i)], m_query->value(i));
        store.finishRow();
        ++rows;
    }
    const QSqlError e = m_query->lastError();
    m_query->finish();
    if (e.type() != QSqlError::NoError)
        throw statementError(e, m_link->password);
    m_affected = rows;
}

class QtSqlConnection final : public DriverConnection {
public:
    explicit QtSqlConnection(QtSqlFlavor flavor) : m_flavor(flavor) {
        static QAtomicInteger<quint64> counter;
        m_name = QStringLiteral("velmor-qtsql-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
    }
    ~QtSqlConnection() override {
        try {
            close();
        } catch (...) {
        }
    }

    void open(const ConnectParams& params) override;
    void close() override;
    std::unique_ptr<DriverStatement> prepare(const QString& sql) override {
        if (!m_link || !m_link->db)
            throw notConnected();
        return std::make_unique<QtSqlStatement>(m_link, sql);
    }
    void startTransaction() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return m_inTransaction; }
    // Without an explicit transaction the server commits every statement itself.
    void finishStatement(bool) override {}
    bool cancelRunningStatement() override;

private:
    QSqlDatabase& db() {
        if (!m_link || !m_link->db)
            throw notConnected();
        return *m_link->db;
    }
    void readCharsetWidth();
    void readServerThreadId();
    void chooseTextLiterals();

    QtSqlFlavor m_flavor;
    QString m_name;
    std::shared_ptr<Link> m_link;
    bool m_inTransaction = false;
    // How to reach the server again: KILL QUERY has to come through a second connection.
    struct Reach {
        QString host;
        int port = -1;
        QString user;
        QString password;
    } m_reach;
};

void QtSqlConnection::open(const ConnectParams& p) {
    close();
    const QStringList& lines = p.lines;
    const QString password = paramValue(lines, QStringLiteral("PASSWORD"));
    const bool viaOdbc =
        m_flavor != QtSqlFlavor::MySql || !paramValue(lines, QStringLiteral("ODBC DSN")).isEmpty();
    const QString qtDriver = viaOdbc ? QStringLiteral("QODBC") : QStringLiteral("QMYSQL");
    if (!QSqlDatabase::isDriverAvailable(qtDriver))
        throw engineError(EngineCondition::UnknownDriver, 0,
                          QStringLiteral("The %1 database driver of Qt is not installed").arg(qtDriver));

    QSqlDatabase db = QSqlDatabase::addDatabase(qtDriver, m_name);
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (viaOdbc) {
        if (m_flavor != QtSqlFlavor::SqlServer && paramValue(lines, QStringLiteral("ODBC DSN")).isEmpty() &&
            paramValue(lines, QStringLiteral("SERVER NAME")).trimmed().isEmpty()) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw engineError(EngineCondition::InvalidParameter, 0,
                              QStringLiteral("No ODBC data source is given (ODBC DSN or SERVER NAME)"));
        }
        db.setDatabaseName(forQtOdbc(odbcConnectionString(m_flavor, lines)));
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(connectTimeoutSeconds));
    } else {
        const HostPort hp = splitHostPort(paramValue(lines, QStringLiteral("SERVER NAME")));
        QString port = hp.port.isEmpty() ? paramValue(lines, QStringLiteral("PORT")).trimmed() : hp.port;
        db.setHostName(hp.host.isEmpty() ? QStringLiteral("127.0.0.1") : hp.host);
        if (!port.isEmpty()) {
            bool ok = false;
            const int n = port.toInt(&ok);
            if (!ok || n <= 0 || n > 65535) {
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(m_name);
                throw engineError(EngineCondition::InvalidParameter, 0,
                                  QStringLiteral("Invalid port number: %1").arg(port));
            }
            db.setPort(n);
        }
        db.setUserName(paramValue(lines, QStringLiteral("USER NAME")));
        db.setPassword(password);
        m_reach = {db.hostName(), db.port(), db.userName(), password};
        db.setDatabaseName(paramValue(lines, QStringLiteral("DATABASE NAME")));
        db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(connectTimeoutSeconds));
    }
    if (!db.open()) {
        const QSqlError e = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw engineError(EngineCondition::ServerSqlError, nativeCodeOf(e), messageOf(e, password));
    }
    m_link = std::make_shared<Link>();
    m_link->flavor = m_flavor;
    m_link->nativeMySql = !viaOdbc;
    m_link->password = password;
    m_link->db = db;
    if (m_link->nativeMySql) {
        readCharsetWidth();
        readServerThreadId();
    } else
        chooseTextLiterals();
}

// Text widths in QMYSQL metadata are bytes of the result character set; a column's size is
// in characters.
void QtSqlConnection::readCharsetWidth() {
    QSqlQuery q(*m_link->db);
    if (q.exec(QStringLiteral("SELECT MAXLEN FROM information_schema.CHARACTER_SETS "
                              "WHERE CHARACTER_SET_NAME = @@character_set_results")) &&
        q.next()) {
        const int n = q.value(0).toInt();
        if (n > 0)
            m_link->bytesPerChar = n;
    }
}

void QtSqlConnection::readServerThreadId() {
    QSqlQuery q(*m_link->db);
    if (q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next())
        m_link->serverThreadId = q.value(0).toLongLong();
}

// MariaDB stops a statement only when asked from another connection: one is opened for the
// request with the same host, port and login, and closed again.
bool QtSqlConnection::cancelRunningStatement() {
    const std::shared_ptr<Link> link = m_link;
    if (!link || !link->nativeMySql || link->serverThreadId <= 0)
        return false;
    static QAtomicInteger<quint64> counter;
    const QString name = QStringLiteral("velmor-qtsql-cancel-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
    bool done = false;
    {
        QSqlDatabase killer = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        killer.setHostName(m_reach.host);
        if (m_reach.port > 0)
            killer.setPort(m_reach.port);
        killer.setUserName(m_reach.user);
        killer.setPassword(m_reach.password);
        killer.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(connectTimeoutSeconds));
        if (killer.open()) {
            QSqlQuery q(killer);
            done = q.exec(QStringLiteral("KILL QUERY %1").arg(link->serverThreadId));
            q.finish();
            killer.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return done;
}

void QtSqlConnection::chooseTextLiterals() {
    TextLiterals& style = m_link->textLiterals;
    switch (m_flavor) {
    case QtSqlFlavor::SqlServer:
        style = TextLiterals::National;
        return;
    case QtSqlFlavor::Oracle:
        style = TextLiterals::Standard;
        return;
    case QtSqlFlavor::MySql:
        style = TextLiterals::MySqlHex;
        return;
    case QtSqlFlavor::GenericOdbc:
        break;
    }
    switch (m_link->db->driver()->dbmsType()) {
    case QSqlDriver::MSSqlServer:
    case QSqlDriver::Sybase:
        style = TextLiterals::National;
        return;
    case QSqlDriver::MySqlServer:
        style = TextLiterals::MySqlHex;
        return;
    case QSqlDriver::PostgreSQL:
        style = TextLiterals::PostgresEscape;
        return;
    case QSqlDriver::Oracle:
        style = TextLiterals::Standard;
        return;
    default:
        break;
    }
    // Any other server: ask it whether a backslash escapes. Servers that need a FROM clause
    // refuse the question, and they keep backslashes as they are.
    QSqlQuery q(*m_link->db);
    q.setForwardOnly(true);
    const bool escapes = q.exec(QStringLiteral("SELECT 'a\\\\b'")) && q.next() &&
                         q.value(0).toString().trimmed() == QLatin1String("a\\b");
    style = escapes ? TextLiterals::BackslashEscapes : TextLiterals::Standard;
}

void QtSqlConnection::close() {
    m_inTransaction = false;
    if (!m_link)
        return;
    std::shared_ptr<Link> link = std::move(m_link);
    for (QtSqlStatement* s : link->statements)
        s->detach();
    if (link->db) {
        link->db->close(); // the server rolls back what is not committed
        link->db.reset();
    }
    QSqlDatabase::removeDatabase(m_name);
}

void QtSqlConnection::startTransaction() {
    if (m_inTransaction)
        return;
    QSqlDatabase& d = db();
    if (!d.transaction())
        throw statementError(d.lastError(), m_link->password);
    m_inTransaction = true;
}

void QtSqlConnection::commit() {
    if (!m_inTransaction)
        return;
    QSqlDatabase& d = db();
    m_inTransaction = false;
    if (!d.commit()) {
        const QSqlError e = d.lastError();
        d.rollback();
        throw statementError(e, m_link->password);
    }
}

void QtSqlConnection::rollback() {
    if (!m_inTransaction)
        return;
    QSqlDatabase& d = db();
    m_inTransaction = false;
    if (!d.rollback())
        throw statementError(d.lastError(), m_link->password);
}

} // namespace

std::unique_ptr<DriverConnection> createQtSqlDriver(QtSqlFlavor flavor) {
    return std::make_unique<QtSqlConnection>(flavor);
}

QString odbcConnectionString(QtSqlFlavor flavor, const QStringList& params) {
    const QString dsn = paramValue(params, QStringLiteral("ODBC DSN"));
    const QString user = paramValue(params, QStringLiteral("USER NAME"));
    const QString password = paramValue(params, QStringLiteral("PASSWORD"));
    const QString database = paramValue(params, QStringLiteral("DATABASE NAME"));
    const QString server = paramValue(params, QStringLiteral("SERVER NAME"));
    OdbcAttributes a;
    if (dsn.isEmpty() && flavor == QtSqlFlavor::SqlServer) {
        const HostPort hp = splitHostPort(server);
        QString port = hp.port.isEmpty() ? paramValue(params, QStringLiteral("PORT")).trimmed() : hp.port;
        // A named instance ("host\SQLEXPRESS") is found through the server's browser service.
        if (port.isEmpty() && !hp.host.contains(QLatin1Char('\\')))
            port = QString::number(defaultSqlServerPort);
        const QString driver = !freeTdsRegistered() && QFile::exists(QLatin1String(freeTdsLibrary))
                                   ? odbcValue(QLatin1String(freeTdsLibrary))
                                   : QStringLiteral("{FreeTDS}");
        a.addRaw("DRIVER", driver);
        a.add("SERVER", hp.host.isEmpty() ? QStringLiteral("127.0.0.1") : hp.host);
        a.add("PORT", port);
        a.add("DATABASE", database);
        a.add("UID", user);
        a.add("PWD", password);
        a.addRaw("TDS_Version", QStringLiteral("7.4"));
        return a.text();
    }
    // Oracle and the other ODBC drivers name their data source in SERVER NAME.
    a.add("DSN", dsn.isEmpty() ? server.trimmed() : dsn);
    a.add("UID", user);
    a.add("PWD", password);
    a.add("DATABASE", database);
    return a.text();
}

StatementType mySqlStatementType(const QString& sql) { return typeOfStatement(sql, QtSqlFlavor::MySql); }
