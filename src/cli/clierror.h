#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

// Exit codes of velmor-cli, the same rule for every command, so a cron job can tell a dead server
// from a bad statement.
enum CliExit : int {
    ExitOk = 0,
    ExitFailed = 1, // the job ran and something in it failed or differed: a bad statement, a refused
                    // value, rows that failed, differences found
    ExitUsage = 2,  // the command line cannot be used
    ExitError = 3,  // a database could not be reached, or a file could not be read or written
};

// The text of the rule, for --help and the README.
QString exitCodeHelp();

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

// The exit code of an error that ends a command: a CliError's own; a file that cannot be read or
// written, a database that cannot be reached or whose connection broke, an unknown alias or
// driver, a damaged table file: ExitError; any other error of ours (a server's SQL error, a
// refused or unconvertible value, a key violation): ExitFailed.
int exitCodeOf(std::exception_ptr error);
