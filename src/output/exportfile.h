#pragma once

#include <QString>
#include <QStringList>

// The export's file choice: the save dialog's filter list, the extension rules, and the dialog's
// memory of its last file name and filter between exports. The export window of the classic
// program was never shown; this object is all that is left of it.
class Tqexportfm {
public:
    Tqexportfm();

    // The one export window of the program.
    static Tqexportfm& instance();

    // sd1: title, filter text ("description|pattern|..."), the last file name and filter index.
    QString title;
    QString filter;
    QString fileName;
    int filterIndex = 1;
    // The patterns of the filters in upper case ("*.XLS", "*.XLSX", ...), in filter order.
    QStringList filterExts;

    // The 1-based index of the filter whose pattern is "*" + ext (any case); 0 when none.
    int FilterIndexOfExt(const QString& ext) const;
    // The upper-case extension of the 1-based filter ("*.XLS" -> ".XLS"); empty when out of range.
    QString filterExtension(int index) const;
    // Asks for the file to write, starting from proposed (or, when empty, the last name without
    // its extension and the last filter, or proposedFilterIndex when keepLastFilter is false).
    // A name that ends with the extension of one of the filters keeps it, and that filter
    // becomes the chosen one; any other name gets the chosen filter's extension appended. Empty
    // when cancelled.
    QString AskExportFileName(const QString& proposed, int proposedFilterIndex, bool keepLastFilter = true);
};

// The extension of a file name: from the last "." of its file-name part (not of a folder), at
// most 5 characters, in upper case; empty when it has none.
QString exportExtension(const QString& fileName);
