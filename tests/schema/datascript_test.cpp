/*
 * Checks how query results are turned into a script of INSERT statements, from the single literal
 * up to the whole file. The first tests cover the parts without a database: the text of a value,
 * the table name found in a SELECT, and the breaking of long lines. The DataScript tests then
 * write files from a temporary Firebird database through WriteInsertScript, and several run the
 * file again with runScript to compare the restored rows with the source. They also fix what
 * happens to the target file and the query on append, cancel, empty results and failure.
 */
#include "common/textfile.h"
#include "engine/engineerror.h"
#include "engine/field.h"
#include "engine/query.h"
#include "engine/resultstore.h"
#include "engine/temporal.h"
#include "fakeinteraction.h"
#include "fbtempdb.h"
#include "qtprint.h"
#include "schema/datascript.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace {

// Changes the program-wide default locale for one scope. Tests in the same process share that
// setting, so it has to be put back even when a test returns early.
class DefaultLocale {
public:
    // The member is initialised before the body runs, so m_saved holds the old default and not the
    // one being set.
    explicit DefaultLocale(const QLocale& locale) : m_saved(QLocale()) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

QString repeated(char c, int n) {
    return QString(n, QLatin1Char(c));
}

// Runs a data script the way a script runner does: a statement ends at a line ending in ";",
// its lines joined by LF. Returns the number of statements run.
int runScript(const QString& path, const QString& databaseName = QStringLiteral("d_alap")) {
    TextFileReader reader(path);
    Query q(QStringLiteral("script"), databaseName);
    // A data script carries its values as literals, and some contain colons, such as '13:45:00'.
    // None of them is meant as a parameter.
    q.setParamCheck(false);
    QStringList pending;
    QString line;
    int statements = 0;
    while (reader.readLine(line)) {
        pending << line;
        // The runner knows nothing about quotes. A text value holding ";" and then a line break
        // would be cut here if the break were written raw, which is why the expected literals
        // spell line ends as ASCII_CHAR(10).
        if (!line.endsWith(QLatin1Char(';')))
            continue;
        QString statement = pending.join(QLatin1Char('\n'));
        // The ";" belongs to the script, not to the SQL statement, so it is taken off before
        // execution.
        statement.chop(1);
        pending.clear();
        q.setSql(statement);
        q.execSql();
        ++statements;
    }
    // Lines still pending mean that the file ended without a closing ";", so its last statement
    // was never run.
    EXPECT_TRUE(pending.isEmpty()) << "unfinished statement at the end: "
                                   << pending.join(QLatin1Char('\n')).toStdString();
    return statements;
}

} // namespace

// --- value forms -------------------------------------------------------------------------------

