#pragma once

#include <QString>
#include <vector>

// One row of BEOVEZ: which worksheet column feeds which field of the target table.
struct TXLSdef {
    QString TableField;    // TABLAMEZO, at most 20 characters
    QString XlsColumn;     // XLSOSZLOP: one or two letters, or "-" (not from the sheet)
    QString XlsHeader;     // XLSROVATFEJ: expected header in row 1; empty = not checked
    bool Storable = false; // TAROLHATO = "I": may stay empty (never for key fields)
    bool IsKey = false;    // set by the run
    int ColIndex = -1;     // 0-based column of XlsColumn; set by the run
    QString FieldType;     // catalogue type name of the target field, or "missing"; set by the run
    QString MasterTable;   // TORZSTABLA, or "$FIX"
    QString MasterField;   // TORZSMEZO: master field, or the fixed value / "$name" with "$FIX"
};
using AXLSdef = std::vector<TXLSdef>;

// What an import run is asked to do.
struct TXLSbeoparams {
    QString FileName;
    QString SqlTable;
    QString Module;
    QString SheetNo;   // 1-based sheet number as text, at most 3 characters; empty = not given
    QString SheetName; // used when SheetNo is empty
    bool UseTempTable = false;
    QString TempTemplate; // table whose structure the temporary table copies; empty = the target
    QString Unused;
    QString OutDir; // folder of the CSV shown in the spreadsheet program; empty = the temp folder
};

// Reads the definitions of a module and table from BEOVEZ on the working connection, in the order
// the database returns them. False when there is none, or when a row names no column and no
// header, or names a column that is neither "-" nor one or two letters: such a set cannot run.
// lastColumn: the latest column letters of the set.
bool LoadImportDefs(const QString& module, const QString& table, AXLSdef& defs, QString& lastColumn);

// The later of two column names: the longer wins, of equal length the greater.
QString MaxColumnName(const QString& a, const QString& b);

// True when the text is "-" or names a worksheet column (one or two letters).
bool IsImportColumn(const QString& column);
