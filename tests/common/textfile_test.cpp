#include "common/generatedscript.h"
#include "common/textfile.h"
#include "engine/engineerror.h"
#include "engine/fileerror.h"
#include "qtprint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCodec>
#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// Bytes as "c5 91 0d 0a", so a failure shows what is on disk.
std::string hex(const QByteArray& bytes) {
    return bytes.toHex(' ').toStdString();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

// The message of the AppError the call throws, or "" when it throws none.
template <typename F>
QString errorOf(F&& call) {
    try {
        call();
    } catch (const AppError& e) {
        return e.message();
    }
    return {};
}

void expectMentions(const QString& message, const QStringList& parts) {
    ASSERT_FALSE(message.isEmpty()) << "no error was thrown";
    for (const auto& part : parts)
        EXPECT_TRUE(message.contains(part)) << "\"" << part.toStdString() << "\" missing from: " << message.toStdString();
}

// Sets the default encoding (the program's textEncoding setting) for one test and puts the previous value back afterwards.
class EncodingSetting {
public:
    explicit EncodingSetting(const QString& value) : m_saved(defaultTextEncoding()) { setDefaultTextEncoding(value); }
    ~EncodingSetting() { setDefaultTextEncoding(m_saved); }
    EncodingSetting(const EncodingSetting&) = delete;
    EncodingSetting& operator=(const EncodingSetting&) = delete;

private:
    QString m_saved;
};

class TextFileTest : public ::testing::Test {
protected:
    QString file(const QString& name = QStringLiteral("text.sql")) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    EncodingSetting m_setting{QStringLiteral("Windows-1250")};
};

} // namespace

// --- encodings and the bytes on disk ---

TEST_F(TextFileTest, HungarianTextRoundTripsThroughWindows1250WithExactBytes) {
    const QStringList lines{u8("őŐűŰáéíóöúü"), QString(), u8("select 'ÁRVÍZTŰRŐ tükörfúrógép €';")};
    TextFileWriter::writeAllLines(file(), lines);

    const QByteArray expected = "\xF5\xD5\xFB\xDB\xE1\xE9\xED\xF3\xF6\xFA\xFC\r\n"
                                "\r\n"
                                "select '\xC1RV\xCDZT\xDBR\xD5 t\xFCk\xF6rf\xFAr\xF3g\xE9p \x80';\r\n";
    EXPECT_EQ(hex(readBytes(file())), hex(expected));
    EXPECT_EQ(TextFileReader::readAllLines(file()), lines);
}

