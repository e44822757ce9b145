#pragma once

#include "engine/pagepopulator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Where one column of a result store keeps its values: a few large blocks handed out in order.
// Fresh memory costs a page fault for every page on first touch (far more under some
// hypervisors, where each one is a trap to the host); a big result would take tens of thousands
// of them. Blocks of 2 MiB and more are aligned for huge pages and ask for them, so such a block
// is faulted in 2 MiB at a time; small results stay in small blocks and touch only what they use.
//
// Nothing handed out moves or is given back until the whole memory is recycled or dropped, so a
// reader on another thread may keep using what it found while the writer goes on.
class StoreMemory {
public:
    StoreMemory() = default;
    ~StoreMemory();
    StoreMemory(const StoreMemory&) = delete;
    StoreMemory& operator=(const StoreMemory&) = delete;

    // n bytes aligned to 64, not cleared.
    char* take(size_t n);

    // Room for values that grow while they are written (one chunk's text bytes): the rest of the
    // current block, or a new block when less than `atLeast` bytes are left there. Nothing else is
    // taken until the room is closed, so it can grow in place up to its capacity.
    struct Room {
        char* begin;
        size_t capacity;
    };
    Room openRoom(size_t atLeast);
    // The open room is too small: a new one of at least `atLeast` bytes, with the `used` bytes at
    // its start copied over. The old bytes stay where they were for readers that still use them.
    Room growRoom(const char* begin, size_t used, size_t atLeast);
    // Ends the open room after its first `used` bytes; the rest of it goes back to the block.
    void closeRoom(const char* begin, size_t used);

    // The writer has written up to `at` in what was handed out last: in a large block, the pages
    // a little further on are brought in on another thread before it gets there.
    void reached(const char* at) {
        if (reinterpret_cast<uintptr_t>(at) > m_nextAhead)
            populateAhead(at);
    }

    // The writer has stopped (for now) after `writtenEnd` in the room it has open, or after what
    // it took (nullptr): whole huge pages brought in ahead of it and not written are given back.
    // Writing may go on afterwards.
    void releaseAhead(const char* writtenEnd);

    // Everything handed out is given up at once; the blocks stay for the values that come next.
    void recycle();

private:
    struct Block {
        char* base;
        size_t size;
        size_t used;
        size_t ready; // bytes from the start brought in, or asked to be
        size_t asked; // of those, the end of what the populating thread was asked for (0: none)
    };
    size_t nextBlockSize(size_t atLeast) const;
    Block& newBlock(size_t atLeast);
    Block& startBlock(Block b);
    void populateAhead(const char* at);
    void prepareNextBlock();

    pagepopulator::Owner m_populator;
    // In the block being filled, the next stretch is asked for once the writer passes this
    // (never, when the block is all asked for and the next one prepared).
    uintptr_t m_nextAhead = UINTPTR_MAX;
    bool m_nextPrepared = false;
    std::vector<Block> m_blocks; // in use, the last one being filled
    std::vector<Block> m_spare;  // recycled or prepared, to be filled before anything is mapped
    size_t m_mapped = 0;         // bytes of all blocks, which sizes the next new one
};
