#pragma once

#include "output/export.h"

#include <QElapsedTimer>

// Reports an export's rows to its progress sink and lets the window repaint a few times a
// second, without user input (a click could close or replace the data set being written).
class ExportPump {
public:
    ExportPump(ExportProgress* progress, qint64 total);
    ~ExportPump();
    // Called per row; cheap when there is nothing to do.
    void row(qint64 done) {
        if ((done & 255) == 0)
            tick(done);
    }

private:
    void tick(qint64 done);
    ExportProgress* m_progress;
    QElapsedTimer m_timer;
};
