#include "cli/consoleio.h"

#include "exec/errorreport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>

void printErr(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    fputc('\n', stderr);
    fflush(stderr);
}

namespace {
// Messages of the program end their lines with CR (the message boxes' way).
QString consoleText(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}
} // namespace

void ConsoleInteraction::information(const QString& text, const QString&) {
    if (m_verbosity != Verbosity::Quiet)
        printErr(consoleText(text));
}

void ConsoleInteraction::error(const QString& text, const QString&) {
    printErr(consoleText(text));
}

bool ConsoleInteraction::confirm(const QString& text, const QString&) {
    if (m_verbosity == Verbosity::Verbose)
        printErr(consoleText(text) + QCoreApplication::translate("velmor-cli", " -> no"));
    return false;
}

int ConsoleInteraction::messageDialog(const QString& text, int, const QStringList& buttons) {
    if (m_verbosity != Verbosity::Quiet)
        printErr(consoleText(text));
    // Nobody is there to answer: a question is answered "no", as confirm() does, so that a command
    // run from a script never starts a desktop program (the spreadsheet after an export) that would
    // outlive it and keep its database files open. Without a "no" button, the last one.
    for (int i = 0; i < buttons.size(); ++i) {
        const QString b = buttons[i].trimmed();
        if (b.compare(QLatin1String("Nem"), Qt::CaseInsensitive) == 0 ||
            b.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0)
            return i;
    }
    return buttons.isEmpty() ? 0 : int(buttons.size()) - 1;
}

void ConsoleExecutorSink::appendArchive(const QStringList& lines) {
    if (m_verbosity == Verbosity::Verbose)
        printErr(lines.join(QLatin1Char('\n')));
}

void ConsoleExecutorSink::appendErrorLog(const QStringList& lines) {
    if (m_verbosity != Verbosity::Quiet)
        printErr(lines.join(QLatin1Char('\n')));
}

QStringList ConsoleExecutorSink::reportError(std::exception_ptr error) {
    const ErrorReport report = buildErrorReport(error, QDateTime::currentDateTime());
    if (m_verbosity != Verbosity::Quiet)
        printErr(consoleText(report.messageText));
    return report.lines;
}
