/*
 * Checks three ways of turning a result into text: the fixed-width listing, the RTF document made
 * from lines, and the search for a row by a typed prefix. The listing tests share the table L of
 * the Listing fixture, while the prefix test builds a table of its own. For RTF, readRtf undoes
 * what rtfDocument writes, so the lines and the font can be compared with what went in.
 */
#include "engine/field.h"
#include "engine/query.h"
#include "engine/session.h"
#include "fbtempdb.h"
#include "output/listing.h"
#include "output/resultops.h"
#include "output/rtf.h"
#include "qtprint.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Reads back what rtfDocument writes: the text of the body with \par as line breaks, \uN? as
// UTF-16 code units, escaped "\", "{" and "}"; the font table's name and the \fs size.
struct RtfRead {
    // One entry per paragraph, without its \par.
    QStringList lines;
    QString family;
    // RTF gives font sizes in half points, so 10.5 points are read as 21.
    int halfPoints = 0;
};

// Walks the body once, with i on the character being read. Control words it does not know are
// dropped together with their number. It understands only the layout rtfDocument writes, with a
// single font and no nested groups in the body.
RtfRead readRtf(const QByteArray& rtf) {
    RtfRead out;
    // The font table: "{\\fonttbl{\\f0\\fmodern\\fcharset238 <name>;}}".
    const qsizetype table = rtf.indexOf("{\\fonttbl");
    // The control words before the name contain no space, so the first space after the table's
    // start ends them. The name may contain spaces itself, which is why its end is found by ";}}".
    const qsizetype nameStart = rtf.indexOf(' ', table) + 1;
    const qsizetype nameEnd = rtf.indexOf(";}}", nameStart);
    out.family = QString::fromLatin1(rtf.mid(nameStart, nameEnd - nameStart));
    const QByteArray body = rtf.mid(nameEnd + 3, rtf.lastIndexOf('}') - nameEnd - 3);
    QString text;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char ch = body[i];
        // Raw line breaks mean nothing in RTF; only \par ends a line.
        if (ch == '\r' || ch == '\n')
            continue;
        if (ch != '\\') {
            text += QLatin1Char(ch);
            continue;
        }
        const char next = body[++i];
        if (next == '\\' || next == '{' || next == '}') {
            text += QLatin1Char(next);
            continue;
        }
        QByteArray word;
        while (i < body.size() && std::isalpha(static_cast<unsigned char>(body[i])))
            word += body[i++];
        QByteArray number;
        while (i < body.size() && (body[i] == '-' || std::isdigit(static_cast<unsigned char>(body[i]))))
            number += body[i++];
        // A space that ends a control word belongs to it and is skipped by the loop's ++i. Any
        // other character still has to be read, so i steps back one and the loop returns to it.
        if (i < body.size() && body[i] != ' ')
            --i; // the delimiter belongs to the text
        if (word == "par") {
            out.lines << text;
            text.clear();
        } else if (word == "u") {
            text += QChar(ushort(number.toShort()));
            ++i; // the "?" a reader without Unicode shows
        } else if (word == "fs") {
            out.halfPoints = number.toInt();
        } else if (word == "tab") {
            text += QLatin1Char('\t');
        }
    }
    // \par stands between lines, so the text after the last one is a line too, even when it is
    // empty.
    out.lines << text;
    return out;
}

class Listing : public ::testing::Test {
protected:
    void SetUp() override {
        // The first row has a value in every column; the second has NULL in NAGY, NAP and MERT.
        // NUMERIC(18,4) keeps 12.34567 as 12.3457, which the listing then shortens to 12.346.
        db.exec(
            {QStringLiteral("CREATE TABLE L (KOD SMALLINT, NEV VARCHAR(12), NAGY BIGINT, AR NUMERIC(18,4), "
                            "NAP DATE, OK BOOLEAN, MERT DOUBLE PRECISION)"),
             QStringLiteral(
                 "INSERT INTO L VALUES (7, 'Alma', 1152921504606846976, 12.34567, '2024-01-31', TRUE, "
                 "2.0005)"),
             QStringLiteral("INSERT INTO L VALUES (-12, 'Hosszú név', NULL, -0.0005, NULL, FALSE, NULL)")});
    }
    FbTempDb db;
};
} // namespace

