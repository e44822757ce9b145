/*
 * Keeps one process-wide error handler and passes escaped errors to it, logging a warning instead
 * when none is installed.
 */
#include "common/guard.h"

#include <QDebug>

namespace {
ErrorReporter& reporter() {
    static ErrorReporter r;
    return r;
}
} // namespace

void setErrorReporter(ErrorReporter r) { reporter() = std::move(r); }

void reportEscapedError(QObject* sender, std::exception_ptr error) noexcept {
    try {
        if (reporter()) {
            reporter()(sender, error);
            return;
        }
        // Rethrowing recovers the error's type for the clauses below, which also catch whatever
        // the reporter itself throws.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        qWarning("Unreported error: %s", e.what());
    } catch (...) {
        qWarning("Unreported error of unknown kind");
    }
}
