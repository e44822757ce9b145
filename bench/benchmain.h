// How the benchmark programs take their command line: the command named by the first argument
// runs, a failure is printed (exit code 1), anything else prints the usage (exit code 2).
#pragma once

#include "engine/engineerror.h"

#include <QStringList>
#include <cstdio>
#include <exception>
#include <functional>
#include <vector>

namespace bench {

struct Command {
    const char* name;
    int minArgs;                                     // the arguments it needs after its name
    std::function<int(const QStringList& args)> run; // args: the whole command line
};

inline int runCommand(const QStringList& args, const std::vector<Command>& commands, const char* usage) {
    try {
        for (const Command& c : commands)
            if (args.size() >= 2 + c.minArgs && args[1] == QLatin1String(c.name))
                return c.run(args);
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: %s %s\n", qPrintable(args.value(0)), usage);
    return 2;
}

} // namespace bench
