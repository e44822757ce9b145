/*
 * Shows a calendar in a dialog and keeps two separate facts: which day is selected and whether the
 * user confirmed it. The OK button and activating a day both end in pick(), which sets the flag
 * before closing, while the back button only rejects. The selection moves with every click and
 * year step, so date() counts as an answer only when picked() is true. Callers set the date with
 * start(), run the dialog, then read the flag.
 */
#include "common/getdatum.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    // QDialog makes its push buttons auto-default, so Enter could press one of them. With that
    // off, Enter stays with the calendar, where it activates the selected day.
    b->setAutoDefault(false);
    return b;
}
} // namespace

TgetdatumFm::TgetdatumFm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("getdatumFm"));
    setWindowTitle(tr("Dátum kiválasztása"));
    MC_1 = new QCalendarWidget(this);
    MC_1->setObjectName(QStringLiteral("MC_1"));
    MC_1->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    MC_1->setFirstDayOfWeek(Qt::Monday);
    MC_1->setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
    B_vissza = button(this, "B_vissza", QCoreApplication::translate("Common", "&Vissza (nem választ ki)"),
                      QCoreApplication::translate("Common", "Marad a régi dátum"));
    b_oke = button(this, "b_oke", QCoreApplication::translate("Common", "&OK (kiválaszt)"),
                   QCoreApplication::translate("Common", "Kiválasztjuk a dátumot"));
    b_yearmin =
        button(this, "b_yearmin", QStringLiteral("<<"), QCoreApplication::translate("Common", "Előző év"));
    b_yearplus = button(this, "b_yearplus", QStringLiteral(">>"),
                        QCoreApplication::translate("Common", "Következő év"));

    auto* years = new QHBoxLayout;
    years->addWidget(b_yearmin);
    years->addStretch();
    years->addWidget(b_yearplus);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(B_vissza);
    buttons->addWidget(b_oke);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(years);
    layout->addWidget(MC_1);
    layout->addLayout(buttons);
    // The dialog keeps the size its contents ask for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(B_vissza, &QPushButton::clicked, this, &QDialog::reject);
    connect(b_oke, &QPushButton::clicked, this, [this] { pick(); });
    // activated comes from a double-click or Enter on a day; a single click only moves the
    // selection and leaves the dialog open.
    connect(MC_1, &QCalendarWidget::activated, this, [this] { pick(); });
    connect(b_yearmin, &QPushButton::clicked, this, [this] { moveYears(-1); });
    connect(b_yearplus, &QPushButton::clicked, this, [this] { moveYears(1); });
}

void TgetdatumFm::start(const QDate& date) {
    // A null or invalid date opens the calendar at today.
    MC_1->setSelectedDate(date.isValid() ? date : QDate::currentDate());
    m_picked = false;
}

QDate TgetdatumFm::date() const {
    return MC_1->selectedDate();
}

void TgetdatumFm::showEvent(QShowEvent* event) {
    // Cleared at every showing, so a reused dialog that is then cancelled does not report the pick
    // of its previous run.
    m_picked = false;
    QDialog::showEvent(event);
}

void TgetdatumFm::pick() {
    m_picked = true;
    accept();
}

void TgetdatumFm::moveYears(int years) {
    // addMonths keeps the day unless the month is shorter: 29 February becomes 28 February.
    MC_1->setSelectedDate(MC_1->selectedDate().addMonths(12 * years));
}
