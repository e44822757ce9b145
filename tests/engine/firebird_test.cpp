/*
 * Runs the Firebird driver against live databases through Connection and Query and checks what
 * comes back: field types and texts, bound parameters, row counts, error codes, transactions,
 * navigation and login. Apart from the connect failure test, the tests build their own FbTempDb
 * first, fill it where they need tables, and then run a Query on it. open() is the way to read
 * rows, execSql() the way to get the count of affected rows. Failures arrive as EngineError, and
 * errorOf picks out the entry that the expectations look at. Session is one shared instance, so
 * aliases, connections and a login handler put there reach beyond a single object.
 */
#include "engine/connection.h"
#include "engine/errormap.h"
#include "engine/firebirddriver.h"
#include "engine/query.h"
#include "engine/session.h"

#include "fbtempdb.h"
#include "servers.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {
// The first entry of the error a call raises.
template <typename F>
EngineErrorEntry errorOf(F&& f) {
    // Only EngineError is caught. An exception of another type leaves the function and fails the
    // test by itself.
    try {
        f();
    } catch (const EngineError& e) {
        // value(0) gives a default entry for an empty list, so a missing entry is reported as a
        // failed expectation and does not crash the test.
        EXPECT_FALSE(e.entries().isEmpty());
        return e.entries().value(0);
    }
    // ADD_FAILURE does not stop the test, so the caller goes on with an empty entry and its own
    // checks fail as well.
    ADD_FAILURE() << "no EngineError raised";
    return {};
}

// Row 1 fills all 18 columns, several with values at the edge of their type: BI holds the largest
// 64-bit integer, SI the smallest 16-bit one, D93 all nine digits. Row 2 sets only ID, which
// leaves the other 17 columns NULL. Tests rely on exactly these two rows and on the IDs 1 and 2.
void makeTypesTable(FbTempDb& db) {
    db.exec({QStringLiteral(
                 "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, C5 CHAR(5), VC VARCHAR(20), N184 NUMERIC(18,4), "
                 "N152 NUMERIC(15,2), D93 DECIMAL(9,3), N41 NUMERIC(4,1), BI BIGINT, SI SMALLINT, DBL DOUBLE PRECISION, "
                 "FL FLOAT, DT DATE, TM TIME, TS TIMESTAMP, BO BOOLEAN, MEMO BLOB SUB_TYPE 1, BIN BLOB SUB_TYPE 0, "
                 "OCT CHAR(3) CHARACTER SET OCTETS)"),
             QStringLiteral("INSERT INTO T VALUES (1, 'Éva', 'Árvíztűrő tükör', 12345678901234.5678, -0.05, "
                            "123456.789, -99.9, 9223372036854775807, -32768, 1.5e300, 0.25, '2024-02-29', "
                            "'13:45:00.1234', '2024-01-31 13:45:00.1230', TRUE, 'hosszú szöveg ŐŰ', "
                            "x'00FF10', x'414243')"),
             QStringLiteral("INSERT INTO T (ID) VALUES (2)")});
}
} // namespace

