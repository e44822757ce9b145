#pragma once

#include "common/interaction.h"

class QWidget;

// The interaction seam with real Qt dialogs, parented to the active window.
class QtInteraction : public Interaction {
public:
    void information(const QString& text, const QString& caption) override;
    void error(const QString& text, const QString& caption) override;
    bool confirm(const QString& text, const QString& caption) override;
    bool confirmDefaultNo(const QString& text, const QString& caption) override;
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

// "Description (*.EXT)|*.EXT|..." as Qt name filters, followed by "All files (*)" so any file
// can be picked. A filter for *.GDB also offers *.FDB. (The dialog matches without regard to case.)
QStringList qtNameFilters(const QString& filter);

// Where a file dialog starts: a bare or empty file name goes into the folder the last dialog of
// this run was confirmed in; an absolute path stays as it is.
QString dialogStartPath(const QString& fileName, const QString& lastFolder);
