#pragma once

#include <cstddef>
#include <memory>

// Brings pages of fresh anonymous memory in on a background thread, ahead of a writer that is
// about to fill them, so that the cost of the first touch (zeroing, and on some hypervisors a
// trap to the host for every page) is paid on another core while the writer goes on. The writer
// never waits for it: a page it reaches first is brought in by its own fault as usual.
//
// Each owner of memory holds an Owner; before that memory is unmapped, the owner's cancel() waits
// for the stretch being worked on and drops the rest of its queue.
namespace pagepopulator {

class Owner {
public:
    Owner();
    ~Owner() { cancel(); }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

    // Asks for [begin, begin + size) to be brought in; pages already there stay as they are.
    void populate(char* begin, size_t size);
    // No stretch of this owner is touched after this returns.
    void cancel();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace pagepopulator
