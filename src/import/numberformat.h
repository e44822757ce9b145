#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

// The calendar date and time of a spreadsheet serial day number. In the 1900 date system the
// serial 60 stands for 1900-02-29, a day that never was (old spreadsheets counted 1900 as a leap
// year and files keep their numbering): it comes back as 1900/2/29 with `exists` false, and
// every serial before it is one day later than days since 1899-12-30 would make it.
struct SerialDateTime {
    int year = 0, month = 0, day = 0;
    qint64 msecOfDay = 0;
    bool exists = true;
};

namespace sheetdates {
// False for serials no spreadsheet shows as a date (negative, or past the year 9999).
bool fromSerial(double serial, bool date1904, SerialDateTime* out);
// The date and time (no time zone) of a serial; invalid when the day does not exist.
QDateTime toDateTime(double serial, bool date1904);
// The serial of a date and time, in the 1900 or 1904 system.
double toSerial(const QDateTime& dateTime, bool date1904);
} // namespace sheetdates

// A spreadsheet number format ("0.00", "#,##0", "0%", "yyyy-mm-dd hh:mm", "General" …) and how it
// shows a number: the displayed text of a cell. Texts use "." as the decimal point and "," to
// group thousands, as the format codes in the files are written, whatever the desktop's language.
class NumberFormat {
public:
    NumberFormat(); // General
    ~NumberFormat();
    NumberFormat(NumberFormat&&) noexcept;
    NumberFormat& operator=(NumberFormat&&) noexcept;

    static NumberFormat parse(QStringView code);
    // One of the formats every workbook has without writing it down (by its id); General for ids
    // without one.
    static const NumberFormat& builtin(int id);

    // The format shows dates or times (its value is a serial day number).
    bool isDate() const;
    QString formatNumber(double value) const;
    QString formatDate(double serial, bool date1904) const;

private:
    struct Section;
    std::vector<Section> m_sections;
    bool m_date = false;
};

// How the General format shows a number: at most 11 characters (without the sign), switching to
// 1.23457E+11 style only where the plain form would lose the number's digits.
QString formatGeneral(double value);