TEST(DataScriptValue, everyFormReadsBackInFirebirdWhateverTheLocale) {
    // A comma decimal separator and a different date order must not leak into the script.
    DefaultLocale hungarian(QLocale(QLocale::Hungarian, QLocale::Hungary));
    // A scale above 0 marks an exact decimal, whose stored integer is the value times a power of
    // ten: -1250 with scale 2 is -12.50. With scale 0 the same data type is an ordinary floating
    // number.
    const auto def = [](DataType type, StoreKind kind, int scale = 0) {
        FieldDef d;
        d.name = QStringLiteral("F");
        d.dataType = type;
        d.storeKind = kind;
        d.exact = scale > 0;
        d.scale = scale;
        return d;
    };
    // Size 4 tells a single-precision column from a DOUBLE. The value arrives widened to double,
    // and without the size 0.1f would have to be written with the digits of that wider number.
    const auto singleFloat = [&] {
        FieldDef d = def(DataType::Float, StoreKind::Double);
        d.size = 4; // Firebird's FLOAT
        return d;
    };
    // Each helper returns a function that appends one value to column 0, so a table row can carry
    // its data before any store exists. The inner lambdas capture v by value because they run
    // after the helper has returned.
    const auto integer = [](int64_t v) { return [v](ResultStore& s) { s.appendInt(0, v); }; };
    const auto real = [](double v) { return [v](ResultStore& s) { s.appendDouble(0, v); }; };
    const auto text = [](const QString& v) {
        return [v](ResultStore& s) {
            const QByteArray b = v.toUtf8();
            s.appendBytes(0, b.constData(), size_t(b.size()));
        };
    };
    // Times are counts of 1/10000 s, so 0.123 s is 1230 and can simply be added to a time or a
    // timestamp.
    const int64_t fractionTicks = 1230; // .123 s in the engine's 1/10000 s
    const int32_t afternoon = temporal::fromTime(QTime(13, 45, 0));
    const QDate day(2024, 1, 31);
    // A double is written in decimal when 15 digits give back the same number. Otherwise it
    // becomes an integer and a power of two: 0.1 + 0.2 is 1351079888211149 / 4503599627370496,
    // where the divisor is 2^52. Both operands fit a double exactly, so the division brings back
    // the same bits. Very large numbers multiply instead, as 1e23 does by 2^24. Negative zero
    // needs its exponent, since an integer literal 0 has no sign.
    const struct {
        const char* what;
        FieldDef def;
        std::function<void(ResultStore&)> fill;
        QString expected;
    } cases[] = {
        {"SMALLINT", def(DataType::Smallint, StoreKind::Int16), integer(-32768), QStringLiteral("-32768")},
        {"INTEGER", def(DataType::Integer, StoreKind::Int32), integer(7), QStringLiteral("7")},
        {"BIGINT max", def(DataType::Largeint, StoreKind::Int64),
         integer(std::numeric_limits<int64_t>::max()), QStringLiteral("9223372036854775807")},
        {"BIGINT min", def(DataType::Largeint, StoreKind::Int64),
         integer(std::numeric_limits<int64_t>::min()), QStringLiteral("-9223372036854775808")},
        {"NUMERIC(15,2)", def(DataType::Float, StoreKind::Int64, 2), integer(-1250),
         QStringLiteral("-12.50")},
        {"NUMERIC(15,2) zero", def(DataType::Float, StoreKind::Int64, 2), integer(0), QStringLiteral("0.00")},
        {"NUMERIC(18,4) smallest", def(DataType::Float, StoreKind::Int64, 4), integer(-1),
         QStringLiteral("-0.0001")},
        {"NUMERIC(18,4) largest", def(DataType::Float, StoreKind::Int64, 4), integer(999999999999999999LL),
         QStringLiteral("99999999999999.9999")},
        {"DOUBLE one and a half", def(DataType::Float, StoreKind::Double), real(1.5), QStringLiteral("1.5")},
        {"DOUBLE that 15 digits would round", def(DataType::Float, StoreKind::Double), real(0.1 + 0.2),
         QStringLiteral("CAST(1351079888211149 AS DOUBLE PRECISION) / 4503599627370496")},
        {"DOUBLE of 16 digits", def(DataType::Float, StoreKind::Double), real(3.141592653589793),
         QStringLiteral("CAST(884279719003555 AS DOUBLE PRECISION) / 281474976710656")},
        {"DOUBLE past the engine's scale", def(DataType::Float, StoreKind::Double), real(1e23),
         QStringLiteral("CAST(5960464477539062 AS DOUBLE PRECISION) * 16777216")},
        {"DOUBLE negative zero", def(DataType::Float, StoreKind::Double), real(-0.0), QStringLiteral("-0E0")},
        {"FLOAT as the float it is", singleFloat(), real(double(0.1f)), QStringLiteral("0.1")},
        {"DOUBLE 15 digits", def(DataType::Float, StoreKind::Double), real(123456789012345.0),
         QStringLiteral("123456789012345")},
        {"DOUBLE large", def(DataType::Float, StoreKind::Double), real(1e15), QStringLiteral("1E15")},
        {"DOUBLE tiny", def(DataType::Float, StoreKind::Double), real(-2.5e-7), QStringLiteral("-2.5E-7")},
        {"DATE", def(DataType::Date, StoreKind::Int32), integer(temporal::fromDate(day)),
         QStringLiteral("'2024-01-31'")},
        {"DATE year 1", def(DataType::Date, StoreKind::Int32), integer(temporal::fromDate(QDate(1, 1, 1))),
         QStringLiteral("'0001-01-01'")},
        {"TIME whole seconds", def(DataType::Time, StoreKind::Int32), integer(afternoon),
         QStringLiteral("'13:45:00'")},
        {"TIME fraction", def(DataType::Time, StoreKind::Int32), integer(afternoon + fractionTicks),
         QStringLiteral("'13:45:00.1230'")},
        {"TIME one tick", def(DataType::Time, StoreKind::Int32), integer(1),
         QStringLiteral("'00:00:00.0001'")},
        {"TIMESTAMP fraction", def(DataType::DateTime, StoreKind::Int64),
         integer(temporal::fromDateTime(day, QTime(13, 45, 0)) + fractionTicks),
         QStringLiteral("'2024-01-31 13:45:00.1230'")},
        {"TIMESTAMP midnight", def(DataType::DateTime, StoreKind::Int64),
         integer(temporal::fromDateTime(day, QTime(0, 0))), QStringLiteral("'2024-01-31 00:00:00'")},
        {"TIMESTAMP last tick", def(DataType::DateTime, StoreKind::Int64),
         integer(temporal::fromDate(QDate(9999, 12, 31)) * temporal::ticksPerDay + temporal::ticksPerDay - 1),
         QStringLiteral("'9999-12-31 23:59:59.9999'")},
        {"VARCHAR apostrophes", def(DataType::String, StoreKind::Text), text(QStringLiteral("O'Neil ''")),
         QStringLiteral("'O''Neil '''''")},
        // Comment markers stay in the text, split between two literals so no runner sees them.
        {"VARCHAR comment markers", def(DataType::String, StoreKind::Text), text(QStringLiteral("a/*b*/c")),
         QStringLiteral("'a/' || '*b*' || '/c'")},
        {"VARCHAR nested markers", def(DataType::String, StoreKind::Text), text(QStringLiteral("x//**y")),
         QStringLiteral("'x//' || '**y'")},
        {"VARCHAR line comment", def(DataType::String, StoreKind::Text), text(QStringLiteral("a--b")),
         QStringLiteral("'a-' || '-b'")},
        {"VARCHAR accents and number-like text", def(DataType::String, StoreKind::Text),
         text(QStringLiteral("őŰ 1,5")), QStringLiteral("'őŰ 1,5'")},
        {"CHAR keeps its padding", def(DataType::FixedChar, StoreKind::Text), text(QStringLiteral("ab   ")),
         QStringLiteral("'ab   '")},
        {"MEMO with a line break", def(DataType::Memo, StoreKind::LongText),
         text(QStringLiteral("sor1\nsor2 'x'")), QStringLiteral("'sor1' || ASCII_CHAR(10) || 'sor2 ''x'''")},
        {"MEMO ending in a terminator line", def(DataType::Memo, StoreKind::LongText),
         text(QStringLiteral("a;\r\n\r\n  b")),
         QStringLiteral(
             "'a;' || ASCII_CHAR(13) || ASCII_CHAR(10) || ASCII_CHAR(13) || ASCII_CHAR(10) || '  b'")},
        {"BLOB as its bytes", def(DataType::Blob, StoreKind::Binary), text(QStringLiteral("it's ő")),
         QStringLiteral("x'6974277320C591'")},
        {"empty BLOB", def(DataType::Blob, StoreKind::Binary), text(QString()), QStringLiteral("x''")},
        {"BOOLEAN true", def(DataType::Boolean, StoreKind::Int16), integer(1), QStringLiteral("'True'")},
        {"BOOLEAN false", def(DataType::Boolean, StoreKind::Int16), integer(0), QStringLiteral("'False'")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One store with one column and one finished row is enough for a Field to read from; no
        // query or connection takes part.
        ResultStore store;
        store.reset({c.def.storeKind});
        c.fill(store);
        store.finishRow();
        // Field is given the address of the row number and of the store, so both must live as long
        // as it does.
        const qsizetype current = 0;
        const Field field(c.def, 0, &store, &current);
        // This compares text only. That Firebird reads such literals back to the same values is
        // shown further down by the tests that run a script.
        EXPECT_EQ(dataScriptValue(field, 0), c.expected);
    }
}

// --- table name -------------------------------------------------------------------------------

TEST(DataScriptTableName, isTheFirstNameAfterFromInCapitals) {
    // Unquoted names end at a blank, comma or semicolon and are put in capitals, as Firebird
    // stores them: "From vevo;" gives VEVO. In a quoted name a doubled quote stands for one. Where
    // no name is found by these rules, the second argument comes back unchanged, here q_sql.
    const struct {
        QStringList sql;
        const char* expected;
    } cases[] = {
        {{QStringLiteral("Select *"), QStringLiteral("From vevo;")}, "VEVO"},
        {{QStringLiteral("  select a, b from szamla s where a = 1")}, "SZAMLA"},
        {{QStringLiteral("SELECT *"), QStringLiteral("  from  "), QStringLiteral("  tetel t"),
          QStringLiteral("WHERE 1=1")},
         "TETEL"},
        {{QStringLiteral("select * from t1,t2")}, "T1"},
        {{QStringLiteral("select * from rdb$database")}, "RDB$DATABASE"},
        // A quoted name is the name between its quotes, as written.
        {{QStringLiteral("SELECT * FROM \"a b\" WHERE 1=1")}, "a b"},
        {{QStringLiteral("select x from \"say \"\"hi\"\"\", t")}, "say \"hi\""},
        {{QStringLiteral("SELECT *"), QStringLiteral("FROM"), QStringLiteral("\"order\";")}, "order"},
        {{QStringLiteral("select * from"), QStringLiteral("t1")}, "q_sql"}, // "FROM" must be the whole line
        {{QStringLiteral("select * from  t1")}, "q_sql"}, // the name follows "FROM " at once
        {{QStringLiteral("select current_date"), QStringLiteral("")}, "q_sql"},
        {{}, "q_sql"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(dataScriptTableName(c.sql, QStringLiteral("q_sql")), QString::fromLatin1(c.expected));
    }
}

// --- line length ------------------------------------------------------------------------------

TEST(InsertStatementLines, breakExactlyWhereANameOrValueWouldPassTheLimit) {
    // "Insert Into T (" is 15 characters.
    const QString n1006 = repeated('N', 1006), n1007 = repeated('N', 1007), n1008 = repeated('N', 1008);
    // The quotes add two characters, so quoted(991) is 993 long: 29 + 993 + 1 = 1023 fits, and
    // quoted(992) reaches 1024 and moves to the next line.
    const auto quoted = [](int n) { return QLatin1Char('\'') + repeated('v', n) + QLatin1Char('\''); };
    const struct {
        const char* what;
        QStringList names;
        QStringList values;
        QStringList expected;
    } cases[] = {
        {"short",
         {QStringLiteral("A"), QStringLiteral("B")},
         {QStringLiteral("1"), QStringLiteral("'x'")},
         {QStringLiteral("Insert Into T (A,B) Values (1,'x');")}},
        // 15 + 1007 + 1 = 1023 still fits; ") Values (" is added without the test, then the value
        // would pass the limit and starts its own line without a comma.
        {"first name fits",
         {n1007},
         {QStringLiteral("1")},
         {QStringLiteral("Insert Into T (") + n1007 + QStringLiteral(") Values ("), QStringLiteral("1);")}},
        {"first name breaks",
         {n1008},
         {QStringLiteral("1")},
         {QStringLiteral("Insert Into T ("), n1008 + QStringLiteral(") Values (1);")}},
        // With its comma the line reaches 1023 characters exactly.
        {"second name fits",
         {QStringLiteral("A"), n1006},
         {QStringLiteral("1"), QStringLiteral("2")},
         {QStringLiteral("Insert Into T (A,") + n1006 + QStringLiteral(") Values ("),
          QStringLiteral("1,2);")}},
        {"second name breaks",
         {QStringLiteral("A"), n1007},
         {QStringLiteral("1"), QStringLiteral("2")},
         {QStringLiteral("Insert Into T (A"), QLatin1Char(',') + n1007 + QStringLiteral(") Values (1,2);")}},
        // "Insert Into T (A,B) Values (1" is 29 characters; the quoted values are 993 and 994.
        {"second value fits",
         {QStringLiteral("A"), QStringLiteral("B")},
         {QStringLiteral("1"), quoted(991)},
         {QStringLiteral("Insert Into T (A,B) Values (1,") + quoted(991) + QStringLiteral(");")}},
        {"second value breaks",
         {QStringLiteral("A"), QStringLiteral("B")},
         {QStringLiteral("1"), quoted(992)},
         {QStringLiteral("Insert Into T (A,B) Values (1"),
          QLatin1Char(',') + quoted(992) + QStringLiteral(");")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The names and values are matched by position and must be equally many. The values are
        // finished literals; this function only joins and breaks them.
        const QStringList lines = insertStatementLines(QStringLiteral("T"), c.names, c.values);
        EXPECT_EQ(lines, c.expected);
    }
}

TEST(InsertStatementLines, aWideRowIsSplitIntoFullLinesThatStillFormOneStatement) {
    QStringList names, values;
    // The names alone take 150 * 10 + 149 commas = 1649 characters, so the break falls once within
    // the names and again within the values.
    for (int i = 0; i < 150; ++i) {
        names << QStringLiteral("OSZLOP_%1").arg(i, 3, 10, QLatin1Char('0'));
        values << QStringLiteral("'érték %1'").arg(i);
    }
    const QStringList lines = insertStatementLines(QStringLiteral("SZELES"), names, values);
    ASSERT_GT(lines.size(), 2);
    // Breaks fall on separators only, so the lines put together are the statement.
    EXPECT_EQ(lines.join(QString()), QStringLiteral("Insert Into SZELES (") + names.join(QLatin1Char(',')) +
                                         QStringLiteral(") Values (") + values.join(QLatin1Char(',')) +
                                         QStringLiteral(");"));
    // Finds the name or value a continuation line starts with, without the comma before it.
    // Searching for the next "," or ")" is enough because no name or value in this test contains
    // either.
    const auto firstItem = [](const QString& line) {
        const QString rest = line.startsWith(QLatin1Char(',')) ? line.mid(1) : line;
        const qsizetype end = rest.indexOf(QRegularExpression(QStringLiteral("[,)]")));
        return end < 0 ? rest : rest.left(end);
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const QString& line = lines[i];
        // Only the fixed words may reach past the limit.
        QString measured = line;
        // The closing ");" and the ") Values (" are added without the length test, so they are
        // taken off before measuring. Otherwise a correctly filled line could seem too long by 2
        // or 10 characters.
        if (measured.endsWith(QStringLiteral(");")))
            measured.chop(2);
        if (measured.endsWith(QStringLiteral(") Values (")))
            measured.chop(10);
        EXPECT_LE(measured.size(), dataScriptLineLimit);
        if (i > 0) {
            // A continuation line carries the comma that separates it from the line before. The
            // exception is a line starting with the first value, which follows the opening bracket
            // of the value list.
            EXPECT_TRUE(line.startsWith(QLatin1Char(',')) || line.startsWith(values.first()))
                << line.toStdString();
        }
        // A line breaks only when the next name or value would not have fitted.
        if (i + 1 < lines.size()) {
            EXPECT_GT(line.size() + firstItem(lines[i + 1]).size() + 1, dataScriptLineLimit);
        }
    }
}

// --- writing scripts ---------------------------------------------------------------------------

namespace {
// Each test gets its own database, directory and dialog recorder, so fixed table and file names
// can be used again in every test.
class DataScript : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }

    // The table KICSI with three rows; the second has nulls.
    void makeSmallTable() {
        // The three rows cover an accented letter, a row with nothing but its key, and an
        // apostrophe together with a negative amount below one.
        db.exec({QStringLiteral("CREATE TABLE KICSI (ID INTEGER NOT NULL PRIMARY KEY, NEV VARCHAR(20), "
                                "OSSZEG NUMERIC(9,2))"),
                 QStringLiteral("INSERT INTO KICSI VALUES (1, 'őrség', 10.5)"),
                 QStringLiteral("INSERT INTO KICSI VALUES (2, NULL, NULL)"),
                 QStringLiteral("INSERT INTO KICSI VALUES (3, 'O''Neil', -0.01)")});
    }
    // Null columns are left out of both lists, so the second row names ID alone. Amounts are
    // written with the full scale of the column: 10.5 in a NUMERIC(9,2) becomes 10.50.
    const QStringList smallTableInserts = {
        QStringLiteral("Insert Into KICSI (ID,NEV,OSSZEG) Values (1,'őrség',10.50);"),
        QStringLiteral("Insert Into KICSI (ID) Values (2);"),
        QStringLiteral("Insert Into KICSI (ID,NEV,OSSZEG) Values (3,'O''Neil',-0.01);"),
    };

    void writeSmallTable(const QString& path, bool withDelete, bool append) {
        Query q(QStringLiteral("q_sql"));
        // The order is fixed because the expected lines are compared by position, and SQL promises
        // none without ORDER BY.
        q.setSql(QStringLiteral("SELECT * FROM KICSI ORDER BY ID"));
        // No table name is passed, so KICSI in the script has to come from the statement above.
        WriteInsertScript(q, path, QString(), withDelete, append);
    }

    FbTempDb db;
    QTemporaryDir dir;
    FakeInteraction fake; // any dialog not asked for is recorded and cancelled
};
} // namespace

TEST_F(DataScript, aScriptRestoresEveryValueIntoAnEmptyCopyOfTheTable) {
    // SRC and DST are made from the same column text, so a difference after the restore can only
    // come from the script.
    const QString columns = QStringLiteral("(ID INTEGER NOT NULL PRIMARY KEY, C CHAR(12), V VARCHAR(1000), "
                                           "N152 NUMERIC(15,2), N184 NUMERIC(18,4), "
                                           "BI BIGINT, SI SMALLINT, DBL DOUBLE PRECISION, D DATE, T TIME, TS "
                                           "TIMESTAMP, B BOOLEAN, M BLOB SUB_TYPE 1)");
    const QString longText = QStringLiteral("Árvíztűrő tükörfúrógép ").repeated(38); // 912 characters
    // Row 1 holds ordinary values with quotes and a line break, row 2 the limits of the types and
    // comment markers, row 3 only its key. Row 4 has texts long enough to force continuation
    // lines. Row 5 pairs a huge double with an empty text, which must come back as empty and not
    // as null.
    db.exec({
        QStringLiteral("CREATE TABLE SRC ") + columns,
        QStringLiteral("CREATE TABLE DST ") + columns,
        QStringLiteral(
            "INSERT INTO SRC VALUES (1, 'őŰ O''Neil', 'it''s ''quoted''', -12.50, 99999999999999.9999, "
            "9223372036854775807, -32768, 1.5, '2024-01-31', '13:45:00.1230', '2024-01-31 13:45:00.1230', "
            "TRUE, 'első sor\nmásodik sor ''idézet''')"),
        QStringLiteral("INSERT INTO SRC VALUES (2, 'x', 'before /* inside */ after', 0, -0.0001, "
                       "-9223372036854775808, 32767, -2.5e-7, '0001-01-01', '00:00:00.0001', '9999-12-31 "
                       "23:59:59.9999', "
                       "FALSE, '*/ alone')"),
        QStringLiteral("INSERT INTO SRC (ID) VALUES (3)"),
        QStringLiteral("INSERT INTO SRC VALUES (4, 'hosszú', '%1', 1234567890123.45, 0.5, 0, 0, 123456.789, "
                       "'2000-02-29', '23:59:59', '2000-02-29 00:00:00', TRUE, '%2')")
            .arg(longText, longText + longText),
        QStringLiteral("INSERT INTO SRC (ID, DBL, M) VALUES (5, 1e300, '')"),
    });

    const QString path = file(QStringLiteral("restore.sql"));
    Query source(QStringLiteral("q_sql"));
    source.setSql(QStringLiteral("SELECT * FROM SRC ORDER BY ID"));
    // The script reads SRC but names DST, so the given table name must win over the one in the
    // statement.
    WriteInsertScript(source, path, QStringLiteral("DST"), true, false);
    // The query was closed when it was handed over and has to be closed again afterwards.
    EXPECT_FALSE(source.active());

    const QStringList lines = TextFileReader::readAllLines(path);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("Delete From DST;"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Insert Into DST (ID) Values (3);")));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
        return l.startsWith(QLatin1Char(','));
    })) << "row 4 should need continuation lines";

    // One delete and five inserts. Row 4 spreads over several lines but counts once, because only
    // its last line ends in ";".
    EXPECT_EQ(runScript(path), 1 + 5);

    Query a(QStringLiteral("a")), b(QStringLiteral("b"));
    a.setSql(QStringLiteral("SELECT * FROM SRC ORDER BY ID"));
    b.setSql(QStringLiteral("SELECT * FROM DST ORDER BY ID"));
    a.open();
    b.open();
    // These must stop the test: the loops index b by the counts of a, and a missing row or column
    // would be read out of range.
    ASSERT_EQ(b.recordCount(), a.recordCount());
    ASSERT_EQ(b.fieldCount(), a.fieldCount());
    for (qsizetype row = 0; row < a.recordCount(); ++row) {
        for (int col = 0; col < a.fieldCount(); ++col) {
            const Field* x = a.field(col);
            const Field* y = b.field(col);
            SCOPED_TRACE(QStringLiteral("row %1 %2").arg(row + 1).arg(x->fieldName()).toStdString());
            // Nulls are compared first, because a null has no value to compare and might otherwise
            // look like 0 or an empty text.
            ASSERT_EQ(y->isNullAt(row), x->isNullAt(row));
            if (x->isNullAt(row))
                continue;
            // Each storage kind is read through its own accessor. Going through text for all of
            // them could hide a difference in the last digits of a double.
            switch (x->def().storeKind) {
            case StoreKind::Double:
                EXPECT_EQ(y->floatAt(row), x->floatAt(row));
                break;
            case StoreKind::Text:
            case StoreKind::LongText:
                EXPECT_EQ(y->textAt(row), x->textAt(row));
                break;
            default: // integers, scaled decimals, day numbers, time ticks, booleans
                EXPECT_EQ(y->intAt(row), x->intAt(row));
                break;
            }
        }
    }
    // In the script this text is split into several literals around the comment markers. In the
    // table it has to be one text again.
    b.first();
    b.next();
    EXPECT_EQ(b.fieldByName(QStringLiteral("V"))->asString(), QStringLiteral("before /* inside */ after"));
}

