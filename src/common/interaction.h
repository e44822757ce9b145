#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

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
};

// The installed interaction (the program installs QtInteraction at start, tests their fake).
Interaction& ui();
void setInteraction(Interaction* interaction);
