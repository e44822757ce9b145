// The listing and the text export decode the store's UTF-8 themselves for speed; what they
// append must stay what Qt's decoder makes of the same bytes, broken bytes included.
#include "output/textappend.h"

#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

QString decodedByQt(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

QString appended(const QByteArray& bytes) {
    QString line = QStringLiteral("ab");
    appendUtf8(line, std::string_view(bytes.constData(), size_t(bytes.size())));
    return line.mid(2);
}

TEST(TextAppend, utf8IsDecodedAsQtDecodesIt) {
    const QByteArray cases[] = {
        "",
        "plain ASCII",
        "\xc3\x9cgyf\xc3\xa9l neve 12 \xc5\x91\xc5\xb0", // accented letters: two bytes each
        "\xe2\x82\xac 12 \xf0\x9f\x98\x80 end",          // three and four bytes
        "\xef\xbb\xbf"
        "after a leading byte order mark",
        "\xc3\xa9\xef\xbb\xbf"
        "a mark inside is a character",
        "x\x80y",
        "\xc3",
        "\xc3(",
        "\xc0\x80",
        "\xed\xa0\x80",
        "\xf4\x90\x80\x80",
        "\xe2\x82",
        "\xff\xfe",
        "\xc3\xa9\xe2\x82",
        "\xc3\xa9\x80\xc3\xa9",
    };
    for (const QByteArray& b : cases)
        EXPECT_EQ(appended(b), decodedByQt(b)) << b.toHex().constData();
    // Random bytes, weighted towards the lead and continuation bytes that decide the cases.
    std::mt19937 random(15);
    const unsigned char pool[] = {'a',  ' ',  0x80, 0x91, 0xBF, 0xC2, 0xC3, 0xC5, 0xDF, 0xE0,
                                  0xE2, 0xED, 0xEF, 0xBB, 0xF0, 0xF4, 0x9F, 0xFF, 0xC0, 0x00};
    for (int i = 0; i < 20000; ++i) {
        QByteArray b;
        const int n = int(random() % 12);
        for (int k = 0; k < n; ++k)
            b += char(pool[random() % sizeof pool]);
        ASSERT_EQ(appended(b), decodedByQt(b)) << b.toHex().constData();
    }
}

TEST(TextAppend, digitsAndBlanks) {
    QString line = QStringLiteral("x");
    appendDigits(line, -42, 4);
    appendBlanks(line, 2);
    appendDigits(line, std::numeric_limits<qint64>::min(), 1);
    EXPECT_EQ(line, QStringLiteral("x-0042  -9223372036854775808"));
}

} // namespace
