#pragma once

#include "common/interaction.h"
#include "exec/executor.h"

#include <QString>
#include <QStringList>

// How much the command tells on stderr.
enum class Verbosity { Quiet, Normal, Verbose };

// Lines on stderr (UTF-8), each on its own line.
void printErr(const QString& text);

// The dialogs of the program's operations, answered without a person: messages go to stderr,
// questions are answered "no", file and login dialogs are cancelled. A command line never
// waits for input.
class ConsoleInteraction : public Interaction {
public:
    explicit ConsoleInteraction(Verbosity verbosity) : m_verbosity(verbosity) {}
    void information(const QString& text, const QString& caption) override;
    void error(const QString& text, const QString& caption) override;
    bool confirm(const QString& text, const QString& caption) override;
    std::optional<QString> openFile(const FileDialog&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileDialog&) override { return std::nullopt; }
    std::optional<QString> chooseFont(const QString&) override { return std::nullopt; }
    bool login(const QString&, QString&, QString&) override { return false; }
    std::optional<QDate> pickDate(const QDate&) override { return std::nullopt; }
    // The message dialog: the text on stderr, the answer the dialog gives when closed (0).
    int messageDialog(const QString& text, int kind, const QStringList& buttons) override;
    std::optional<SaveChoice> saveFileFiltered(const FileDialog&, int) override { return std::nullopt; }
    bool printDialog(QPrinter&) override { return false; }
    void printPreview(QPrinter&, const QString&, const std::function<void(QPrinter&)>&) override {}

private:
    Verbosity m_verbosity;
};

// The executor's logs and counters on stderr: failed statements with their error reports always
// (unless quiet), executed statements when verbose.
class ConsoleExecutorSink : public ExecutorSink {
public:
    explicit ConsoleExecutorSink(Verbosity verbosity) : m_verbosity(verbosity) {}
    void clearArchive() override {}
    void appendArchive(const QStringList& lines) override;
    void clearErrorLog() override {}
    void appendErrorLog(const QStringList& lines) override;
    void showResultPage(int) override {}
    void setRowsAffected(const QString&) override {}
    void showCounters(const CommandCounters& counters) override { m_counters = counters; }
    void progressStart(int, int) override {}
    void progressSet(int) override {}
    void progressEnd() override {}
    void processEvents() override {}
    void waiting() override {}
    QStringList reportError(std::exception_ptr error) override;
    void selectOpened() override {}
    void queryClosed() override {}

    const CommandCounters& counters() const { return m_counters; }

private:
    Verbosity m_verbosity;
    CommandCounters m_counters;
};