TEST(Firebird, readsEveryColumnKindExactly) {
    // The expected number texts use a point as decimal separator. setDefault acts on the whole
    // process, and the setting stays after this test.
    QLocale::setDefault(QLocale::c());
    FbTempDb db;
    makeTypesTable(db);
    Query q(QStringLiteral("q"));
    q.setSql(QStringLiteral("SELECT * FROM T ORDER BY ID"));
    q.open();
    // ASSERT, because the loop below reads rows 0 and 1 by index.
    ASSERT_EQ(q.recordCount(), 2);
    ASSERT_EQ(q.fieldCount(), 18);

    // One entry per column of T. A size of 0 means that the size is not compared, and a null text
    // means that neither text is. C5 shows that CHAR is measured in characters: "Éva" is three
    // characters but four bytes in UTF-8, and is padded with two blanks to five.
    const struct {
        const char* name;
        DataType type;
        int size;
        int scale;
        // text is what asString() shows and decimal what decimalTextAt() gives. In this table they
        // differ only for DBL: "1.5E300" against "1.5e+300".
        const char* text;
        const char* decimal;
    } cases[] = {
        {"ID", DataType::Integer, 0, 0, "1", "1"},
        {"C5", DataType::FixedChar, 5, 0, "Éva  ", "Éva  "},
        {"VC", DataType::String, 20, 0, "Árvíztűrő tükör", "Árvíztűrő tükör"},
        {"N184", DataType::Float, 0, 4, "12345678901234.5678", "12345678901234.5678"},
        {"N152", DataType::Float, 0, 2, "-0.05", "-0.05"},
        {"D93", DataType::Float, 0, 3, "123456.789", "123456.789"},
        {"N41", DataType::Float, 0, 1, "-99.9", "-99.9"},
        {"BI", DataType::Largeint, 0, 0, "9223372036854775807", "9223372036854775807"},
        {"SI", DataType::Smallint, 0, 0, "-32768", "-32768"},
        {"DBL", DataType::Float, 0, 0, "1.5E300", "1.5e+300"},
        {"FL", DataType::Float, 0, 0, "0.25", "0.25"},
        {"DT", DataType::Date, 0, 0, "2024.02.29", "2024.02.29"},
        {"TM", DataType::Time, 0, 0, "13:45:00", "13:45:00"},
        {"TS", DataType::DateTime, 0, 0, "2024.01.31 13:45:00", "2024.01.31 13:45:00"},
        {"BO", DataType::Boolean, 0, 0, "True", "True"},
        {"MEMO", DataType::Memo, 0, 0, "hosszú szöveg ŐŰ", "hosszú szöveg ŐŰ"},
        {"BIN", DataType::Blob, 0, 0, nullptr, nullptr},
        {"OCT", DataType::Bytes, 3, 0, "ABC", "ABC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Field* f = q.fieldByName(QString::fromLatin1(c.name));
        EXPECT_EQ(f->dataType(), c.type);
        EXPECT_EQ(f->scale(), c.scale);
        if (c.size) {
            EXPECT_EQ(f->size(), c.size);
        }
        EXPECT_FALSE(f->isNull());
        if (c.text) {
            EXPECT_EQ(f->asString(), QString::fromUtf8(c.text));
            EXPECT_EQ(f->decimalTextAt(0), QString::fromUtf8(c.decimal));
        }
        // Row 2 must be NULL in every column but ID, the one column it was given.
        EXPECT_TRUE(f->isNullAt(1) || f->fieldName() == QLatin1String("ID"));
    }
    // The length is passed because the data starts with a zero byte, where a plain C string would
    // already end.
    EXPECT_EQ(q.fieldByName(QStringLiteral("BIN"))->value().toByteArray(), QByteArray("\x00\xFF\x10", 3));
    // intAt() on a TIME counts ten-thousandths of a second since midnight: 13:45:00 is 49500
    // seconds, so with the fraction .1234 the value is 495001234. The text form "13:45:00" leaves
    // the fraction out.
    EXPECT_EQ(q.fieldByName(QStringLiteral("TM"))->intAt(0), (13 * 3600 + 45 * 60) * 10000LL + 1234);
    // QTime holds whole milliseconds, so the stored fraction .1230 comes back as 123.
    EXPECT_EQ(q.fieldByName(QStringLiteral("TS"))->value().toDateTime().time(), QTime(13, 45, 0, 123));
    // For a scaled column intAt() gives the number without its decimal point: 12345678901234.5678
    // with scale 4 becomes 123456789012345678. That is beyond 2^53, so a detour through double
    // would lose the last digits.
    EXPECT_EQ(q.fieldByName(QStringLiteral("N184"))->intAt(0), 123456789012345678LL);
    EXPECT_EQ(q.fieldByName(QStringLiteral("C5"))->displayWidth(), 5);
}

TEST(Firebird, parametersBindByNameAndNullStaysNull) {
    FbTempDb db;
    makeTypesTable(db);
    Query ins(QStringLiteral("ins"));
    // The statement is given as two lines, so a parameter list may stand on another line than the
    // INSERT it belongs to.
    ins.setSql(QStringList{QStringLiteral("INSERT INTO T (ID, VC, N184, DT, TS, BO, MEMO, BIN, BI)"),
                           QStringLiteral("VALUES (:id, :vc, :n, :dt, :ts, :bo, :memo, :bin, :bi)")});
    // Values stand in the order of names below. The second row holds invalid QVariants, which must
    // be stored as NULL. N184 is bound as text, and -0.0001 is the smallest step that scale 4 can
    // hold.
    const QVariantList values[] = {
        {10, QStringLiteral("Őszi ár"), QStringLiteral("-0.0001"), QDate(1999, 12, 31),
         QDateTime(QDate(2000, 1, 1), QTime(0, 0, 1), Qt::UTC), true, QStringLiteral("ű memo"),
         QByteArray("\x01\x02", 2), QVariant(qlonglong(-9223372036854775807LL))},
        {11, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
    };
    const char* names[] = {"id", "vc", "n", "dt", "ts", "bo", "memo", "bin", "bi"};
    // Both rows go through the same Query. The second one overwrites all nine parameters, so a
    // value left over from the first would show up below as a field that is not NULL.
    for (const auto& row : values) {
        for (int i = 0; i < 9; ++i)
            ins.paramByName(QString::fromLatin1(names[i])).setValue(row[i]);
        EXPECT_EQ(ins.execSql(), 1);
    }
    EXPECT_EQ(ins.statementType(), StatementType::Insert);

    Query q(QStringLiteral("q"));
    q.setSql(QStringLiteral("SELECT ID, VC, N184, DT, TS, BO, MEMO, BIN, BI FROM T WHERE ID >= :lo ORDER BY ID"));
    // makeTypesTable has already stored IDs 1 and 2, so the lower bound of 10 leaves just the two
    // rows inserted here.
    q.paramByName(QStringLiteral("lo")).setValue(10);
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName(QStringLiteral("VC"))->asString(), QStringLiteral("Őszi ár"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("N184"))->decimalTextAt(0), QStringLiteral("-0.0001"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("DT"))->value().toDate(), QDate(1999, 12, 31));
    EXPECT_EQ(q.fieldByName(QStringLiteral("TS"))->asString(), QStringLiteral("2000.01.01 00:00:01"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("MEMO"))->asString(), QStringLiteral("ű memo"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("BIN"))->value().toByteArray(), QByteArray("\x01\x02", 2));
    EXPECT_EQ(q.fieldByName(QStringLiteral("BI"))->asString(), QStringLiteral("-9223372036854775807"));
    q.next();
    // Starts at 1 because field 0 is ID, which is 11 in this row and not NULL.
    for (int i = 1; i < q.fieldCount(); ++i)
        EXPECT_TRUE(q.field(i)->isNull()) << q.field(i)->fieldName().toStdString();
}

TEST(Firebird, rowsAffectedStatementTypesAndTypedTextWithColons) {
    FbTempDb db;
    makeTypesTable(db);
    Query q(QStringLiteral("q"));
    // With the check off, a colon in the text does not start a parameter. The trigger body further
    // down needs this for its :N variable.
    q.setParamCheck(false);
    q.setSql(QStringLiteral("UPDATE T SET SI = 1"));
    // Both rows of makeTypesTable are updated. This also leaves SI at 1 in them, a value that the
    // trigger's result can be told from.
    EXPECT_EQ(q.execSql(), 2);
    EXPECT_EQ(q.statementType(), StatementType::Update);
    q.setSql(QStringLiteral("DELETE FROM T WHERE ID = 99"));
    // A statement that matches no row reports 0 and is not an error.
    EXPECT_EQ(q.execSql(), 0);
    EXPECT_EQ(q.statementType(), StatementType::Delete);
    // A PSQL body with :variables goes to the server as it is.
    q.setSql(QStringList{QStringLiteral("CREATE TRIGGER T_BI FOR T BEFORE INSERT AS"),
                         QStringLiteral("DECLARE VARIABLE N INTEGER;"), QStringLiteral("BEGIN"),
                         QStringLiteral("  SELECT COUNT(*) FROM T INTO :N;"), QStringLiteral("  NEW.SI = :N;"),
                         QStringLiteral("END")});
    q.execSql();
    EXPECT_EQ(q.statementType(), StatementType::DDL);
    q.setSql(QStringLiteral("INSERT INTO T (ID) VALUES (3)"));
    EXPECT_EQ(q.execSql(), 1);
    q.setSql(QStringLiteral("SELECT SI FROM T WHERE ID = 3"));
    q.open();
    // The trigger counts the rows before the new one goes in. The DELETE removed nothing, so it
    // finds two rows and sets SI to 2, though the INSERT named only ID.
    EXPECT_EQ(q.field(0)->asString(), QStringLiteral("2"));
    EXPECT_EQ(q.statementType(), StatementType::Select);
}

// Statements are described from one small info answer, which has no room to count the columns
// after hundreds of parameters: then they are described the long way.
TEST(Firebird, statementsWithFewOrManyColumnsAndParametersAreDescribedInFull) {
    FbTempDb db;
    for (const int n : {0, 1, 21, 600}) {
        SCOPED_TRACE(n);
        // The constant column keeps the select list valid when n is 0, and makes the column count
        // n + 1.
        QStringList columns{QStringLiteral("1 AS ONE")};
        // A bare parameter in a select list has no type of its own; the CAST gives it one.
        for (int i = 0; i < n; ++i)
            columns << QStringLiteral("CAST(:P%1 AS INTEGER) AS C%1").arg(i);
        Query q(QStringLiteral("q"));
        q.setSql(QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(columns.join(QStringLiteral(", "))));
        for (int i = 0; i < n; ++i)
            q.paramByName(QStringLiteral("P%1").arg(i)).setValue(i * 7);
        q.open();
        // ASSERT, because field(n) below needs the last column to exist.
        ASSERT_EQ(q.fieldCount(), n + 1);
        EXPECT_EQ(q.field(0)->asString(), QStringLiteral("1"));
        if (n > 0) {
            // Column n carries parameter P(n-1). For n = 600 that is P599, bound to 599 * 7 =
            // 4193, so a shift by one among the parameters would show.
            EXPECT_EQ(q.field(n)->asString(), QString::number((n - 1) * 7));
        }
    }
}

TEST(Firebird, serverErrorsCarrySqlcodeAndEachStatementCommitsAlone) {
    FbTempDb db;
    db.exec({QStringLiteral("CREATE TABLE K (ID INTEGER NOT NULL PRIMARY KEY, N NUMERIC(4,2), S SMALLINT)")});
    Query q(QStringLiteral("q"));
    q.setParamCheck(false);
    // Stored outside an explicit transaction. This row makes the second case a duplicate key, and
    // it must still be there after all the failures.
    q.setSql(QStringLiteral("INSERT INTO K VALUES (1, 1, 1)"));
    q.execSql();
    // The SQLCODE and a piece of the message are expected for each statement. NUMERIC(4,2) is kept
    // as a 16-bit integer scaled by 100, so 1000 would need 100000, which is above 32767 and
    // overflows.
    const struct {
        const char* sql;
        int32_t sqlcode;
        const char* words;
    } cases[] = {
        {"SELECT * FROM NINCS_ILYEN", -204, "NINCS_ILYEN"},
        {"INSERT INTO K VALUES (1, 1, 1)", -803, "violation of PRIMARY or UNIQUE KEY"},
        {"INSERT INTO K (ID) VALUES (NULL)", -625, "ID"},
        {"INSERT INTO K VALUES (2, 1000, 1)", -802, "overflow"},
        {"SELEKT 1 FROM RDB$DATABASE", -104, "SELEKT"},
        {"SELECT NINCS FROM K", -206, "NINCS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        q.setSql(QString::fromLatin1(c.sql));
        // The INSERT cases go through open() too, since the error is expected before a result set
        // matters. The same Query is used again after every failure.
        const EngineErrorEntry e = errorOf([&] { q.open(); });
        // The engine code is the same for all the cases; only nativeCode, which carries the
        // SQLCODE, tells them apart.
        EXPECT_EQ(e.engineCode, 13059);
        EXPECT_EQ(e.nativeCode, c.sqlcode);
        EXPECT_TRUE(e.message.contains(QString::fromLatin1(c.words))) << e.message.toStdString();
    }
    // The failures undid nothing that was committed before them.
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM K"));
    q.open();
    // Only the row with ID 1 counts: the failed INSERTs must leave nothing behind.
    EXPECT_EQ(q.field(0)->asLargeInt(), 1);
}

TEST(Firebird, explicitTransactionRollsBackItsStatements) {
    FbTempDb db;
    db.exec({QStringLiteral("CREATE TABLE K (ID INTEGER)")});
    Query ins(QStringLiteral("ins"));
    ins.setSql(QStringLiteral("INSERT INTO K VALUES (:id)"));
    // The table was created before this call, so the rollback takes back the rows 0 to 4 but not
    // the table.
    db.connection().startTransaction();
    for (int i = 0; i < 5; ++i) {
        ins.paramByName(QStringLiteral("id")).setValue(i);
        ins.execSql();
    }
    db.connection().rollback();
    // The second transaction uses the same Query, which must still work after the rollback.
    db.connection().startTransaction();
    ins.paramByName(QStringLiteral("id")).setValue(42);
    ins.execSql();
    db.connection().commit();
    Query q(QStringLiteral("q"));
    // LIST joins the values of all rows with commas. The single text "42" therefore proves both
    // that the five rows are gone and that the committed one is there.
    q.setSql(QStringLiteral("SELECT LIST(ID) FROM K"));
    q.open();
    EXPECT_EQ(q.field(0)->asString(), QStringLiteral("42"));
}

TEST(Firebird, navigationAndLocateWorkOnTheStore) {
    FbTempDb db;
    db.exec({QStringLiteral("CREATE TABLE P (A INTEGER, B VARCHAR(20), C NUMERIC(9,2))"),
             QStringLiteral("INSERT INTO P VALUES (1, 'Alma', 1.5)"),
             QStringLiteral("INSERT INTO P VALUES (2, 'Árvíz', 2.25)"),
             QStringLiteral("INSERT INTO P VALUES (2, 'körte', NULL)"),
             QStringLiteral("INSERT INTO P VALUES (3, 'Körte', 4)")});
    Query q(QStringLiteral("q"));
    // The order of B decides the row numbers used below: "körte" comes before "Árvíz", because
    // accented letters sort after plain ones here. The rows are 0 Alma, 1 körte, 2 Árvíz, 3 Körte.
    q.setSql(QStringLiteral("SELECT * FROM P ORDER BY A, B"));
    q.open();
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.recNo(), 0);
    // Moving back from the first row keeps the cursor where it is.
    q.prior();
    EXPECT_EQ(q.recNo(), 0);
    q.last();
    // last() already reports eof while the cursor is still on row 3, and a further next() does not
    // move it.
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.fieldByName(QStringLiteral("A"))->asString(), QStringLiteral("3"));
    q.next();
    EXPECT_EQ(q.recNo(), 3);
    q.first();
    q.next();
    EXPECT_EQ(q.fieldByName(QStringLiteral("B"))->asString(), QStringLiteral("körte"));

    // The first option ignores case and the second accepts the beginning of a text. Without case,
    // "KÖRTE" matches row 1 before row 3. An invalid QVariant matches NULL, as in {2, NULL} for
    // row 1, and the text "4" finds the number 4.00. Field names are separated by semicolons and
    // their case does not matter.
    const struct {
        const char* fields;
        QVariantList values;
        LocateOptions options;
        qsizetype row; // -1: not found
    } cases[] = {
        {"B", {QStringLiteral("KÖRTE")}, {}, -1},
        {"B", {QStringLiteral("KÖRTE")}, {true, false}, 1},
        {"B", {QStringLiteral("Ár")}, {false, true}, 2},
        {"B", {QStringLiteral("Ár")}, {}, -1},
        {"A;B", {3, QStringLiteral("Körte")}, {}, 3},
        {"A;C", {2, QVariant()}, {}, 1},
        {"C", {2.25}, {}, 2},
        {"c", {QStringLiteral("4")}, {}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        // Puts the cursor back on row 0, so that no case starts from where the one before it
        // ended.
        q.first();
        const bool found = q.locate(QString::fromLatin1(c.fields), c.values, c.options);
        EXPECT_EQ(found, c.row >= 0);
        if (found) {
            EXPECT_EQ(q.recNo(), c.row);
        }
    }
    // An unknown field name throws, unlike a value that is not found, which just returns false.
    EXPECT_THROW(q.locate(QStringLiteral("NINCS"), {1}), DatabaseError);
}

TEST(Firebird, connectFailuresAreEngineErrorsWithoutThePassword) {
    QTemporaryDir dir;
    // The temporary directory is new and empty, so the file cannot exist.
    const QString missing = dir.path() + QStringLiteral("/nincs.fdb");
    Connection c(QStringLiteral("bad"));
    c.setDriverName(QStringLiteral("INTRBASE"));
    c.setParams({QStringLiteral("SERVER NAME=") + missing, QStringLiteral("USER NAME=SYSDBA"),
                 QStringLiteral("PASSWORD=Titok123")});
    EngineErrorEntry e = errorOf([&] { c.open(); });
    EXPECT_EQ(e.engineCode, 13059);
    EXPECT_EQ(e.nativeCode, -902);
    EXPECT_TRUE(e.message.contains(missing));
    // The message may name the database but must not repeat the password from the parameters.
    EXPECT_FALSE(e.message.contains(QStringLiteral("Titok123")));
    EXPECT_FALSE(c.connected());

    // Nothing listens on port 1.
    c.setParams({QStringLiteral("SERVER NAME=127.0.0.1/1:") + missing, QStringLiteral("USER NAME=SYSDBA"),
                 QStringLiteral("PASSWORD=Titok123")});
    e = errorOf([&] { c.open(); });
    EXPECT_EQ(e.engineCode, 13059);
    EXPECT_FALSE(e.message.contains(QStringLiteral("Titok123")));

    Connection a(QStringLiteral("alias"));
    a.setAliasName(QStringLiteral("NO_SUCH_ALIAS"));
    e = errorOf([&] { a.open(); });
    // An alias that the session does not know has its own code, 10014, apart from the 13059 of the
    // two failed connects above.
    EXPECT_EQ(e.engineCode, 10014);
}

TEST(Firebird, aliasConnectionAndTheServer) {
    QString why;
    // Comes first because the database below is made on the server; the check leaves its reason in
    // why.
    VELMOR_REQUIRE_SERVER(testservers::firebirdServerReachable(&why), why);
    FbTempDb db(QStringLiteral("srv"), true);
    db.exec({QStringLiteral("CREATE TABLE S (A VARCHAR(10))"), QStringLiteral("INSERT INTO S VALUES ('szerver')")});

    // An alias over the server path; the connection lays its password over the alias's lines.
    Session::instance().aliases().set({QStringLiteral("SRVTEST"), QStringLiteral("INTRBASE"),
                                       {QStringLiteral("SERVER NAME=") + db.database(),
                                        QStringLiteral("USER NAME=") + testservers::firebirdUser()}});
    Connection c(QStringLiteral("aliasconn"));
    // Registering the connection is what lets the Query below find it by the name "aliasconn".
    Session::instance().registerConnection(&c);
    c.setAliasName(QStringLiteral("SRVTEST"));
    c.setParams({QStringLiteral("PASSWORD=") + testservers::firebirdPassword()});
    int connects = 0;
    QObject::connect(&c, &Connection::afterConnect, [&] { ++connects; });
    ASSERT_TRUE(c.open());
    EXPECT_EQ(connects, 1);
    // No driver name was set on the connection, so it can only come from the alias.
    EXPECT_EQ(c.activeDriverName(), QStringLiteral("INTRBASE"));
    Query q(QStringLiteral("q"), QStringLiteral("aliasconn"));
    q.setSql(QStringLiteral("SELECT A FROM S"));
    q.open();
    EXPECT_EQ(q.field(0)->asString(), QStringLiteral("szerver"));
    // Closed so that the next open() has to log in again with the changed password.
    c.close();

    // A wrong password on the server.
    c.setParams({QStringLiteral("PASSWORD=rossz-jelszo")});
    const EngineErrorEntry e = errorOf([&] { c.open(); });
    EXPECT_EQ(e.engineCode, 13059);
    EXPECT_EQ(e.nativeCode, -902);
    EXPECT_FALSE(e.message.contains(QStringLiteral("rossz-jelszo")));
}

TEST(Firebird, loginPromptAsksAndCancelStopsQuietly) {
    FbTempDb db(QStringLiteral("fixture_conn"));
    Connection c(QStringLiteral("prompted"));
    c.setDriverName(QStringLiteral("INTRBASE"));
    c.setParams({QStringLiteral("SERVER NAME=") + db.path(), QStringLiteral("USER NAME=sysdba")});
    c.setLoginPrompt(true);
    QString askedUser;
    bool answer = false;
    // The handler gets the configured user name, may replace both texts through the references,
    // and returns whether to go on. It captures answer by reference, so one handler serves both
    // the refused and the accepted login.
    Session::instance().setLoginHandler([&](const QString&, QString& user, QString& password) {
        askedUser = user;
        user = QStringLiteral("SYSDBA");
        password = QStringLiteral("x");
        return answer;
    });
    // A cancelled prompt makes open() return false. An exception here would fail the test.
    EXPECT_FALSE(c.open());
    EXPECT_EQ(askedUser, QStringLiteral("sysdba"));
    EXPECT_FALSE(c.connected());
    answer = true;
    EXPECT_TRUE(c.open());
    EXPECT_TRUE(c.connected());
    // The handler refers to local variables of this test, so it has to be taken out of the shared
    // session before they go away.
    Session::instance().setLoginHandler({});
}

TEST(Firebird, chunkedOpenHandsOverEveryRowOnceInBoundedPieces) {
    FbTempDb db;
    db.exec({QStringLiteral("CREATE TABLE C (ID INTEGER, N VARCHAR(10))"),
             QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 25) DO BEGIN "
                            "INSERT INTO C VALUES (:I, 'sor ' || :I); I = I + 1; END END")});
    Query q(QStringLiteral("q"));
    q.setSql(QStringLiteral("SELECT ID, N FROM C ORDER BY ID"));
    QList<qsizetype> sizes;
    QStringList seen;
    // The callback runs once per chunk, and recordCount() and the navigation then cover only that
    // chunk. For 25 rows in tens it sees 10, 10 and 5.
    q.openChunked(10, [&] {
        sizes << q.recordCount();
        for (q.first(); !q.eof(); q.next())
            seen << q.fieldByName(QStringLiteral("N"))->asString();
    });
    EXPECT_EQ(sizes, (QList<qsizetype>{10, 10, 5}));
    ASSERT_EQ(seen.size(), 25);
    EXPECT_EQ(seen.first(), QStringLiteral("sor 0"));
    EXPECT_EQ(seen.last(), QStringLiteral("sor 24"));
    // Once the last chunk is handed over, the query is closed without a call to close().
    EXPECT_FALSE(q.active());

    // A result that is an exact number of chunks ends without an empty call.
    sizes.clear();
    // IDs start at 0, so this selects 20 rows, exactly two chunks of ten.
    q.setSql(QStringLiteral("SELECT ID FROM C WHERE ID < 20"));
    q.openChunked(10, [&] { sizes << q.recordCount(); });
    EXPECT_EQ(sizes, (QList<qsizetype>{10, 10}));
}
