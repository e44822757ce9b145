/*
 * Runs SQL script files against a temporary Firebird database and checks what is left behind:
 * rows, log entries, messages, the companion file of failed statements and the renamed script. A
 * test writes a script into a temporary directory, passes it to RunScriptFile through the fixture,
 * then compares the returned counts with the table and the files on disk. The log and the messages
 * gather in two lists that the fixture's callbacks append to, so a second run in one test adds to
 * what the first left. The last test takes one Hungarian script through several encodings, and
 * checks both the saved bytes and the stored text.
 */
#include "exec/scriptrunner.h"

#include "common/textfile.h"
#include "engine/engineerror.h"
#include "engine/query.h"

#include "fbtempdb.h"
#include "qtprint.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
class ScriptRunner : public ::testing::Test {
protected:
    // The primary key on ID is what lets a script provoke a failure at will: inserting the same ID
    // twice gives engine error -803.
    void SetUp() override {
        db = std::make_unique<FbTempDb>();
        db->exec({QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, N VARCHAR(20))")});
    }
    // Returns the full path because the companion's name is built from it by appending _BAD.TXT. A
    // script of the same name can be written again once a run has renamed the first.
    QString script(const QString& name, const QStringList& lines) {
        const QString path = dir.path() + QLatin1Char('/') + name;
        TextFileWriter::writeAllLines(path, lines);
        return path;
    }
    // With quiet false each failed statement is also shown as it happens. With the default true
    // the tests see only the closing summary in shown, while log still receives the failed
    // statements.
    ScriptRunResult run(const QString& path, bool quiet = true) {
        return RunScriptFile(
            path, quiet, q, [this](const QStringList& l) { log << l; }, [this](const QString& m) { shown << m; });
    }
    // The inner ORDER BY fixes the order in which LIST joins the IDs. LIST over no rows is null,
    // and SkipEmptyParts turns the resulting empty text into an empty list instead of a list with
    // one empty entry.
    QStringList ids() {
        Query c(QStringLiteral("c"));
        c.setSql(QStringLiteral("SELECT LIST(ID, ',') FROM (SELECT ID FROM T ORDER BY ID)"));
        c.open();
        return c.field(0)->asString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    }

    // Declared before q, so it is destroyed after it: members go in reverse order, and the query
    // is gone before the database it worked on.
    std::unique_ptr<FbTempDb> db;
    QTemporaryDir dir;
    Query q{QStringLiteral("q_sql")};
    QStringList log;
    QStringList shown;
};
} // namespace

TEST_F(ScriptRunner, failingStatementGoesToTheCompanionFileAndTheRunGoesOn) {
    const QString path = script(QStringLiteral("harom.sql"), {"insert into T values (1, 'egy');",
                                                              "insert into T values (1, 'megint');",
                                                              "insert into T /* megjegyzés */",
                                                              "  values (3, 'három');",
                                                              "insert into T values (4, 'nincs vége')"});
    const ScriptRunResult r = run(path, false);
    EXPECT_EQ(r.executed, 2);
    EXPECT_EQ(r.failed, 2); // the last statement has no ";": it does not run and is reported
    EXPECT_EQ(ids(), (QStringList{"1", "3"}));
    EXPECT_EQ(log, (QStringList{"insert into T values (1, 'megint');", "insert into T values (4, 'nincs vége')"}));
    const QString unsent = QStringLiteral("Line 5: the statement that begins here does not end with \";\"; it was not run.");
    // Each failed statement under the engine's message, so the file can be mended and run again.
    const QStringList bad = TextFileReader::readAllLines(path + QStringLiteral("_BAD.TXT"));
    // Two failures, each a comment line with the reason followed by the statement's own single
    // line.
    ASSERT_EQ(bad.size(), 4);
    EXPECT_TRUE(bad[0].startsWith(QStringLiteral("/* SQL error -803: violation of PRIMARY or UNIQUE KEY")))
        << bad[0].toStdString();
    EXPECT_EQ(bad.mid(1), (QStringList{"insert into T values (1, 'megint');", "/* " + unsent + " */",
                                       "insert into T values (4, 'nincs vége')"}));
    // A finished run moves the script to the name in renamedTo, so nothing is left under the old
    // path.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/harom_done_\\d{8}_\\d{6}\\.sql$")).match(r.renamedTo).hasMatch());
    EXPECT_TRUE(QFile::exists(r.renamedTo));
    // The same script written and run again at once gets a name of its own; the first one stays.
    script(QStringLiteral("harom.sql"), {"insert into T values (5, 'öt');"});
    const QString second = run(path, false).renamedTo;
    EXPECT_NE(second, r.renamedTo);
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_TRUE(QFile::exists(r.renamedTo));
    shown.resize(3);
    ASSERT_EQ(shown.size(), 3);
    // The message carries the statement's text but not the engine's error, which goes to the
    // companion file. Parts of a message are separated by a bare carriage return.
    EXPECT_EQ(shown[0], path + QStringLiteral(" : Hibás SQL utasítás:\rinsert into T values (1, 'megint');"));
    EXPECT_EQ(shown[1], path + QStringLiteral(" : Hibás SQL utasítás:\r") + unsent);
    EXPECT_EQ(shown[2], path + QStringLiteral(" beolvasva :\r2 db végrehajtva,\r2 db hibás utasítás, letárolva a ") +
                            path + QStringLiteral("_BAD.TXT fájlba.\r"));
}

