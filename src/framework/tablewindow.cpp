/*
 * Opens a master data window for a table, checking first that the table exists and that the user
 * may view it. PrepareTableWindow() turns the caller's texts and the TABLAK row into a request;
 * OpenTableWindow() then looks for a window to reuse, has one created if there is none, and runs
 * it with that request. The registry owns the windows it creates and hands out plain pointers,
 * which stay valid until releaseAll(). A factory must be set before the first opening, or no
 * window can be created.
 */
#include "framework/tablewindow.h"

#include "common/interaction.h"
#include "schema/catalog.h"

#include <QCoreApplication>

namespace {
// Arrives in place of a search text and asks for a reload. It must match exactly and is replaced
// by an empty text, so it never lands in the search box.
const QString reopenTag = QStringLiteral("musz_reopen");
}

TableWindowRegistry& TableWindowRegistry::instance() {
    static TableWindowRegistry registry;
    return registry;
}

TableWindow* TableWindowRegistry::find(const QString& table, const QString& module) const {
    const auto it = m_windows.find({table, module});
    return it == m_windows.end() ? nullptr : it->second.get();
}

// Storing under a key that is already taken would destroy the window kept there, so find() has to
// come first, as in OpenTableWindow(). A factory that yields null leaves the map unchanged.
TableWindow* TableWindowRegistry::create(const QString& table, const QString& module) {
    if (!m_factory)
        return nullptr;
    auto window = m_factory(table, module);
    TableWindow* raw = window.get();
    if (raw)
        m_windows[{table, module}] = std::move(window);
    return raw;
}

// Destroys the windows, so pointers obtained earlier from find() or create() must not be used
// afterwards.
void TableWindowRegistry::releaseAll() {
    m_windows.clear();
}

// Table VEVO opened for module RENDEL gives "VEVO_RENDEL_Torzsfm".
QString TableWindowName(const QString& table, const QString& module) {
    return table + QLatin1Char('_') + module + QStringLiteral("_Torzsfm");
}

// On a false return the request is only partly filled and must not be used.
bool PrepareTableWindow(const QString& tableText, const QString& filter, const QString& searchText,
                        bool allowWrite, bool selectMode, TableWindowRequest& request) {
    const TableModule parts = SplitTableModule(tableText);
    request.table = parts.table;
    request.module = parts.module;
    if (!TableExists(parts.table)) {
        ui().information(QCoreApplication::translate("Framework", "Nincs ilyen tábla:") + parts.table);
        return false;
    }
    // Stays FULL when there is no TABLAK table or it has no row for this table; then allowWrite
    // alone decides about writing.
    QString rights = QStringLiteral("FULL");
    TablakRow tablak;
    if (TableExists(QStringLiteral("TABLAK"))) {
        tablak = ReadTablak(parts.table);
        if (tablak.found) {
            if (!RightGranted(tablak.nezhetiJog)) {
                ui().information(QCoreApplication::translate(
                                     "Framework", "Önnek nincs joga az alábbi táblát megtekinteni:\n") +
                                 tablak.megnevezes);
                return false;
            }
            rights = RightGranted(tablak.irhatjaJog) ? QStringLiteral("FULL") : QStringLiteral("VIEW");
        }
    }
    // A word outside the three known ones becomes empty, so the window keeps the state it has.
    const QString state = tablak.windowState.toUpper();
    request.windowState = (state == QLatin1String("NORMAL") || state == QLatin1String("MAXIMIZED") ||
                           state == QLatin1String("MINIMIZED"))
                              ? state
                              : QString();
    request.searchText = searchText == reopenTag ? QString() : searchText;
    request.selectMode = selectMode;
    // A TABLAK row without a name still names the window after its table.
    request.tableTitle = tablak.found && !tablak.megnevezes.isEmpty() ? tablak.megnevezes : parts.table;
    request.caption = (selectMode ? QCoreApplication::translate("Framework", "Választás szótárból")
                                  : QCoreApplication::translate("Framework", "Törzs karbantartás")) +
                      QCoreApplication::translate("Framework", " * Tábla neve: ") + request.tableTitle;
    // Both must agree: a caller asking for write access still gets a read-only window when the
    // rights came out as VIEW.
    request.writable = allowWrite && rights == QLatin1String("FULL");
    request.filter = StoredFilter(filter);
    return true;
}

bool OpenTableWindow(const QString& tableText, const QString& filter, const QString& searchText,
                     bool allowWrite, bool selectMode, QStringList& fieldNames, QStringList& values,
                     ASelectedRecord& selected, TableWindow* window, const QVariantMap& filterParams) {
    TableWindowRequest request;
    if (!PrepareTableWindow(tableText, filter, searchText, allowWrite, selectMode, request))
        return false;
    request.filterParams = filterParams;
    TableWindowRegistry& registry = TableWindowRegistry::instance();
    if (!window)
        window = registry.find(request.table, request.module);
    // A window passed in by the caller wins over the one in the registry. A reused window is
    // reopened as it stands unless one of the conditions below asks for more; a rebuild always
    // brings a reload with it.
    if (window) {
        request.mustRebuild = !window->hasForm();
        request.mustReload = window->needsReload() || request.mustRebuild || searchText == reopenTag ||
                             window->storedFilter().trimmed() != filter.trimmed() ||
                             !filterParams.isEmpty(); // the same text may stand for other values
    } else {
        window = registry.create(request.table, request.module);
        if (!window)
            return false; // no master data window in this build of the program
        request.mustRebuild = true;
        request.mustReload = true;
    }
    // run() may append to the row, as TTorzsfm does, so values of an earlier selection have to go
    // first. A refusal before this point leaves the caller's row as it was.
    selected.clear();
    return window->run(request, fieldNames, values, selected);
}
