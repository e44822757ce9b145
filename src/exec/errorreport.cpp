/*
 * Turns an exception into the lines a user reads about it. buildErrorReport throws the stored
 * exception again, and the handler that matches picks the name in the header, the category and the
 * message; these become one list of lines and one message string. reportError builds the report
 * first, then writes the file, then calls show, so a failed write can still be added to what is
 * shown. Nothing is kept between calls: the time and the report are handed on as arguments.
 */
#include "exec/errorreport.h"

#include "common/textfile.h"
#include "engine/fileerror.h"

#include <QCoreApplication>
#include <any>
#include <ios>
#include <new>
#include <stdexcept>
#include <system_error>
#include <variant>

namespace {

// Functions, not constants: the texts are looked up in the language chosen at start.
QString categoryMathMemoryOs() {
    return QCoreApplication::translate("Exec", "Egyéb matematikai, memória vagy Win32 hiba.");
}
QString categoryDatabase() {
    return QCoreApplication::translate("Exec", "Egyéb adatbázis hiba.");
}
QString categoryVariant() {
    return QCoreApplication::translate("Exec", "Variant hiba.");
}
QString categoryUnknown() {
    return QCoreApplication::translate("Exec", "Ismeretlen hiba történt.");
}

// An error reduced to what the report shows of it.
struct Classified {
    // The name in the header's brackets: a fixed text from classifyStd, or kindName() of the
    // program's own errors.
    QString kind;
    QString category; // empty for engine and conversion errors, which have their own lines
    QString message;
};

// what() gives plain bytes, which are read as UTF-8 here.
QString whatOf(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Tries the types with dynamic_cast, so derived classes count too: std::bad_array_new_length is
// reported as EOutOfMemory. The overflow, underflow, range and system errors are siblings under
// std::runtime_error, so their order among themselves does not matter.
Classified classifyStd(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return {QStringLiteral("EOutOfMemory"), categoryMathMemoryOs(), whatOf(e)};
    if (dynamic_cast<const std::overflow_error*>(&e))
        return {QStringLiteral("EOverflow"), categoryMathMemoryOs(), whatOf(e)};
    if (dynamic_cast<const std::underflow_error*>(&e))
        return {QStringLiteral("EUnderflow"), categoryMathMemoryOs(), whatOf(e)};
    if (dynamic_cast<const std::range_error*>(&e))
        return {QStringLiteral("ERangeError"), categoryMathMemoryOs(), whatOf(e)};
    // ios_base::failure is a system_error too.
    if (dynamic_cast<const std::system_error*>(&e))
        return {QStringLiteral("EOSError"), categoryMathMemoryOs(), whatOf(e)};
    if (dynamic_cast<const std::bad_variant_access*>(&e) || dynamic_cast<const std::bad_any_cast*>(&e))
        return {QStringLiteral("EVariantError"), categoryVariant(), whatOf(e)};
    // What matched nothing above, such as std::out_of_range (a logic error, not a
    // std::range_error), keeps its what() text under the unknown category.
    return {QStringLiteral("Exception"), categoryUnknown(), whatOf(e)};
}

// MM is the month and mm the minutes; with no AM/PM mark in the format, hh runs to 23, as in
// 2024.03.05 14:07:00.
QString timeText(const QDateTime& now) { return now.toString(QStringLiteral("yyyy.MM.dd hh:mm:ss")); }

} // namespace

// nativeCode matters for engine code 13059 alone: 13059 with -803 gives the duplicate key text,
// while 9729 gives its own key error text whatever the native code is.
QString engineErrorCategory(uint16_t engineCode, int32_t nativeCode) {
    switch (engineCode) {
    case 8712:
        return QCoreApplication::translate("Exec", "Hiányzó objektum.");
    case 9495:
    case 9594:
        return QCoreApplication::translate("Exec", "Katasztrofális hiba.");
    case 9729:
        return QCoreApplication::translate("Exec", "Kulcs hiba.");
    case 9732:
        return QCoreApplication::translate("Exec", "Rossz, vagy hiányzó adat.");
    case 9733:
        return QCoreApplication::translate("Exec", "Adat nincs a törzsben.");
    case 10014:
        return QCoreApplication::translate("Exec", "Ismeretlen adatbázis.");
    case 13059:
        // A server's SQL error: the server's own code tells the usual mistakes apart.
        switch (nativeCode) {
        case 0:
            return QCoreApplication::translate("Exec", "Általános SQL hiba.");
        case -104:
            return QCoreApplication::translate("Exec", "Hibás kifejezés.");
        case -204:
            return QCoreApplication::translate("Exec", "Nincs ilyen tábla.");
        case -206:
            return QCoreApplication::translate("Exec", "Nincs ilyen mező.");
        case -303:
            return QCoreApplication::translate("Exec", "Számítási hiba vagy túlcsordulás.");
        case -413:
            return QCoreApplication::translate("Exec", "Konverziós hiba.");
        case -625:
            return QCoreApplication::translate("Exec", "Tiltott null érték");
        case -803:
            return QCoreApplication::translate("Exec", "Dupla kulcs");
        case -902:
            return QCoreApplication::translate("Exec", "Nincs ilyen file.");
        // A 13059 entry with an unlisted native code, for example -901, still counts as an SQL
        // error; the outer default is for unlisted engine codes.
        default:
            return QCoreApplication::translate("Exec", "SQL hiba");
        }
    default:
        return QCoreApplication::translate("Exec", "Egyéb hiba.");
    }
}

ErrorReport buildErrorReport(std::exception_ptr error, const QDateTime& now) {
    ErrorReport report;
    QStringList body;
    // Preset for the cases that set nothing: a null pointer, and a type that only the last handler
    // catches. Both are reported as "Exception" with the unknown category and empty brackets.
    Classified c{QStringLiteral("Exception"), categoryUnknown(), QString()};
    QString title = QCoreApplication::translate("Exec", "*** Hibás utasítás (");
    if (error) {
        // An exception_ptr cannot be looked into, so it is thrown again for the handlers to sort
        // by type. They are tried from the top and the first match decides, so a handler for a
        // base class has to stand below those for its derived classes.
        try {
            std::rethrow_exception(error);
        } catch (const EngineError& e) {
            // The empty category keeps the common step after the handlers from adding a line; this
            // branch fills the body itself.
            c = {e.kindName(), QString(), QString()};
            // Every entry's own line first, then their categories, so the codes read together.
            for (const auto& entry : e.entries()) {
                QString text = entry.message;
                // An entry has to stay on one line of the report, so line feeds in its message
                // become blanks.
                text.replace(QLatin1Char('\n'), QLatin1Char(' '));
                // Engine code 13059 with native code -204 starts the line with "13059 (-204) ".
                body << QString::number(entry.engineCode) + QStringLiteral(" (") +
                            QString::number(entry.nativeCode) + QStringLiteral(") ") + text;
            }
            for (const auto& entry : e.entries())
                body << engineErrorCategory(entry.engineCode, entry.nativeCode);
        } catch (const ConvertError& e) {
            c = {e.kindName(), QString(), QString()};
            body << QCoreApplication::translate("Exec", "Konvertálási hiba. [") + e.message() +
                        QLatin1Char(']');
        } catch (const FileError& e) {
            // An operating-system error, and not a bad statement: the header says what failed.
            c = {e.kindName(), categoryMathMemoryOs(), e.message()};
            // The kind, category and message are set as in the other branches; the changed title
            // is what sets a file error apart in the header.
            title = QCoreApplication::translate("Exec", "*** Fájlhiba (");
        } catch (const DatabaseError& e) {
            c = {e.kindName(), categoryDatabase(), e.message()};
        } catch (const AppError& e) {
            c = {e.kindName(), categoryUnknown(), e.message()};
        } catch (const std::exception& e) {
            c = classifyStd(e);
        } catch (...) {
            // Not ours and not the standard library's: nothing more can be said of it.
        }
    }
    // Adds the single body line of errors that have a category; an empty message leaves "[]" after
    // it.
    if (!c.category.isEmpty())
        body << c.category + QStringLiteral(" [") + c.message + QLatin1Char(']');

    report.kindName = c.kind;
    // The title ends with an open bracket, which is closed here after the kind.
    report.lines << title + c.kind + QStringLiteral(") ") + timeText(now);
    report.lines << body;
    for (const auto& line : std::as_const(report.lines))
        report.messageText += line + QLatin1Char('\r');
    // Added after messageText is built, which keeps it out of the message. reportError counts on
    // it being the last line.
    report.lines << errorReportEndMarker;
    return report;
}

// Every part has a fixed width (7 ms is written 007), so the names sort in order of time.
QString errorFileName(const QDateTime& now) {
    return QStringLiteral("Error_") + now.toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss_zzz")) + QStringLiteral(".txt");
}

// Pass the same time the report was built with, so that the file name and the header agree.
void writeErrorFile(const QString& folder, const ErrorReport& report, const QDateTime& now) {
    TextFileWriter::writeAllLines(QDir(folder).filePath(errorFileName(now)), report.lines);
}

// The report is declared outside both try blocks so that it can be returned whatever was thrown:
// it is empty when building it failed, and complete when show threw.
ErrorReport reportError(std::exception_ptr error, bool saveToFile, bool showMessage,
                        const std::function<void(const QString&)>& show, const QString& folder) {
    ErrorReport report;
    try {
        // Taken once, so the header and the file name give the same moment.
        const QDateTime now = QDateTime::currentDateTime();
        report = buildErrorReport(error, now);
        if (saveToFile) {
            try {
                writeErrorFile(folder, report, now);
            } catch (...) {
                // The error itself still has to reach the user: the failed file becomes one more
                // line of the report, just before the end marker.
                QString why;
                // The bare throw raises the exception being handled again, just to sort it by
                // type; it works only while this handler is running. A type not listed leaves the
                // reason empty, and the line ends in "[]".
                try {
                    throw;
                } catch (const AppError& e) {
                    why = e.message();
                } catch (const std::exception& e) {
                    why = QString::fromUtf8(e.what());
                } catch (...) {
                }
                const QString line =
                    QCoreApplication::translate("Exec", "A hibafájl nem írható. [") + why + QLatin1Char(']');
                // In a report of 3 lines the new one goes in at index 2, and the end marker moves
                // on to index 3.
                report.lines.insert(report.lines.size() - 1, line);
                // messageText has no end marker, so here the line simply goes at the end.
                report.messageText += line + QLatin1Char('\r');
            }
        }
        // Calling an empty std::function would throw std::bad_function_call, so show itself is
        // tested too.
        if (showMessage && show)
            show(report.messageText);
    } catch (...) {
        // Reporting an error must never raise another one; what was built so far is returned.
    }
    return report;
}
