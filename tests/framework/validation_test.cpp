/*
 * Checks the field validation functions, first by direct calls and then through ApplyRule, which
 * selects a check by numeric code. A rule reads and writes the form through FieldAccess, here
 * backed by the map in MapFields, so a test can compare the texts afterwards. Messages and
 * questions land in a FakeInteraction, which records them and hands out queued answers. It is
 * never passed to the code under test, so it must be constructed, and its answers queued, before
 * the call that needs them. LocaleScope pins the default locale in tests that depend on it.
 */
#include "fakeinteraction.h"
#include "framework/validation.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <map>

namespace {
// Sets the default locale for one test.
class LocaleScope {
public:
    // The initialiser list stores the previous default before the body replaces it. Scopes can be
    // nested, because they end in reverse order and each puts back what it found.
    explicit LocaleScope(const char* name) : m_old(QLocale()) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
    }
    ~LocaleScope() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};

// The form as a map of field texts.
class MapFields : public FieldAccess {
public:
    // A missing key means the form has no such field, which is different from a field whose text
    // is empty.
    std::map<QString, QString> texts;
    QStringList readOnly;
    // The second arm wraps its value in an optional because nullopt and a plain QString have no
    // common type for the conditional.
    std::optional<QString> text(const QString& f) const override {
        const auto it = texts.find(f);
        return it == texts.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    bool writable(const QString& f) const override { return texts.count(f) && !readOnly.contains(f); }
    // Writes without asking writable() and would even create an unknown field, so a rule that
    // fails to ask first shows up as a changed text.
    void setText(const QString& f, const QString& t) override { texts[f] = t; }
};
} // namespace

// In the valid samples the last digit is the sum of the first nine digits, weighted 1 to 9, modulo
// 11. For 8123456786 the sum is 248 = 22 * 11 + 6, so 6 passes and 8 does not. For 836567002 it is
// 142 = 12 * 11 + 10, which no single digit can match. Outer blanks are ignored, but a sign, comma
// or letter is refused even when the text is ten characters long.
TEST(Validation, taxNumbersAreTenDigitsWithTheirCheckDigit) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"8123456786", true}, {"8123456788", false},  {"0000000000", true},  {" 8365670003 ", true},
        {"812345678", false}, {"-123456789", false},  {"8123,56786", false}, {"81234567a6", false},
        {"", false},          {"81234567860", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckTaxNumber(QString::fromUtf8(c.text)), c.valid) << c.text;
    // A weighted sum leaving remainder 10 can never be valid, whatever the last digit.
    for (int last = 0; last <= 9; ++last)
        EXPECT_FALSE(CheckTaxNumber(QStringLiteral("836567002") + QString::number(last))) << last;
}

