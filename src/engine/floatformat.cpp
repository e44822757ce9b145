#include "engine/floatformat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A non-negative decimal number 0.d1d2d3... x 10^pointPos. Rounding works on this form rather than
// on the double: 1.005 is stored as 1.00499999999999989..., but the user typed 1.005 and expects
// "0.00" to show 1.01, so we start from the shortest text that reads back as the same double.
struct Decimal {
    std::string digits; // no leading or trailing zeros; empty means zero
    int pointPos = 0;   // how many of the digits stand before the decimal point

    bool isZero() const { return digits.empty(); }

    void trimTrailingZeros() {
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        if (digits.empty())
            pointPos = 0;
    }

    // Keeps the first `keep` digits, rounding half away from zero on the digit that follows.
    void roundToDigits(int keep) {
        if (keep >= static_cast<int>(digits.size()))
            return;
        if (keep < 0) {
            // The first digit sits at least two places past the cut: less than half a unit.
            digits.clear();
            pointPos = 0;
            return;
        }
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9') {
                digits[i] = '0';
                --i;
            }
            if (i >= 0) {
                ++digits[i];
            } else {
                digits.insert(digits.begin(), '1');
                ++pointPos;
            }
        }
        trimTrailingZeros();
    }

    void roundToDecimals(int decimals) { roundToDigits(pointPos + decimals); }

    // The digit at `index` counted from the first stored digit; zeros outside the stored range.
    char digitAt(int index) const {
        if (index < 0 || index >= static_cast<int>(digits.size()))
            return '0';
        return digits[index];
    }

    // The integer part without leading zeros; empty when the number is below one.
    std::string integerDigits() const {
        std::string out;
        for (int i = 0; i < pointPos; ++i)
            out += digitAt(i);
        return out;
    }
};

Decimal toDecimal(double magnitude) {
    Decimal d;
    if (magnitude == 0.0)
        return d;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    const std::string text(buf, res.ptr);
    const auto ePos = text.find('e');
    for (std::size_t i = 0; i < ePos; ++i) {
        if (text[i] != '.')
            d.digits += text[i];
    }
    d.pointPos = std::atoi(text.c_str() + ePos + 1) + 1;
    d.trimTrailingZeros();
    return d;
}

// ---- format sections ------------------------------------------------------------------------

struct Token {
    enum Kind { Literal, IntDigit, Point, FracDigit, Exponent } kind;
    QString text;           // Literal: the text; Exponent: "E" or "e"
    int index = 0;          // IntDigit/FracDigit: the placeholder's index from the left
    bool plusSign = false;  // Exponent: show "+" for non-negative exponents
    int exponentDigits = 0; // Exponent: minimum number of exponent digits
};

struct Section {
    std::vector<Token> tokens;
    int intCount = 0;      // digit placeholders before the decimal point
    int minIntDigits = 0;  // from the first '0' before the point up to the point
    int fracCount = 0;     // digit placeholders after the decimal point
    int minFracDigits = 0; // up to the last '0' after the point
    bool grouping = false;
    bool scientific = false;
};

// Splits at ';' outside quotes; a quote left open runs to the end of the format.
QStringList splitSections(const QString& format) {
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

Section parseSection(const QString& text) {
    Section s;
    bool seenPoint = false;
    int firstIntZero = -1;
    auto addLiteral = [&s](const QString& literal) {
        if (!s.tokens.empty() && s.tokens.back().kind == Token::Literal)
            s.tokens.back().text += literal;
        else
            s.tokens.push_back({Token::Literal, literal});
    };

    const int n = static_cast<int>(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            int end = text.indexOf(c, i + 1);
            if (end < 0)
                end = n;
            addLiteral(text.mid(i + 1, end - i - 1));
            i = end;
        } else if ((c == u'0' || c == u'#') && !s.scientific) {
            if (!seenPoint) {
                if (c == u'0' && firstIntZero < 0)
                    firstIntZero = s.intCount;
                s.tokens.push_back({Token::IntDigit, {}, s.intCount++});
            } else {
                s.tokens.push_back({Token::FracDigit, {}, s.fracCount++});
                if (c == u'0')
                    s.minFracDigits = s.fracCount;
            }
        } else if (c == u'.' && !seenPoint && !s.scientific) {
            seenPoint = true;
            s.tokens.push_back({Token::Point, {}});
        } else if (c == u',') {
            s.grouping = true;
        } else if ((c == u'E' || c == u'e') && !s.scientific && i + 1 < n &&
                   (text[i + 1] == u'+' || text[i + 1] == u'-')) {
            s.scientific = true;
            Token t{Token::Exponent, QString(c)};
            t.plusSign = text[i + 1] == u'+';
            i += 1;
            int zeros = 0;
            while (i + 1 < n && text[i + 1] == u'0') {
                ++zeros;
                ++i;
            }
            t.exponentDigits = std::min(zeros, 4);
            s.tokens.push_back(t);
        } else {
            addLiteral(QString(c));
        }
    }
    s.minIntDigits = firstIntZero < 0 ? 0 : s.intCount - firstIntZero;
    // Grouping the few digits of a mantissa makes no sense.
    if (s.scientific)
        s.grouping = false;
    return s;
}

