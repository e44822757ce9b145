/*
 * Answers each interaction call with a modal Qt dialog that is gone when the call returns. The
 * file dialogs share setupFileDialog(), which turns the caller's options into Qt's filters, suffix
 * and start path; the calling method then sets open or save mode. openFile() and saveFile() finish
 * in runFileDialog(), which remembers the confirmed folder for later dialogs of the same run.
 * Where a call can be cancelled, an empty optional or false tells that apart from an answer.
 */
#include "common/qtinteraction.h"

#include "common/msgform.h"
#include "common/getdatum.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QVBoxLayout>

namespace {
// Null when no window of the program is active; the dialog then opens without a parent.
QWidget* parentWindow() { return QApplication::activeWindow(); }

QString captionOr(const QString& caption) {
    return caption.isEmpty() ? QStringLiteral("Velmor") : caption;
}

// The folder the last file dialog of this run was confirmed in.
QString& lastFolder() {
    static QString folder;
    return folder;
}

void setupFileDialog(QFileDialog& d, const Interaction::FileDialog& o) {
    d.setWindowTitle(o.title);
    // Qt's own dialog takes its texts from Qt's translations, so it follows the language the
    // program installed and not the desktop's.
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    const QStringList filters = qtNameFilters(o.filter);
    if (!filters.isEmpty())
        d.setNameFilters(filters);
    if (!o.defaultExtension.isEmpty())
        d.setDefaultSuffix(o.defaultExtension);
    const QString start = dialogStartPath(o.fileName, lastFolder());
    if (start.isEmpty())
        return;
    // A folder is simply opened. Anything else is taken as a file, existing or not:
    // "/data/out.sql" opens "/data" with "out.sql" filled in.
    const QFileInfo fi(start);
    if (fi.isDir()) {
        d.setDirectory(start);
    } else {
        d.setDirectory(fi.absolutePath());
        d.selectFile(start);
    }
}

std::optional<QString> runFileDialog(QFileDialog& d) {
    // A cancelled dialog returns here, before the remembered folder is touched.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = d.selectedFiles().first();
    lastFolder() = QFileInfo(chosen).absolutePath();
    return chosen;
}
} // namespace

QString dialogStartPath(const QString& fileName, const QString& lastFolder) {
    // With "/data" as the last folder, "/tmp/a.sql" stays as it is, "a.sql" becomes "/data/a.sql"
    // and an empty name gives "/data". Before any dialog was confirmed, the name is used
    // unchanged.
    if (lastFolder.isEmpty() || (!fileName.isEmpty() && QFileInfo(fileName).isAbsolute()))
        return fileName;
    if (fileName.isEmpty())
        return lastFolder;
    return QDir(lastFolder).filePath(fileName);
}

// Turns "label|patterns" pairs into Qt's "label (patterns)" entries, in the same order, so that a
// position in the result still names the caller's pair. "Scripts|*.SQL;*.TXT" becomes "Scripts
// (*.SQL *.TXT)".
QStringList qtNameFilters(const QString& filter) {
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts are taken two at a time; a last label without patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i];
        QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        // Firebird databases are mostly named .fdb today; whoever asks for .GDB files means them too.
        const QStringList list = patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // For "Database (*.GDB)|*.GDB" the patterns grow to "*.GDB *.FDB". The label no longer
        // contains them, so its parentheses are rewritten below and it becomes "Database (*.GDB
        // *.FDB)".
        if (list.contains(QStringLiteral("*.GDB"), Qt::CaseInsensitive) &&
            !list.contains(QStringLiteral("*.FDB"), Qt::CaseInsensitive))
            patterns += QStringLiteral(" *.FDB");
        // Qt reads the patterns from the parentheses; the label keeps its own text.
        if (!label.contains(QLatin1Char('(')))
            label += QStringLiteral(" (%1)").arg(patterns);
        else if (!label.contains(patterns))
            label = label.left(label.indexOf(QLatin1Char('('))) + QStringLiteral("(%1)").arg(patterns);
        out << label;
    }
    const QString allFiles = QCoreApplication::translate("Common", "All files (*)");
    // Added at the end, so the caller's positions do not shift. An empty filter gives an empty
    // list, and the dialog then keeps Qt's default.
    if (!out.isEmpty() && !out.contains(allFiles))
        out << allFiles;
    return out;
}

void QtInteraction::information(const QString& text, const QString& caption) {
    QMessageBox::information(parentWindow(), captionOr(caption), text);
}

void QtInteraction::error(const QString& text, const QString& caption) {
    QMessageBox::critical(parentWindow(), captionOr(caption), text);
}

