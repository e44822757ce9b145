/*
 * Runs the dictionary look-ups on real Qt widgets: an adapter shows the controls inside a scroll
 * area as a DictionaryForm, and the pick and leave handlers pass it to the widget-free look-up
 * functions. Controls are found by object name, so "E_KOD", "B_KOD" and "PF1_KOD" belong to the
 * same field. Both handlers copy the found row into the form first and refresh the info text
 * afterwards, because that text is worked out from the field's current content. Whether an edit
 * holds an unknown code is kept on the edit itself, as a dynamic property.
 */
#include "framework/dictionaryui.h"

#include "framework/customhooks.h"
#include "framework/parabutton.h"
#include "framework/tablewindow.h"
#include "framework/tdm.h"

#include <QColor>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>

namespace {
// Gives nullptr for a null area, an area without content or an unknown name. Callers cast the
// result with qobject_cast, which passes a null through, so one test after the cast covers these
// cases.
QWidget* control(QScrollArea* area, const QString& name) {
    return area && area->widget() ? area->widget()->findChild<QWidget*>(name) : nullptr;
}

QScrollArea* areaOf(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* a = qobject_cast<QScrollArea*>(p))
            return a;
    return nullptr;
}

QLabel* infoLabel(QScrollArea* area, const QString& name) {
    return qobject_cast<QLabel*>(control(area, name));
}

// Dynamic properties of a marked edit: the mark itself, and the text colour to restore when it is
// removed.
const char* kUnknownCode = "unknownCode";
const char* kNormalText = "normalTextColor";

QString unknownCodeHint() {
    return QCoreApplication::translate("Framework", "A kód nincs a szótárban.");
}

// Accepts "PF", one character, "_" and at least one more character: "PF1_KOD" passes, "PF1_" is
// too short and "PF10_KOD" has no "_" at index 3. The length test has to come before at(3).
bool isInfoText(const QObject* o) {
    const QString name = o->objectName();
    return qobject_cast<const QLabel*>(o) && name.size() > 4 && name.startsWith(QLatin1String("PF")) &&
           name.at(3) == QLatin1Char('_');
}
} // namespace

void MarkUnknownCode(QLineEdit* edit, bool unknown) {
    // An edit that was never marked has no such property and reads as false. Returning on an
    // unchanged state also protects the saved colour: marking twice would otherwise store red as
    // the normal one.
    if (edit->property(kUnknownCode).toBool() == unknown)
        return;
    QPalette p = edit->palette();
    if (unknown) {
        edit->setProperty(kNormalText, p.color(QPalette::Text));
        p.setColor(QPalette::Text, Qt::red);
        edit->setToolTip(unknownCodeHint());
    } else {
        p.setColor(QPalette::Text, edit->property(kNormalText).value<QColor>());
        // Only the tip set by the marking is removed; a different one put there since then stays.
        if (edit->toolTip() == unknownCodeHint())
            edit->setToolTip(QString());
    }
    edit->setPalette(p);
    edit->setProperty(kUnknownCode, unknown);
}

bool HasUnknownCode(const QLineEdit* edit) {
    return edit->property(kUnknownCode).toBool();
}

void ClearUnknownCodeMarks(QScrollArea* dataArea) {
    if (dataArea && dataArea->widget())
        for (QLineEdit* e : dataArea->widget()->findChildren<QLineEdit*>())
            MarkUnknownCode(e, false);
}

// No value means the form has no such edit, which callers tell apart from an edit that is empty.
std::optional<QString> FormDictionaryAccess::fieldText(const QString& field) const {
    QWidget* w = control(m_area, QStringLiteral("E_") + field);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        return m->toPlainText();
    return std::nullopt;
}

bool FormDictionaryAccess::fieldReadOnly(const QString& field) const {
    QWidget* w = control(m_area, QStringLiteral("E_") + field);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->isReadOnly() || !e->isEnabled();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        return m->isReadOnly() || !m->isEnabled();
    // A field without a control counts as read-only, so nobody tries to fill it.
    return true;
}

void FormDictionaryAccess::setFieldText(const QString& field, const QString& text) {
    QWidget* w = control(m_area, QStringLiteral("E_") + field);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        m->setPlainText(text);
}

QStringList FormDictionaryAccess::infoTextNames() const {
    QStringList names;
    // Looks at the direct children of the form only, while the look-up by name searches deeper
    // levels too.
    if (m_area && m_area->widget())
        for (const QObject* o : m_area->widget()->children())
            if (isInfoText(o))
                names << o->objectName();
    return names;
}

std::optional<QString> FormDictionaryAccess::infoSource(const QString& name) const {
    if (QLabel* l = infoLabel(m_area, name))
        return l->property("hint").toString();
    return std::nullopt;
}

void FormDictionaryAccess::setInfoText(const QString& name, const QString& text) {
    QLabel* l = infoLabel(m_area, name);
    if (!l)
        return;
    l->setText(text);
    // Info texts size themselves to their text, so a description is never cut off.
    if (text.isEmpty())
        return;
    // The label only grows: at width 120 a text needing 90 leaves it at 120. If a label then ends
    // at 499 on a form 480 wide, the form is widened to 503, else the scroll area could not reach
    // the end of the text.
    l->resize(std::max(l->width(), l->sizeHint().width()), l->height());
    if (QWidget* form = l->parentWidget(); form && l->geometry().right() + 4 > form->width())
        form->resize(l->geometry().right() + 4, form->height());
}

