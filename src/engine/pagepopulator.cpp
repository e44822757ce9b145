#include "engine/pagepopulator.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <sys/mman.h>
#include <thread>

namespace pagepopulator {

struct Owner::State {
    std::mutex mutex;
    std::condition_variable idle;
    int pending = 0; // queued or being worked on
    bool cancelled = false;
};

namespace {
struct Job {
    std::shared_ptr<Owner::State> owner;
    char* begin;
    size_t size;
};

// One thread for the whole program; it lives until the program ends.
class Worker {
public:
    static Worker& instance() {
        static Worker* worker = new Worker; // never destroyed: its thread may still be waiting
        return *worker;
    }
    void add(Job job) {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

private:
    Worker() { std::thread([this] { run(); }).detach(); }
    [[noreturn]] void run() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_jobs.empty(); });
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            bool cancelled;
            {
                std::lock_guard lock(job.owner->mutex);
                cancelled = job.owner->cancelled;
            }
            // The owner waits in cancel() until this job is counted off, so the memory stays
            // mapped while it is worked on.
#ifdef MADV_POPULATE_WRITE
            if (!cancelled)
                madvise(job.begin, job.size, MADV_POPULATE_WRITE);
#endif
            {
                std::lock_guard lock(job.owner->mutex);
                --job.owner->pending;
            }
            job.owner->idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
};
} // namespace

Owner::Owner() : m_state(std::make_shared<State>()) {}

void Owner::populate(char* begin, size_t size) {
#ifdef MADV_POPULATE_WRITE
    if (size == 0)
        return;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->cancelled = false;
        ++m_state->pending;
    }
    Worker::instance().add(Job{m_state, begin, size});
#else
    // The system cannot bring pages in on request: they come by fault as before.
    (void)begin;
    (void)size;
#endif
}

void Owner::cancel() {
    std::unique_lock lock(m_state->mutex);
    if (m_state->pending == 0)
        return;
    m_state->cancelled = true;
    m_state->idle.wait(lock, [this] { return m_state->pending == 0; });
}

} // namespace pagepopulator
