// An executor sink without a window: the Executed and Error logs are kept in memory lists, as
// a window keeps them in its text widgets; labels and the progress bar only keep their last
// value; a click on Halt would come through QCoreApplication::processEvents().
#pragma once

#include "engine/engineerror.h"
#include "exec/executor.h"

#include <QCoreApplication>
#include <functional>

namespace bench {

class MemorySink : public ExecutorSink {
public:
    QStringList archive;
    QStringList errorLog;
    QString rowsAffected;
    CommandCounters counters;
    int progress = 0;
    std::function<void()> onSelectOpened;
    std::function<void(const QString&)> onRowsAffected;

    void clearArchive() override { archive.clear(); }
    void appendArchive(const QStringList& lines) override { archive += lines; }
    void clearErrorLog() override { errorLog.clear(); }
    void appendErrorLog(const QStringList& lines) override { errorLog += lines; }
    void showResultPage(int) override {}
    void setRowsAffected(const QString& text) override {
        rowsAffected = text;
        if (onRowsAffected)
            onRowsAffected(text);
    }
    void showCounters(const CommandCounters& c) override { counters = c; }
    void progressStart(int, int) override { progress = 0; }
    void progressSet(int position) override { progress = position; }
    void progressEnd() override {}
    void processEvents() override { QCoreApplication::processEvents(); }
    void waiting() override {}
    QStringList reportError(std::exception_ptr error) override {
        try {
            std::rethrow_exception(error);
        } catch (const AppError& e) {
            return {e.kindName() + QStringLiteral(": ") + e.message()};
        } catch (const std::exception& e) {
            return {QString::fromLocal8Bit(e.what())};
        }
    }
    void selectOpened() override {
        if (onSelectOpened)
            onSelectOpened();
    }
    void queryClosed() override {}
};

} // namespace bench