ButtonParams ParamsOf(const TParaButton* b) {
    return {b->param1, b->param2, b->param3, b->param4, b->param5, b->param6, b->param7};
}

void DictionaryPick(TParaButton* button, bool selectMode, bool windowBrowsing, InfoLookups& lookups) {
    // Becomes null when the button is destroyed. It has to be tested after the dictionary window
    // closes and before the button or the raw area pointer is used again.
    QPointer<TParaButton> guard(button);
    QScrollArea* area = areaOf(button);
    FormDictionaryAccess form(area);
    const ButtonParams params = ParamsOf(button);
    // Filter, search text and default values are taken before the window opens, so they reflect
    // the form as it was at the click.
    const DictionaryFilter filter = DictionaryFilterFor(params.param5, form);
    const QString search = form.fieldText(params.param1).value_or(QString());
    QStringList names, values;
    if (Tdm::instance() && Tdm::instance()->difolcExists)
        DifolcDefaults(params.param2.toUpper(), form, names, values);
    ASelectedRecord row;
    // The filter's text and its parameters must be passed together, as the text refers to the
    // bound value by name.
    const bool picked = OpenTableWindow(params.param2.toUpper(), filter.where, search, true, selectMode,
                                        names, values, row, nullptr, filter.params);
    if (!guard)
        return; // the form went away while the dictionary was open (a reconnect)
    if (picked && !windowBrowsing) {
        ApplyDictionaryRecord(params, row, form);
        if (auto* e = qobject_cast<QLineEdit*>(control(area, QStringLiteral("E_") + params.param1)))
            MarkUnknownCode(e, false);
        // The hook runs between copying and refreshing: it finds the picked values in the form,
        // and if it changes the field, the info text describes the changed code.
        if (params.param3 != 0)
            CustomHooks::Component(button);
        RefreshInfoText(params, form, lookups);
    }
    if (auto* target = qobject_cast<QWidget*>(control(area, QStringLiteral("E_") + params.param1)))
        if (target->isEnabled() && target->isVisible()) {
            // The dictionary window was the active one: unless the form's window is active again,
            // the field gets no focus events, so leaving it after typing would look nothing up
            // and an unknown code's mark would stay for a known one.
            target->activateWindow();
            target->setFocus(Qt::OtherFocusReason);
        }
}

void DictionaryLeave(QLineEdit* edit, QWidget* receivingFocus, InfoLookups& lookups) {
    if (edit->isReadOnly())
        return;
    QScrollArea* area = areaOf(edit);
    // Cutting the two-character prefix turns "E_KOD" into "KOD", whose button is "B_KOD". The
    // button holds the dictionary's settings, so an edit without one is no dictionary field here.
    auto* button =
        qobject_cast<TParaButton*>(control(area, QStringLiteral("B_") + edit->objectName().mid(2)));
    if (!button || button->param2.isEmpty() || button->param6.isEmpty())
        return;
    FormDictionaryAccess form(area);
    const ButtonParams params = ParamsOf(button);
    const QString infoName = QStringLiteral("PF1_") + params.param1;
    // Only an optional field takes this way out; an empty required one goes on to the look-up like
    // a typed code.
    if (!edit->property("required").toBool() && edit->text().isEmpty()) {
        // No code: nothing to describe, and nothing unknown.
        MarkUnknownCode(edit, false);
        form.setInfoText(infoName, QString());
        return;
    }
    ASelectedRecord row;
    if (LookupDictionaryValue(edit->text(), params.param2, params.param6, row)) {
        MarkUnknownCode(edit, false);
        ApplyDictionaryRecord(params, row, form);
        RefreshInfoText(params, form, lookups);
        return;
    }
    // A code the dictionary does not hold: the field says so and the info text no longer
    // describes an earlier code, wherever the focus went.
    MarkUnknownCode(edit, true);
    form.setInfoText(infoName, QString());
    // A null receiver fails both casts and opens nothing. A button counts as a control unless its
    // "tag" is -1; one without that property reads as 0 and counts.
    const auto* pushButton = qobject_cast<QPushButton*>(receivingFocus);
    const bool towardsControl =
        qobject_cast<QLineEdit*>(receivingFocus) || (pushButton && pushButton->property("tag").toInt() != -1);
    // Leaving through the field's own button: its click opens the dictionary, once.
    if (!towardsControl || receivingFocus == button)
        return;
    // Not from inside the focus change: the dictionary window is modal.
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

void RefreshInfoTexts(QScrollArea* dataArea, const Query& query, InfoLookups& lookups) {
    FormDictionaryAccess form(dataArea);
    RefreshInfoTexts(form, query, lookups);
}

void ApplyNewRowDefaults(QScrollArea* dataArea, const QStringList& names, const QStringList& values) {
    FormDictionaryAccess form(dataArea);
    // Stops at the end of the shorter list. If a name occurs twice, the first non-empty value
    // stays, because the field is no longer empty at the second.
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i) {
        const auto text = form.fieldText(names[i]);
        if (text && text->isEmpty() && !form.fieldReadOnly(names[i]))
            form.setFieldText(names[i], values[i]);
    }
}
