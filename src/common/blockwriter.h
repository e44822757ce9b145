#pragma once

#include <QString>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

// Writes blocks of lines (joined by LF) to a text file on a thread of its own, so the next rows
// are formatted while the last ones are encoded and written. Besides the block being written at
// most one waits: memory stays at two blocks however long the output. An error of the file comes
// back to the caller of the next put() or of finish(). Target: anything with writeLine(QString)
// whose LFs become line ends of their own (TextFileWriter, the data script's file).
template <class Target> class BackgroundBlockWriter {
public:
    explicit BackgroundBlockWriter(Target& out) : m_out(out), m_thread([this] { run(); }) {}
    ~BackgroundBlockWriter() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_waiting.reset();
            m_closing = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    BackgroundBlockWriter(const BackgroundBlockWriter&) = delete;
    BackgroundBlockWriter& operator=(const BackgroundBlockWriter&) = delete;

    // Hands a block over; throws what the writer threw on an earlier block.
    void put(QString block) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_waiting || m_error; });
        if (m_error)
            std::rethrow_exception(m_error);
        m_waiting = std::move(block);
        lock.unlock();
        m_changed.notify_all();
    }

    // Returns when every block is written; throws what the writer threw.
    void finish() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return (!m_waiting && !m_busy) || m_error; });
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    void run() {
        for (;;) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_waiting || m_closing; });
            if (!m_waiting)
                return;
            QString block = std::move(*m_waiting);
            m_waiting.reset();
            m_busy = true;
            lock.unlock();
            m_changed.notify_all();
            std::exception_ptr error;
            try {
                m_out.writeLine(block);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            m_busy = false;
            m_error = error;
            lock.unlock();
            m_changed.notify_all();
            if (error)
                return;
        }
    }

    Target& m_out;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<QString> m_waiting;
    bool m_busy = false;
    bool m_closing = false;
    std::exception_ptr m_error;
    std::thread m_thread; // last: starts when the rest is ready
};
