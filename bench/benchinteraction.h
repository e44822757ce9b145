// Dialogs of a benchmark run, answered without a user: every question gets "no" (or the given
// message-dialog answer), every chooser is cancelled, and texts go to the terminal.
#pragma once

#include "common/interaction.h"

#include <cstdio>

namespace bench {

class SilentInteraction : public Interaction {
public:
    explicit SilentInteraction(int messageDialogAnswer) : m_messageDialogAnswer(messageDialogAnswer) {}

    void information(const QString&, const QString&) override {}
    void error(const QString& text, const QString&) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    bool confirm(const QString&, const QString&) override { return false; }
    std::optional<QString> openFile(const FileDialog&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileDialog&) override { return std::nullopt; }
    std::optional<QString> chooseFont(const QString&) override { return std::nullopt; }
    bool login(const QString&, QString&, QString&) override { return false; }
    std::optional<QDate> pickDate(const QDate&) override { return std::nullopt; }
    int messageDialog(const QString&, int, const QStringList&) override { return m_messageDialogAnswer; }
    std::optional<SaveChoice> saveFileFiltered(const FileDialog&, int) override { return std::nullopt; }
    bool printDialog(QPrinter&) override { return false; }
    void printPreview(QPrinter&, const QString&, const std::function<void(QPrinter&)>&) override {}

private:
    int m_messageDialogAnswer;
};

} // namespace bench
