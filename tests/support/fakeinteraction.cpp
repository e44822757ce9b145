/*
 * Answers the program's dialogs from queues a test fills beforehand, without showing anything.
 * Each call first appends a record to shown and then takes its answer, so a dialog that gets no
 * scripted answer is still recorded. Answers are used up in the order the dialogs appear, and the
 * open, save and filtered save dialogs share one queue of file names.
 */
#include "fakeinteraction.h"

#include "common/msg.h"

// The destructor clears the installed interaction instead of restoring an earlier one, so two of
// these should not overlap in one test.
FakeInteraction::FakeInteraction() { setInteraction(this); }
FakeInteraction::~FakeInteraction() { setInteraction(nullptr); }

QStringList FakeInteraction::texts(const QString& kind) const {
    QStringList out;
    for (const auto& s : shown)
        if (s.kind == kind)
            out << s.text;
    return out;
}

void FakeInteraction::information(const QString& text, const QString& caption) {
    shown.push_back({QStringLiteral("information"), text, caption, {}});
}

void FakeInteraction::error(const QString& text, const QString& caption) {
    shown.push_back({QStringLiteral("error"), text, caption, {}});
}

bool FakeInteraction::confirm(const QString& text, const QString& caption) {
    shown.push_back({QStringLiteral("confirm"), text, caption, {}});
    return confirmAnswers.isEmpty() ? false : confirmAnswers.dequeue();
}

// confirm has just appended the record, so last() is this question. Its kind stays "confirm", and
// texts("confirm") lists it with the ordinary ones.
bool FakeInteraction::confirmDefaultNo(const QString& text, const QString& caption) {
    const bool answer = confirm(text, caption);
    shown.last().defaultNo = true;
    return answer;
}

std::optional<QString> FakeInteraction::openFile(const FileDialog& options) {
    shown.push_back({QStringLiteral("open"), options.title, {}, options});
    // A queued nullopt cancels this dialog while later ones still get their answers; an empty
    // queue cancels them all.
    return fileAnswers.isEmpty() ? std::nullopt : fileAnswers.dequeue();
}

std::optional<QString> FakeInteraction::saveFile(const FileDialog& options) {
    shown.push_back({QStringLiteral("save"), options.title, {}, options});
    return fileAnswers.isEmpty() ? std::nullopt : fileAnswers.dequeue();
}

std::optional<QString> FakeInteraction::chooseFont(const QString& initialFont) {
    shown.push_back({QStringLiteral("font"), initialFont, {}, {}});
    return fontAnswers.isEmpty() ? std::nullopt : fontAnswers.dequeue();
}

bool FakeInteraction::login(const QString& databaseName, QString& user, QString& password) {
    // The caption holds the user name as it was passed in, so it has to be recorded before the
    // answer overwrites it. On a refused login user and password stay untouched.
    shown.push_back({QStringLiteral("login"), databaseName, user, {}});
    if (loginAnswers.isEmpty())
        return false;
    const Login l = loginAnswers.dequeue();
    if (l.ok) {
        user = l.user;
        password = l.password;
    }
    return l.ok;
}

std::optional<QDate> FakeInteraction::pickDate(const QDate& initial) {
    shown.push_back({QStringLiteral("date"), initial.toString(Qt::ISODate), {}, {}});
    return dateAnswers.isEmpty() ? std::nullopt : dateAnswers.dequeue();
}

int FakeInteraction::messageDialog(const QString& text, int kind, const QStringList& buttons) {
    shown.push_back({QStringLiteral("message"), text, msgCaption(kind), {}});
    messageButtons.push_back(buttons);
    return messageAnswers.isEmpty() ? 0 : messageAnswers.dequeue();
}

std::optional<Interaction::SaveChoice> FakeInteraction::saveFileFiltered(const FileDialog& options, int filterIndex) {
    shown.push_back({QStringLiteral("save"), options.title, {}, options});
    filterIndexes.push_back(filterIndex);
    const std::optional<QString> name = fileAnswers.isEmpty() ? std::nullopt : fileAnswers.dequeue();
    // Taken before the cancel check, so a cancelled dialog uses up a filter answer too. With file
    // answers nullopt, "a.csv" and filter answers 2, 3, the second dialog returns "a.csv" with 3.
    const int chosen = filterAnswers.isEmpty() ? filterIndex : filterAnswers.dequeue();
    if (!name)
        return std::nullopt;
    return SaveChoice{*name, chosen};
}

bool FakeInteraction::printDialog(QPrinter&) {
    shown.push_back({QStringLiteral("print"), {}, {}, {}});
    return printDialogAnswers.isEmpty() ? false : printDialogAnswers.dequeue();
}

void FakeInteraction::printPreview(QPrinter& printer, const QString& title, const std::function<void(QPrinter&)>& paint) {
    shown.push_back({QStringLiteral("preview"), title, {}, {}});
    // The callback decides whether paint runs at all; without one nothing is painted.
    if (onPrintPreview)
        onPrintPreview(printer, paint);
}