TEST_F(DataScript, aLargeResultIsStreamedInOrderUnderTheNameItsStatementReads) {
    // Three full chunks and a part of a fourth, so the writer must cross chunk borders and also
    // write the rows of an unfilled last chunk.
    const int rows = 3 * int(ResultStore::rowsPerChunk) + 11;
    // The block inserts the rows inside the server, which spares a round trip for each of them.
    // IDs run from 0, so a row's number is also its expected position in the file.
    db.exec({QStringLiteral("CREATE TABLE NAGY (ID INTEGER NOT NULL PRIMARY KEY, NEV VARCHAR(20))"),
             QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                            "INSERT INTO NAGY VALUES (:I, 'név ' || :I); I = I + 1; END END")
                 .arg(rows)});
    const QString path = file(QStringLiteral("nagy.sql"));
    Query q(QStringLiteral("q_sql"));
    q.setSql(
        QStringList{QStringLiteral("Select *"), QStringLiteral("From nagy"), QStringLiteral("Order By ID")});
    WriteInsertScript(q, path, QString(), false, false);

    TextFileReader reader(path);
    // The file is read line by line against a counter, so a lost, repeated or misplaced row stops
    // the test at once. Both the ID and the name are built from the same number.
    QString line;
    int expected = 0;
    while (reader.readLine(line)) {
        ASSERT_EQ(line, QStringLiteral("Insert Into NAGY (ID,NEV) Values (%1,'név %1');").arg(expected));
        ++expected;
    }
    // The loop would accept a file that ends too early; this count does not.
    EXPECT_EQ(expected, rows);
}

