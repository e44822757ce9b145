#include "common/qtinteraction.h"

#include "common/getdatum.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {
QWidget* parentWindow() { return QApplication::activeWindow(); }

QString captionOr(const QString& caption) {
    return caption.isEmpty() ? QApplication::applicationDisplayName() : caption;
}

void setupFileDialog(QFileDialog& d, const Interaction::FileDialog& o) {
    d.setWindowTitle(o.title);
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    const QStringList filters = qtNameFilters(o.filter);
    if (!filters.isEmpty())
        d.setNameFilters(filters);
    if (!o.defaultExtension.isEmpty())
        d.setDefaultSuffix(o.defaultExtension);
    if (!o.fileName.isEmpty()) {
        const QFileInfo fi(o.fileName);
        if (fi.isDir())
            d.setDirectory(o.fileName);
        else
            d.selectFile(o.fileName);
    }
}
} // namespace

QStringList qtNameFilters(const QString& filter) {
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the parentheses; the label keeps its own text.
        if (!label.contains(QLatin1Char('(')))
            label += QStringLiteral(" (%1)").arg(patterns);
        else if (!label.contains(patterns))
            label = label.left(label.indexOf(QLatin1Char('('))) + QStringLiteral("(%1)").arg(patterns);
        out << label;
    }
    if (!out.isEmpty() && !out.contains(QStringLiteral("All files (*)")))
        out << QStringLiteral("All files (*)");
    return out;
}

void QtInteraction::information(const QString& text, const QString& caption) {
    QMessageBox::information(parentWindow(), captionOr(caption), text);
}

void QtInteraction::error(const QString& text, const QString& caption) {
    QMessageBox::critical(parentWindow(), captionOr(caption), text);
}

bool QtInteraction::confirm(const QString& text, const QString& caption) {
    return QMessageBox::question(parentWindow(), captionOr(caption), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

std::optional<QString> QtInteraction::openFile(const FileDialog& options) {
    QFileDialog d(parentWindow());
    setupFileDialog(d, options);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return std::nullopt;
    return d.selectedFiles().first();
}

std::optional<QString> QtInteraction::saveFile(const FileDialog& options) {
    QFileDialog d(parentWindow());
    setupFileDialog(d, options);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    d.setOption(QFileDialog::DontConfirmOverwrite, !options.overwritePrompt);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return std::nullopt;
    return d.selectedFiles().first();
}

std::optional<QString> QtInteraction::chooseFont(const QString& initialFont) {
    QFont initial;
    initial.fromString(initialFont);
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, parentWindow());
    if (!ok)
        return std::nullopt;
    return f.toString();
}

bool QtInteraction::login(const QString& databaseName, QString& user, QString& password) {
    QDialog d(parentWindow());
    d.setObjectName(QStringLiteral("LoginDialog"));
    d.setWindowTitle(QStringLiteral("Database Login"));
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(new QLabel(QStringLiteral("Database: %1").arg(databaseName), &d));
    auto* form = new QFormLayout;
    auto* userEdit = new QLineEdit(user, &d);
    userEdit->setObjectName(QStringLiteral("e_loginuser"));
    auto* passwordEdit = new QLineEdit(&d);
    passwordEdit->setObjectName(QStringLiteral("e_loginpassword"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("User Name:"), userEdit);
    form->addRow(QStringLiteral("Password:"), passwordEdit);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    layout->addWidget(buttons);
    (user.isEmpty() ? userEdit : passwordEdit)->setFocus();
    if (d.exec() != QDialog::Accepted)
        return false;
    user = userEdit->text();
    password = passwordEdit->text();
    return true;
}

std::optional<QDate> QtInteraction::pickDate(const QDate& initial) {
    TgetdatumFm d(parentWindow());
    d.start(initial);
    d.exec();
    if (!d.picked())
        return std::nullopt;
    return d.date();
}
