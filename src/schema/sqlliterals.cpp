#include "schema/sqlliterals.h"

#include "common/sqlnames.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Shortest round-trip digits and the decimal exponent of the first digit (d.ddd x 10^exponent).
template <typename T> void shortestDigits(T magnitude, std::string& digits, int& exponent) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    const std::string text(buf, res.ptr);
    const auto e = text.find('e');
    digits.clear();
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            digits += text[i];
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    exponent = std::atoi(text.c_str() + e + 1);
}

// The written form of d.ddd x 10^exponent: plain decimal for the usual magnitudes, else the
// exponent form.
QString numberText(bool negative, const std::string& digits, int exponent) {
    QString out;
    if (negative)
        out += u'-';
    const int len = int(digits.size());
    if (exponent >= -4 && exponent < 15) {
        if (exponent < 0) {
            out += QStringLiteral("0.") + QString(-exponent - 1, u'0') + QString::fromLatin1(digits);
        } else if (exponent + 1 >= len) {
            out += QString::fromLatin1(digits) + QString(exponent + 1 - len, u'0');
        } else {
            out += QString::fromLatin1(digits.substr(0, size_t(exponent) + 1)) + u'.' +
                   QString::fromLatin1(digits.substr(size_t(exponent) + 1));
        }
        return out;
    }
    out += QLatin1Char(digits[0]);
    if (len > 1)
        out += u'.' + QString::fromLatin1(digits.substr(1));
    out += u'E' + QString::number(exponent);
    return out;
}

// Firebird reads a number by gathering its digits into a double and then scaling that by one
// power of ten. With at most 15 digits the gathering is exact, and up to 10^22 the power is
// exact too, so the one rounding left gives the nearest double: the text reads back exactly.
// Beyond that the engine rounds more than once (and refuses a scale past 308 outright).
bool engineReadsExactly(const std::string& digits, int exponent) {
    const int scale = int(digits.size()) - 1 - exponent; // digits after the point, as written
    return digits.size() <= 15 && scale >= -22 && scale <= 22;
}

// value = mantissa x 2^exponent with an integer mantissa the engine holds exactly; scaling by
// powers of two is exact, so this expression is the very double: CAST(m AS DOUBLE PRECISION)
// / 2^k, the power split into factors a BIGINT holds.
QString binaryExpression(double value) {
    int e = 0;
    const double f = std::frexp(value, &e);
    auto mantissa = static_cast<long long>(std::ldexp(f, 53));
    int exponent = e - 53;
    while (mantissa % 2 == 0 && exponent < 0) {
        mantissa /= 2;
        ++exponent;
    }
    QString out = QStringLiteral("CAST(%1 AS DOUBLE PRECISION)").arg(mantissa);
    const QLatin1String op(exponent < 0 ? " / " : " * ");
    for (int left = std::abs(exponent); left > 0;) {
        const int step = std::min(left, 62);
        out += op + QString::number(1LL << step);
        left -= step;
    }
    return out;
}

QString specialText(double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
}

void appendHex(QString& out, std::string_view bytes) {
    static const char16_t hex[] = u"0123456789ABCDEF";
    const qsizetype start = out.size();
    out.resize(start + 2 * qsizetype(bytes.size()));
    QChar* p = out.data() + start;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *p++ = QChar(hex[b >> 4]);
        *p++ = QChar(hex[b & 15]);
    }
}

} // namespace

QString exactDoubleText(double value) {
    if (!std::isfinite(value))
        return specialText(value);
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0E0") : QStringLiteral("0");
    std::string digits;
    int exponent = 0;
    shortestDigits(std::fabs(value), digits, exponent);
    if (engineReadsExactly(digits, exponent))
        return numberText(value < 0, digits, exponent);
    return binaryExpression(value);
}

QString exactFloatText(float value) {
    if (!std::isfinite(value))
        return specialText(value);
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0E0") : QStringLiteral("0");
    std::string digits;
    int exponent = 0;
    shortestDigits(std::fabs(value), digits, exponent);
    if (engineReadsExactly(digits, exponent)) {
        const QString text = numberText(value < 0, digits, exponent);
        // The engine rounds the text to a double and that to a float: on rare values the two
        // roundings land on the neighbouring float, where the double's own form does not.
        if (static_cast<float>(std::strtod(text.toLatin1().constData(), nullptr)) == value)
            return text;
    }
    return exactDoubleText(double(value));
}

QString binaryLiteral(std::string_view bytes, bool firebird) {
    QString out;
    const auto piece = [&](std::string_view part) {
        out += QStringLiteral("x'");
        appendHex(out, part);
        out += u'\'';
    };
    if (!firebird || qsizetype(bytes.size()) <= literalPieceChars) {
        piece(bytes);
        return out;
    }
    out.reserve(qsizetype(bytes.size()) * 2 + qsizetype(bytes.size()) / literalPieceChars * 12 + 40);
    out += QStringLiteral("CAST(");
    for (std::size_t at = 0; at < bytes.size(); at += std::size_t(literalPieceChars)) {
        if (at > 0)
            out += QStringLiteral("\n|| ");
        piece(bytes.substr(at, std::size_t(literalPieceChars)));
        if (at == 0)
            out += QStringLiteral(" AS BLOB SUB_TYPE BINARY)");
    }
    return out;
}

namespace {
// Terms joined by "||" in a balanced tree of parentheses: the engine evaluates a chain of
// thousands of "||" (a text with many line breaks) by recursion deep enough to overflow its
// stack; a balanced tree is only as deep as the logarithm of the terms.
QString balancedConcat(const QStringList& terms, qsizetype from, qsizetype to) {
    if (to - from == 1)
        return terms[from];
    const qsizetype middle = from + (to - from) / 2;
    return QLatin1Char('(') + balancedConcat(terms, from, middle) + QStringLiteral(" || ") +
           balancedConcat(terms, middle, to) + QLatin1Char(')');
}

} // namespace

QString firebirdTextValue(const QString& text) {
    const QStringList terms = firebirdTextTerms(text);
    if (terms.size() <= balancedFrom)
        return terms.join(QStringLiteral(" || "));
    return balancedConcat(terms, 0, terms.size());
}

QString longTextExpression(const QString& text) {
    QString out = QStringLiteral("CAST(");
    for (qsizetype at = 0; at < text.size();) {
        qsizetype n = std::min(literalPieceChars, text.size() - at);
        // A surrogate pair stays in one piece: half a character is no character.
        if (at + n < text.size() && text.at(at + n - 1).isHighSurrogate())
            --n;
        if (at > 0)
            out += QStringLiteral("\n|| ");
        out += firebirdTextValue(text.mid(at, n));
        if (at == 0)
            out += QStringLiteral(" AS BLOB SUB_TYPE TEXT CHARACTER SET UTF8)");
        at += n;
    }
    return out;
}
