/*
 * Maps a job's outcome to the process exit code and supplies the help text describing those codes.
 * exitCodeOf() sorts a captured exception by type, and engine errors are further split into an
 * unreachable database and a failed statement.
 */
#include "cli/clierror.h"

#include "engine/engineerror.h"
#include "engine/errormap.h"
#include "engine/fileerror.h"
#include "exec/scriptsteps.h"

#include <QCoreApplication>

QString exitCodeHelp() {
    return QCoreApplication::translate(
        "velmor-cli", "exit codes: 0 done; 1 the job ran and something in it failed or differed (a bad\n"
                      "statement, a refused value, rows that failed, differences); 2 bad command line;\n"
                      "3 a database could not be reached, or a file could not be read or written\n");
}

namespace {
bool unreachable(const EngineError& e) {
    // One matching entry is enough, wherever it stands in the error's list.
    for (const auto& entry : e.entries()) {
        for (const EngineCondition c :
             {EngineCondition::LostConnection, EngineCondition::NotConnected, EngineCondition::UnknownAlias,
              EngineCondition::UnknownDriver, EngineCondition::InvalidFile})
            if (entry.engineCode == engineCodeFor(c))
                return true;
    }
    return false;
}
} // namespace

int exitCodeOf(std::exception_ptr error) {
    // Must come first, since rethrowing a null exception_ptr is undefined.
    if (!error)
        return ExitOk;
    try {
        // Rethrowing recovers the type; handlers are tried in order, so derived types must precede
        // their bases.
        std::rethrow_exception(error);
    } catch (const CliError& e) {
        return e.exitCode();
    } catch (const FileError&) {
        return ExitError;
    } catch (const EngineError& e) {
        return unreachable(e) || ScriptSteps::connectionLost(error) ? ExitError : ExitFailed;
    } catch (const AppError&) {
        return ExitFailed;
    } catch (...) {
        // Memory or the system failed us: nothing the job itself did.
        return ExitError;
    }
}
