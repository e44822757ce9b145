#pragma once

#include "engine/engineerror.h"

#include <QDateTime>
#include <QDir>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <functional>

// What the program tells about an error that stopped a statement: the same lines go to the
// message box (without the end marker) and to the Error_*.txt file (with it), so a file sent
// in by a user reads exactly like what was on the screen.
struct ErrorReport {
    QStringList lines;   // including the end marker
    QString messageText; // the lines before the end marker, each followed by "\r"
    QString kindName;    // the error's class-like name shown in the header
};

// The closing line of every report, so several reports pasted after one another stay apart.
inline const QString errorReportEndMarker = QStringLiteral("*** hibaüzenet vége ***");

// The category text of one engine error entry.
QString engineErrorCategory(uint16_t engineCode, int32_t nativeCode);

// Builds the report of any error; a null pointer or a non-standard exception is an unknown
// error. Never throws except when memory runs out.
ErrorReport buildErrorReport(std::exception_ptr error, const QDateTime& now);

// "Error_yyyy_MM_dd_hh_mm_ss_zzz.txt": milliseconds keep two errors of one second apart.
QString errorFileName(const QDateTime& now);

// Writes the report's lines, one a line, to errorFileName(now) in the folder, as every text file
// of the program is written (the configured encoding, CR LF). Throws AppError when the file
// cannot be written, also when a character of the report does not fit the encoding.
void writeErrorFile(const QString& folder, const ErrorReport& report, const QDateTime& now);

// The headless part of the main window's error reporting: builds the report of the error,
// writes it into the folder when saveToFile, and hands the message text to show when
// showMessage. Never throws. When the file cannot be written, a line saying so is added to the
// report before the end marker (and so to the message text shown); a throwing show is ignored.
ErrorReport reportError(std::exception_ptr error, bool saveToFile, bool showMessage,
                        const std::function<void(const QString&)>& show, const QString& folder = QDir::currentPath());
