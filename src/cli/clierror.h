#pragma once

#include <QString>
#include <stdexcept>

// Exit codes of velmor-cli.
enum CliExit : int {
    ExitOk = 0,
    ExitFailed = 1, // statements failed, or the structures differ
    ExitUsage = 2,  // the command line cannot be used
    ExitError = 3,  // a database or a file could not be reached
};

// An error that ends the command with one line on stderr and the given exit code.
class CliError : public std::runtime_error {
public:
    CliError(int exitCode, const QString& message)
        : std::runtime_error(message.toStdString()), m_exitCode(exitCode), m_message(message) {}
    int exitCode() const { return m_exitCode; }
    const QString& message() const { return m_message; }

private:
    int m_exitCode;
    QString m_message;
};