bool QtInteraction::confirm(const QString& text, const QString& caption) {
    // Closing the box with Esc does not return Yes, so it counts as a refusal.
    return QMessageBox::question(parentWindow(), captionOr(caption), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

bool QtInteraction::confirmDefaultNo(const QString& text, const QString& caption) {
    return QMessageBox::question(parentWindow(), captionOr(caption), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> QtInteraction::openFile(const FileDialog& options) {
    QFileDialog d(parentWindow());
    setupFileDialog(d, options);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(d);
}

std::optional<QString> QtInteraction::saveFile(const FileDialog& options) {
    QFileDialog d(parentWindow());
    setupFileDialog(d, options);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    // Qt's option is the negative of the caller's: it switches the question off.
    d.setOption(QFileDialog::DontConfirmOverwrite, !options.overwritePrompt);
    return runFileDialog(d);
}

std::optional<QString> QtInteraction::chooseFont(const QString& initialFont) {
    QFont initial;
    initial.fromString(initialFont);
    bool ok = false;
    // On cancel getFont() still returns a font, the initial one, so only the flag tells a choice
    // from a cancel.
    const QFont f = QFontDialog::getFont(&ok, initial, parentWindow());
    if (!ok)
        return std::nullopt;
    return f.toString();
}

// The user name goes both ways: it fills the field at the start and receives the typed text. The
// password is only handed back; a value passed in is not shown.
bool QtInteraction::login(const QString& databaseName, QString& user, QString& password) {
    QDialog d(parentWindow());
    d.setObjectName(QStringLiteral("LoginDialog"));
    d.setWindowTitle(QCoreApplication::translate("QtInteraction", "Database Login"));
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(
        new QLabel(QCoreApplication::translate("Common", "Database: %1").arg(databaseName), &d));
    auto* form = new QFormLayout;
    auto* userEdit = new QLineEdit(user, &d);
    userEdit->setObjectName(QStringLiteral("e_loginuser"));
    auto* passwordEdit = new QLineEdit(&d);
    passwordEdit->setObjectName(QStringLiteral("e_loginpassword"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    form->addRow(QCoreApplication::translate("Common", "User Name:"), userEdit);
    form->addRow(QCoreApplication::translate("Common", "Password:"), passwordEdit);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    layout->addWidget(buttons);
    (user.isEmpty() ? userEdit : passwordEdit)->setFocus();
    // Both arguments are written only after OK, so a cancelled login leaves the caller's values as
    // they were.
    if (d.exec() != QDialog::Accepted)
        return false;
    user = userEdit->text();
    password = passwordEdit->text();
    return true;
}

std::optional<QDate> QtInteraction::pickDate(const QDate& initial) {
    TgetdatumFm d(parentWindow());
    // Must come before exec(): it sets the day the calendar opens on.
    d.start(initial);
    d.exec();
    // The flag decides, not the result of exec(); the calendar has a selected day even when the
    // user went back.
    if (!d.picked())
        return std::nullopt;
    return d.date();
}

int QtInteraction::messageDialog(const QString& text, int kind, const QStringList& buttons) {
    Tmsgfm form(text, kind, buttons, parentWindow());
    return form.run();
}

std::optional<Interaction::SaveChoice> QtInteraction::saveFileFiltered(const FileDialog& options, int filterIndex) {
    QFileDialog d(parentWindow());
    setupFileDialog(d, options);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    d.setOption(QFileDialog::DontConfirmOverwrite, !options.overwritePrompt);
    // The same list setupFileDialog() gave the dialog, built again so that positions and texts can
    // be compared with the user's selection.
    const QStringList filters = qtNameFilters(options.filter);
    // The index counts from 1; 0 or a number past the list leaves the dialog's own initial filter.
    if (filterIndex >= 1 && filterIndex <= filters.size())
        d.selectNameFilter(filters[filterIndex - 1]);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return std::nullopt;
    const qsizetype chosen = filters.indexOf(d.selectedNameFilter());
    // The appended "All files" entry is none of the caller's filters.
    const int own = int(options.filter.count(QLatin1Char('|')) + 1) / 2;
    // "A|*.a|B|*.b" has three bars, so (3 + 1) / 2 = 2 filters are the caller's. Ending on B,
    // position 1, answers 2; the added entry at position 2 answers 0, as does a filter text that
    // is not in the list.
    return SaveChoice{d.selectedFiles().first(), chosen >= 0 && chosen < own ? int(chosen) + 1 : 0};
}

bool QtInteraction::printDialog(QPrinter& printer) {
    // The dialog writes the user's settings into the caller's printer, which therefore has to
    // outlive it.
    QPrintDialog d(&printer, parentWindow());
    return d.exec() == QDialog::Accepted;
}

void QtInteraction::printPreview(QPrinter& printer, const QString& title, const std::function<void(QPrinter&)>& paint) {
    QPrintPreviewDialog d(&printer, parentWindow());
    d.setWindowTitle(title);
    // The preview asks for a repaint whenever its pages must be built again, for instance after a
    // change of page setup, so paint may run several times and has to draw the whole document each
    // time. Capturing it by reference is enough because exec() blocks until the preview is closed
    // and the connection ends with the dialog.
    QObject::connect(&d, &QPrintPreviewDialog::paintRequested, &d, [&paint](QPrinter* p) { paint(*p); });
    d.exec();
}
