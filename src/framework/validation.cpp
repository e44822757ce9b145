/*
 * Turns typed text into numbers and dates, verifies identifiers by their check digits, and applies
 * numbered rules to the fields of a form. Numbers pass through ParseDecimalText, which settles
 * separators and yields plain text with a dot; dates pass through NormaliseDate, which brings
 * short forms to ten characters before ParseDate reads them. ApplyRule ties these together: it
 * reads a field through FieldAccess, may rewrite it or its partner, shows a message on failure and
 * returns an outcome saying where the focus should go.
 */
#include "framework/validation.h"

#include "common/altproc.h"
#include "common/interaction.h"

#include <QCoreApplication>
#include <QLocale>
#include <cmath>

namespace {
// True for an empty text, so callers check the length as well. Digits of other scripts are
// refused, which digit() relies on when it subtracts '0'.
bool allAsciiDigits(const QString& s) {
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

int digit(const QString& s, int i) {
    return s.at(i).unicode() - '0';
}
} // namespace

// Returns the number as plain digits with an optional minus and a dot, or nothing when it cannot
// be read. "1.234,56" has both separators, the comma comes last and so is the decimal one, and the
// result is "1234.56". "1,234,567" has two commas and no dot, so both are group separators. Blank
// input gives "0", so a caller that must tell empty from zero has to test the text itself.
std::optional<QString> ParseDecimalText(const QString& input) {
    QString s;
    for (QChar c : input)
        if (!c.isSpace() && c != QChar(0x00A0) && c != QChar(0x202F) && c != QLatin1Char('\''))
            s += c;
    if (s.isEmpty())
        return QStringLiteral("0");
    QString mantissa = s;
    QString exponent;
    const qsizetype e = s.indexOf(QLatin1Char('E'), 0, Qt::CaseInsensitive);
    if (e >= 0) {
        mantissa = s.left(e);
        exponent = s.mid(e + 1);
        bool ok = false;
        // An "E" without a whole number after it, as in "5e", makes the entire text unreadable.
        exponent.toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    bool negative = false;
    if (mantissa.startsWith(QLatin1Char('-')) || mantissa.startsWith(QLatin1Char('+'))) {
        negative = mantissa.startsWith(QLatin1Char('-'));
        mantissa.remove(0, 1);
    }
    const QChar localeDecimal = QLocale().decimalPoint().at(0);
    const qsizetype commas = mantissa.count(QLatin1Char(','));
    const qsizetype dots = mantissa.count(QLatin1Char('.'));
    QChar decimal;
    if (commas && dots)
        decimal = mantissa.lastIndexOf(QLatin1Char(',')) > mantissa.lastIndexOf(QLatin1Char('.'))
                      ? QLatin1Char(',')
                      : QLatin1Char('.');
    else if (commas == 1 || dots == 1) {
        const QChar sep = commas ? QLatin1Char(',') : QLatin1Char('.');
        // One separator is the decimal point unless it is the locale's group separator in front
        // of exactly three digits ("1,500" in English).
        const bool groupLike = sep != localeDecimal && mantissa.size() - mantissa.indexOf(sep) - 1 == 3;
        // A null decimal means that the separator is treated as a group mark below. With a comma
        // locale "1.500" becomes 1500, while "1.50" has two digits after the dot and stays a
        // decimal.
        decimal = groupLike ? QChar() : sep;
    }
    QString digits;
    bool seenDecimal = false;
    for (qsizetype i = 0; i < mantissa.size(); ++i) {
        const QChar c = mantissa[i];
        // isDigit also accepts digits of other scripts; the limit of 128 sends them to the final
        // refusal, since the result must be readable in the C locale.
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
        else if (!decimal.isNull() && c == decimal && !seenDecimal) {
            digits += QLatin1Char('.');
            seenDecimal = true;
        } else if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
            // a group separator: groups after the first hold three digits
            qsizetype j = i + 1;
            while (j < mantissa.size() && mantissa[j].isDigit())
                ++j;
            // "12,34,567" fails here because 34 has two digits, and a group separator at the very
            // start fails because no digits precede it.
            if (j - i - 1 != 3 || i == 0)
                return std::nullopt;
        } else
            return std::nullopt;
    }
    if (digits.isEmpty() || digits == QLatin1String("."))
        return std::nullopt;
    // A bare point at either end is tidied: ",5" arrives as ".5" and becomes "0.5", and "5,"
    // arrives as "5." and becomes "5".
    if (digits.startsWith(QLatin1Char('.')))
        digits.prepend(QLatin1Char('0'));
    if (digits.endsWith(QLatin1Char('.')))
        digits.chop(1);
    // The exponent is worked out here so that callers get an ordinary number: "1,5e3" becomes
    // "1500". A result beyond the range of double is refused.
    if (!exponent.isEmpty()) {
        bool ok = false;
        const double v = QLocale::c().toDouble(digits + QLatin1Char('e') + exponent, &ok);
        if (!ok || !std::isfinite(v))
            return std::nullopt;
        digits = QString::number(v, 'g', 17);
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

std::optional<double> ParseNumber(const QString& text) {
    const auto decimal = ParseDecimalText(text);
    if (!decimal)
        return std::nullopt;
    bool ok = false;
    // The C locale matches the dot that ParseDecimalText writes, whatever the user's locale is.
    const double v = QLocale::c().toDouble(*decimal, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Unreadable text counts as 0 here; use ParseNumber where that difference matters.
double NumberValue(const QString& text) {
    return ParseNumber(text).value_or(0.0);
}

// Halves move away from zero because the rounding is done on the absolute value: -2.5 becomes 2.5,
// then 3, then -3. Comparing the fraction avoids adding 0.5 first, which could lift a value just
// below one half up to the next whole number.
qint64 RoundHalfAway(double x) {
    const double a = std::fabs(x);
    double whole = std::floor(a);
    if (a - whole >= 0.5)
        whole += 1;
    const auto r = qint64(whole);
    return x < 0 ? -r : r;
}

// Reads year, month and day by position and ignores the separators and whatever follows the tenth
// character, so "2024-03-15" and "2024.03.15" give the same date. Impossible days such as
// 2023.02.29 are refused by QDate.
std::optional<QDate> ParseDate(const QString& text) {
    if (text.size() < 10)
        return std::nullopt;
    const QString y = text.mid(0, 4), m = text.mid(5, 2), d = text.mid(8, 2);
    if (!allAsciiDigits(y) || !allAsciiDigits(m) || !allAsciiDigits(d))
        return std::nullopt;
    const QDate date(y.toInt(), m.toInt(), d.toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// The length alone selects the form: "202403" and "2024.03" become "2024.03.01", and "20240315"
// becomes "2024.03.15". A text like "2024.3.5" also has eight characters, but its pieces contain
// dots and ParseDate refuses them.
DateCheck NormaliseDate(const QString& text) {
    DateCheck c;
    const QString t = text.trimmed();
    switch (t.size()) {
    case 6:
        c.normalised = t.left(4) + QLatin1Char('.') + t.mid(4, 2) + QStringLiteral(".01");
        break;
    case 7:
        c.normalised = t + QStringLiteral(".01");
        break;
    case 8:
        c.normalised = t.left(4) + QLatin1Char('.') + t.mid(4, 2) + QLatin1Char('.') + t.mid(6, 2);
        break;
    case 10:
        c.normalised = t;
        break;
    default:
        c.normalised = t;
        // Leaves before ParseDate, which would accept a longer text by its first ten characters.
        // The text is kept for the error message.
        return c;
    }
    if (const auto d = ParseDate(c.normalised)) {
        c.valid = true;
        c.date = *d;
    }
    return c;
}

// Empty text is not a valid date, so a rule for an optional date has to test for empty first.
bool CheckDate(const QString& text, bool showMessage) {
    const DateCheck c = NormaliseDate(text);
    if (!c.valid && showMessage)
        ui().information(QCoreApplication::translate("Validation", "Hibás dátum.\n") + c.normalised);
    return c.valid;
}

bool CheckTaxNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() != 10 || !allAsciiDigits(t))
        return false;
    if (t == QLatin1String("0000000000"))
        return true;
    int sum = 0;
    // The first nine digits are weighted 1 to 9 and the remainder by 11 must equal the tenth. For
    // 8000000008 the sum is 8, the remainder 8 and the last digit 8. A remainder of 10 cannot be a
    // single digit and is refused.
    for (int i = 0; i < 9; ++i)
        sum += (i + 1) * digit(t, i);
    const int check = sum % 11;
    return check < 10 && digit(t, 9) == check;
}

bool CheckTajNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() != 9 || !allAsciiDigits(t))
        return false;
    // Weights alternate 3 and 7, starting with 3, and the last digit of the sum is the check
    // digit: 100000003 gives 3.
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += (i % 2 == 0 ? 3 : 7) * digit(t, i);
    return digit(t, 8) == sum % 10;
}

namespace {
// Day 0 of the five-digit day count; both conversions below must use the same date.
const QDate taxReference(1867, 1, 1);
}

QString TaxNumberPrefix(const QDate& birthDate) {
    // Adding 100000 keeps the leading zeros, and mid(1, 5) then drops the extra 1. For 1970.01.01
    // the count is 37620, the sum 137620 and the prefix "837620". This works for counts from 0 to
    // 99999.
    const qint64 days = taxReference.daysTo(birthDate) + 100000;
    return QLatin1Char('8') + QString::number(days).mid(1, 5);
}

// The reverse of TaxNumberPrefix: "837620" leads back to 1970.01.01. The first character is not
// examined, and the result is empty when the five digits cannot be read.
QString BirthDateOfTaxNumber(const QString& taxNumber) {
    const QString t = taxNumber.trimmed();
    if (t.size() < 6 || !allAsciiDigits(t.mid(1, 5)))
        return {};
    return taxReference.addDays(t.mid(1, 5).toInt()).toString(QStringLiteral("yyyy.MM.dd"));
}

// Expects a birth date already found valid, as crossCheck ensures. The lines under the question
// show what each value implies for the other.
QString TaxBirthConflictQuestion(bool taxAsked, const QString& birthDate, const QString& taxNumber) {
    const DateCheck birth = NormaliseDate(birthDate);
    const QString first =
        taxAsked ? QCoreApplication::translate("Validation",
                                               "FIGYELEM!!! Az adószám és a születési dátum egymásnak "
                                               "ellentmondó adatot tartalmaz! Jó az adószám?")
                 : QCoreApplication::translate("Validation",
                                               "FIGYELEM!!! Az adószám és a születési dátum egymásnak "
                                               "ellentmondó adatot tartalmaz! Jó a dátum?");
    return first + QLatin1Char('\n') + birthDate + QStringLiteral(" -> 8") +
           TaxNumberPrefix(birth.date).mid(1) + QStringLiteral("nnnn ") + taxNumber + QLatin1Char('\n') +
           taxNumber + QStringLiteral(" -> ") + BirthDateOfTaxNumber(taxNumber) + QLatin1Char(' ') +
           birthDate;
}

QString CapitaliseWords(const QString& text) {
    static const QString breaks = QStringLiteral(" -_.()");
    QString out = text;
    // The size is read again on each pass because upper-casing one character can yield two. Other
    // letters keep their case: "kis-nagy (bt.)" becomes "Kis-Nagy (Bt.)".
    for (qsizetype i = 0; i < out.size(); ++i)
        if (i == 0 || breaks.contains(out[i - 1]))
            out.replace(i, 1, QLocale().toUpper(QString(out[i])));
    return out;
}

namespace {
RuleOutcome back() {
    return {RuleOutcome::Back, {}, false};
}

void writePartner(FieldAccess& fields, const QString& partner, const QString& value) {
    // Does nothing when no partner is named, the form lacks it or it may not be written.
    if (!partner.isEmpty() && fields.text(partner) && fields.writable(partner))
        fields.setText(partner, value);
}

// Tax number and birth date checked against each other; nothing when either is unusable.
RuleOutcome crossCheck(bool taxAsked, FieldAccess& fields) {
    const auto birth = fields.text(QStringLiteral("SZULDAT"));
    const auto tax = fields.text(QStringLiteral("ADOSZAM"));
    if (!birth || !tax || tax->trimmed().isEmpty())
        return {};
    const DateCheck date = NormaliseDate(*birth);
    if (!date.valid)
        return {};
    const QString taxText = tax->trimmed();
    if (TaxNumberPrefix(date.date) == taxText.left(6) || taxText == QLatin1String("0000000000"))
        return {};
    const bool yes = ui().confirm(TaxBirthConflictQuestion(taxAsked, date.normalised, taxText));
    const QString self = taxAsked ? QStringLiteral("ADOSZAM") : QStringLiteral("SZULDAT");
    const QString other = taxAsked ? QStringLiteral("SZULDAT") : QStringLiteral("ADOSZAM");
    // The question asks whether the value just entered is right. Yes sends the user to the other
    // field, No back to this one.
    return {RuleOutcome::ToField, yes ? other : self, false};
}
} // namespace

RuleOutcome ApplyRule(int code, const QString& field, const QString& partner, FieldAccess& fields) {
    const QString text = fields.text(field).value_or(QString());
    const QString trimmed = text.trimmed();
    switch (code) {
    case 1:
        return CheckDate(text, true) ? RuleOutcome{} : back();
    case 2:
        if (trimmed.isEmpty()) {
            ui().information(QCoreApplication::translate("Validation", "Kötelező kitölteni."));
            return back();
        }
        return {};
    case 3:
        if (trimmed.isEmpty() || trimmed == QLatin1String("0")) {
            ui().information(QCoreApplication::translate("Validation", "Nem lehet nulla."));
            return back();
        }
        return {};
    case 4:
        return trimmed.isEmpty() || CheckDate(text, true) ? RuleOutcome{} : back();
    case 5:
    case 6: {
        const auto value = ParseNumber(text);
        // The test for empty is needed because ParseNumber reads empty text as 0.
        if (trimmed.isEmpty() || !value) {
            ui().information(QCoreApplication::translate("Validation", "Nem jó szám."));
            return back();
        }
        if (code == 5) {
            writePartner(fields, partner, QString::number(RoundHalfAway(*value * kGrossFactor)));
        } else if (!partner.isEmpty()) {
            const auto other = fields.text(partner);
            if (other && fields.writable(partner)) {
                // 15 significant digits: 0.1 x 3 shows as 0.3, not 0.30000000000000004.
                QString product = QString::number(*value * NumberValue(*other), 'g', 15);
                // The product is written with a dot. Under a comma locale, 1.125 left that way
                // would be read back as 1125.
                product.replace(QLatin1Char('.'), QLocale().decimalPoint());
                fields.setText(partner, product);
            }
        }
        return {};
    }
    case 7:
    case 10:
        fields.setText(field, QLocale().toUpper(text));
        return {};
    case 11:
        fields.setText(field, QLocale().toLower(text));
        return {};
    case 98:
        if (trimmed.isEmpty()) {
            ui().information(QCoreApplication::translate("Validation", "Kötelező kitölteni."));
            return back();
        }
        // Stores the trimmed text, so outer spaces disappear along with the change of case.
        fields.setText(field, CapitaliseWords(trimmed));
        return {};
    case 99:
        fields.setText(field, CapitaliseWords(trimmed));
        return {};
    case 101:
        // An empty optional tax number passes; rule 2 is there to make a field required.
        if (trimmed.isEmpty())
            return {};
        if (!CheckTaxNumber(text)) {
            ui().information(QCoreApplication::translate("Validation", "Hibás adóazonosító."));
            return back();
        }
        return crossCheck(true, fields);
    case 102:
        if (!trimmed.isEmpty() && !CheckTajNumber(text)) {
            ui().information(QCoreApplication::translate("Validation", "Hibás TAJszám."));
            return back();
        }
        return {};
    case 103:
        if (!CheckDate(text, true))
            return back();
        return crossCheck(false, fields);
    case 104:
        // Accepted without any check, so it does not reach the default branch, which sets the flag
        // for a code not handled here.
        return {};
    default:
        return {RuleOutcome::Stay, {}, true};
    }
}

// Returns the picked date, or the text when the picker is cancelled. Text that is no valid date
// has been replaced by TodayText() by then, so cancelling returns that instead.
QString PickDate(const QString& input) {
    QString text = input;
    bool removeDots = false;
    QDate start = QDate::currentDate();
    if (!text.isEmpty() && text != QLatin1String("    .  .  ")) {
        const DateCheck c = NormaliseDate(text);
        if (!c.valid) {
            text = TodayText();
        } else {
            // The answer follows the style of the input: "20240315" gets its reply without dots,
            // for example "20240316".
            removeDots = !text.contains(QLatin1Char('.'));
            start = c.date;
        }
    }
    const auto picked = ui().pickDate(start);
    QString result = picked ? picked->toString(QStringLiteral("yyyy.MM.dd")) : text;
    if (removeDots)
        result.remove(QLatin1Char('.'));
    return result;
}
