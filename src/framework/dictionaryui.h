#pragma once

#include "framework/dictionary.h"

#include <QPointer>
#include <QStringList>

class QLineEdit;
class QScrollArea;
class TParaButton;

// The controls of a generated form as the dictionary look-ups see them.
class FormDictionaryAccess : public DictionaryForm {
public:
    explicit FormDictionaryAccess(QScrollArea* dataArea) : m_area(dataArea) {}
    std::optional<QString> fieldText(const QString& field) const override;
    bool fieldReadOnly(const QString& field) const override;
    void setFieldText(const QString& field, const QString& text) override;
    QStringList infoTextNames() const override;
    std::optional<QString> infoSource(const QString& name) const override;
    void setInfoText(const QString& name, const QString& text) override;

private:
    QPointer<QScrollArea> m_area;
};

ButtonParams ParamsOf(const TParaButton* button);

// The "?" (select) and "+" (show) buttons of dictionary fields: opens the dictionary's master
// data window and, when a row was picked while the form's window is editing, copies it into the
// form. `windowBrowsing`: the window that owns the button is in its browse state.
void DictionaryPick(TParaButton* button, bool selectMode, bool windowBrowsing, InfoLookups& lookups);

// Leaving a dictionary field: a typed code is looked up and copied in; an unknown one is marked,
// its info text emptied, and, when the focus went to another field, the dictionary opens with the
// code as its search text (not when it went to the field's own button, whose click opens it
// anyway). An emptied optional field empties its info text.
void DictionaryLeave(QLineEdit* edit, QWidget* receivingFocus, InfoLookups& lookups);

// A dictionary field whose code the dictionary does not hold is marked (red text, a tool tip)
// until a known code or none is there again; browsing clears the marks.
void MarkUnknownCode(QLineEdit* edit, bool unknown);
bool HasUnknownCode(const QLineEdit* edit);
void ClearUnknownCodeMarks(QScrollArea* dataArea);

// Every info text of the form from the query's current row.
void RefreshInfoTexts(QScrollArea* dataArea, const Query& query, InfoLookups& lookups);

// Default values for a new row (from a dictionary caller's DIFOLC rules): only empty, writable
// edits are filled, so nothing the user typed is overwritten.
void ApplyNewRowDefaults(QScrollArea* dataArea, const QStringList& names, const QStringList& values);