TEST_F(ScriptRunner, triggerBodyEndsAtItsEndAndLeavesNoCompanionWithoutFailures) {
    QFile::copy(QStringLiteral("/dev/null"), dir.path() + QStringLiteral("/trig.sq_BAD.TXT"));
    const QString path = script(QStringLiteral("trig.sq"), {"CREATE TRIGGER T_BI FOR T BEFORE INSERT AS",
                                                           "BEGIN",
                                                           "  NEW.N = UPPER(NEW.N);",
                                                           "END;",
                                                           "insert into T values (1, 'a');",
                                                           "insert into T values (2, 'b');",
                                                           "end;"});
    const ScriptRunResult r = run(path);
    // The trigger's body ends at its END; the inserts after it run on their own, a stray "end;" fails.
    EXPECT_EQ(r.executed, 3);
    EXPECT_EQ(r.failed, 1);
    // The log gets the failed statement even in a quiet run.
    EXPECT_EQ(log, QStringList{"end;"});
    // With the two-letter extension of "trig.sq" the cut also takes the "g", which leaves "tri".
    EXPECT_TRUE(r.renamedTo.startsWith(dir.path() + QStringLiteral("/tri_done_"))); // the last four characters go

    // SET TERM lines are not counted as executed: of the statements here only the trigger, the
    // insert and the update make up the 3.
    const QString clean = script(QStringLiteral("tiszta.sql"), {"SET TERM !! ;",
                                                               "CREATE TRIGGER T_BU FOR T BEFORE UPDATE AS",
                                                               "BEGIN",
                                                               "  NEW.N = LOWER(NEW.N);",
                                                               "END !!",
                                                               "SET TERM ; !!",
                                                               "insert into T values (5, 'E');",
                                                               "update T set N = 'Ö' where ID = 5;"});
    // Drops the messages of the first run, so that the comparison below sees those of this run
    // alone.
    shown.clear();
    const ScriptRunResult r2 = run(clean);
    EXPECT_EQ(r2.executed, 3);
    EXPECT_EQ(r2.failed, 0);
    EXPECT_FALSE(QFile::exists(clean + QStringLiteral("_BAD.TXT")));
    EXPECT_EQ(shown, QStringList{clean + QStringLiteral(" beolvasva :\r3 db végrehajtva,\rNem volt hibás utasítás\r")});
    Query c(QStringLiteral("c"));
    c.setSql(QStringLiteral("SELECT N FROM T WHERE ID = 5"));
    c.open();
    // The update stored a capital letter and the trigger lowered it, so the trigger body arrived
    // whole and the accented letter survived the way there and back.
    EXPECT_EQ(c.field(0)->asString(), QStringLiteral("ö"));
}

