/*
 * Works out where each control of a data-entry form goes and what it carries, as plain data and
 * without making a widget. PlanEditFormFor gathers the input in a fixed order: module text,
 * VEZERLO rows, the open query's columns, then the catalogue. PlanEditForm turns that into a
 * FormPlan, row by row from VEZERLO, or through planGeneric when the module is "X" or VEZERLO has
 * no rows for it. Both layouts move a row counter downwards and share the same rules for input
 * length and edit width. A control's prefixed object name is the key by which FormPlan::find
 * returns it.
 */
#include "framework/formplan.h"

#include "common/altproc.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "schema/catalog.h"

#include <QCoreApplication>
#include <QSet>
#include <algorithm>

// Linear search with an exact, case-sensitive match. The result points into the controls vector,
// so it is valid until that vector changes or the plan is destroyed; an unknown name gives null.
const PlannedControl* FormPlan::find(const QString& objectName) const {
    for (const auto& c : controls)
        if (c.objectName == objectName)
            return &c;
    return nullptr;
}

// Types that are not listed here, dates among them, fall through to 8. The -1 of a memo means "no
// limit" and has to reach the control unchanged.
int FieldDisplayLength(const QString& genericType, int displayWidth) {
    if (genericType == QLatin1String("VARCHAR"))
        return displayWidth;
    if (genericType == QLatin1String("INTEGER") || genericType == QLatin1String("SMALLINT"))
        return 10;
    if (genericType == QLatin1String("FLOAT"))
        return 13;
    if (genericType == QLatin1String("MEMO"))
        return -1;
    return 8;
}

int FieldInputLength(const FormColumn& column) {
    const int length = FieldDisplayLength(column.genericType, column.displayWidth);
    // The negative "no limit" is passed on before the comparison: a memo has shownLength 0, and
    // the maximum of -1 and 0 would make it a zero-length input. A date gives max(8, 10) = 10, a
    // date with time max(8, 19) = 19.
    return length < 0 ? length : std::max(length, column.shownLength);
}

