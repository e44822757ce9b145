#pragma once

#include "common/interaction.h"

#include <QQueue>
#include <QStringList>

// The scripted stand-in for the dialogs: answers come from queues (an empty queue answers
// "cancel" / "no"), and everything shown is recorded. Installs itself while it lives.
class FakeInteraction : public Interaction {
public:
    FakeInteraction();
    ~FakeInteraction() override;

    struct Shown {
        QString kind; // "information", "error", "confirm", "open", "save", "font", "login", "date", "message",
                      // "print", "preview"
        QString text; // message text, or the dialog's title
        QString caption;
        FileDialog file; // for file dialogs
        bool defaultNo = false; // a confirmation whose default button is No
    };
    QList<Shown> shown;
    QList<QStringList> messageButtons; // the buttons of each message dialog, in order
    QList<int> filterIndexes;          // the filter each filtered save dialog started on

    QQueue<bool> confirmAnswers;
    QQueue<std::optional<QString>> fileAnswers; // open and save dialogs
    QQueue<std::optional<QString>> fontAnswers;
    struct Login {
        bool ok;
        QString user;
        QString password;
    };
    QQueue<Login> loginAnswers;
    QQueue<std::optional<QDate>> dateAnswers;
    QQueue<int> messageAnswers; // an empty queue answers 0, as closing the dialog does
    // Filtered save dialogs answer from fileAnswers, with the filter they started on unless
    // filterAnswers holds one.
    QQueue<int> filterAnswers;
    QQueue<bool> printDialogAnswers;
    // What the print preview does with the printer and the painting (tests print to PDF here);
    // without it the preview only records its title.
    std::function<void(QPrinter&, const std::function<void(QPrinter&)>&)> onPrintPreview;

    QStringList texts(const QString& kind) const;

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