// The valid samples fit weights 3 and 7 in turn over the first eight digits, modulo 10: 123456788
// sums to 188, which gives the last digit 8, and 111111110 sums to 40, which gives 0.
TEST(Validation, tajNumbersAreNineDigitsWithTheirCheckDigit) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"123456788", true},  {"111111110", true}, {"123456789", false},  {"-12345678", false},
        {"1234.5678", false}, {"12345678", false}, {"1234567880", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckTajNumber(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(Validation, datesInEveryTypedFormNormaliseOrAreRefusedWithTheNormalisedText) {
    const struct {
        const char* text;
        bool valid;
        // Expected for refused texts too, because the error message shows this form. Six
        // characters are split into year and month and get day 01: 200401 becomes 2004.01.01,
        // while 2004.1 splits into 2004 and .1 and becomes the invalid 2004..1.01. A full date
        // keeps its own separators, as 2004-02-15 shows.
        const char* normalised;
    } cases[] = {
        {"200401", true, "2004.01.01"},
        {"2004.1", false, "2004..1.01"},
        {"20040230", false, "2004.02.30"},
        {"2004-02-15", true, "2004-02-15"},
        {"2003.02.29", false, "2003.02.29"},
        {"2004.02.29", true, "2004.02.29"},
        {"20040215", true, "2004.02.15"},
        {"2004.03", true, "2004.03.01"},
        {"abc", false, "abc"},
        {"2004.ab.01", false, "2004.ab.01"},
    };
    for (const auto& c : cases) {
        const DateCheck d = NormaliseDate(QString::fromUtf8(c.text));
        EXPECT_EQ(d.valid, c.valid) << c.text;
        EXPECT_EQ(d.normalised, QString::fromUtf8(c.normalised)) << c.text;
    }
    FakeInteraction fake;
    EXPECT_FALSE(CheckDate(QStringLiteral("20040230"), true));
    EXPECT_EQ(fake.texts(QStringLiteral("information")),
              QStringList{QStringLiteral("Hibás dátum.\n2004.02.30")});
    // With false as second argument the date is still refused, but silently: the count below stays
    // at the one message of the call before.
    EXPECT_FALSE(CheckDate(QStringLiteral("2004.1"), false));
    EXPECT_EQ(fake.shown.size(), 1);
}

// With both separators present, the last kind is the decimal one: 2,500,000.00 and 2.500.000,5
// both read correctly under hu_HU. The result is a plain text with a decimal point, with trailing
// decimals kept (2500000.00). Empty input counts as 0, but a lone minus sign is no number.
TEST(Validation, numbersAreReadInEveryFormattedShapeAndNeverThrow) {
    LocaleScope hu("hu_HU");
    const struct {
        const char* text;
        const char* decimal; // nullptr: no number
    } cases[] = {
        {"2 500 000,00", "2500000.00"},
        {"2,500,000.00", "2500000.00"},
        {"  12,5", "12.5"},
        {"-3", "-3"},
        {"1,5E3", "1500"},
        {"-", nullptr},
        {"1,2,3", nullptr},
        {"12a", nullptr},
        {"", "0"},
        {"2.500.000,5", "2500000.5"},
    };
    for (const auto& c : cases) {
        const auto v = ParseDecimalText(QString::fromUtf8(c.text));
        if (c.decimal)
            EXPECT_EQ(v.value_or(QStringLiteral("<none>")), QString::fromLatin1(c.decimal)) << c.text;
        else
            EXPECT_FALSE(v.has_value()) << c.text;
    }
    // Nested inside hu, so it applies from here to the end of the test. Under en_US a single comma
    // followed by three digits is a group separator (1,500 is 1500), but followed by one digit it
    // is still a decimal comma (10,5 is 10.5).
    LocaleScope en("en_US");
    EXPECT_EQ(ParseDecimalText(QStringLiteral("1,500")).value(), QStringLiteral("1500"));
    EXPECT_EQ(ParseDecimalText(QStringLiteral("10,5")).value(), QStringLiteral("10.5"));
    // Unreadable text gives 0.0 here, so a caller that must tell it from a real zero needs
    // ParseDecimalText.
    EXPECT_EQ(NumberValue(QStringLiteral("nonsense")), 0.0);
}

TEST(Validation, roundingHalfAwayFromZeroAndCapitalisedWords) {
    EXPECT_EQ(RoundHalfAway(12.5), 13);
    // The negative half is the telling case: floor(x + 0.5) would give -12.
    EXPECT_EQ(RoundHalfAway(-12.5), -13);
    EXPECT_EQ(RoundHalfAway(12.49), 12);
    // Besides a space, the characters - ( ) and _ also start a new word, and the double space is
    // kept.
    EXPECT_EQ(CapitaliseWords(QStringLiteral("alma  körte-szilva")), QStringLiteral("Alma  Körte-Szilva"));
    EXPECT_EQ(CapitaliseWords(QStringLiteral("kiss (ifj.)árpád_éva")),
              QStringLiteral("Kiss (Ifj.)Árpád_Éva"));
}

TEST(Validation, birthDateDayCodeAndItsReverse) {
    // The prefix is 8 followed by five digits counting the days since 1867-01-01. 1867-01-02 is
    // day 1, hence 800001, and 1967-02-13 is day 36567, hence 836567.
    EXPECT_EQ(TaxNumberPrefix(QDate(1867, 1, 2)), QStringLiteral("800001"));
    EXPECT_EQ(TaxNumberPrefix(QDate(1967, 2, 13)), QStringLiteral("836567"));
    EXPECT_EQ(BirthDateOfTaxNumber(QStringLiteral("8365670003")), QStringLiteral("1967.02.13"));
    EXPECT_EQ(BirthDateOfTaxNumber(QStringLiteral("8x")), QString());
}

TEST(Validation, rulesByCodeCheckReshapeAndReturnTheFocus) {
    LocaleScope hu("hu_HU");
    const struct {
        int code;
        const char* input;
        // A refused text stays exactly as typed, even where the message shows it normalised. Rule
        // 3 refuses " 0 " but accepts "00", so it compares the trimmed text and not the numeric
        // value. Rules 4, 101 and 102 accept an empty field, whereas 2 and 98 refuse a blank one.
        const char* after; // text of the field afterwards
        bool focusBack;
        const char* message; // nullptr: none
    } cases[] = {
        {1, "20040230", "20040230", true, "Hibás dátum.\n2004.02.30"},
        {1, "20040215", "20040215", false, nullptr},
        {2, "  ", "  ", true, "Kötelező kitölteni."},
        {3, " 0 ", " 0 ", true, "Nem lehet nulla."},
        {3, "00", "00", false, nullptr},
        {4, "", "", false, nullptr},
        {4, "2004.13.01", "2004.13.01", true, "Hibás dátum.\n2004.13.01"},
        {7, "árvíz", "ÁRVÍZ", false, nullptr},
        {10, "abc", "ABC", false, nullptr},
        {11, "ÁRVÍZ", "árvíz", false, nullptr},
        {98, "alma  körte-szilva ", "Alma  Körte-Szilva", false, nullptr},
        {98, " ", " ", true, "Kötelező kitölteni."},
        {99, " kiss éva", "Kiss Éva", false, nullptr},
        {101, "8123456788", "8123456788", true, "Hibás adóazonosító."},
        {101, "-123456789", "-123456789", true, "Hibás adóazonosító."},
        {101, "", "", false, nullptr},
        {102, "123456789", "123456789", true, "Hibás TAJszám."},
        {102, "", "", false, nullptr},
        {104, "x", "x", false, nullptr},
    };
    for (const auto& c : cases) {
        // A new fake and form for each case keep the messages of one rule out of the next
        // comparison.
        FakeInteraction fake;
        MapFields f;
        f.texts[QStringLiteral("F")] = QString::fromUtf8(c.input);
        const RuleOutcome r = ApplyRule(c.code, QStringLiteral("F"), QString(), f);
        EXPECT_EQ(f.texts[QStringLiteral("F")], QString::fromUtf8(c.after)) << c.code << " " << c.input;
        EXPECT_EQ(r.focus == RuleOutcome::Back, c.focusBack) << c.code << " " << c.input;
        EXPECT_EQ(fake.texts(QStringLiteral("information")),
                  c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{})
            << c.code << " " << c.input;
    }
    MapFields f;
    // Code 55 is reported back through customHook, leaving the work to the caller.
    EXPECT_TRUE(ApplyRule(55, QStringLiteral("F"), QString(), f).customHook);
}

TEST(Validation, computingRulesWriteOnlyIntoTheirWritablePartner) {
    LocaleScope hu("hu_HU");
    FakeInteraction fake;
    MapFields f;
    f.texts = {{QStringLiteral("NETTO"), QStringLiteral("10,5")},
               {QStringLiteral("BRUTTO"), QString()},
               {QStringLiteral("NEV"), QStringLiteral("Kiss")}};
    // Both results fit a factor of 1.27 with rounding to a whole number: 10.5 * 1.27 = 13.335
    // gives 13, and 100 gives 127. The old partner text is overwritten.
    ApplyRule(5, QStringLiteral("NETTO"), QStringLiteral("BRUTTO"), f);
    EXPECT_EQ(f.texts[QStringLiteral("BRUTTO")], QStringLiteral("13"));
    f.texts[QStringLiteral("NETTO")] = QStringLiteral("100");
    ApplyRule(5, QStringLiteral("NETTO"), QStringLiteral("BRUTTO"), f);
    EXPECT_EQ(f.texts[QStringLiteral("BRUTTO")], QStringLiteral("127"));
    EXPECT_EQ(f.texts[QStringLiteral("NEV")], QStringLiteral("Kiss"));

    // A read-only partner is left alone; bad numbers are a message, not an error.
    f.readOnly << QStringLiteral("BRUTTO");
    f.texts[QStringLiteral("NETTO")] = QStringLiteral("200");
    ApplyRule(5, QStringLiteral("NETTO"), QStringLiteral("BRUTTO"), f);
    EXPECT_EQ(f.texts[QStringLiteral("BRUTTO")], QStringLiteral("127"));
    // BRUTTO is still read-only here, so the source number is checked even when no result could be
    // written.
    for (const char* bad : {"-", "1,2,3"}) {
        f.texts[QStringLiteral("NETTO")] = QString::fromLatin1(bad);
        EXPECT_EQ(ApplyRule(5, QStringLiteral("NETTO"), QStringLiteral("BRUTTO"), f).focus,
                  RuleOutcome::Back);
    }
    EXPECT_EQ(fake.texts(QStringLiteral("information")),
              (QStringList{QStringLiteral("Nem jó szám."), QStringLiteral("Nem jó szám.")}));

    // Rule 6: the product with the partner's number, without binary noise.
    f.texts = {{QStringLiteral("EGYSEG"), QStringLiteral("0,1")},
               {QStringLiteral("MENNY"), QStringLiteral("3")}};
    // The partner is both factor and target. In doubles 0.1 * 3 is 0.30000000000000004, so the
    // exact text 0,3 shows that the noise is removed and the hu_HU decimal comma is used.
    ApplyRule(6, QStringLiteral("EGYSEG"), QStringLiteral("MENNY"), f);
    EXPECT_EQ(f.texts[QStringLiteral("MENNY")], QStringLiteral("0,3"));
}

TEST(Validation, taxNumberAndBirthDateAreCrossChecked) {
    FakeInteraction fake;
    MapFields f;
    f.texts = {{QStringLiteral("ADOSZAM"), QStringLiteral("8365670003")},
               {QStringLiteral("SZULDAT"), QStringLiteral("1967.02.13")}};
    // The partner argument is empty: the rule finds the birth date in the form by itself. Day
    // 36567 in the number is 1967.02.13, so both fields agree and nothing is asked.
    EXPECT_EQ(ApplyRule(101, QStringLiteral("ADOSZAM"), QString(), f).focus, RuleOutcome::Stay);
    EXPECT_TRUE(fake.shown.isEmpty());

    // One day later makes the expected prefix 836568, which contradicts the number.
    f.texts[QStringLiteral("SZULDAT")] = QStringLiteral("1967.02.14");
    fake.confirmAnswers.enqueue(true);
    const RuleOutcome yes = ApplyRule(101, QStringLiteral("ADOSZAM"), QString(), f);
    // An ASSERT, because the list is indexed next and an empty one must end the test first.
    ASSERT_EQ(fake.texts(QStringLiteral("confirm")).size(), 1);
    EXPECT_EQ(
        fake.texts(QStringLiteral("confirm"))[0],
        QStringLiteral(
            "FIGYELEM!!! Az adószám és a születési dátum egymásnak ellentmondó adatot tartalmaz! "
            "Jó az adószám?\n1967.02.14 -> 836568nnnn 8365670003\n8365670003 -> 1967.02.13 1967.02.14"));
    // Yes means the tax number is right, so the date must be wrong and the focus goes there.
    EXPECT_EQ(yes.focus, RuleOutcome::ToField);
    EXPECT_EQ(yes.field, QStringLiteral("SZULDAT"));

    // From the birth date: "No" keeps the focus on the date.
    const RuleOutcome no = ApplyRule(103, QStringLiteral("SZULDAT"), QString(), f);
    // Just one answer was queued and the first question used it, so this one relies on an empty
    // queue meaning No.
    EXPECT_TRUE(fake.texts(QStringLiteral("confirm"))[1].contains(QStringLiteral("Jó a dátum?")));
    EXPECT_EQ(no.field, QStringLiteral("SZULDAT"));
}

TEST(Validation, pickDateKeepsTheTypedShape) {
    FakeInteraction fake;
    fake.dateAnswers.enqueue(QDate(2004, 3, 1));
    EXPECT_EQ(PickDate(QStringLiteral("20040215")), QStringLiteral("20040301"));
    fake.dateAnswers.enqueue(QDate(2004, 3, 1));
    EXPECT_EQ(PickDate(QStringLiteral("2004.02.15")), QStringLiteral("2004.03.01"));
    // No date is chosen, and the typed one does not exist, so today's date is returned in the
    // dotted shape.
    fake.dateAnswers.enqueue(std::nullopt);
    EXPECT_EQ(PickDate(QStringLiteral("2004.02.30")),
              QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")));
    // With a valid typed date, choosing nothing returns the text unchanged.
    fake.dateAnswers.enqueue(std::nullopt);
    EXPECT_EQ(PickDate(QStringLiteral("20040215")), QStringLiteral("20040215"));
}