TEST_F(DataScript, anOpenResultIsWrittenFromItsFirstRowAndKeepsItsPosition) {
    makeSmallTable();
    Query q(QStringLiteral("q_sql"));
    q.setSql(QStringLiteral("SELECT * FROM KICSI ORDER BY ID"));
    q.open();
    // The cursor is moved off the first row before writing. All three inserts must still appear,
    // and afterwards the cursor must be back on record 2 with the query open.
    q.setRecNo(2);
    const QString path = file(QStringLiteral("open.sql"));
    WriteInsertScript(q, path, QStringLiteral("KICSI"), false, false);
    EXPECT_EQ(TextFileReader::readAllLines(path), smallTableInserts);
    EXPECT_TRUE(q.active());
    EXPECT_EQ(q.recNo(), 2);
}

TEST_F(DataScript, anEmptyResultAsksNothingAndTouchesNoFile) {
    makeSmallTable();
    const QString absent = file(QStringLiteral("absent.sql"));
    const QString existing = file(QStringLiteral("existing.sql"));
    TextFileWriter::writeAllLines(existing, {QStringLiteral("régi tartalom")});
    // With no path the save dialog would normally come up. An empty result has to be noticed
    // before that, and before a file is opened or replaced.
    for (const QString& path : {absent, existing, QString()}) {
        // A closed query has to be opened by the writer to learn that it is empty, while an open
        // one already shows it. Both ways must end the same.
        for (const bool open : {false, true}) {
            SCOPED_TRACE(path.toStdString() + (open ? " open" : " closed"));
            Query q(QStringLiteral("q_sql"));
            q.setSql(QStringLiteral("SELECT * FROM KICSI WHERE ID < 0"));
            if (open)
                q.open();
            // The delete line is asked for, yet none may be written: with no rows, the existing
            // file keeps its old line and the absent one is not created.
            WriteInsertScript(q, path, QString(), true, false);
        }
    }
    EXPECT_FALSE(QFile::exists(absent));
    EXPECT_EQ(TextFileReader::readAllLines(existing), QStringList{QStringLiteral("régi tartalom")});
    EXPECT_TRUE(fake.shown.isEmpty());
}

