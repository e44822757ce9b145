#include "app/velmor2.h"

// Running SQL without freezing the window: the statement runs on another thread, the window
// keeps painting, shows the time spent and lets Halt through.

#include "app/backgroundwork.h"
#include "framework/tdm.h"
#include "output/querymodel.h"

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
    return Tvelmor2fm::tr("Running %1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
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

void Tvelmor2fm::runStatementInBackground(const std::function<void()>& work,
                                          const std::function<void()>& onTick, int tickMs) {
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
    runWhileHandlingEvents(
        work,
        [this, &onTick](qint64 ms) {
            l_running->setText(elapsedText(ms));
            if (onTick)
                onTick();
        },
        tickMs);
}

void Tvelmor2fm::setStreaming(bool on) {
    m_streaming = on;
    // The grid can be scrolled while rows come, and a new Exec stops the fetch; what reads the
    // whole result (the buttons over the grid) waits for its end, and what could use the
    // connection (the command pages, the menus) for the statement's.
    if (QWidget* bar = p_grid->findChild<QWidget*>(QStringLiteral("p_grid_top")))
        bar->setEnabled(!on);
    for (QWidget* w : {static_cast<QWidget*>(p_grid), static_cast<QWidget*>(sb_execute),
                       static_cast<QWidget*>(sb_execall)})
        if (m_disabledWhileBusy.contains(w))
            w->setEnabled(on);
}

void Tvelmor2fm::runSelectInBackground(Query& query) {
    if (!Tdm::instance() || !Tdm::instance()->d_alap.connected()) {
        query.open();
        return;
    }
    // Rows are shown from the window's thread: the grid takes the query once its first rows are
    // there, then the rows read since every 50 ms.
    m_fetchStop = false;
    m_fetching = &query;
    // Posted from the worker; it finds the query through the window, so that it does nothing
    // should it come after this run.
    const auto showFirstRows = [this] {
        Query* q = m_fetching;
        if (!q)
            return;
        closeDirectTableView();
        ds_grid->setQuery(q);
        std::vector<const Field*> fields;
        for (int c = 0; c < q->fieldCount(); ++c)
            fields.push_back(q->field(c));
        fitGridColumns(fields);
        setStreaming(true);
    };
    const auto work = [this, &query, showFirstRows] {
        query.openStreaming(m_fetchStop, [this, showFirstRows] {
            QMetaObject::invokeMethod(this, showFirstRows, Qt::QueuedConnection);
        });
    };
    const auto stopStreaming = qScopeGuard([this] {
        m_fetching = nullptr;
        if (m_streaming)
            setStreaming(false);
    });
    try {
        runStatementInBackground(
            work,
            [this, &query] {
                if (ds_grid->query() == &query)
                    ds_grid->rowsArrived();
            },
            50);
    } catch (...) {
        // The grid may show rows of the failed fetch: they go with the query.
        if (ds_grid->query() == &query)
            ds_grid->setQuery(nullptr);
        query.close();
        throw;
    }
    query.endStreaming();
}
