#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QPrinter;

// Every modal interaction with the user goes through this one interface: the program shows
// real Qt dialogs (QtInteraction), tests install a scripted fake that answers from a queue and
// records what was shown.
class Interaction {
public:
    virtual ~Interaction() = default;

    // A plain information box with an OK button.
    virtual void information(const QString& text, const QString& caption = QString()) = 0;
    // The platform's error box.
    virtual void error(const QString& text, const QString& caption = QString()) = 0;
    // The platform's confirmation box (Yes / No); true for Yes.
    virtual bool confirm(const QString& text, const QString& caption = QString()) = 0;
    // The same box with No as the default button, for steps that are hard to undo.
    virtual bool confirmDefaultNo(const QString& text, const QString& caption = QString()) {
        return confirm(text, caption);
    }

    struct FileDialog {
        QString title;
        QString filter;           // "Description (*.EXT)|*.EXT|..." pairs; matched without regard to case
        QString defaultExtension; // added to a typed name without extension, e.g. "SQL"
        QString fileName;         // initial file name or folder
        bool overwritePrompt = true; // save dialogs: ask before replacing a file
    };
    // The chosen path, or nothing when cancelled.
    virtual std::optional<QString> openFile(const FileDialog& options) = 0;
    virtual std::optional<QString> saveFile(const FileDialog& options) = 0;

    // Font dialog; fonts travel as QFont::toString() descriptions. Nothing when cancelled.
    virtual std::optional<QString> chooseFont(const QString& initialFont) = 0;

    // The login dialog ("Database Login"): user name and password for a database. False when cancelled.
    virtual bool login(const QString& databaseName, QString& user, QString& password) = 0;

    // The date picker. Nothing when cancelled.
    virtual std::optional<QDate> pickDate(const QDate& initial) = 0;

    // The message dialog with the caller's buttons (never empty here): the index of the button
    // pressed; closing it any other way answers 0.
    virtual int messageDialog(const QString& text, int kind, const QStringList& buttons) = 0;

    // A save dialog that starts on the 1-based filter filterIndex of options.filter and tells
    // which filter the user ended on (0 when it was none of them, such as "All files").
    struct SaveChoice {
        QString fileName;
        int filterIndex = 0;
    };
    virtual std::optional<SaveChoice> saveFileFiltered(const FileDialog& options, int filterIndex) = 0;

    // The print dialog on a printer the caller keeps; false when cancelled.
    virtual bool printDialog(QPrinter& printer) = 0;
    // The print preview of what paint draws on the printer; returns when the preview is closed.
    virtual void printPreview(QPrinter& printer, const QString& title, const std::function<void(QPrinter&)>& paint) = 0;
};

// The installed interaction (the program installs QtInteraction at start, tests their fake).
Interaction& ui();
void setInteraction(Interaction* interaction);
