#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// The framework's control tables live in the edited database itself and are all optional:
// a missing table or optional column falls back to a default.

// A right column grants the right unless its value, upper-cased, is exactly "X".
bool RightGranted(const QString& value);

// "FULL", "VIEW" or "NONE" from the table's TABLAK row; tells the user when the table may not
// be viewed.
QString TableRights(const QString& table);

// A table name as the Browse menu and dictionary buttons give it: "TABLE",
// "TABLE,MODULE" or "TABLE+anything"; both parts upper-cased.
struct TableModule {
    QString table;
    QString module;
};
TableModule SplitTableModule(const QString& tableText);

// The filter a master data window keeps: "WHERE " in front of a condition that lacks it.
QString StoredFilter(const QString& filter);

// The TABLAK row of a table; found is false when the table or the row is missing.
struct TablakRow {
    bool found = false;
    QString megnevezes;
    QString nezhetiJog;
    QString irhatjaJog;
    QString windowState; // empty when the column does not exist
};
TablakRow ReadTablak(const QString& table);

// One row of VEZERLO: one control of a generated form. Absent optional columns read as empty.
struct VezerloRow {
    QString modul;
    int sorrend = 0;
    QString mezo;
    QString megnevezes;
    QString oszlopnev;
    QString irhatjaJog;
    QString editmask;
    QString charcase;
    QString pwdchar;
    QString notnull;
    QString ecolor;
    int valid = 0;
    QString valtMezo;
    QString valt;
    QString button;
    int funkcio = 0;
    QString szot;
    int keynum = 0;
    QString szotmezo;
    QString szotwhere;
    QString pvezerlo;
    QString plusField[3];
    int plusFieldWidth[3] = {0, 0, 0};
};

// Which optional VEZERLO columns the database has.
struct VezerloColumns {
    bool charcase = false;
    bool irhatjaJog = false;
    bool pwdchar = false;
    bool pvezerlo = false;
    bool editmask = false;
    bool notnull = false;
    bool ecolor = false;
};

struct VezerloSet {
    std::vector<VezerloRow> rows;
    VezerloColumns columns;
    int megnevezesLength = 30; // declared length of VEZERLO.MEGNEVEZES: sets the label width
};

// The visible VEZERLO rows of a module in SORREND order. A missing required column throws the
// data-access layer's unknown-field error.
VezerloSet ReadVezerlo(const QString& module);

// A row picked in a dictionary or master data window, one element per column.
struct TSelectedRecord {
    QString fieldName;
    QString typeName; // GenericTypeName of the column
    QVariant value;
};
using ASelectedRecord = std::vector<TSelectedRecord>;
