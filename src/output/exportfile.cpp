/*
 * Settles the target name and format of an export. The constructor cuts the translated filter
 * string into upper-case patterns, whose order gives the 1-based filter indexes both lookups use.
 * AskExportFileName seeds the dialog from a proposed or remembered name, then lets a recognised
 * typed extension override the chosen filter. The shared instance carries fileName and filterIndex
 * over to the next call.
 */
#include "output/exportfile.h"

#include "common/altproc.h"
#include "common/interaction.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
// A translation has to keep the alternation of description and pattern, because the constructor
// tells them apart by position alone.
const char* const filterText = QT_TRANSLATE_NOOP(
    "Output", "Excel tábla (XLS)|*.XLS|Excel tábla (XLSX) 2007-től|*.XLSX|"
              "dBaseIII tábla (DBF; TIMESTAMP, TIME szövegként: éééé-hh-nn óó:pp:mm.ffff)|*.DBF|"
              "Szövegfájl (TXT; fejléc, TAB-bal elválasztva)|*.TXT|Paradox (DB)|*.DB|SQL script (SQL)|*.SQL|"
              "Excel tábla makrobarát (XLSM)|*.XLSM");

// Where the file-name part of a path starts (0-based).
qsizetype fileNameStart(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? 0 : slash + 1;
}
} // namespace

Tqexportfm::Tqexportfm()
    : title(QCoreApplication::translate("Output", "Eredmény mentése más táblába")),
      filter(QCoreApplication::translate("Output", filterText)) {
    QString rest = filter;
    while (!rest.isEmpty()) {
        const qsizetype bar = rest.indexOf(QLatin1Char('|'));
        rest = bar < 0 ? QString() : rest.mid(bar + 1);
        const qsizetype end = rest.indexOf(QLatin1Char('|'));
        filterExts << (end < 0 ? rest : rest.left(end)).toUpper();
        rest = end < 0 ? QString() : rest.mid(end + 1);
    }
}

Tqexportfm& Tqexportfm::instance() {
    static Tqexportfm form;
    return form;
}

int Tqexportfm::FilterIndexOfExt(const QString& ext) const {
    const QString pattern = QLatin1Char('*') + ext.toUpper();
    // Whole patterns are compared, so ".xls" finds "*.XLS" but not "*.XLSX"; 0 stays when nothing
    // matches.
    int found = 0;
    for (qsizetype i = 0; i < filterExts.size(); ++i)
        if (filterExts[i] == pattern)
            found = int(i) + 1;
    return found;
}

QString Tqexportfm::filterExtension(int index) const {
    if (index < 1 || index > filterExts.size())
        return {};
    return filterExts[index - 1].mid(1);
}

QString exportExtension(const QString& fileName) {
    const qsizetype start = fileNameStart(fileName);
    const QString name = fileName.mid(start);
    // The position counts from 1, with 0 for no dot: "report.xlsx" gives 7, so mid(6, 5) takes
    // ".xlsx".
    const int dot = LastOccurrence(QStringLiteral("."), name);
    return dot == 0 ? QString() : name.mid(dot - 1, 5).toUpper();
}

QString Tqexportfm::AskExportFileName(const QString& proposed, int proposedFilterIndex, bool keepLastFilter) {
    int index = proposedFilterIndex;
    if (!proposed.isEmpty()) {
        const QString ext = exportExtension(proposed);
        // An extension in the proposal overrules proposedFilterIndex even if no filter has it; the
        // resulting 0 becomes 1 below.
        if (!ext.isEmpty())
            index = FilterIndexOfExt(ext);
        fileName = proposed;
        filterIndex = index == 0 ? 1 : index;
    } else {
        // The last name without its extension; dots in folder names are no extension.
        const qsizetype start = fileNameStart(fileName);
        const qsizetype dot = fileName.indexOf(QLatin1Char('.'), start);
        if (dot >= 0)
            fileName = fileName.left(dot);
        // The remembered filter is kept only if the remembered name had a dot; before the first
        // export fileName is empty, so the proposed index applies.
        if (dot < 0 || !keepLastFilter)
            filterIndex = index < 1 ? 1 : index;
    }
    Interaction::FileDialog options;
    options.title = title;
    options.filter = filter;
    options.fileName = fileName;
    options.overwritePrompt = true;
    const auto choice = ui().saveFileFiltered(options, filterIndex);
    if (!choice || choice->fileName.isEmpty())
        return {};
    if (choice->filterIndex > 0)
        filterIndex = choice->filterIndex;
    // With filter 2 chosen, "out.xls" stays as it is and switches to filter 1, while "out.v2"
    // becomes "out.v2.XLSX".
    QString name = choice->fileName;
    // A name typed with a known extension means that format, whatever the filter list showed.
    if (const int typed = FilterIndexOfExt(exportExtension(name)); typed > 0)
        filterIndex = typed;
    else
        name += filterExtension(filterIndex);
    fileName = name;
    return name;
}
