#pragma once

#include "output/export.h"

#include <QProgressBar>

// An export's progress on a progress bar, in per cent whatever the bar's own range.
class ProgressBarSink : public ExportProgress {
public:
    explicit ProgressBarSink(QProgressBar* bar) : m_bar(bar) {}
    void start(qint64 total) override {
        m_total = total;
        if (m_bar) {
            m_bar->setRange(0, 100);
            m_bar->setValue(0);
        }
    }
    void advance(qint64 done) override {
        if (m_bar && m_total > 0)
            m_bar->setValue(int(done * 100 / m_total));
    }
    void finish() override {
        if (m_bar)
            m_bar->setValue(m_bar->maximum());
    }

private:
    QProgressBar* m_bar;
    qint64 m_total = 0;
};
