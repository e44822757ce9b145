#pragma once

#include <QObject>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// Qt is not exception-safe: no exception may cross a Qt frame. Every handler that lets errors
// escape is connected through guarded(), which hands the error to the application-wide reporter.
using ErrorReporter = std::function<void(QObject* sender, std::exception_ptr error)>;

void setErrorReporter(ErrorReporter reporter);
// Hands an escaped error to the installed reporter; never throws.
void reportEscapedError(QObject* sender, std::exception_ptr error) noexcept;

// Wraps a handler: runs it, and reports anything it throws.
template <typename F>
auto guarded(QObject* sender, F&& handler) {
    return [sender, h = std::forward<F>(handler)](auto&&... args) mutable {
        try {
            // Qt passes signal arguments the handler may not want (clicked(bool) ...).
            if constexpr (std::is_invocable_v<F&, decltype(args)...>)
                h(std::forward<decltype(args)>(args)...);
            else
                h();
        } catch (...) {
            reportEscapedError(sender, std::current_exception());
        }
    };
}
