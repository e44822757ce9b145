#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QPushButton;

// The date picker of the interaction seam: a month calendar with week numbers, a year back and
// forward, and two buttons that close it with or without a pick.
class TgetdatumFm : public QDialog {
    Q_OBJECT
public:
    explicit TgetdatumFm(QWidget* parent = nullptr);

    // The calendar starts at the date; the picked flag is cleared.
    void start(const QDate& date);
    bool picked() const { return m_picked; }
    QDate date() const;

    QPushButton* B_vissza = nullptr;
    QPushButton* b_oke = nullptr;
    QPushButton* b_yearmin = nullptr;
    QPushButton* b_yearplus = nullptr;
    QCalendarWidget* MC_1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void pick();
    void moveYears(int years);

    bool m_picked = false;
};