TEST_F(DataScript, theDeleteLineAndTheAppendFlag) {
    makeSmallTable();
    const QStringList withDelete = QStringList{QStringLiteral("Delete From KICSI;")} + smallTableInserts;
    // Built from raw bytes, so the test decides the encoding and the missing line end itself and
    // does not depend on the text writer.
    const QByteArray old = QByteArray("r\xE9gi sor"); // "régi sor" in Windows-1250
    const struct {
        const char* what;
        std::optional<QByteArray> before; // the file's bytes beforehand; none: no file
        bool withDelete;
        bool append;
        QStringList expected;
    } cases[] = {
        {"new file", std::nullopt, true, false, withDelete},
        {"append to a missing file creates it", std::nullopt, false, true, smallTableInserts},
        {"without append the file is replaced", old + "\r\n", true, false, withDelete},
        {"append adds after the last line", old + "\r\n", true, true,
         QStringList{QStringLiteral("régi sor")} + withDelete},
        {"append ends an unfinished last line first", old, false, true,
         QStringList{QStringLiteral("régi sor")} + smallTableInserts},
        // A file that declares itself UTF-8 goes on in UTF-8, or its accents would break.
        {"append to a UTF-8 file", QByteArray("\xEF\xBB\xBFr\xC3\xA9gi sor\r\n"), false, true,
         QStringList{QStringLiteral("régi sor")} + smallTableInserts},
    };
    // The appended text has to follow the file that is already there. If the old content does not
    // end in a line break, one is added first, or the first statement would run on from "régi
    // sor". After a UTF-8 mark the new lines are UTF-8 as well.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = file(QStringLiteral("append.sql"));
        // The cases share one file name, so the previous result must go, or "new file" would start
        // with old content.
        QFile::remove(path);
        if (c.before) {
            // The file object lives only inside this block. Its destructor flushes and closes the
            // file before the writer opens the same path.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*c.before);
        }
        writeSmallTable(path, c.withDelete, c.append);
        // Reading decodes the bytes, so one expected list serves both encodings; a file of mixed
        // encodings would show up as broken accents.
        EXPECT_EQ(TextFileReader::readAllLines(path), c.expected);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("append.sql")})
            << "no part file left";
    }
}

