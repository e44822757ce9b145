// Linked into a second copy of a benchmark to show what the disk syncs of a file replace cost:
// the same program with fsync and fdatasync doing nothing, as the writers were before they synced.
extern "C" int fsync(int) {
    return 0;
}
extern "C" int fdatasync(int) {
    return 0;
}
