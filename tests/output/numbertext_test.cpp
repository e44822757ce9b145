// The in-place number texts must write exactly what the string-per-value forms write: the text
// export and velmor-cli's CSV switched to them for speed, and a file must not change with that.
#include "engine/field.h"
#include "engine/floatformat.h"
#include "output/numbertext.h"

#include <QLocale>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

// The writers return the end of what they wrote, so the length is end minus begin and no
// terminating zero is needed.
QString text(const char* begin, const char* end) {
    return QString::fromLatin1(begin, end - begin);
}

QString floatTextOf(double v) {
    char buf[numberTextCapacity];
    return text(buf, floatText(buf, v));
}

QString roundTripTextOf(double v) {
    char buf[numberTextCapacity];
    return text(buf, roundTripText(buf, v));
}

// What the field's text form makes of an exact number: all digits, then without trailing zeros.
QString trimmedScaled(int64_t v, int scale) {
    QString t = scaledToText(v, scale);
    // With no decimals the zeros belong to the number: 100 at scale 0 must stay "100". At scale 2
    // it goes from "1.00" to "1." and then to "1".
    if (scale > 0) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

// Both zeros, the smallest and largest doubles, infinities and NaN are here because the random
// test below skips or hardly meets them. Some literals round when compiled: 0.999999999999999999
// is exactly 1.0 and 9.9999999999999999e14 is 1e15.
std::vector<double> awkwardDoubles() {
    const double inf = std::numeric_limits<double>::infinity();
    return {0.0,
            -0.0,
            1.0,
            -1.5,
            0.1,
            1.234567e-7,
            1e15,
            1e14,
            999999999999999.9,
            9.9999999999999999e14,
            0.00012345,
            0.000012345,
            123456789012345678.0,
            1.005,
            2.675,
            1e-300,
            5e-324,
            1.7976931348623157e308,
            -2.5e-5,
            0.30000000000000004,
            99999.99999999999,
            0.999999999999999999,
            1e21,
            12.5,
            inf,
            -inf,
            std::nan("")};
}

TEST(NumberText, floatTextWritesWhatFloatToStrWrites) {
    const QLocale c = QLocale::c();
    for (const double v : awkwardDoubles())
        EXPECT_EQ(floatTextOf(v), floatToStr(v, c)) << v;
    // Every exponent and many digit patterns: random bit patterns of finite doubles.
    std::mt19937_64 random(20261215);
    for (int i = 0; i < 200000; ++i) {
        // The seed is fixed, so a failing value comes up again in the next run. Copying the raw
        // bits spreads the values over all exponents, which drawing from a numeric range would
        // not.
        const uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        // One exponent in 2048 means infinity or NaN; those are left to the list above.
        if (!std::isfinite(v))
            continue;
        ASSERT_EQ(floatTextOf(v), floatToStr(v, c)) << v;
        // Amounts with two decimals from -10,000,000.00 to 10,000,000.00: a remainder of
        // 1000001234 gives 12.34. The cast to a signed type comes before the subtraction, or small
        // remainders would wrap around.
        const double money = double(int64_t(random() % 2000000001) - 1000000000) / 100.0;
        ASSERT_EQ(floatTextOf(money), floatToStr(money, c)) << money;
    }
}

TEST(NumberText, roundTripTextIsTheShortestTextOfTheSameDouble) {
    EXPECT_EQ(roundTripTextOf(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(roundTripTextOf(-1.17549e-38), QStringLiteral("-1.17549e-38"));
    EXPECT_EQ(roundTripTextOf(1e20), QStringLiteral("1e+20"));
    // The sign of a negative zero is dropped; it still compares equal to the value read back.
    EXPECT_EQ(roundTripTextOf(-0.0), QStringLiteral("0"));
    std::mt19937_64 random(7);
    for (int i = 0; i < 100000; ++i) {
        const uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v))
            continue;
        const QString text = roundTripTextOf(v);
        ASSERT_EQ(text.toDouble(), v) << text.toStdString();
        // 17 significant digits bring back any double, so a longer text cannot be the shortest
        // one.
        ASSERT_LE(text.size(), QString::number(v, 'g', 17).size()) << text.toStdString();
    }
}

TEST(NumberText, scaledTextWritesTheExactDigits) {
    const int64_t values[] = {0,
                              1,
                              -1,
                              5,
                              -5,
                              10,
                              1234,
                              -1234,
                              100,
                              999999999999999999LL,
                              std::numeric_limits<int64_t>::max(),
                              std::numeric_limits<int64_t>::min()};
    for (const int64_t v : values) {
        // The largest value has 19 digits: scale 18 leaves one before the point, 19 leaves none,
        // and 20 needs a zero filled in after the point.
        for (const int scale : {0, 1, 2, 4, 18, 19, 20}) {
            char buf[numberTextCapacity];
            EXPECT_EQ(text(buf, scaledText(buf, v, scale, false)), scaledToText(v, scale))
                << v << " " << scale;
            EXPECT_EQ(text(buf, scaledText(buf, v, scale, true)), trimmedScaled(v, scale))
                << v << " " << scale;
        }
    }
}

TEST(NumberText, theLocalesDecimalPointReplacesThePoint) {
    QString line = QStringLiteral("x ");
    const char number[] = "-12.5E-7";
    // The end pointer stops before the terminating zero. The text already in the line, the sign
    // and the exponent must come through unchanged.
    appendNumberText(line, number, number + std::strlen(number), QLatin1Char(','));
    EXPECT_EQ(line, QStringLiteral("x -12,5E-7"));
}

} // namespace
