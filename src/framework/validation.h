#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

// Rules that check and reshape what the user types into a generated edit. They work on texts
// only, never raise an error for bad input, and reach the user through the interaction seam.

// Gross amount of rule 5: the net amount with 27 % VAT.
inline constexpr double kGrossFactor = 1.27;

// The number of a typed or formatted text ("2 500 000,00", "2,500,000.00", "-1,5E3"); blanks
// and group separators are dropped. Nothing when the text is no number. An empty text is 0.
std::optional<double> ParseNumber(const QString& text);
// The same as exact decimal text with "." ("2500000.00" -> "2500000.00", "1 234,5" -> "1234.5").
std::optional<QString> ParseDecimalText(const QString& text);
// ParseNumber, or 0 for a text that is no number.
double NumberValue(const QString& text);

qint64 RoundHalfAway(double x);

// A date in the framework's form "yyyy.mm.dd" (characters 5 and 8 not checked).
std::optional<QDate> ParseDate(const QString& text);

// The typed forms of a date: 6 characters (yyyymm), 7 (yyyy.m), 8 (yyyymmdd) or 10.
struct DateCheck {
    bool valid = false;
    QString normalised; // "yyyy.mm.dd" form, or the trimmed text when the length is no candidate
    QDate date;
};
DateCheck NormaliseDate(const QString& text);
// Valid date text; when not and showMessage, tells the user "Hibás dátum." and the text.
bool CheckDate(const QString& text, bool showMessage);

// Hungarian tax identification number: exactly 10 digits, weighted check digit; "0000000000"
// means "no tax number" and passes.
bool CheckTaxNumber(const QString& text);
// Social security (TAJ) number: exactly 9 digits, weighted check digit.
bool CheckTajNumber(const QString& text);
// "8" and the five-digit day code a tax number of someone born on that date starts with.
QString TaxNumberPrefix(const QDate& birthDate);
// The birth date encoded in a tax number, as "yyyy.mm.dd"; empty for a malformed number.
QString BirthDateOfTaxNumber(const QString& taxNumber);
// The question asked when the two disagree; taxAsked picks the first line.
QString TaxBirthConflictQuestion(bool taxAsked, const QString& birthDate, const QString& taxNumber);

QString CapitaliseWords(const QString& text);

// The form's edits as the rules see them, by field name.
class FieldAccess {
public:
    virtual ~FieldAccess() = default;
    virtual std::optional<QString> text(const QString& field) const = 0;
    virtual bool writable(const QString& field) const = 0;
    virtual void setText(const QString& field, const QString& text) = 0;
};

// Where the focus goes after a rule ran.
struct RuleOutcome {
    enum Focus { Stay, Back, ToField };
    Focus focus = Stay;
    QString field;           // for ToField
    bool customHook = false; // an unknown code: the window's customisation hook runs
};

// Applies the rule of a VALID code to the field's edit. partner: the field a computing rule
// (5: gross amount, 6: product) writes into; empty when there is none.
RuleOutcome ApplyRule(int code, const QString& field, const QString& partner, FieldAccess& fields);

// The date picker flow on a field's text: the picked date as "yyyy.mm.dd" (without dots when
// the text had none), or the text itself (today when it was no date) when nothing was picked.
QString PickDate(const QString& text);