TEST_F(DataScript, scriptsOfSeveralTablesAppendedRunAsOne) {
    makeSmallTable();
    db.exec({QStringLiteral("CREATE TABLE MASIK (KOD CHAR(3) NOT NULL PRIMARY KEY)"),
             QStringLiteral("INSERT INTO MASIK VALUES ('ABC')")});
    const QString path = file(QStringLiteral("all.sql"));
    // The first call starts the file afresh and the second must pass append = true, or it would
    // replace the statements of KICSI.
    writeSmallTable(path, true, false);
    Query masik(QStringLiteral("q_sql"));
    masik.setSql(QStringLiteral("SELECT * FROM MASIK"));
    WriteInsertScript(masik, path, QString(), true, true);
    // Each table is emptied first, so running the script over the same data keeps it.
    EXPECT_EQ(runScript(path), 2 + 3 + 1);
    Query count(QStringLiteral("count"));
    // RDB$DATABASE has exactly one row, so both counts arrive as two fields of a single record.
    count.setSql(QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM KICSI), (SELECT COUNT(*) FROM MASIK) FROM RDB$DATABASE"));
    count.open();
    EXPECT_EQ(count.field(0)->asLargeInt(), 3);
    EXPECT_EQ(count.field(1)->asLargeInt(), 1);
}

