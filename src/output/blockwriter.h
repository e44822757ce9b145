#pragma once

#include "common/textfile.h"

#include <QString>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

// Writes blocks of lines (joined by LF) to a text file on a thread of its own, so the next rows
// are formatted while the last ones are encoded and written. One block waits at most.
class BlockWriter {
public:
    explicit BlockWriter(TextFileWriter& out) : m_out(out), m_thread([this] { run(); }) {}
    ~BlockWriter() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_waiting.reset();
            m_closing = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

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

    TextFileWriter& m_out;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<QString> m_waiting;
    bool m_busy = false;
    bool m_closing = false;
    std::exception_ptr m_error;
    std::thread m_thread; // last: starts when the rest is ready
};
