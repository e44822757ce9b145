// What every fuzz target shares: the sanitizer settings it runs with and its work files.

#include "fuzzenv.h"

#include <QDir>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

// Qt from the system is built without frame pointers. ASan's fast unwinder, walking through it
// at every allocation, takes stray stack words for return addresses, and every such made-up
// stack is kept for the rest of the run: about 1 KB a run, a gigabyte of resident memory in a
// long run, and no leak to report. Two frames stay exact and still name the allocating call;
// the accurate unwinder costs two thirds of the speed. For the full allocation stacks of a
// finding, run its input again with ASAN_OPTIONS=malloc_context_size=30:fast_unwind_on_malloc=0
// (the environment overrides these defaults).
extern "C" const char* __asan_default_options() {
    return "malloc_context_size=2";
}

namespace {
std::vector<std::string>& workPaths() {
    static std::vector<std::string> paths;
    return paths;
}

void removeWorkPaths() {
    for (const std::string& p : workPaths()) {
        std::error_code ignored; // a file already gone is what we wanted
        std::filesystem::remove_all(p, ignored);
    }
}
} // namespace

QString fuzzWorkPath(const QString& name) {
    const QString base =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    const QString path = QStringLiteral("%1/velmor_fuzz_%2_%3").arg(base).arg(getpid()).arg(name);
    if (workPaths().empty())
        std::atexit(removeWorkPaths);
    workPaths().push_back(QFile::encodeName(path).toStdString());
    return path;
}
