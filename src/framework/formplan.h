#pragma once

#include "framework/controltables.h"

#include <QHash>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

class Query;

// The layout of a generated data-entry form, computed without widgets: one entry per control
// with its name, place and data. The window makes the widgets from it.

enum class ControlKind { Label, Edit, Memo, Button, InfoText };
enum class CharCase { Normal, Upper, Lower };

// The seven parameters of an action button.
struct ButtonParams {
    QString param1;
    QString param2;
    int param3 = 0;
    QString param4;
    QString param5;
    QString param6;
    QString param7;
};

struct PlannedControl {
    ControlKind kind = ControlKind::Edit;
    QString objectName;
    QString field;       // the field name the control belongs to (empty for rows without MEZO)
    QString genericType; // edits: the column's GenericTypeName (what typing may insert)
    QRect geometry;
    QString caption;
    QString hint;
    bool hintShown = false;
    int tag = 0; // edits: the VALID code
    bool required = false;
    bool enabled = true;
    bool visible = true;
    bool tabStop = true;
    bool bold = false;
    int maxLength = 0; // input length of an edit; -1: no limit
    CharCase charCase = CharCase::Normal;
    QChar passwordChar;
    bool hasFontColor = false;
    quint32 fontColor = 0;        // red in the lowest byte
    bool dictionaryLeave = false; // leaving the edit looks the typed code up
    // Buttons
    QString buttonKind;
    int funkcio = 0;
    ButtonParams params;
    // Memos
    bool horizontalScroll = false;
};

struct PlannedGridColumn {
    QString field;
    QString title;
};

struct FormPlan {
    std::vector<PlannedControl> controls;
    std::vector<PlannedGridColumn> gridColumns;
    QStringList fieldNames; // per grid column, for sorting
    int rows = 0;
    int infoTexts = 0;
    bool generic = false;

    const PlannedControl* find(const QString& objectName) const;
};

// A column of the window's query as the layout needs it.
struct FormColumn {
    QString name;
    QString genericType; // GenericTypeName
    int displayWidth = 0;
    bool required = false; // the driver's not-null flag, for engines without a catalogue
    int shownLength = 0;   // the length of the text the window shows for a value, where the input
                           // length would cut it: dates "yyyy.MM.dd" 10, with the time 19
};

// What the catalogue says about a column.
struct CatalogueColumn {
    QString typeName; // MapInterBaseTypeName / SQL Server names
    bool notNull = false;
};

struct FormPlanInput {
    std::vector<FormColumn> columns;
    QHash<QString, CatalogueColumn> catalogue; // by column name
    VezerloSet vezerlo;                        // no rows: generic layout
    bool generic = false;                      // module "X"
    int fontSize = 8;
    int areaWidth = 600;
};

// Input length of an edit for a column's generic type.
int FieldDisplayLength(const QString& genericType, int displayWidth);
// The input length of a column's edit: FieldDisplayLength, but never shorter than the text the
// window shows for a value (the date 1975.03.14 would not fit into 8 characters, nor be typed so).
int FieldInputLength(const FormColumn& column);

// The plan; throws DatabaseError for a VEZERLO row naming a field the query lacks, and for two
// rows of the same field.
FormPlan PlanEditForm(const FormPlanInput& input);

// The query's columns, and every column's catalogue description read at once.
std::vector<FormColumn> FormColumnsOf(const Query& query);
QHash<QString, CatalogueColumn> ReadCatalogueColumns(const QString& table,
                                                     const std::vector<FormColumn>& columns);

// Reads VEZERLO and the catalogue for the module text ("MODULE" or "MODULE;TABLE") and plans.
FormPlan PlanEditFormFor(const QString& moduleText, Query& query, int fontSize, int areaWidth);
