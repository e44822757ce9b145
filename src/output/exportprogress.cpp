/*
 * Spans one export with the sink's start and finish calls, and in between limits how often
 * progress is reported and events are processed.
 */
#include "output/exportprogress.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {
constexpr qint64 pumpIntervalMs = 100;
}

ExportPump::ExportPump(ExportProgress* progress, qint64 total) : m_progress(progress) {
    if (m_progress)
        m_progress->start(total);
    m_timer.start();
}

ExportPump::~ExportPump() {
    if (m_progress)
        m_progress->finish();
}

void ExportPump::tick(qint64 done) {
    if (m_timer.elapsed() < pumpIntervalMs)
        return;
    // Restarted before the work below, so time spent repainting counts towards the next interval.
    m_timer.restart();
    if (m_progress)
        m_progress->advance(done);
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
