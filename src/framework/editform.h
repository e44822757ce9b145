#pragma once

#include "framework/formplan.h"
#include "framework/persistence.h"
#include "framework/validation.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QWidget;
class Query;
class TParaButton;

// What a generated form asks of the window that holds it. Every member may be left empty.
struct EditFormActions {
    std::function<void(TParaButton*, bool selectMode)> dictionaryPick; // "?" and "+" buttons
    std::function<void(QLineEdit*)> dictionaryLeave;                   // leaving a "SZOT" field
    std::function<void(QObject*)> customComponentHook;                 // "FORM" buttons
    std::function<void()> customValidation;                            // unknown VALID codes
    std::function<void(const QString& file)> editTextFile;             // "TEXT" buttons
    std::function<bool()> inInsertState;
};

// Builds the form of a module into a scroll area: one child widget at the plan's pixel positions
// holding the labels, edits, memos, buttons and info texts. Returns the rows used; the plan (for
// the grid columns and sort fields) is handed back when asked for.
int BuildEditForm(QScrollArea* dataArea, const QString& moduleText, Query& query,
                  QStringList* fieldNames = nullptr, FormPlan* planOut = nullptr,
                  const EditFormActions& actions = {});
// Makes the widgets of a plan (BuildEditForm does this after planning).
void CreateFormWidgets(QScrollArea* dataArea, const FormPlan& plan, const EditFormActions& actions = {});

// The current row of the query into the form's controls.
void ShowRecord(Query& query, QScrollArea* dataArea);
void ClearFields(QScrollArea* dataArea);

// The generated controls of a data area, by field name.
class EditFormFields : public RecordFields, public FieldAccess {
public:
    explicit EditFormFields(QScrollArea* dataArea) : m_area(dataArea) {}
    std::optional<FieldInput> input(const QString& field) const override;
    std::optional<QString> text(const QString& field) const override;
    bool writable(const QString& field) const override;
    void setText(const QString& field, const QString& text) override;
    bool required(const QString& field) const;

private:
    QPointer<QScrollArea> m_area;
};

// The leave event of an edit with a VALID code. True when the code is none of the built-in
// rules: the window's customisation hook is due.
bool ValidateField(QLineEdit* edit, QWidget* receivingFocus);