// A generated script keeps the code page while it holds the text, and turns to UTF-8 (no mark,
// so isql reads it too) for a name the code page has no letter for; both read back the same.
TEST_F(TextFileTest, GeneratedScriptFallsBackToUtf8OnlyWhenTheCodePageCannotHoldIt) {
    const struct {
        QStringList lines;
        bool utf8;
        QByteArray bytes;
    } cases[] = {
        {{u8("CREATE TABLE \"Árvíz\" (A INTEGER);")}, false, "CREATE TABLE \"\xC1rv\xEDz\" (A INTEGER);\r\n"},
        {{u8("CREATE TABLE \"Кот\" (A INTEGER);"), u8("COMMENT ON TABLE \"Кот\" IS 'ő';")},
         true,
         "CREATE TABLE \"\xD0\x9A\xD0\xBE\xD1\x82\" (A INTEGER);\r\n"
         "COMMENT ON TABLE \"\xD0\x9A\xD0\xBE\xD1\x82\" IS '\xC5\x91';\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodingHolds(c.lines), !c.utf8);
        EXPECT_EQ(writeGeneratedScript(file(), c.lines), c.utf8);
        EXPECT_EQ(hex(readBytes(file())), hex(c.bytes));
        EXPECT_EQ(TextFileReader::readAllLines(file()), c.lines);
    }
}

TEST_F(TextFileTest, EachEncodingWritesItsOwnBytesAndReadsThemBack) {
    struct Case {
        const char* encoding;
        const char* text;
        QByteArray bytes; // without the line end
    };
    const std::vector<Case> cases = {
        {"Windows-1250", "őŰ€ł„", "\xF5\xDB\x80\xB3\x84"},
        {"cp1250", "Ťž", "\x8D\x9E"},
        {"UTF-8", "ő€😀", "\xC5\x91\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"utf8", "ü", "\xC3\xBC"},
        {"ISO-8859-2", "őŰł", "\xF5\xDB\xB3"},
        {"Windows-1252", "é€œŸ", "\xE9\x80\x9C\x9F"},
        {"windows-1251", "Жж", "\xC6\xE6"}, // bytes that are no UTF-8: a code page is read as asked
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        TextFileWriter::writeAllLines(file(), {u8(c.text)}, QString::fromLatin1(c.encoding));
        EXPECT_EQ(hex(readBytes(file())), hex(c.bytes + "\r\n"));
        EXPECT_EQ(TextFileReader::readAllLines(file(), QString::fromLatin1(c.encoding)), QStringList{u8(c.text)});
    }
}

// The code pages kept as tables of our own must agree with the system's converter on every byte
// both define, and leave exactly the documented bytes undefined.
TEST_F(TextFileTest, OwnCodePageTablesAgreeWithTheSystemConverter) {
    struct Case {
        const char* encoding;
        QByteArray undefined;
    };
    const std::vector<Case> cases = {
        {"Windows-1250", QByteArray("\x81\x83\x88\x90\x98")},
        {"Windows-1252", QByteArray("\x81\x8D\x8F\x90\x9D")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        QTextCodec* system = QTextCodec::codecForName(c.encoding);
        ASSERT_NE(system, nullptr);
        QByteArray defined;
        for (int b = 0x20; b <= 0xFF; ++b)
            if (!c.undefined.contains(static_cast<char>(b)))
                defined.append(static_cast<char>(b));

        writeBytes(file(), defined);
        const QStringList read = TextFileReader::readAllLines(file(), QString::fromLatin1(c.encoding));
        ASSERT_EQ(read.size(), 1);
        EXPECT_EQ(read[0], system->toUnicode(defined));

        TextFileWriter::writeAllLines(file(), read, QString::fromLatin1(c.encoding));
        EXPECT_EQ(hex(readBytes(file())), hex(defined + "\r\n"));

        for (const char b : c.undefined) {
            writeBytes(file(), QByteArray(1, b));
            EXPECT_FALSE(errorOf([&] { TextFileReader::validate(file(), QString::fromLatin1(c.encoding)); }).isEmpty())
                << "byte " << hex(QByteArray(1, b));
        }
    }
}

TEST_F(TextFileTest, EmptyEncodingFollowsTheSetting) {
    {
        EncodingSetting utf8(QStringLiteral("UTF-8"));
        TextFileWriter::writeAllLines(file(), {u8("ő")});
        EXPECT_EQ(hex(readBytes(file())), hex("\xC5\x91\r\n"));
        EXPECT_EQ(TextFileReader::readAllLines(file()), QStringList{u8("ő")});
        EXPECT_EQ(TextFileReader(file()).encoding(), QStringLiteral("UTF-8"));
        // A name given by the caller wins over the setting.
        TextFileWriter::writeAllLines(file(), {u8("ő")}, QStringLiteral("Windows-1250"));
        EXPECT_EQ(hex(readBytes(file())), hex("\xF5\r\n"));
    }
    {
        // An empty setting is the setting's default.
        EncodingSetting empty(QString{});
        EXPECT_EQ(TextFileWriter(file()).encoding(), QStringLiteral("Windows-1250"));
    }
}

TEST_F(TextFileTest, EncodingNames) {
    struct Accepted {
        const char* name;
        const char* canonical;
    };
    const std::vector<Accepted> accepted = {
        {"Windows-1250", "Windows-1250"}, {"windows-1250", "Windows-1250"}, {"CP1250", "Windows-1250"},
        {" UTF-8 ", "UTF-8"},             {"utf8", "UTF-8"},                {"Windows-1252", "Windows-1252"},
        {"cp1252", "Windows-1252"},       {"ISO-8859-2", "ISO-8859-2"},     {"latin2", "ISO-8859-2"},
    };
    for (const auto& a : accepted) {
        SCOPED_TRACE(a.name);
        EXPECT_EQ(TextFileWriter(file(), QString::fromLatin1(a.name)).encoding(), QString::fromLatin1(a.canonical));
    }

    // Unknown names, and encodings whose line ends are not the bytes CR and LF, are refused
    // with a pointer to the setting, before any file is touched.
    writeBytes(file(), "old\r\n");
    for (const char* name : {"no-such-encoding", "UTF-16", "UTF-32LE", "IBM037"}) {
        SCOPED_TRACE(name);
        expectMentions(errorOf([&] { TextFileWriter writer(file(), QString::fromLatin1(name)); }),
                       {QString::fromLatin1(name), QStringLiteral("textEncoding in velmor.conf")});
        expectMentions(errorOf([&] { TextFileReader reader(file(), QString::fromLatin1(name)); }),
                       {QStringLiteral("textEncoding in velmor.conf")});
        EncodingSetting setting(QString::fromLatin1(name));
        expectMentions(errorOf([&] { TextFileReader::readAllLines(file()); }), {QStringLiteral("textEncoding in velmor.conf")});
    }
    EXPECT_EQ(readBytes(file()), QByteArray("old\r\n"));
}

// --- reading ---

TEST_F(TextFileTest, LineEnds) {
    struct Case {
        QByteArray bytes;
        QStringList lines;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"\r\n", {""}},
        {"one", {"one"}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\ntwo\n", {"one", "two"}},
        {"one\ntwo", {"one", "two"}},
        {"one\r\n\r\n\r\nfour", {"one", "", "", "four"}},
        {"mixed\r\nlf\nend", {"mixed", "lf", "end"}},
        {"doubled\r\r\nnext", {"doubled", "next"}},
        {"inner\rcr\r\n", {"inner\rcr"}},
        {"last cr\r", {"last cr"}},
        {QByteArray("nul\0inside\n", 11), {QString::fromLatin1("nul\0inside", 10)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.bytes));
        writeBytes(file(), c.bytes);
        TextFileReader reader(file());
        QStringList read;
        QString line;
        while (reader.readLine(line)) {
            read << line;
            EXPECT_EQ(reader.lineNumber(), read.size());
        }
        EXPECT_EQ(read, c.lines);
        EXPECT_FALSE(reader.readLine(line)) << "stays at the end";
    }
}

TEST_F(TextFileTest, Utf8ByteOrderMarkSwitchesTheFileToUtf8) {
    writeBytes(file(), "\xEF\xBB\xBF\xC5\x91sz\r\n\xC3\xA9n\r\n");
    TextFileReader reader(file());
    EXPECT_EQ(reader.encoding(), QStringLiteral("UTF-8"));
    QString line;
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, u8("ősz")) << "the mark itself is no text";
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, u8("én"));
    EXPECT_FALSE(reader.readLine(line));

    // Without the mark, valid UTF-8 with multi-byte sequences is UTF-8 all the same; bytes that
    // are not UTF-8 anywhere in the file make it the configured code page.
    writeBytes(file(), "\xC5\x91sz\r\n");
    EXPECT_EQ(TextFileReader::readAllLines(file()), QStringList{u8("ősz")});
    writeBytes(file(), "\xC5\x91sz\r\nf\xF5\r\n");
    EXPECT_EQ(TextFileReader::readAllLines(file()), (QStringList{u8("Ĺ‘sz"), u8("fő")}));

    // A mark alone is an empty file; after it the file must be real UTF-8.
    writeBytes(file(), "\xEF\xBB\xBF");
    EXPECT_EQ(TextFileReader::readAllLines(file()), QStringList{});
    writeBytes(file(), "\xEF\xBB\xBFok\r\n\xF5\r\n");
    expectMentions(errorOf([&] { TextFileReader::validate(file()); }), {QStringLiteral("line 2"), QStringLiteral("UTF-8")});
}

TEST_F(TextFileTest, TheMarkIsTakenOffOnceAndAZeroWidthNoBreakSpaceAfterItStays) {
    // U+FEFF right after the mark, and at the start of a later line, is text.
    writeBytes(file(), "\xEF\xBB\xBF\xEF\xBB\xBF" "a\r\n\xEF\xBB\xBF\xC5\x91\r\n");
    const QString mark(QChar(0xFEFF)); // QString::fromUtf8 would drop it here as well
    EXPECT_EQ(TextFileReader::readAllLines(file()), (QStringList{mark + u8("a"), mark + u8("ő")}));
    // Without a mark, valid UTF-8: the same.
    writeBytes(file(), "x\r\n\xEF\xBB\xBF\xC5\x91\r\n");
    EXPECT_EQ(TextFileReader::readAllLines(file()), (QStringList{u8("x"), mark + u8("ő")}));
}

TEST_F(TextFileTest, ACodePageFileWithOtherLettersInIso88592SaysHowItWasRead) {
    // "Šťastný" and "śląsk" in ISO-8859-2 decode as Windows-1250 without an error, to other letters.
    writeBytes(file(), "els\xF5 sor\r\n\xA9\xBB" "astn\xFD\r\n\xB6l\xB1sk\r\n");
    QString notice;
    const QStringList lines = TextFileReader::readAllLines(file(), QString(), &notice);
    EXPECT_EQ(lines.value(1), u8("©»astný")); // read as asked: nothing is changed
    expectMentions(notice,
                   {file(), QStringLiteral("Windows-1250"), QStringLiteral("Line 2"), QStringLiteral("0xA9"),
                    u8("\"©\""), u8("\"Š\""), QStringLiteral("ISO-8859-2"), QStringLiteral("textEncoding")});
    EXPECT_EQ(TextFileReader::validate(file()), notice);

    // Hungarian text has none of those bytes; read as ISO-8859-2 nothing is said either.
    writeBytes(file(), "\xE1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFAr\xF3g\xE9p\r\n");
    EXPECT_TRUE(TextFileReader::validate(file()).isEmpty());
    writeBytes(file(), "\xA9\xBB" "astn\xFD\r\n");
    TextFileReader latin2(file(), QStringLiteral("ISO-8859-2"));
    QString line;
    ASSERT_TRUE(latin2.readLine(line));
    EXPECT_EQ(line, u8("Šťastný"));
    EXPECT_TRUE(latin2.notice().isEmpty());
}

TEST_F(TextFileTest, UndecodableBytesNameFileLineAndSetting) {
    struct Case {
        const char* encoding;
        QByteArray bad; // put on line 3 after two good lines
        const char* byte;
    };
    const std::vector<Case> cases = {
        {"Windows-1250", "x\x81", "0x81 at byte 2"},
        {"Windows-1250", "\x83", "0x83 at byte 1"},
        {"Windows-1250", "ab\x88", "0x88 at byte 3"},
        {"Windows-1250", "\x90", "0x90"},
        {"Windows-1250", "\x98", "0x98"},
        {"Windows-1252", "\x8D", "0x8D"},
        {"UTF-8", "a\xC3(", "0xC3 at byte 2"},         // lead byte without its continuation
        {"UTF-8", "\x80", "0x80 at byte 1"},           // continuation without a lead byte
        {"UTF-8", "\xC0\xAF", "0xC0"},                 // overlong "/"
        {"UTF-8", "\xE0\x80\xAF", "0xE0"},             // overlong, three bytes
        {"UTF-8", "\xED\xA0\x80", "0xED"},             // surrogate
        {"UTF-8", "\xF4\x90\x80\x80", "0xF4"},         // above U+10FFFF
        {"UTF-8", "\xF5\x80\x80\x80", "0xF5"},         // no such lead byte
        {"UTF-8", "ok\xE2\x82", "0xE2 at byte 3"},     // cut off by the line end
        {"UTF-8", "\xF0\x9F\x98", "0xF0"},             // cut off by the line end
        {"windows-1251", "\x98", ""},                  // a system converter's undefined byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + " " + hex(c.bad));
        const QString encoding = QString::fromLatin1(c.encoding);
        writeBytes(file(), "first\r\nsecond\r\n" + c.bad + "\r\nfourth\r\n");
        const QStringList parts{file(), QStringLiteral("line 3"), QStringLiteral("textEncoding in velmor.conf"),
                                QString::fromLatin1(c.byte)};

        TextFileReader reader(file(), encoding);
        QString line;
        ASSERT_TRUE(reader.readLine(line));
        ASSERT_TRUE(reader.readLine(line));
        EXPECT_EQ(line, QStringLiteral("second"));
        expectMentions(errorOf([&] { reader.readLine(line); }), parts);
        EXPECT_EQ(reader.lineNumber(), 3);

        expectMentions(errorOf([&] { TextFileReader::validate(file(), encoding); }), parts);

        // At the very end of the file, without a line end, the same holds.
        writeBytes(file(), "first\r\nsecond\r\n" + c.bad);
        expectMentions(errorOf([&] { TextFileReader::validate(file(), encoding); }), parts);
    }
}

TEST_F(TextFileTest, ValidateAcceptsAGoodFileAndStopsAtTheFirstBadLine) {
    QByteArray good;
    for (int i = 0; i < 1000; ++i)
        good += "insert into t values (" + QByteArray::number(i) + ", '\xE1rv\xEDz');\r\n";
    writeBytes(file(), good);
    EXPECT_EQ(errorOf([&] { TextFileReader::validate(file()); }), QString());

    writeBytes(file(), good + "\x81\r\n" + good + "\x98\r\n");
    expectMentions(errorOf([&] { TextFileReader::validate(file()); }), {QStringLiteral("line 1001:")});
}

TEST_F(TextFileTest, LinesLongerThanTheReadChunk) {
    // Pieces around 64 KiB, with a two-byte UTF-8 character across each such boundary.
    const QString first = QString(65534, QLatin1Char('a')) + u8("ő") + QString(70000, QLatin1Char('b'));
    const QString second = QString(65535, QLatin1Char('c'));
    const QString third = QString(200000, QLatin1Char('d')) + u8("é");
    for (const char* encoding : {"UTF-8", "Windows-1250"}) {
        SCOPED_TRACE(encoding);
        const QStringList lines{first, QStringLiteral("short"), second, third};
        TextFileWriter::writeAllLines(file(), lines, QString::fromLatin1(encoding));
        EXPECT_EQ(TextFileReader::readAllLines(file(), QString::fromLatin1(encoding)), lines);

        // The same without a line end after the last line.
        QByteArray bytes = readBytes(file());
        bytes.chop(2);
        writeBytes(file(), bytes);
        EXPECT_EQ(TextFileReader::readAllLines(file(), QString::fromLatin1(encoding)), lines);
    }
}

TEST_F(TextFileTest, FilesThatCannotBeOpened) {
    const QString missing = file(QStringLiteral("missing.sql"));
    // A file error of its own kind, so that its report is not a statement's.
    EXPECT_THROW(TextFileReader reader(missing), FileError);
    EXPECT_THROW(TextFileWriter::writeAllLines(file(QStringLiteral("no/x.sql")), {QStringLiteral("x")}),
                 FileError);
    expectMentions(errorOf([&] { TextFileReader reader(missing); }), {missing});
    expectMentions(errorOf([&] { TextFileReader::validate(missing); }), {missing});
    expectMentions(errorOf([&] { TextFileReader reader(m_dir.path()); }), {m_dir.path()});

    const QString inMissingFolder = file(QStringLiteral("no/such/folder/out.sql"));
    expectMentions(errorOf([&] { TextFileWriter writer(inMissingFolder); }), {inMissingFolder});
    expectMentions(errorOf([&] { TextFileWriter::writeAllLines(inMissingFolder, {QStringLiteral("x")}); }),
                   {inMissingFolder});
}

// Scripts run to hundreds of megabytes; reading one must hold only the current line.
TEST_F(TextFileTest, LargeFileIsReadInConstantMemory) {
    const auto residentBytes = [] {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return qint64(-1);
        const QList<QByteArray> fields = statm.readAll().split(' ');
        return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : qint64(-1);
    };
    ASSERT_GT(residentBytes(), 0);

    constexpr int kBlocks = 50;
    qint64 linesPerBlock = 0;
    {
        QByteArray block;
        while (block.size() < 1024 * 1024) {
            block += "insert into vevo values (" + QByteArray::number(linesPerBlock) +
                     ", '\xC1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFAr\xF3g\xE9p');\r\n";
            ++linesPerBlock;
        }
        QFile out(file(QStringLiteral("large.sql")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        for (int i = 0; i < kBlocks; ++i)
            ASSERT_EQ(out.write(block), block.size());
    }
    ASSERT_GE(QFileInfo(file(QStringLiteral("large.sql"))).size(), 50LL * 1024 * 1024);

    TextFileReader reader(file(QStringLiteral("large.sql")));
    QString line;
    ASSERT_TRUE(reader.readLine(line));
    const qint64 before = residentBytes();
    qint64 peak = before;
    qint64 count = 1;
    while (reader.readLine(line)) {
        if (++count % 20000 == 0)
            peak = std::max(peak, residentBytes());
    }
    peak = std::max(peak, residentBytes());
    EXPECT_EQ(count, kBlocks * linesPerBlock);
    EXPECT_EQ(line, QStringLiteral("insert into vevo values (%1, '%2');").arg(linesPerBlock - 1).arg(u8("Árvíztűrő tükörfúrógép")));
    EXPECT_LT(peak - before, 4 * 1024 * 1024) << "resident memory grew by " << (peak - before) / 1024 << " KiB";
}

// --- writing ---

TEST_F(TextFileTest, CharacterTheEncodingLacksStopsTheWriteAndKeepsTheOldFile) {
    struct Case {
        const char* encoding;
        QString text; // written on line 2
        const char* character;
    };
    const std::vector<Case> cases = {
        {"Windows-1250", u8("ez 中 itt"), "\"中\" (U+4E2D)"},
        {"Windows-1250", u8("😀"), "\"😀\" (U+1F600)"},
        {"Windows-1250", u8("\xC2\x81"), "U+0081"}, // one of the undefined bytes' namesakes
        {"Windows-1252", u8("łódź"), "\"ł\" (U+0142)"},
        {"ISO-8859-2", u8("10 €"), "\"€\" (U+20AC)"},
        {"windows-1251", u8("ő"), "\"ő\" (U+0151)"},
        {"UTF-8", QString(QChar(0xD800)) + QStringLiteral("x"), "U+D800"}, // half a surrogate pair
        // The system's converters keep a lone high surrogate pending and would write nothing.
        {"ISO-8859-2", QStringLiteral("a") + QChar(0xD8D8), "U+D8D8"},
        {"windows-1251", QString(QChar(0xD8D8)), "U+D8D8"},
    };
    const QByteArray old = "old content\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        writeBytes(file(), old);
        const QString message = errorOf([&] {
            TextFileWriter writer(file(), QString::fromLatin1(c.encoding));
            writer.writeLine(QStringLiteral("fine"));
            writer.writeLine(c.text);
            writer.commit();
        });
        expectMentions(message, {file(), QStringLiteral("line 2"), u8(c.character), QString::fromLatin1(c.encoding),
                                 QStringLiteral("textEncoding in velmor.conf")});
        EXPECT_EQ(hex(readBytes(file())), hex(old));
    }
}

TEST_F(TextFileTest, FailedWriterRefusesToCommit) {
    writeBytes(file(), "old\r\n");
    TextFileWriter writer(file());
    writer.writeLine(QStringLiteral("one"));
    EXPECT_FALSE(errorOf([&] { writer.writeLine(u8("中")); }).isEmpty());
    // Committing would leave the file without that line.
    expectMentions(errorOf([&] { writer.commit(); }), {file(), QStringLiteral("line 2")});
    EXPECT_FALSE(errorOf([&] { writer.writeLine(QStringLiteral("three")); }).isEmpty());
    EXPECT_EQ(readBytes(file()), QByteArray("old\r\n"));
}

TEST_F(TextFileTest, AbandonedWriteLeavesNothingBehind) {
    writeBytes(file(), "old\r\n");
    {
        TextFileWriter writer(file());
        writer.writeLine(QStringLiteral("new"));
    }
    EXPECT_EQ(readBytes(file()), QByteArray("old\r\n"));

    const QString fresh = file(QStringLiteral("fresh.sql"));
    {
        TextFileWriter writer(fresh);
        writer.writeLine(QStringLiteral("new"));
    }
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("text.sql")}) << "no temporary file left";

    // A writer moved away hands its file on; the moved-from one discards nothing of it.
    {
        TextFileWriter first(fresh);
        first.writeLine(QStringLiteral("moved"));
        TextFileWriter second(std::move(first));
        second.commit();
    }
    EXPECT_EQ(readBytes(fresh), QByteArray("moved\r\n"));
}

TEST_F(TextFileTest, WriterUsesCrLfAlsoForLineEndsInsideTheText) {
    TextFileWriter writer(file());
    writer.writeLine(QStringLiteral("a\nb\r\nc"));
    writer.writeLine(QString());
    writer.writeLine(QStringLiteral("d"));
    EXPECT_EQ(writer.lineNumber(), 5);
    writer.commit();
    EXPECT_EQ(readBytes(file()), QByteArray("a\r\nb\r\nc\r\n\r\nd\r\n"));
    expectMentions(errorOf([&] { writer.writeLine(QStringLiteral("late")); }), {file()});

    TextFileWriter::writeAllLines(file(), {});
    EXPECT_EQ(readBytes(file()), QByteArray());
}
