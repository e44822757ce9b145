#include "engine/storememory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <sys/mman.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMOR_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELMOR_ASAN 1
#endif
#ifdef VELMOR_ASAN
#include <sanitizer/asan_interface.h>
// What is not handed out yet may not be read or written: the sanitizer sees overruns within a block.
#define VELMOR_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VELMOR_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VELMOR_POISON(p, n) ((void)(p), (void)(n))
#define VELMOR_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {
constexpr size_t hugePage = size_t(2) << 20;
constexpr size_t smallestBlock = size_t(256) << 10;
constexpr size_t largestBlock = size_t(32) << 20; // unless one request needs more
constexpr size_t granule = 64;

size_t roundUp(size_t n, size_t to) {
    return (n + to - 1) / to * to;
}

// Anonymous memory of `size` bytes; from 2 MiB on, aligned to 2 MiB and asked to come in huge
// pages (where the system does not give them, it comes page by page as before).
char* mapBlock(size_t size) {
    const bool huge = size >= hugePage;
    const size_t extra = huge ? hugePage : 0;
    void* p = mmap(nullptr, size + extra, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    char* base = static_cast<char*>(p);
    if (huge) {
        const auto at = reinterpret_cast<uintptr_t>(base);
        char* aligned = base + (roundUp(at, hugePage) - at);
        if (aligned > base)
            munmap(base, size_t(aligned - base));
        const size_t after = size_t(base + size + extra - (aligned + size));
        if (after)
            munmap(aligned + size, after);
        base = aligned;
#ifdef MADV_HUGEPAGE
        madvise(base, size, MADV_HUGEPAGE);
#endif
    }
    VELMOR_POISON(base, size);
    return base;
}

// The sanitizer keeps its marks on an address range after munmap; the next mapping there
// (a library's own allocation) would then be reported as a use of poisoned memory.
void unmapBlock(char* base, size_t size) {
    VELMOR_UNPOISON(base, size);
    munmap(base, size);
}

// How far ahead of the writer pages are asked for, and in what steps: one huge page in a block
// of huge pages, 64 KiB in a small one.
size_t stepFor(size_t blockSize) {
    return blockSize >= hugePage ? hugePage : size_t(64) << 10;
}
} // namespace

StoreMemory::~StoreMemory() {
    m_populator.cancel();
    for (const Block& b : m_blocks)
        unmapBlock(b.base, b.size);
    for (const Block& b : m_spare)
        unmapBlock(b.base, b.size);
}

// Each new block about as big as all before it: a few blocks for any result.
size_t StoreMemory::nextBlockSize(size_t atLeast) const {
    const size_t size = std::max(roundUp(atLeast, granule), std::clamp(m_mapped, smallestBlock, largestBlock));
    return roundUp(size, size >= hugePage ? hugePage : size_t(64) << 10);
}

StoreMemory::Block& StoreMemory::newBlock(size_t atLeast) {
    // A recycled or prepared block that is big enough is filled first: some of its pages are
    // already there.
    for (auto it = m_spare.begin(); it != m_spare.end(); ++it) {
        if (it->size >= atLeast) {
            const Block b = *it;
            m_spare.erase(it);
            return startBlock(b);
        }
    }
    const size_t size = nextBlockSize(atLeast);
    const bool first = m_mapped == 0;
    Block b{mapBlock(size), size, 0, 0, 0};
    m_mapped += size;
    // The writer faults in the first stretch itself. A column's first block is left at that:
    // most results are small, and bringing pages in for them would only cost.
    b.ready = first ? size : std::min(size, stepFor(size));
    return startBlock(b);
}

StoreMemory::Block& StoreMemory::startBlock(Block b) {
    b.used = 0;
    m_blocks.push_back(b);
    m_nextPrepared = false;
    m_nextAhead = reinterpret_cast<uintptr_t>(b.base);
    return m_blocks.back();
}

