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
        QString kind; // "information", "error", "confirm", "open", "save", "font", "login", "date"
        QString text; // message text, or the dialog's title
        QString caption;
        FileDialog file; // for file dialogs
        bool defaultNo = false; // a confirmation whose default button is No
    };
    QList<Shown> shown;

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
};
