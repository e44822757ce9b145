#pragma once

#include "common/interaction.h"

class QWidget;

// The interaction seam with real Qt dialogs, parented to the active window.
class QtInteraction : public Interaction {
public:
    void information(const QString& text, const QString& caption) override;
    void error(const QString& text, const QString& caption) override;
    bool confirm(const QString& text, const QString& caption) override;
    std::optional<QString> openFile(const FileDialog& options) override;
    std::optional<QString> saveFile(const FileDialog& options) override;
    std::optional<QString> chooseFont(const QString& initialFont) override;
    bool login(const QString& databaseName, QString& user, QString& password) override;
    std::optional<QDate> pickDate(const QDate& initial) override;
    int messageDialog(const QString& text, int kind, const QStringList& buttons) override;
    std::optional<SaveChoice> saveFileFiltered(const FileDialog& options, int filterIndex) override;
    bool printDialog(QPrinter& printer) override;
    void printPreview(QPrinter& printer, const QString& title, const std::function<void(QPrinter&)>& paint) override;
};

// "Description (*.EXT)|*.EXT|..." as Qt name filters, each followed by "All files (*)" so any
// file can be picked (Linux file names differ in letter case).
QStringList qtNameFilters(const QString& filter);
