/*
 * Pins the text that buildErrorReport makes from an exception pointer, the file writeErrorFile
 * stores it in, and the way reportError combines both with a display callback. Builder tests pass
 * a fixed time, so whole lines can be compared; reportError stamps the report itself, so its tests
 * check the header by shape. The errors are constructed directly, raised by small lambdas, or
 * provoked in a real Firebird database by the fixture at the end. Expected texts are spelled out
 * in Hungarian, so a change of wording in the report has to be repeated here. Files go to
 * temporary folders that are removed when the test ends.
 */
#include "exec/errorreport.h"

#include "engine/engineerror.h"
#include "engine/fileerror.h"
#include "engine/query.h"

#include "fbtempdb.h"
#include "qtprint.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <any>
#include <cstring>
#include <ios>
#include <new>
#include <stdexcept>
#include <system_error>
#include <variant>

namespace {

// Month, day, minute and second have one digit and the milliseconds two, so missing zero padding
// shows up: the header must read 03.05 and 08:09, and the file name must end in 045. Hour 17 tells
// a 24-hour clock from a 12-hour one.
const QDateTime when(QDate(2024, 3, 5), QTime(17, 8, 9, 45));
// Takes the kind name as %1. The date and time repeat the constant above, so the two have to
// change together.
const QString header = QStringLiteral("*** Hibás utasítás (%1) 2024.03.05 17:08:09");
const QString endMarker = QStringLiteral("*** hibaüzenet vége ***");

// The stored exception has exactly the type deduced at the call, which is what lets the report
// tell an EngineError from a plain AppError. A parameter of a common base type would slice the
// object and lose that.
template <typename E>
std::exception_ptr ptr(E e) {
    return std::make_exception_ptr(std::move(e));
}

// The lines between the header and the end marker, after checking both. Reports made by
// reportError() carry the current time, so only its shape is checked there.
QStringList bodyOf(const ErrorReport& r, bool fixedTime = true) {
    // An EXPECT only records the failure and goes on, and the ASSERT macros cannot be used in a
    // function that returns a value. The explicit return below therefore keeps first() and last()
    // away from an empty list.
    EXPECT_GE(r.lines.size(), 2);
    if (r.lines.size() < 2)
        return {};
    if (fixedTime) {
        EXPECT_EQ(r.lines.first(), header.arg(r.kindName));
    } else {
        // The kind name is escaped so that it matches literally, and the anchors refuse extra text
        // before the title or after the seconds, such as milliseconds.
        const QRegularExpression shape(QStringLiteral("^\\*\\*\\* Hibás utasítás \\(") +
                                       QRegularExpression::escape(r.kindName) +
                                       QStringLiteral("\\) \\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
        EXPECT_TRUE(shape.match(r.lines.first()).hasMatch()) << r.lines.first().toStdString();
    }
    EXPECT_EQ(r.lines.last(), endMarker);
    // Drops one line at either end: a report of four lines gives mid(1, 2), and one of just a
    // header and an end marker gives an empty list.
    return r.lines.mid(1, r.lines.size() - 2);
}

// Runs the callable and hands back what it threw; the returned pointer keeps the exception alive
// after the handler is left. A callable that returns normally is recorded as a failure and yields
// null, which buildErrorReport accepts, so the test can still go on.
template <typename F>
std::exception_ptr errorFrom(F&& f) {
    try {
        f();
    } catch (...) {
        return std::current_exception();
    }
    ADD_FAILURE() << "nothing was raised";
    return nullptr;
}

// Gives bare names without the folder, so callers join them with the path again before opening
// one. A folder without matching files gives an empty list.
QStringList errorFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("Error_*.txt")}, QDir::Files);
}

} // namespace