TEST_F(DataScript, withoutAFileNameTheSaveDialogAsks) {
    makeSmallTable();
    const QString chosen = file(QStringLiteral("chosen.sql"));
    const struct {
        const char* what;
        std::optional<QString> answer;
        bool written;
    } cases[] = {
        {"confirmed", chosen, true},
        {"cancelled", std::nullopt, false},
        {"empty answer", QString(), false},
    };
    // Only a real file name leads to writing. An answer that is confirmed but empty is treated
    // like a cancel: no file and no error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // File and dialog record are both cleared, since the checks below ask whether this case
        // alone created the file and showed one dialog.
        QFile::remove(chosen);
        fake.shown.clear();
        // The answer must be queued before the call, because the dialog is answered while
        // WriteInsertScript runs.
        fake.fileAnswers.enqueue(c.answer);
        Query q(QStringLiteral("q_sql"));
        q.setSql(QStringLiteral("SELECT * FROM KICSI ORDER BY ID"));
        WriteInsertScript(q, QString(), QStringLiteral("KICSI"), false, false);
        ASSERT_EQ(fake.shown.size(), 1);
        EXPECT_EQ(fake.shown[0].kind, QStringLiteral("save"));
        EXPECT_EQ(fake.shown[0].text, QStringLiteral("Eredmény mentése más táblába"));
        EXPECT_EQ(fake.shown[0].file.filter, QStringLiteral("SQL fájlok (*.sql)|*.SQL"));
        EXPECT_EQ(fake.shown[0].file.defaultExtension, QStringLiteral("SQL"));
        EXPECT_EQ(QFile::exists(chosen), c.written);
        if (c.written) {
            EXPECT_EQ(TextFileReader::readAllLines(chosen), smallTableInserts);
        }
        // The query was closed before the call and has to be closed after it, whether the user
        // confirmed or cancelled.
        EXPECT_FALSE(q.active());
    }
}

TEST_F(DataScript, aValueTheEncodingCannotHoldLeavesTheFileAsItWas) {
    // The first row can be written in Windows-1250 and the second cannot, so the failure comes
    // when part of the script has already been produced.
    db.exec({QStringLiteral("CREATE TABLE JEL (ID INTEGER, NEV VARCHAR(10))"),
             QStringLiteral("INSERT INTO JEL VALUES (1, 'jó')"),
             QStringLiteral("INSERT INTO JEL VALUES (2, '日本')")});
    const QString path = file(QStringLiteral("jel.sql"));
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "append" : "replace");
        // Written again for each mode, so the append case does not depend on what the replace case
        // left behind.
        TextFileWriter::writeAllLines(path, {QStringLiteral("régi sor")});
        Query q(QStringLiteral("q_sql"));
        q.setSql(QStringLiteral("SELECT * FROM JEL ORDER BY ID"));
        // The caller gets an AppError, and the file is untouched in both modes: neither emptied
        // for the replacement nor extended by the row that could be encoded.
        EXPECT_THROW(WriteInsertScript(q, path, QString(), true, append), AppError);
        EXPECT_EQ(TextFileReader::readAllLines(path), QStringList{QStringLiteral("régi sor")});
        // The directory must hold the old file alone, so the output begun before the error has
        // been cleared away as well.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("jel.sql")});
    }
}