TEST_F(Listing, columnsAreAlignedByKindAndEveryValuePrints) {
    Query q(QStringLiteral("q"));
    q.setSql(
        QStringLiteral("SELECT KOD AS KODSZAMHOSSZU, NEV, NAGY, AR, NAP, OK, MERT FROM L ORDER BY KOD DESC"));
    q.open();
    // Narrower than the ten characters of "Hosszú név", so the second record shows what a too long
    // value does to its line.
    q.field(1)->setDisplayWidth(8);
    // Widths: SMALLINT 6, NEV 8 (set), BIGINT 15, NUMERIC 10, DATE 10, BOOLEAN 5, DOUBLE 10.
    const QStringList lines = listingText(q, QStringLiteral("Árak")).split(QLatin1Char('\n'));
    // Title, blank line, labels, blank line and two records, with no line break after the last.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("Árak"));
    EXPECT_EQ(lines[1], QString());
    // A label longer than its column is cut; numbers' labels stand on the right, texts' on the left.
    EXPECT_EQ(lines[2], QStringLiteral("KODSZA NEV      %1 %2 %3 %4 %5 ")
                            .arg(QStringLiteral("NAGY"), 15)
                            .arg(QStringLiteral("AR"), 10)
                            .arg(QStringLiteral("NAP"), 10)
                            .arg(QStringLiteral("OK"), 5)
                            .arg(QStringLiteral("MERT"), 10));
    EXPECT_EQ(lines[3], QString());
    // 64-bit integers, exact numbers (rounded to 3 decimals on their digits), dates and booleans
    // print their values.
    EXPECT_EQ(lines[4],
              QStringLiteral("     7 Alma     1152921504606846976     12.346 2024.01.31  True      2.001 "));
    // A value longer than its column is not cut and shifts the rest of its line.
    EXPECT_EQ(lines[5], QStringLiteral("   -12 Hosszú név %1 %2 %3 False %4 ")
                            .arg(QString(), 15)
                            .arg(QStringLiteral("-0.001"), 10)
                            .arg(QString(), 10)
                            .arg(QString(), 10));
}

TEST_F(Listing, aDisplayFormatAndNoTitle) {
    Query q(QStringLiteral("q"));
    q.setSql(QStringLiteral("SELECT MERT FROM L WHERE KOD = 7"));
    q.open();
    // The format replaces the usual three decimals: 2.0005 prints in full here, but as 2.001 in
    // the test above.
    q.field(0)->setDisplayFormat(QStringLiteral("0.0000"));
    EXPECT_EQ(listingText(q, QString()), QStringLiteral("      MERT \n\n    2.0005 "));
    // A closed query gives an empty text, without even the title.
    q.close();
    EXPECT_EQ(listingText(q, QStringLiteral("x")), QString());
}

TEST(Rtf, textReadsBackIdenticalWithItsFont) {
    // Covers what needs escaping or care: accented letters, braces, backslashes, a character of
    // two UTF-16 units, an empty line and a tab.
    const QStringList lines{QStringLiteral("Árvíztűrő tükörfúrógép őű ŐŰ"),
                            QStringLiteral("{kapcsos} zárójelek"),
                            QStringLiteral("C:\\mappa\\fájl.txt"),
                            QStringLiteral("kulcs \U0001D11E hangjegy"),
                            QString(),
                            QStringLiteral("tab\there")};
    RtfFont font;
    font.family = QStringLiteral("DejaVu Sans Mono");
    font.pointSize = 10.5;
    const QByteArray doc = rtfDocument(lines, font);
    for (char c : doc)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "RTF is plain ASCII";
    EXPECT_TRUE(doc.startsWith("{\\rtf1"));
    const RtfRead back = readRtf(doc);
    EXPECT_EQ(back.family, QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(back.halfPoints, 21);
    EXPECT_EQ(back.lines, lines);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lista.RTF"));
    // The file must hold the same bytes as rtfDocument returns; it is read without text mode, so
    // line ends are compared as written.
    WriteRtf(path, lines, font);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), doc);
}

TEST(LocatePrefix, findsTheFirstRowWithTheLongestPrefixInAnyLetterCase) {
    FbTempDb db;
    db.exec({QStringLiteral("CREATE TABLE N (NEV VARCHAR(20), SZAM INTEGER)"),
             QStringLiteral("INSERT INTO N VALUES ('Ügyes', 150)"),
             QStringLiteral("INSERT INTO N VALUES ('ügyfél', 12)"),
             QStringLiteral("INSERT INTO N VALUES ('ÜGYFÉLKAPU', 123)"),
             QStringLiteral("INSERT INTO N VALUES (NULL, NULL)"),
             QStringLiteral("INSERT INTO N VALUES ('Őz', 7)")});
    Query q(QStringLiteral("q"));
    q.setSql(QStringLiteral("SELECT * FROM N"));
    q.open();
    // Rows count from 0 in the order inserted, and row 3 is NULL in both columns. "ügyx" shortens
    // to "ügy", first found in row 0. Numbers match by their digits: "1234" shortens to "123" in
    // row 2, while "12" stops at row 1. When not even the first character matches, the answer is
    // -1.
    const struct {
        int field;
        const char* typed;
        qsizetype row;
    } cases[] = {
        {0, "ÜGYF", 1},  {0, "ügyfélk", 2}, {0, "ügyx", 0}, {0, "őZ", 4}, {0, "x", -1},
        {0, "Ügyes", 0}, {1, "12", 1},      {1, "1234", 2}, {1, "9", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(locatePrefixRow(q, c.field, QString::fromUtf8(c.typed)), c.row) << c.typed;
}
