#include "app/velmor2.h"

// Running SQL without freezing the window: the statement runs on another thread, the window
// keeps painting, shows the time spent and lets Halt through.

#include "app/backgroundwork.h"
#include "framework/tdm.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {
QString elapsedText(qint64 ms) {
    const qint64 seconds = ms / 1000;
    return QStringLiteral("Running %1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

Tvelmor2fm::BusyScope::BusyScope(Tvelmor2fm* window) : m_window(window), m_outermost(!window->m_busy) {
    if (m_outermost)
        m_window->setBusy(true);
}

Tvelmor2fm::BusyScope::~BusyScope() {
    if (m_outermost)
        m_window->setBusy(false);
}

void Tvelmor2fm::setBusy(bool busy) {
    m_busy = busy;
    if (busy) {
        QList<QWidget*> stop{cb_db, cb_tablak, pc_command, p_fields, p_info_top, p_grid, menuBar()};
        for (QWidget* w : p_buttons->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != sb_halt)
                stop << w;
        m_disabledWhileBusy.clear();
        for (QWidget* w : stop)
            if (w && !w->testAttribute(Qt::WA_ForceDisabled)) {
                w->setEnabled(false);
                m_disabledWhileBusy << w;
            }
        l_running->setText(elapsedText(0));
        l_running->setVisible(true);
        QApplication::setOverrideCursor(Qt::BusyCursor);
        return;
    }
    QApplication::restoreOverrideCursor();
    l_running->setVisible(false);
    for (const QPointer<QWidget>& w : m_disabledWhileBusy)
        if (w)
            w->setEnabled(true);
    m_disabledWhileBusy.clear();
    if (m_closeRequested)
        QTimer::singleShot(0, this, &QWidget::close);
}

void Tvelmor2fm::runStatementInBackground(const std::function<void()>& work) {
    // A connection still to be opened may ask for a login: that stays on this thread.
    if (!Tdm::instance() || !Tdm::instance()->d_alap.connected()) {
        work();
        return;
    }
    m_statementRunning = true;
    // The line count says nothing while one statement runs: the bar just shows that work goes on.
    const int minimum = Gauge1->minimum(), maximum = Gauge1->maximum(), position = Gauge1->value();
    Gauge1->setRange(0, 0);
    const auto done = qScopeGuard([&] {
        m_statementRunning = false;
        Gauge1->setRange(minimum, maximum);
        Gauge1->setValue(position);
    });
    runWhileHandlingEvents(work, [this](qint64 ms) { l_running->setText(elapsedText(ms)); });
}
