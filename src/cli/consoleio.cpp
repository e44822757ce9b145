#include "cli/consoleio.h"

#include "exec/errorreport.h"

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
        printErr(consoleText(text) + QStringLiteral(" -> no"));
    return false;
}

int ConsoleInteraction::messageDialog(const QString& text, int, const QStringList&) {
    if (m_verbosity != Verbosity::Quiet)
        printErr(consoleText(text));
    return 0;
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
