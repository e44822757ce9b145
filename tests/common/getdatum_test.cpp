/*
 * Drives one date dialog without a user, stepping years by button clicks and then running it
 * modally three times to check when a date counts as picked.
 */
#include "common/getdatum.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

TEST(DatePicker, yearsMoveKeepingTheDayAndOnlyOkPicks) {
    TgetdatumFm d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Dátum kiválasztása"));
    EXPECT_EQ(d.MC_1->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
    d.start(QDate(2024, 2, 29));
    // 2025 has no 29 February, so the day becomes 28.
    d.b_yearplus->click();
    EXPECT_EQ(d.date(), QDate(2025, 2, 28));
    d.b_yearmin->click();
    d.b_yearmin->click();
    EXPECT_EQ(d.date(), QDate(2023, 2, 28));

    // Closed with "Vissza": nothing picked; with OK: picked, and showing it again clears that.
    QTimer::singleShot(0, d.B_vissza, &QPushButton::click);
    // exec() blocks, so the closing click is queued first and fires inside the dialog's event
    // loop.
    d.exec();
    EXPECT_FALSE(d.picked());
    QTimer::singleShot(0, d.b_oke, &QPushButton::click);
    d.exec();
    EXPECT_TRUE(d.picked());
    QTimer::singleShot(0, &d, [&d] {
        EXPECT_FALSE(d.picked());
        d.reject();
    });
    d.exec();
    EXPECT_EQ(d.B_vissza->text(), QStringLiteral("&Vissza (nem választ ki)"));
    EXPECT_EQ(d.b_oke->toolTip(), QStringLiteral("Kiválasztjuk a dátumot"));
}