// Two entries give four lines: both "engine (native) message" lines come first and the two
// categories follow, not entry and category in pairs. The entries have different categories, so a
// swapped order would be noticed.
TEST(ErrorReport, engineErrorListsEveryEntryThenEveryCategoryInEntryOrder) {
    const auto r = buildErrorReport(ptr(EngineError({{13059, -204, QStringLiteral("Table unknown")},
                                                     {9729, 0, QStringLiteral("Key violation")}})),
                                    when);
    EXPECT_EQ(r.kindName, QStringLiteral("EDBEngineError"));
    EXPECT_EQ(bodyOf(r), (QStringList{QStringLiteral("13059 (-204) Table unknown"), QStringLiteral("9729 (0) Key violation"),
                                      QStringLiteral("Nincs ilyen tábla."), QStringLiteral("Kulcs hiba.")}));
}

// Each line feed becomes exactly one blank and nothing is trimmed, so the line feed that ends the
// message is still there as the blank after "unknown".
TEST(ErrorReport, lineFeedsOfAnEngineMessageBecomeBlanks) {
    const auto r = buildErrorReport(
        ptr(EngineError(13059, -104, QStringLiteral("Dynamic SQL Error\nSQL error code = -104\nToken unknown\n"))), when);
    const auto body = bodyOf(r);
    ASSERT_EQ(body.size(), 2);
    EXPECT_EQ(body[0], QStringLiteral("13059 (-104) Dynamic SQL Error SQL error code = -104 Token unknown "));
    EXPECT_EQ(body[1], QStringLiteral("Hibás kifejezés."));
}

TEST(ErrorReport, engineCategoryTable) {
    // With engine code 13059 the native code picks the text: 0 gives the general one, a listed
    // negative code its own, and the other values tried fall to "SQL hiba". The sign counts: -204
    // is a missing table, 204 is not.
    const struct {
        uint16_t engine;
        int32_t native;
        const char* category;
    } cases[] = {
        {8712, 0, "Hiányzó objektum."},
        {8712, -204, "Hiányzó objektum."}, // the engine code wins over the server's code
        {9495, -902, "Katasztrofális hiba."},
        {9594, 0, "Katasztrofális hiba."},
        {9729, 0, "Kulcs hiba."},
        {9729, -803, "Kulcs hiba."},
        {9732, 0, "Rossz, vagy hiányzó adat."},
        {9733, 0, "Adat nincs a törzsben."},
        {10014, 0, "Ismeretlen adatbázis."},
        {13059, 0, "Általános SQL hiba."},
        {13059, -104, "Hibás kifejezés."},
        {13059, -204, "Nincs ilyen tábla."},
        {13059, -206, "Nincs ilyen mező."},
        {13059, -303, "Számítási hiba vagy túlcsordulás."},
        {13059, -413, "Konverziós hiba."},
        {13059, -625, "Tiltott null érték"},
        {13059, -803, "Dupla kulcs"},
        {13059, -902, "Nincs ilyen file."},
        {13059, -802, "SQL hiba"},
        {13059, -1, "SQL hiba"},
        {13059, 1062, "SQL hiba"},
        {13059, 204, "SQL hiba"},
        {0, 0, "Egyéb hiba."},
        {11777, 0, "Egyéb hiba."},
        {10242, -204, "Egyéb hiba."}, // server codes only refine a server's SQL error
        {65535, -803, "Egyéb hiba."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.engine << " (" << c.native << ")");
        const auto body = bodyOf(buildErrorReport(ptr(EngineError(c.engine, c.native, QStringLiteral("x"))), when));
        // One entry gives the detail line, such as "13059 (-204) x", and its category. The
        // assertion protects the index below; when it fails it leaves the whole test, so the
        // remaining rows are not tried.
        ASSERT_EQ(body.size(), 2);
        EXPECT_EQ(body[1], QString::fromUtf8(c.category));
    }
}

