#pragma once

#include "framework/controltables.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <utility>

// What OpenTableWindow hands a master data window before showing it.
struct TableWindowRequest {
    QString table;
    QString module;
    QString searchText; // empty when the caller asked for a reload ("musz_reopen")
    bool selectMode = false;
    QString caption;    // "Törzs karbantartás * Tábla neve: ..." or "Választás szótárból * ..."
    QString tableTitle; // TABLAK.MEGNEVEZES or the table name: the listing title
    bool writable = false;
    QString filter;           // as stored: "WHERE ..." or empty
    QVariantMap filterParams; // values of the filter's parameters (a dictionary field's text)
    QString windowState;      // "NORMAL", "MAXIMIZED", "MINIMIZED" or empty (leave as it is)
    bool mustRebuild = false;
    bool mustReload = false;
};

// The master data window as the entry operation sees it. The window itself lives in the user
// interface; the framework's core only opens, reuses and releases it.
class TableWindow {
public:
    virtual ~TableWindow() = default;
    virtual bool hasForm() const = 0;     // its data area holds generated controls
    virtual bool needsReload() const = 0; // it was told to reload and has not yet
    virtual QString storedFilter() const = 0;
    // Sets everything of the request, hands over the two lists, shows the window modally and
    // waits. True when the user selected a row; then the lists and the row are filled.
    virtual bool run(const TableWindowRequest& request, QStringList& fieldNames, QStringList& values,
                     ASelectedRecord& selected) = 0;
};

// Master data windows by (table, module), kept between openings. Every window is released when
// the working connection closes or changes, dictionary windows of other modules included.
class TableWindowRegistry {
public:
    using Factory = std::function<std::unique_ptr<TableWindow>(const QString& table, const QString& module)>;

    static TableWindowRegistry& instance();
    void setFactory(Factory factory) { m_factory = std::move(factory); }
    bool hasFactory() const { return bool(m_factory); }

    TableWindow* find(const QString& table, const QString& module) const;
    TableWindow* create(const QString& table, const QString& module);
    void releaseAll();
    int count() const { return int(m_windows.size()); }

private:
    Factory m_factory;
    std::map<std::pair<QString, QString>, std::unique_ptr<TableWindow>> m_windows;
};

// The window's object name, as other code may look it up.
QString TableWindowName(const QString& table, const QString& module);

// Works out the request for a table text; false (after telling the user) when the table
// does not exist or may not be viewed. The window's own flags are merged in by OpenTableWindow.
bool PrepareTableWindow(const QString& tableText, const QString& filter, const QString& searchText,
                        bool allowWrite, bool selectMode, TableWindowRequest& request);

// The one entry into the master data window: true when the user selected a row. The filter may
// hold ":name" parameters, whose values come bound from filterParams.
bool OpenTableWindow(const QString& tableText, const QString& filter, const QString& searchText,
                     bool allowWrite, bool selectMode, QStringList& fieldNames, QStringList& values,
                     ASelectedRecord& selected, TableWindow* window = nullptr,
                     const QVariantMap& filterParams = {});