TEST_F(DataScript, valuesComeBackBitForBit) {
    // The text holds what Windows-1250 cannot: this script is written in UTF-8.
    setDefaultTextEncoding(QStringLiteral("UTF-8"));
    // The encoding is a program-wide setting. The guard resets it on every way out, including the
    // return that a failed ASSERT makes.
    const auto restoreEncoding = qScopeGuard([] { setDefaultTextEncoding(QString()); });
    const QString columns =
        QStringLiteral("(ID INTEGER NOT NULL PRIMARY KEY, D DOUBLE PRECISION, F FLOAT, B BLOB SUB_TYPE 0, "
                       "T BLOB SUB_TYPE 1 CHARACTER SET UTF8, V VARCHAR(8191) CHARACTER SET UTF8, O CHAR(4) "
                       "CHARACTER SET OCTETS)");
    db.exec({QStringLiteral("CREATE TABLE SRC ") + columns, QStringLiteral("CREATE TABLE DST ") + columns});

    const double dmax = std::numeric_limits<double>::max(), dmin = std::numeric_limits<double>::min();
    // These are the values where decimal text tends to lose bits: the ends of the range, the
    // smallest subnormal, negative zero and numbers that need 16 or 17 digits. 9007199254740993 is
    // 2^53 + 1, which a double cannot hold, so the literal itself already becomes
    // 9007199254740992.
    const double doubles[] = {1.0 / 7,
                              dmax,
                              -dmax,
                              dmin,
                              std::numeric_limits<double>::denorm_min(),
                              -0.0,
                              0.1 + 0.2,
                              3.141592653589793,
                              1e15,
                              123456789.12345679,
                              1e-5,
                              9007199254740993.0,
                              1e300 / 3,
                              -2.5e-7,
                              1e23};
    // Eight floats against fifteen doubles: the index wraps with i % 8, so every float is used at
    // least once.
    const float floats[] = {0.1f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(),
                            -0.0f,
                            1.0f / 3,
                            16777216.0f,
                            3.4e-38f};
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte += char(i);
    // 100 KB of text: letters of several scripts, a surrogate pair across the first piece's end,
    // line ends after ";", comment markers, quotes.
    QString text = QString(3999, u'x') + QString::fromUtf8("😀");
    // size() counts UTF-16 units, so the text takes more bytes than 102400 once it is stored as
    // UTF-8.
    while (text.size() < 100 * 1024)
        text += QString::fromUtf8("Кириллица ελληνικά 漢字 ő 😀 it's;\r\n-- /* */ ;\n");
    Query insert(QStringLiteral("ins"));
    insert.setSql(QStringLiteral("INSERT INTO SRC VALUES (:ID, :D, :F, :B, :T, :V, :O)"));
    const int rows = int(std::size(doubles));
    for (int i = 0; i < rows; ++i) {
        insert.paramByName(QStringLiteral("ID")).setValue(i);
        insert.paramByName(QStringLiteral("D")).setValue(doubles[i]);
        insert.paramByName(QStringLiteral("F")).setValue(double(floats[i % std::size(floats)]));
        // Row 0 gets 400 * 256 = 102400 bytes, row 1 each byte value once, row 2 an empty value
        // and the others null. Empty and null are separate cases and must stay so after the
        // restore.
        insert.paramByName(QStringLiteral("B"))
            .setValue(i == 0   ? everyByte.repeated(400)
                      : i == 1 ? everyByte
                      : i == 2 ? QByteArray("")
                               : QVariant());
        // The remaining rows take the first i * 500 units, so the lengths grow step by step from
        // 500 to 7000.
        insert.paramByName(QStringLiteral("T"))
            .setValue(i == 0 ? QVariant(text) : QVariant(text.left(i * 500)));
        // 8191 is the declared length of the column, so row 0 fills it completely.
        insert.paramByName(QStringLiteral("V")).setValue(i == 0 ? text.left(8191) : QStringLiteral("ő"));
        // The length is given because the data starts with a zero byte, where a plain C string
        // would end. The bytes are neither valid UTF-8 nor free of line ends, so they must not
        // pass through text.
        insert.paramByName(QStringLiteral("O")).setValue(QByteArray("\x00\x80\xFF\x0A", 4));
        insert.execSql();
    }

    const QString path = file(QStringLiteral("exact.sql"));
    Query source(QStringLiteral("q_sql"));
    source.setSql(QStringLiteral("SELECT * FROM SRC ORDER BY ID"));
    WriteInsertScript(source, path, QStringLiteral("DST"), false, false);
    const QString script = TextFileReader::readAllLines(path).join(QLatin1Char('\n'));
    // Row 0 begins with ID 0, then 1/7 as an integer over 2^54, then 0.1f. The float stays short
    // because it is written as a float and not as the double it was bound as.
    EXPECT_TRUE(script.contains(
        QStringLiteral("(0,CAST(2573485501354569 AS DOUBLE PRECISION) / 18014398509481984,0.1")))
        << "1/7 and 0.1f: " << script.left(300).toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("x'000102"))) << "binary as hexadecimal";
    // No delete line was asked for, so the count is one insert per row even though the long texts
    // spread over many lines.
    EXPECT_EQ(runScript(path), rows);

    Query a(QStringLiteral("a")), b(QStringLiteral("b"));
    a.setSql(QStringLiteral("SELECT * FROM SRC ORDER BY ID"));
    b.setSql(QStringLiteral("SELECT * FROM DST ORDER BY ID"));
    a.open();
    b.open();
    ASSERT_EQ(b.recordCount(), a.recordCount());
    for (qsizetype row = 0; row < a.recordCount(); ++row)
        for (int col = 0; col < a.fieldCount(); ++col) {
            const Field* x = a.field(col);
            const Field* y = b.field(col);
            SCOPED_TRACE(QStringLiteral("row %1 %2").arg(row).arg(x->fieldName()).toStdString());
            ASSERT_EQ(y->isNullAt(row), x->isNullAt(row));
            if (x->isNullAt(row))
                continue;
            if (x->def().storeKind == StoreKind::Double) {
                const double u = x->floatAt(row), v = y->floatAt(row);
                // Comparing with == would take 0.0 for -0.0. Comparing the bytes also catches a
                // lost sign.
                EXPECT_EQ(std::memcmp(&u, &v, sizeof u), 0) << u << " came back as " << v;
            } else {
                // The bytes are compared inside EXPECT_TRUE and only the sizes are printed, since
                // a failed EXPECT_EQ would print both values of up to 100 KB and more.
                EXPECT_TRUE(x->bytesAt(row) == y->bytesAt(row))
                    << x->bytesAt(row).size() << " bytes came back as " << y->bytesAt(row).size();
            }
        }
}