// Unlike an engine error, which spreads over a detail line and a category line, this one puts the
// category and the bracketed message on the same line.
TEST(ErrorReport, conversionErrorIsOneLine) {
    const auto r = buildErrorReport(ptr(ConvertError(QStringLiteral("abc"))), when);
    EXPECT_EQ(r.kindName, QStringLiteral("EConvertError"));
    EXPECT_EQ(r.lines, (QStringList{header.arg(QStringLiteral("EConvertError")), QStringLiteral("Konvertálási hiba. [abc]"),
                                    endMarker}));
    // The message box gets the same lines without the end marker, each closed by a CR.
    EXPECT_EQ(r.messageText, header.arg(QStringLiteral("EConvertError")) + QStringLiteral("\rKonvertálási hiba. [abc]\r"));
}

TEST(ErrorReport, headerTimeIsTwentyFourHourWithoutMilliseconds) {
    // Midnight must print as 00, not 12, and 999 milliseconds must be cut off rather than rounded:
    // the seconds stay 07.
    const auto r = buildErrorReport(ptr(ConvertError(QStringLiteral("x"))), QDateTime(QDate(2023, 12, 1), QTime(0, 5, 7, 999)));
    EXPECT_EQ(r.lines.first(), QStringLiteral("*** Hibás utasítás (EConvertError) 2023.12.01 00:05:07"));
}