TEST_F(ScriptRunner, missingFileDoesNothingAndUndecodableFileRunsNothing) {
    EXPECT_FALSE(run(dir.path() + QStringLiteral("/nincs.sql")).found);
    EXPECT_TRUE(shown.isEmpty());

    const QString path = dir.path() + QStringLiteral("/rossz.sql");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Byte 0x81 is invalid on its own in UTF-8 and unassigned in Windows-1250. The first line is a
    // good insert, so the empty table afterwards shows that the file is refused before any of it
    // takes effect.
    f.write("insert into T values (1, 'a');\r\ninsert into T values (2, '\x81');\r\n");
    f.close();
    EXPECT_THROW(run(path), AppError);
    EXPECT_TRUE(ids().isEmpty());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("_BAD.TXT")));
}

TEST_F(ScriptRunner, hungarianScriptInEveryEncodingOpensRunsAndSavesBackByteForByte) {
    const QString text = QStringLiteral("insert into T values (%1, 'árvíztűrő ŐŰ');");
    // Splits each 16-bit unit into two bytes, so U+0150 becomes 50 01 in little-endian and 01 50
    // in big-endian order. The explicit length of 1 keeps the zero high byte of plain letters,
    // which a C string would lose.
    const auto utf16 = [](const QString& s, bool bigEndian) {
        QByteArray out;
        for (const QChar c : s) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            out += bigEndian ? QByteArray{&hi, 1} + QByteArray{&lo, 1} : QByteArray{&lo, 1} + QByteArray{&hi, 1};
        }
        return out;
    };
    const auto lines = [&](int id) { return QStringList{QStringLiteral("-- próba"), text.arg(id)}; };
    const auto crlfJoined = [](const QStringList& l) { return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); };
    // The ID inside the bytes must equal the row's position counted from 1, since the loop
    // compares with lines(id). The Windows-1250 bytes are written by hand, and the literal is
    // broken after \xF3 because the following "ba" would be read as more hex digits.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* encoding;
        bool bom;
    } files[] = {
        {"utf8.sql", crlfJoined(lines(1)).toUtf8(), "UTF-8", false},
        {"utf8bom.sql", "\xEF\xBB\xBF" + crlfJoined(lines(2)).toUtf8(), "UTF-8", true},
        {"utf16le.sql", "\xFF\xFE" + utf16(crlfJoined(lines(3)), false), "UTF-16LE", true},
        {"utf16be.sql", "\xFE\xFF" + utf16(crlfJoined(lines(4)), true), "UTF-16BE", true},
        {"cp1250.sql", "-- pr\xF3" "ba\r\ninsert into T values (5, '\xE1rv\xEDzt\xFBr\xF5 \xD5\xDB');\r\n",
         "Windows-1250", false},
    };
    int id = 0;
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        ++id;
        const QString path = dir.filePath(QString::fromLatin1(f.name));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(f.bytes);
        out.close();

        // Open: the text and the format it came in; Save: the same bytes.
        TextFileReader reader(path);
        QStringList read;
        QString line;
        while (reader.readLine(line))
            read << line;
        EXPECT_EQ(read, lines(id));
        EXPECT_EQ(reader.format().encoding, QString::fromLatin1(f.encoding));
        EXPECT_EQ(reader.format().byteOrderMark, f.bom);
        const QString saved = path + QStringLiteral(".saved");
        // Saved under another name, in the format the reader found, so the original stays in place
        // for the run below.
        TextFileWriter::writeAllLines(saved, read, reader.format());
        QFile back(saved);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        // Compared as hex so that a difference in a mark, a line end or an accented letter can be
        // read in the failure output.
        EXPECT_EQ(back.readAll().toHex(' '), f.bytes.toHex(' '));

        // Open && Exec: the text that goes into the database is the same whatever the encoding.
        const ScriptRunResult r = run(path);
        // The leading "-- próba" line is no statement, so one insert is all that counts. The table
        // is kept through the loop, and the differing IDs prevent a key collision.
        EXPECT_EQ(r.executed, 1);
        EXPECT_EQ(r.failed, 0);
        Query c(QStringLiteral("c"));
        c.setSql(QStringLiteral("SELECT N FROM T WHERE ID = %1").arg(id));
        c.open();
        EXPECT_EQ(c.field(0)->asString(), QStringLiteral("árvíztűrő ŐŰ"));
    }
}