namespace {
constexpr int kRowPitch = 21;
constexpr int kGenericPitch = 22;
// Kept free between label and edit on rows without a button too, so that the edits line up in one
// column.
constexpr int kButtonWidth = 38;

// Ignores case, so MEZO may be written differently from the query's column. The pointer refers to
// an element of the given vector, which must outlive it.
const FormColumn* findColumn(const std::vector<FormColumn>& columns, const QString& name) {
    for (const auto& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Cuts an edit that would run past the right edge. With font size 8, left 226, width 400 and area
// 600, the sum 634 exceeds 579, so the width becomes 600 - 226 - 21 = 353.
int editWidth(int fontSize, int left, int width, int areaWidth) {
    if (fontSize + left + width > areaWidth - 21)
        return areaWidth - left - 21;
    return width;
}

// One label and one input per query column, in the query's order. At font size 8 the label is 6 *
// 40 = 240 pixels wide, x becomes 250 and the input starts at 288. An INTEGER edit of length 10 is
// then 8 * 11 + 6 = 94 pixels wide.
void planGeneric(const FormPlanInput& in, FormPlan& plan) {
    plan.generic = true;
    const int fs = in.fontSize;
    int row = 0;
    for (const FormColumn& col : in.columns) {
        plan.gridColumns.push_back({col.name, col.name});
        plan.fieldNames << col.name;
        PlannedControl label;
        label.kind = ControlKind::Label;
        label.objectName = QStringLiteral("L_") + col.name;
        label.field = col.name;
        label.caption = QLatin1Char(' ') + col.name;
        label.bold = true;
        label.geometry = QRect(2, kGenericPitch * row + 4, (fs - 2) * 40, 16);
        plan.controls.push_back(label);
        const int x = 2 + label.geometry.width() + fs;
        PlannedControl edit;
        edit.objectName = QStringLiteral("E_") + col.name;
        edit.field = col.name;
        const int left = x + kButtonWidth;
        if (col.genericType == QLatin1String("MEMO")) {
            edit.kind = ControlKind::Memo;
            edit.maxLength = -1;
            edit.horizontalScroll = true;
            edit.geometry = QRect(left, kGenericPitch * row + 1, in.areaWidth - left - 40, 60);
            // Together with the increment at the end of the loop a memo uses three rows, 66
            // pixels, which holds its height of 60.
            row += 2;
        } else {
            const int length = FieldInputLength(col);
            const auto cat = in.catalogue.constFind(col.name);
            // The catalogue's not-null flag wins over the driver's. The driver's flag counts when
            // the hash has no entry for the column, as on engines where nothing is read.
            edit.required = cat != in.catalogue.constEnd() ? cat->notNull : col.required;
            edit.maxLength = length;
            edit.genericType = col.genericType;
            edit.geometry = QRect(left, kGenericPitch * row + 1,
                                  editWidth(fs, left, fs * (length + 1) + 6, in.areaWidth), 20);
        }
        plan.controls.push_back(edit);
        ++row;
    }
    plan.rows = row;
}

// The button code is tested first and FUNKCIO decides among the codes not named here. With FUNKCIO
// 0 the code text itself is the caption and is listed in the hint as the permitted values. A
// combination that no branch matches keeps an empty caption.
void setButtonKind(const VezerloRow& r, PlannedControl& b) {
    const QString& kind = r.button;
    b.buttonKind = kind;
    b.funkcio = r.funkcio;
    if (kind == QLatin1String("SZOT") || kind == QLatin1String("UGYF")) {
        b.caption = QStringLiteral("?");
        b.hint = QCoreApplication::translate("Framework", "Választás szótárból");
        b.bold = true;
    } else if (kind == QLatin1String("VALT")) {
        b.caption = QStringLiteral("+");
        b.hint = QCoreApplication::translate("Framework", "További információk");
        b.bold = true;
    } else if (kind == QLatin1String("PIX")) {
        b.caption = QCoreApplication::translate("Framework", "Kép");
        b.hint = QCoreApplication::translate("Framework", "Kép megjelenítése");
    } else if (kind == QLatin1String("TEXT")) {
        b.caption = QCoreApplication::translate("Framework", "Text");
        b.hint = QCoreApplication::translate("Framework", "Szövegfájl szerkesztése");
    } else if (kind == QLatin1String("DATE")) {
        b.caption = QCoreApplication::translate("Framework", "Nap");
    } else if (kind == QLatin1String("KPN")) {
        b.caption = QCoreApplication::translate("Framework", "Név?");
    } else if (kind == QLatin1String("FORM")) {
        if (r.funkcio == 50 || r.funkcio == 51) {
            b.caption = QCoreApplication::translate("Framework", "Karton");
            b.hint = QCoreApplication::translate("Framework", "Forgalmi karton");
        } else if (r.funkcio == 52) {
            b.caption = QCoreApplication::translate("Framework", "Ügyfél");
            b.hint = QCoreApplication::translate("Framework", "Ügyfél kiválasztása");
        }
    } else if (r.funkcio == 0) {
        b.caption = kind;
        b.hint = QCoreApplication::translate("Framework", "Megadható értékek: ") + kind;
    } else if (r.funkcio == 2) {
        b.caption = QCoreApplication::translate("Framework", "Memo");
        b.visible = false;
    } else if (r.funkcio == 4) {
        b.caption = QCoreApplication::translate("Framework", "Név?");
    }
}
} // namespace

// The plan is built locally, so an exception leaves the caller with no half-filled plan. Within a
// row, x is a cursor running from the label over the edit to the info texts, while the button has
// its own fixed position.
FormPlan PlanEditForm(const FormPlanInput& in) {
    FormPlan plan;
    if (in.generic || in.vezerlo.rows.empty()) {
        planGeneric(in, plan);
        return plan;
    }
    const int fs = in.fontSize;
    const VezerloColumns& has = in.vezerlo.columns;
    const int labelLength = in.vezerlo.megnevezesLength;
    QSet<QString> names;
    // Every control of this layout passes through here, so object names stay unique within the
    // plan. Two rows with the same MEZO clash, and so do two rows without MEZO that share a
    // SORREND and both have a label, for example two controls named L_7.
    auto add = [&](PlannedControl c) {
        if (names.contains(c.objectName))
            throw DatabaseError(QStringLiteral("A component named %1 already exists").arg(c.objectName));
        names.insert(c.objectName);
        plan.controls.push_back(std::move(c));
    };
    int row = 0;
    for (const VezerloRow& r : in.vezerlo.rows) {
        const QString mezo = r.mezo.trimmed();
        const QString rowName = mezo.isEmpty() ? QString::number(r.sorrend) : mezo;
        // Password fields get no grid column, so their content is not listed. The has flags tell
        // whether the VEZERLO table has the optional column at all.
        if (!mezo.isEmpty() && (!has.pwdchar || r.pwdchar.isEmpty())) {
            plan.gridColumns.push_back({mezo, r.oszlopnev.isEmpty() ? r.megnevezes : r.oszlopnev});
            plan.fieldNames << mezo;
        }
        // Taken before the row counter moves on. A memo adds two more rows further down, three in
        // all, and 63 pixels hold its height of 60.
        const int top = kRowPitch * row;
        int x = 2;
        ++row;
        const FormColumn* column = nullptr;
        if (!mezo.isEmpty()) {
            column = findColumn(in.columns, mezo);
            if (!column)
                throw DatabaseError(
                    QCoreApplication::translate("Framework", "Field '%1' not found").arg(mezo));
        }
        const int inputLength = column ? FieldInputLength(*column) : 0;

        if (!r.megnevezes.isEmpty()) {
            PlannedControl label;
            label.kind = ControlKind::Label;
            label.objectName = QStringLiteral("L_") + rowName;
            label.field = mezo;
            label.caption = QLatin1Char(' ') + r.megnevezes;
            label.bold = true;
            label.geometry = QRect(2, top + 3, labelLength * (fs - 2), 20);
            if (r.valid == 6)
                label.hint = r.valtMezo;
            add(label);
        }
        // Depends on the label length alone, so buttons and edits align on all rows. With a label
        // length of 30, x is 188: the button covers 186 to 224 and the edit starts at 226.
        x = 2 + labelLength * 6 + 6;
        const int buttonX = x - 2;
        // A missing IRHATJA_JOG column or an empty value means no restriction. Single-line edits
        // and buttons both use the result.
        const bool writeRight = !has.irhatjaJog || r.irhatjaJog.isEmpty() || RightGranted(r.irhatjaJog);

        if (!mezo.isEmpty()) {
            // Looked up by the query's own column name and not by MEZO: the hash is
            // case-sensitive, while MEZO was matched without regard to case.
            const auto cat = in.catalogue.constFind(column->name);
            const bool notNull = cat != in.catalogue.constEnd() ? cat->notNull : column->required;
            PlannedControl edit;
            edit.objectName = QStringLiteral("E_") + mezo;
            edit.field = mezo;
            const int left = x + kButtonWidth;
            // The memo is chosen by the query column's type: catalogue names never say "MEMO".
            if (column->genericType == QLatin1String("MEMO")) {
                edit.kind = ControlKind::Memo;
                edit.maxLength = -1;
                edit.enabled = !has.irhatjaJog || RightGranted(r.irhatjaJog);
                edit.geometry = QRect(left, top, in.areaWidth - left - 30, 60);
                row += 2;
                x = fs + left + edit.geometry.width();
            } else {
                edit.kind = ControlKind::Edit;
                if (has.ecolor && !r.ecolor.isEmpty()) {
                    edit.hasFontColor = true;
                    edit.fontColor = ColorFromName(r.ecolor);
                }
                if (has.editmask && !r.editmask.trimmed().isEmpty())
                    edit.hint = r.editmask;
                edit.enabled = writeRight;
                if (has.charcase) {
                    const QString cc = r.charcase.toUpper();
                    if (cc == QLatin1String("K") || cc == QLatin1String("L"))
                        edit.charCase = CharCase::Lower;
                    else if (cc == QLatin1String("N") || cc == QLatin1String("U"))
                        edit.charCase = CharCase::Upper;
                }
                if (has.pwdchar && !r.pwdchar.isEmpty())
                    edit.passwordChar = r.pwdchar.at(0);
                // VEZERLO can make a field required in addition to the catalogue, but cannot lift
                // a not-null. A lower-case "i" counts as well.
                edit.required = notNull || (has.notnull && r.notnull.toUpper() == QLatin1String("I"));
                edit.maxLength = inputLength;
                edit.genericType = column->genericType;
                // Wider per character than the generic layout: at font size 8 a length of 10 gives
                // 8 + 10 * 11 = 118 pixels.
                const int width = editWidth(fs, left, fs + inputLength * (fs + 3), in.areaWidth);
                // A hidden edit stays in the plan, so the field keeps its control, but it takes no
                // tab stop and does not move x. The row still uses its height.
                if (r.editmask == QLatin1String("<rejt>")) {
                    edit.geometry = QRect(0, 0, width, 20);
                    edit.visible = false;
                    edit.tabStop = false;
                } else {
                    edit.geometry = QRect(left, top, width, 20);
                    x = fs + left + width;
                }
                // A VALID code takes precedence: a "SZOT" field that has one gets the tag and no
                // dictionary lookup on leaving.
                if (r.valid != 0)
                    edit.tag = r.valid;
                else if (r.button == QLatin1String("SZOT"))
                    edit.dictionaryLeave = true;
            }
            add(edit);
        } else {
            x += kButtonWidth;
        }

        if (!r.button.isEmpty()) {
            PlannedControl b;
            b.kind = ControlKind::Button;
            b.objectName = QStringLiteral("B_") + rowName;
            b.field = mezo;
            b.geometry = QRect(buttonX, top + 3, kButtonWidth, 18);
            b.hintShown = true;
            b.enabled = writeRight;
            ButtonParams& p = b.params;
            // Without a field the button is identified by code and SORREND, for example "FORM_7".
            p.param1 = mezo.isEmpty() ? r.button + QLatin1Char('_') + QString::number(r.sorrend) : mezo;
            p.param2 = r.szot;
            if (r.button == QLatin1String("VALT")) {
                p.param1 = r.valt;
                p.param2 = r.valtMezo;
            }
            p.param3 = r.keynum;
            p.param4 = r.szotmezo;
            p.param5 = r.szotwhere;
            p.param6 = has.pvezerlo ? r.pvezerlo : QString();
            p.param7 = r.plusField[0];
            setButtonKind(r, b);
            // Has to follow setButtonKind, which copies FUNKCIO into the button. It replaces
            // whatever param1 held with the bare field name, which is empty on a row without MEZO.
            if (r.button == QLatin1String("KPN") || (b.funkcio == 4 && r.button != QLatin1String("FORM")))
                p.param1 = mezo;
            add(b);
        } else if (!mezo.isEmpty()) {
            x += 8;
        }

        // The number in the name is the slot, not a running count: when the first text is empty,
        // the second is still PF2_.
        for (int n = 0; n < 3; ++n) {
            if (r.plusField[n].isEmpty())
                continue;
            PlannedControl info;
            info.kind = ControlKind::InfoText;
            info.objectName = QStringLiteral("PF%1_").arg(n + 1) + rowName;
            info.field = mezo;
            info.hint = r.plusField[n];
            info.bold = true;
            const int width =
                n < 2 ? (r.plusFieldWidth[n] > 0 ? r.plusFieldWidth[n] : 8) : r.plusFieldWidth[n];
            info.geometry = QRect(x, top + 3, width, 16);
            add(info);
            ++plan.infoTexts;
            // A default width of 8 at font size 8 moves the next text 8 * 10 = 80 pixels to the
            // right. Nothing follows the third text, so x stays.
            if (n < 2)
                x += fs * (width + 2);
        }
    }
    plan.rows = row;
    return plan;
}

// A shown length of 0 leaves the input length to the generic type. The braces fill FormColumn by
// position, so this line depends on the order of its members.
std::vector<FormColumn> FormColumnsOf(const Query& query) {
    std::vector<FormColumn> columns;
    for (int i = 0; i < query.fieldCount(); ++i) {
        const Field* f = query.field(i);
        const DataType type = f->dataType();
        const int shown = type == DataType::Date ? 10 : type == DataType::DateTime ? 19 : 0;
        columns.push_back({f->fieldName(), GenericTypeName(type), f->displayWidth(), f->required(), shown});
    }
    return columns;
}

// InterBase reads the whole table and ignores the column list, while SQL Server asks once per
// query column. Columns missing from the result fall back to the driver's flag in the planning.
QHash<QString, CatalogueColumn> ReadCatalogueColumns(const QString& table,
                                                     const std::vector<FormColumn>& columns) {
    QHash<QString, CatalogueColumn> out;
    switch (workingEngine()) {
    case EngineKind::InterBase: {
        // One read for the whole table: a wide form must not cost a catalogue round trip per field.
        Query q(QStringLiteral("q_formcatalogue"));
        q.setTrimFixedChar(true);
        // The column's own null flag comes before that of its domain, and 0 stands in when neither
        // is set. The left join keeps columns whose type has no name in RDB$TYPES.
        q.setSql(QStringList{QStringLiteral("SELECT RF.RDB$FIELD_NAME, T.RDB$TYPE_NAME,"),
                             QStringLiteral("COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0)"),
                             QStringLiteral("FROM RDB$RELATION_FIELDS RF"),
                             QStringLiteral("JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"),
                             QStringLiteral("LEFT JOIN RDB$TYPES T ON T.RDB$TYPE = F.RDB$FIELD_TYPE AND "
                                            "T.RDB$FIELD_NAME = 'RDB$FIELD_TYPE'"),
                             QStringLiteral("WHERE RF.RDB$RELATION_NAME = :tname")});
        q.paramByName(QStringLiteral("tname")).setValue(table);
        q.open();
        // System names are padded with blanks; a padded key would not match the query's column
        // name, hence the trimming.
        for (q.first(); !q.eof(); q.next())
            out.insert(
                q.field(0)->asString().trimmed(),
                {MapInterBaseTypeName(q.field(1)->asString().trimmed()), q.field(2)->asLargeInt() == 1});
        q.close();
        break;
    }
    case EngineKind::SqlServer:
        for (const FormColumn& c : columns) {
            const FieldDescription d = GetFieldInfo(table, c.name);
            if (d.found)
                out.insert(c.name, {d.typeName, d.notNull});
        }
        break;
    default:
        break; // no catalogue: the driver's not-null flags stand in
    }
    return out;
}

// Splits at the first semicolon: "ABC;DEF" plans module ABC with the catalogue of table DEF, while
// plain "ABC" serves as both. ReadVezerlo receives the whole text.
FormPlan PlanEditFormFor(const QString& moduleText, Query& query, int fontSize, int areaWidth) {
    const qsizetype semi = moduleText.indexOf(QLatin1Char(';'));
    const QString modulePart = semi >= 0 ? moduleText.left(semi) : moduleText;
    const QString table = semi >= 0 ? moduleText.mid(semi + 1) : moduleText;
    FormPlanInput in;
    in.fontSize = fontSize;
    in.areaWidth = areaWidth;
    in.generic = modulePart == QLatin1String("X");
    // Module "X" skips the read. A database without the VEZERLO table leaves the rows empty, which
    // leads to the same generic layout.
    if (!in.generic && TableExists(QStringLiteral("VEZERLO")))
        in.vezerlo = ReadVezerlo(moduleText);
    // The columns are taken from the query next, so it has to be open by then. It stays open
    // afterwards, and one that was already active is not reopened.
    if (!query.active())
        query.open();
    in.columns = FormColumnsOf(query);
    in.catalogue = ReadCatalogueColumns(table, in.columns);
    return PlanEditForm(in);
}
