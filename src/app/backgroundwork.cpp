/*
 * Runs the work on a second thread while a local event loop, ended by a quit the worker posts,
 * keeps the calling thread alive. User input is handled too, so the caller's handlers can be
 * entered again before this returns.
 */
#include "app/backgroundwork.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <exception>
#include <thread>

void runWhileHandlingEvents(const std::function<void()>& work, const std::function<void(qint64)>& tick,
                            int tickMs) {
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer timer;
    timer.setInterval(tickMs);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (tick)
            tick(clock.elapsed());
    });
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Posted, so it also ends the loop when the work was done before the loop started.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    timer.start();
    loop.exec(QEventLoop::AllEvents);
    timer.stop();
    // The join also makes failure readable without a lock.
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}