// Keeps one stretch asked for beyond the one the writer is in: enough for the other thread to
// stay ahead, and little brought in for nothing when the values end. In the last stretch of a
// large block, the next block is prepared the same way.
void StoreMemory::populateAhead(const char* at) {
    if (m_blocks.empty())
        return;
    Block& b = m_blocks.back();
    const size_t step = stepFor(b.size);
    const size_t reached = size_t(at - b.base);
    while (b.ready < b.size && reached + step > b.ready) {
        const size_t n = std::min(step, b.size - b.ready);
        m_populator.populate(b.base + b.ready, n);
        b.ready += n;
        b.asked = b.ready;
    }
    if (b.ready < b.size) {
        m_nextAhead = reinterpret_cast<uintptr_t>(b.base + b.ready - step);
        return;
    }
    m_nextAhead = UINTPTR_MAX;
    // Spare blocks already have their pages.
    if (m_nextPrepared || !m_spare.empty() || b.size < hugePage)
        return;
    if (reached + step > b.size)
        prepareNextBlock();
    else
        m_nextAhead = reinterpret_cast<uintptr_t>(b.base + b.size - step);
}

void StoreMemory::prepareNextBlock() {
    m_nextPrepared = true;
    const size_t size = nextBlockSize(0);
    const size_t first = std::min(size, stepFor(size));
    Block next{mapBlock(size), size, 0, first, first};
    m_mapped += size;
    m_spare.insert(m_spare.begin(), next);
    m_populator.populate(next.base, first);
}

void StoreMemory::releaseAhead(const char* writtenEnd) {
    if (m_blocks.empty())
        return;
    Block& b = m_blocks.back();
    const char* end = std::max<const char*>(b.base + b.used, writtenEnd ? writtenEnd : b.base);
    const size_t from = roundUp(size_t(end - b.base), stepFor(b.size));
    const bool unwritten = from < b.asked;
    if (!unwritten && !m_nextPrepared)
        return; // nothing was brought in for the writer that it did not use
    m_populator.cancel();
    if (unwritten) {
        madvise(b.base + from, b.asked - from, MADV_DONTNEED);
        b.ready = b.asked = from;
        m_nextAhead = reinterpret_cast<uintptr_t>(b.base + from - std::min(from, stepFor(b.size)));
    }
    // A block prepared for values that did not come.
    if (m_nextPrepared) {
        const Block next = m_spare.front();
        m_spare.erase(m_spare.begin());
        unmapBlock(next.base, next.size);
        m_mapped -= next.size;
        m_nextPrepared = false;
    }
}

char* StoreMemory::take(size_t n) {
    n = roundUp(std::max<size_t>(n, 1), granule);
    Block* b = m_blocks.empty() ? nullptr : &m_blocks.back();
    if (!b || b->size - b->used < n)
        b = &newBlock(n);
    char* p = b->base + b->used;
    b->used += n;
    VELMOR_UNPOISON(p, n);
    reached(p + n);
    return p;
}

StoreMemory::Room StoreMemory::openRoom(size_t atLeast) {
    atLeast = std::max(atLeast, granule);
    Block* b = m_blocks.empty() ? nullptr : &m_blocks.back();
    if (!b || b->size - b->used < atLeast)
        b = &newBlock(atLeast);
    const size_t capacity = b->size - b->used;
    VELMOR_UNPOISON(b->base + b->used, capacity);
    return Room{b->base + b->used, capacity};
}

StoreMemory::Room StoreMemory::growRoom(const char* begin, size_t used, size_t atLeast) {
    Block& old = m_blocks.back();
    VELMOR_POISON(begin + used, old.base + old.size - (begin + used));
    old.used = old.size; // the old room is left as it is
    Block& b = newBlock(std::max(atLeast, used));
    VELMOR_UNPOISON(b.base, b.size);
    if (used)
        std::memcpy(b.base, begin, used);
    return Room{b.base, b.size};
}

void StoreMemory::closeRoom(const char* begin, size_t used) {
    Block& b = m_blocks.back();
    const size_t end = roundUp(size_t(begin - b.base) + used, granule);
    b.used = std::min(end, b.size);
    VELMOR_POISON(b.base + b.used, b.size - b.used);
}

void StoreMemory::recycle() {
    for (Block& b : m_blocks) {
        b.used = 0;
        b.ready = b.size; // written once: its pages are there, or come by fault as before
        b.asked = 0;
        VELMOR_POISON(b.base, b.size);
    }
    m_spare.insert(m_spare.begin(), m_blocks.begin(), m_blocks.end());
    m_blocks.clear();
    m_nextPrepared = false;
    m_nextAhead = UINTPTR_MAX;
}