// Rounds the magnitude as the section asks. Returns the exponent for scientific sections.
int roundForSection(Decimal& d, const Section& s) {
    if (!s.scientific) {
        d.roundToDecimals(s.fracCount);
        return 0;
    }
    if (d.isZero())
        return 0;
    // A section without any placeholder still needs one significant digit to place the exponent.
    d.roundToDigits(std::max(s.intCount + s.fracCount, 1));
    const int exponent = d.pointPos - s.intCount;
    d.pointPos = s.intCount;
    return exponent;
}

QString render(const Section& s, const Decimal& d, int exponent, bool negative, const QLocale& locale) {
    const QString decimalPoint = locale.decimalPoint();
    const QString groupSeparator = locale.groupSeparator();

    std::string intDigits = d.integerDigits();
    int minInt = s.minIntDigits;
    // A scientific zero still shows its mantissa digit ("0E0"), even under a '#'.
    if (s.scientific && s.intCount > 0)
        minInt = std::max(minInt, 1);
    if (static_cast<int>(intDigits.size()) < minInt)
        intDigits.insert(0, minInt - intDigits.size(), '0');
    const int intLen = static_cast<int>(intDigits.size());

    int fracShown = 0;
    for (int j = 0; j < s.fracCount; ++j) {
        if (d.digitAt(d.pointPos + j) != '0')
            fracShown = j + 1;
    }
    fracShown = std::max(fracShown, s.minFracDigits);

    QString out;
    if (negative)
        out += u'-';

    // Position 0 is the units digit; a separator follows every third position.
    auto emitIntDigit = [&](int position) {
        out += QLatin1Char(intDigits[intLen - 1 - position]);
        if (s.grouping && position > 0 && position % 3 == 0)
            out += groupSeparator;
    };
    // More digits than placeholders all go out at the first placeholder.
    auto emitLeadingDigits = [&](int fromPosition) {
        for (int p = intLen - 1; p >= fromPosition; --p)
            emitIntDigit(p);
    };

    for (const Token& t : s.tokens) {
        switch (t.kind) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::IntDigit: {
            const int position = s.intCount - 1 - t.index;
            if (t.index == 0)
                emitLeadingDigits(position);
            else if (position < intLen)
                emitIntDigit(position);
            break;
        }
        case Token::Point:
            if (s.intCount == 0)
                emitLeadingDigits(0);
            if (fracShown > 0)
                out += decimalPoint;
            break;
        case Token::FracDigit:
            if (t.index < fracShown)
                out += QLatin1Char(d.digitAt(d.pointPos + t.index));
            break;
        case Token::Exponent:
            out += t.text;
            if (exponent < 0)
                out += u'-';
            else if (t.plusSign)
                out += u'+';
            out += QString::number(std::abs(exponent)).rightJustified(t.exponentDigits, u'0');
            break;
        }
    }
    return out;
}

} // namespace

QString formatFloat(const QString& format, double value, const QLocale& locale) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (format.isEmpty())
        return floatToStr(value, locale);

    const QStringList sections = splitSections(format);
    const bool negative = value < 0;
    const bool ownNegative = negative && sections.size() > 1 && !sections[1].isEmpty();
    const QString& chosen = ownNegative ? sections[1] : sections[0];
    if (chosen.isEmpty())
        return floatToStr(value, locale);

    Section section = parseSection(chosen);
    // Fixed notation cannot hold the digits of such numbers; the general format can.
    if (!section.scientific && std::fabs(value) >= 1e18)
        return floatToStr(value, locale);

    Decimal d = toDecimal(std::fabs(value));
    int exponent = roundForSection(d, section);
    if (d.isZero()) {
        // Whatever the sign was, a value that shows as zero is zero: no minus sign, and the zero
        // section when there is one.
        const QString& zeroText = sections.size() > 2 && !sections[2].isEmpty() ? sections[2] : sections[0];
        if (zeroText.isEmpty())
            return floatToStr(0.0, locale);
        section = parseSection(zeroText);
        d = Decimal();
        exponent = 0;
        return render(section, d, exponent, false, locale);
    }
    return render(section, d, exponent, negative && !ownNegative, locale);
}

QString floatToStr(double value, const QLocale& locale) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");

    Decimal d = toDecimal(std::fabs(value));
    d.roundToDigits(15);
    if (d.isZero())
        return QStringLiteral("0");

    const QString decimalPoint = locale.decimalPoint();
    const QString digits = QString::fromLatin1(d.digits.data(), static_cast<qsizetype>(d.digits.size()));
    const int len = static_cast<int>(digits.size());
    const int exponent = d.pointPos - 1; // as in d.ddd x 10^exponent

    QString out;
    if (value < 0)
        out += u'-';
    if (exponent < -4 || exponent >= 15) {
        out += digits[0];
        if (len > 1)
            out += decimalPoint + digits.mid(1);
        out += u'E';
        out += QString::number(exponent);
    } else if (d.pointPos <= 0) {
        out += u'0' + decimalPoint + QString(-d.pointPos, u'0') + digits;
    } else if (d.pointPos >= len) {
        out += digits + QString(d.pointPos - len, u'0');
    } else {
        out += digits.left(d.pointPos) + decimalPoint + digits.mid(d.pointPos);
    }
    return out;
}