TEST(ErrorReport, otherErrorsByCategory) {
    const QString mathMemoryOs = QStringLiteral("Egyéb matematikai, memória vagy Win32 hiba.");
    const QString database = QStringLiteral("Egyéb adatbázis hiba.");
    const QString variant = QStringLiteral("Variant hiba.");
    const QString unknown = QStringLiteral("Ismeretlen hiba történt.");

    // The library composes what() from the given word and its own text for the error code, so the
    // expected message is read from these objects instead of being written out.
    const std::system_error systemError(std::make_error_code(std::errc::no_space_on_device), "disk");
    const std::ios_base::failure iosFailure("stream");
    // The variant holds an int, so asking for the QString throws std::bad_variant_access.
    std::exception_ptr badVariant = errorFrom([] {
        std::variant<int, QString> v = 1;
        (void)std::get<QString>(v);
    });
    std::exception_ptr badAny = errorFrom([] { (void)std::any_cast<int>(std::any(QString())); });
    // The wording of these two exceptions belongs to the standard library and differs between
    // implementations, so it is fetched by rethrowing them.
    const char* badVariantWhat = "";
    const char* badAnyWhat = "";
    try { std::rethrow_exception(badVariant); } catch (const std::exception& e) { badVariantWhat = e.what(); }
    try { std::rethrow_exception(badAny); } catch (const std::exception& e) { badAnyWhat = e.what(); }

    // Several of these types are related: the overflow, underflow, range and system errors all
    // derive from std::runtime_error, which by itself counts as unknown. Matching the base class
    // before the derived ones would break those rows. The null row needs handling of its own too,
    // because std::rethrow_exception must not be given a null pointer.
    const struct {
        const char* name;
        std::exception_ptr error;
        QString kind;
        QString category;
        QString message;
    } cases[] = {
        {"bad_alloc", ptr(std::bad_alloc()), QStringLiteral("EOutOfMemory"), mathMemoryOs,
         QString::fromUtf8(std::bad_alloc().what())},
        {"bad_array_new_length", ptr(std::bad_array_new_length()), QStringLiteral("EOutOfMemory"), mathMemoryOs,
         QString::fromUtf8(std::bad_array_new_length().what())},
        {"overflow_error", ptr(std::overflow_error("too big")), QStringLiteral("EOverflow"), mathMemoryOs,
         QStringLiteral("too big")},
        {"underflow_error", ptr(std::underflow_error("too small")), QStringLiteral("EUnderflow"), mathMemoryOs,
         QStringLiteral("too small")},
        {"range_error", ptr(std::range_error("out of range")), QStringLiteral("ERangeError"), mathMemoryOs,
         QStringLiteral("out of range")},
        {"system_error", ptr(systemError), QStringLiteral("EOSError"), mathMemoryOs, QString::fromUtf8(systemError.what())},
        {"ios_base::failure", ptr(iosFailure), QStringLiteral("EOSError"), mathMemoryOs, QString::fromUtf8(iosFailure.what())},
        {"DatabaseError", ptr(DatabaseError(QStringLiteral("Field 'X' not found"))), QStringLiteral("EDatabaseError"),
         database, QStringLiteral("Field 'X' not found")},
        {"bad_variant_access", badVariant, QStringLiteral("EVariantError"), variant, QString::fromUtf8(badVariantWhat)},
        {"bad_any_cast", badAny, QStringLiteral("EVariantError"), variant, QString::fromUtf8(badAnyWhat)},
        {"AppError", ptr(AppError(QStringLiteral("árvíztűrő"))), QStringLiteral("Exception"), unknown,
         QStringLiteral("árvíztűrő")},
        {"runtime_error", ptr(std::runtime_error("plain")), QStringLiteral("Exception"), unknown, QStringLiteral("plain")},
        {"domain_error", ptr(std::domain_error("logic")), QStringLiteral("Exception"), unknown, QStringLiteral("logic")},
        {"int", ptr(42), QStringLiteral("Exception"), unknown, QString()},
        {"null", nullptr, QStringLiteral("Exception"), unknown, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = buildErrorReport(c.error, when);
        EXPECT_EQ(r.kindName, c.kind);
        // An error without a text, like the int and the null pointer, keeps its empty brackets:
        // "Ismeretlen hiba történt. []".
        EXPECT_EQ(bodyOf(r), QStringList{c.category + QStringLiteral(" [") + c.message + QStringLiteral("]")});
    }
}

// The title is "Fájlhiba" instead of "Hibás utasítás", so bodyOf() cannot be used: it compares the
// first line with the usual header. The category is the one that memory and system errors get.
TEST(ErrorReport, aFileErrorHasATitleOfItsOwn) {
    const auto r =
        buildErrorReport(ptr(FileError(QStringLiteral("Cannot open x.sql for reading: No such file"))), when);
    EXPECT_EQ(r.kindName, QStringLiteral("EInOutError"));
    EXPECT_EQ(r.lines.first(), QStringLiteral("*** Fájlhiba (EInOutError) 2024.03.05 17:08:09"));
    EXPECT_EQ(r.lines.mid(1),
              (QStringList{QStringLiteral("Egyéb matematikai, memória vagy Win32 hiba. [Cannot open "
                                          "x.sql for reading: No such file]"),
                           endMarker}));
}

// The milliseconds are padded to three digits, 45 to 045 and 0 to 000, so names sort by time and
// two errors within one second can get different files.
TEST(ErrorReport, fileNameCarriesMilliseconds) {
    EXPECT_EQ(errorFileName(when), QStringLiteral("Error_2024_03_05_17_08_09_045.txt"));
    EXPECT_EQ(errorFileName(QDateTime(QDate(1999, 12, 31), QTime(0, 0, 0, 0))),
              QStringLiteral("Error_1999_12_31_00_00_00_000.txt"));
}

TEST(ErrorReport, fileHoldsTheLinesInTheCentralEuropeanCodePageWithCrLf) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto r = buildErrorReport(ptr(ConvertError(QStringLiteral("tűrő"))), when);
    writeErrorFile(dir.path(), r, when);
    EXPECT_EQ(errorFiles(dir.path()), QStringList{QStringLiteral("Error_2024_03_05_17_08_09_045.txt")});
    QFile f(dir.filePath(QStringLiteral("Error_2024_03_05_17_08_09_045.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The letters ű and ő tell the code page: Windows-1250 has them at FB and F5, while Latin-1
    // lacks both. The file is opened without text mode, so the CR LF pairs stay visible, the one
    // after the end marker included. A hex escape runs on while hex digits follow, so an escaped
    // letter before one of a to f would need a split literal.
    EXPECT_EQ(f.readAll(), QByteArray("*** Hib\xE1s utas\xEDt\xE1s (EConvertError) 2024.03.05 17:08:09\r\n"
                                      "Konvert\xE1l\xE1si hiba. [t\xFBr\xF5]\r\n"
                                      "*** hiba\xFCzenet v\xE9ge ***\r\n"));
}

TEST(ErrorReport, writingIntoAMissingFolderRaises) {
    QTemporaryDir dir;
    const auto r = buildErrorReport(ptr(ConvertError(QStringLiteral("x"))), when);
    // The missing folder is not created. Here the error reaches the caller, while reportError
    // turns the same failure into a line of the report.
    EXPECT_THROW(writeErrorFile(dir.filePath(QStringLiteral("nincs/ilyen")), r, when), AppError);
}

TEST(ReportError, bothOptionsOffWritesNothingAndShowsNothing) {
    QTemporaryDir dir;
    int shown = 0;
    // The first flag asks for the file and the second for the callback. With both off the report
    // is still built and returned.
    const auto r = reportError(ptr(ConvertError(QStringLiteral("abc"))), false, false,
                               [&](const QString&) { ++shown; }, dir.path());
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(errorFiles(dir.path()).isEmpty());
    EXPECT_EQ(bodyOf(r, false), QStringList{QStringLiteral("Konvertálási hiba. [abc]")});
}

TEST(ReportError, savesAndShowsTheSameReport) {
    QTemporaryDir dir;
    QStringList shown;
    const auto r = reportError(ptr(EngineError(13059, -803, QStringLiteral("violation"))), true, true,
                               [&](const QString& text) { shown << text; }, dir.path());
    EXPECT_EQ(shown, QStringList{r.messageText});
    EXPECT_EQ(bodyOf(r, false), (QStringList{QStringLiteral("13059 (-803) violation"), QStringLiteral("Dupla kulcs")}));
    const auto files = errorFiles(dir.path());
    ASSERT_EQ(files.size(), 1);
    // The file is named after the moment in the header.
    const QString stamp = r.lines.first().right(19);
    // The last 19 characters of the header are its date and time. With dots, blanks and colons
    // turned into underscores, "2024.03.05 17:08:09" becomes "2024_03_05_17_08_09". Only the start
    // of the name is compared, because the header has no milliseconds. Header and file name must
    // come from one reading of the clock, or they could differ by a second.
    EXPECT_TRUE(files.first().startsWith(QStringLiteral("Error_") + QString(stamp).replace(QLatin1Char('.'), QLatin1Char('_'))
                                                                        .replace(QLatin1Char(' '), QLatin1Char('_'))
                                                                        .replace(QLatin1Char(':'), QLatin1Char('_'))))
        << files.first().toStdString();
    QFile f(dir.filePath(files.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Latin-1 serves here because the accented letters of this report, á, í, é and ü, have the
    // same codes in the Central European page. An ő or ű in the text would need the real code
    // page.
    EXPECT_EQ(f.readAll(), (r.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
}

TEST(ReportError, aFileThatCannotBeWrittenIsToldNotThrown) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        QString message;
        QString folder;
    } cases[] = {
        {"missing folder", QStringLiteral("abc"), dir.filePath(QStringLiteral("nincs"))},
        // A server message the Central European code page cannot hold.
        {"character outside the code page", QStringLiteral("表 nem található"), dir.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList shown;
        // Declared outside because the macro puts its statement in a block of its own, and the
        // report is needed afterwards.
        ErrorReport r;
        EXPECT_NO_THROW(r = reportError(ptr(ConvertError(c.message)), true, true,
                                        [&](const QString& text) { shown << text; }, c.folder));
        // The failed write adds a second line before the end marker, both in the returned report
        // and in the text shown. The file therefore has to be tried before the callback is called.
        const auto body = bodyOf(r, false);
        ASSERT_EQ(body.size(), 2);
        EXPECT_EQ(body[0], QStringLiteral("Konvertálási hiba. [") + c.message + QStringLiteral("]"));
        EXPECT_TRUE(body[1].startsWith(QStringLiteral("A hibafájl nem írható. ["))) << body[1].toStdString();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.first(), r.messageText);
        EXPECT_TRUE(shown.first().endsWith(body[1] + QLatin1Char('\r')));
    }
    // The second case has a writable folder, so this also shows that a text the code page cannot
    // hold leaves no error file behind, not even an empty one.
    EXPECT_TRUE(errorFiles(dir.path()).isEmpty());
}

TEST(ReportError, aThrowingShowDoesNotEscape) {
    QTemporaryDir dir;
    ErrorReport r;
    // The callback's exception is swallowed and, unlike a failed write, leaves no trace in the
    // report: the body keeps its single line.
    EXPECT_NO_THROW(r = reportError(ptr(DatabaseError(QStringLiteral("closed"))), false, true,
                                    [](const QString&) { throw std::runtime_error("no window"); }, dir.path()));
    EXPECT_EQ(bodyOf(r, false), QStringList{QStringLiteral("Egyéb adatbázis hiba. [closed]")});
}

// What the embedded Firebird engine really raises, through the program's own query object.
class ErrorReportFirebird : public testing::Test {
protected:
    // The table serves the cases below: the primary key and the row with ID 1 for the duplicate,
    // NOT NULL on NAME for the null value, and SMALLINT, which ends at 32767, for the 100000.
    void SetUp() override {
        db.exec({QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10) NOT NULL, S SMALLINT)"),
                 QStringLiteral("INSERT INTO T VALUES (1, 'egy', 1)")});
    }

    // The report of running one statement, which is expected to fail.
    ErrorReport reportOf(const QString& sql) {
        Query q(QStringLiteral("q"));
        q.setParamCheck(false);
        q.setSql(sql);
        // If the statement succeeds after all, errorFrom records a failure and returns null; the
        // report then has the kind "Exception", which the kind check notices too.
        return buildErrorReport(errorFrom([&] { q.execSql(); }), when);
    }

    // The framework builds a new fixture for each test, so no test sees rows left by another.
    FbTempDb db;
};

TEST_F(ErrorReportFirebird, realServerErrors) {
    // Only the start of the detail line is fixed, down to the blank after the bracket, since the
    // rest is the server's own wording. The size check further down makes sure that some text
    // follows it.
    const struct {
        const char* sql;
        const char* detailStart;
        const char* category;
    } cases[] = {
        {"SELECT * FROM NINCS_ILYEN", "13059 (-204) ", "Nincs ilyen tábla."},
        {"INSERT INTO T VALUES (1, 'ketto', 2)", "13059 (-803) ", "Dupla kulcs"},
        {"INSERT INTO T (ID, NAME) VALUES (2, NULL)", "13059 (-625) ", "Tiltott null érték"},
        // Firebird 3 reports an out-of-range value as an arithmetic exception.
        {"INSERT INTO T VALUES (3, 'harom', 100000)", "13059 (-802) ", "SQL hiba"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const auto r = reportOf(QString::fromUtf8(c.sql));
        EXPECT_EQ(r.kindName, QStringLiteral("EDBEngineError"));
        const auto body = bodyOf(r);
        ASSERT_EQ(body.size(), 2) << r.lines.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(body[0].startsWith(QString::fromUtf8(c.detailStart))) << body[0].toStdString();
        // The engine's text spans several lines; the report keeps it on one.
        EXPECT_FALSE(body[0].contains(QLatin1Char('\n')));
        EXPECT_GT(body[0].size(), qsizetype(std::strlen(c.detailStart)));
        EXPECT_EQ(body[1], QString::fromUtf8(c.category));
    }
}
