/*
 * Turns a form plan into live Qt widgets, shows records in them and reports what was entered.
 * Building creates the controls, then links rule fields to their partners, and only then hands the
 * finished form to the scroll area. What the code must remember about a control, such as its rule
 * code or the text last shown, is stored in dynamic properties, which the event filter, the
 * validation and the change detection read back. Leaving an edit goes through the event filter to
 * either its validation rule or its dictionary look-up. Showing or clearing a record sets the
 * baseline against which later changes are measured.
 */
#include "framework/editform.h"

#include "common/altproc.h"
#include "common/guard.h"
#include "common/interaction.h"
#include "engine/query.h"
#include "framework/parabutton.h"
#include "schema/catalog.h"

#include <QApplication>
#include <QColor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTimer>

namespace {
// The meaning depends on the widget: the rule code on an edit (0 for none), the changed flag on a
// memo, and the plan's infoTexts value on the scroll area.
const char* kTag = "tag";
// The dictionary code reads the same property by its literal name to find an info text's source,
// so the two spellings must stay equal.
const char* kHint = "hint";
const char* kRequired = "required";
// The text the program last put into an edit; a different current text means the field was
// changed.
const char* kShownText = "shownText";
const char* kInputLength = "inputLength";
const char* kCharFilter = "charFilter"; // "INTEGER", "FLOAT" or empty
// The extra argument of a rule: a field name for rule 5, the hint of the field's label for rule 6.
const char* kPartner = "partner";

// Red sits in the lowest byte and the top byte is ignored: 0x00102030 gives red 0x30, green 0x20
// and blue 0x10.
QColor colorOf(quint32 value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QWidget* findControl(QScrollArea* area, const QString& name) {
    return area ? area->findChild<QWidget*>(name, Qt::FindChildrenRecursively) : nullptr;
}

// Key handling and the leave rule of a generated edit.
class EditFilter : public QObject {
public:
    // One filter serves the edits of a form. It is a child of the form and goes away with it, so
    // it holds its own copy of the actions.
    EditFilter(QObject* parent, EditFormActions actions) : QObject(parent), m_actions(std::move(actions)) {}

    // Returning true swallows the event. Focus changes are never swallowed, since the edit needs
    // them for its own cursor and selection handling.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            return keyPress(edit, static_cast<QKeyEvent*>(event));
        case QEvent::FocusOut:
            focusOut(edit, static_cast<QFocusEvent*>(event));
            return false;
        default:
            return false;
        }
    }

private:
    bool keyPress(QLineEdit* edit, QKeyEvent* e) {
        QWidget* form = edit->parentWidget();
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down:
            moveFocus(form, edit, true);
            return true;
        case Qt::Key_Up:
            moveFocus(form, edit, false);
            return true;
        default:
            break;
        }
        const QString typed = e->text();
        // Keys such as Backspace and shortcuts such as Ctrl+V carry no printable text and go
        // straight to the edit, past the character and length rules below.
        if (typed.isEmpty() || !typed.at(0).isPrint())
            return false;
        const QString filter = edit->property(kCharFilter).toString();
        // The check looks at single characters, not at the number as a whole. For "FLOAT" the
        // separator comes from the default locale, so with a comma locale "3,5" can be typed and
        // "3.5" loses its point.
        for (QChar c : typed) {
            bool accepted = true;
            if (filter == QLatin1String("INTEGER"))
                accepted = c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-');
            else if (filter == QLatin1String("FLOAT"))
                accepted = c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') ||
                           c == QLocale().decimalPoint().at(0) || c == QLatin1Char('E') ||
                           c == QLatin1Char('e');
            if (!accepted)
                return true; // dropped silently
        }
        // The input length limits typing only: a longer value shown by the program stays whole.
        const int limit = edit->property(kInputLength).toInt();
        // With a limit of 5 and "12345" in the field, another digit makes 6 and is dropped. A
        // limit of 0 means none. With a selection the key replaces text, so it is let through.
        if (limit > 0 && !edit->hasSelectedText() && edit->text().size() + typed.size() > limit)
            return true;
        return false;
    }

    static void moveFocus(QWidget* form, QWidget* from, bool forward) {
        QWidget* w = from;
        // The focus chain is a ring that also holds widgets outside the form, so the walk skips
        // those and ends when it is back at the start. The step count bounds it in case the start
        // is never met again.
        for (int guard = 0; guard < 1000; ++guard) {
            w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
            if (!w || w == from)
                return;
            if (form->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(form) &&
                (w->focusPolicy() & Qt::TabFocus)) {
                // A tab reason makes a line edit select its content, so Enter and the arrow keys
                // behave like Tab.
                w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return;
            }
        }
    }

    void focusOut(QLineEdit* edit, QFocusEvent* e) {
        // A message box or another window taking the focus is no leaving of the field: only moves
        // inside the window validate, else every message would trigger the next one.
        if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
            return;
        // A rule takes precedence: an edit that has a rule code never reaches the dictionary
        // branch, even if it is also marked for a look-up.
        if (edit->property(kTag).toInt() != 0) {
            bool customRule = false;
            // The custom validation is started only after ValidateField has returned, when the
            // running flag is released again. If the call does not complete, customRule stays
            // false and nothing custom runs.
            guarded(edit, [&] { customRule = ValidateField(edit, QApplication::focusWidget()); })();
            if (customRule && m_actions.customValidation)
                guarded(edit, m_actions.customValidation)();
        } else if (m_actions.dictionaryLeave && edit->property("dictionaryLeave").toBool()) {
            guarded(edit, [this, edit] { m_actions.dictionaryLeave(edit); })();
        }
    }

    EditFormActions m_actions;
};

// Set while a rule runs. It is shared by all forms, so a focus change caused by the rule itself,
// in whichever form, starts no second validation.
bool validating = false;

QScrollArea* areaOf(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* a = qobject_cast<QScrollArea*>(p))
            return a;
    return nullptr;
}

// Picks the click handler by the button's kind. A combination without a handler leaves the
// function empty and the button unconnected. The handlers keep copies of the actions, because they
// run long after the caller's object may be gone.
void connectButton(TParaButton* b, const PlannedControl& planned, QScrollArea* area,
                   const EditFormActions& actions) {
    const QString kind = planned.buttonKind;
    QPointer<QScrollArea> a(area);
    // The edit is searched at click time: while the buttons are being connected it may not exist
    // yet, and the form is not in the scroll area either.
    auto editOf = [a, b]() {
        return qobject_cast<QLineEdit*>(findControl(a, QStringLiteral("E_") + b->param1));
    };
    std::function<void()> click;
    if (kind == QLatin1String("SZOT") || kind == QLatin1String("UGYF")) {
        click = [actions, b] {
            if (actions.dictionaryPick)
                actions.dictionaryPick(b, true);
        };
    } else if (kind == QLatin1String("VALT")) {
        // This kind opens the dictionary with the select flag off, and not at all while a new row
        // is being entered.
        click = [actions, b] {
            if (actions.inInsertState && actions.inInsertState()) {
                ui().information(
                    QCoreApplication::translate("Framework", "Előbb fejezze be az új felvitelt."));
                return;
            }
            if (actions.dictionaryPick)
                actions.dictionaryPick(b, false);
        };
    } else if (kind == QLatin1String("TEXT")) {
        click = [actions, editOf] {
            if (QLineEdit* e = editOf(); e && actions.editTextFile)
                actions.editTextFile(e->text());
        };
    } else if (kind == QLatin1String("DATE")) {
        click = [editOf] {
            if (QLineEdit* e = editOf()) {
                e->setText(PickDate(e->text()));
                if (e->isEnabled() && e->isVisible())
                    e->setFocus(Qt::OtherFocusReason);
            }
        };
    } else if (kind == QLatin1String("FORM")) {
        // Other functions of this kind get no handler, so their buttons do nothing when clicked.
        if (planned.funkcio == 50 || planned.funkcio == 51 || planned.funkcio == 52)
            click = [actions, b] {
                if (actions.customComponentHook)
                    actions.customComponentHook(b);
            };
    } else if (kind != QLatin1String("PIX") && kind != QLatin1String("KPN") && planned.funkcio == 0) {
        // The field's first character, or a null one when it is empty, goes to NextInCycle
        // together with the button's caption; the result replaces the whole text.
        click = [editOf, b] {
            if (QLineEdit* e = editOf()) {
                const QString current = e->text();
                e->setText(NextInCycle(current.isEmpty() ? QChar() : current.at(0), b->text()));
            }
        };
    }
    // The button is the context object of the connection, so the handler cannot run after the
    // button is destroyed.
    if (click)
        QObject::connect(b, &QPushButton::clicked, b, guarded(b, click));
}
} // namespace

void CreateFormWidgets(QScrollArea* dataArea, const FormPlan& plan, const EditFormActions& actions) {
    // Has no parent until the end of this function, where setWidget passes the ownership to the
    // scroll area.
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("p_form"));
    auto* filter = new EditFilter(form, actions);
    int bottom = 0, right = 0;
    for (const PlannedControl& c : plan.controls) {
        QWidget* w = nullptr;
        switch (c.kind) {
        case ControlKind::Label: {
            auto* l = new QLabel(c.caption, form);
            // A label paints no background of its own by default, so without this the colour set
            // below would not show.
            l->setAutoFillBackground(true);
            QPalette p = l->palette();
            p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
            l->setPalette(p);
            if (!c.hint.isEmpty())
                l->setProperty(kHint, c.hint);
            w = l;
            break;
        }
        case ControlKind::InfoText: {
            auto* l = new QLabel(form);
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, p.color(QPalette::Highlight));
            l->setPalette(p);
            l->setProperty(kHint, c.hint);
            w = l;
            break;
        }
        case ControlKind::Edit: {
            auto* e = new QLineEdit(form);
            e->setProperty(kTag, c.tag);
            e->setProperty(kHint, c.hint);
            e->setProperty(kRequired, c.required);
            e->setProperty(kInputLength, c.maxLength);
            // A new edit starts empty with an empty baseline, so it counts as unchanged until
            // something is entered.
            e->setProperty(kShownText, QString());
            e->setProperty("dictionaryLeave", c.dictionaryLeave);
            e->setProperty(kCharFilter, c.genericType);
            QPalette p = e->palette();
            if (c.required)
                p.setColor(QPalette::Base, Qt::yellow);
            if (c.hasFontColor)
                p.setColor(QPalette::Text, colorOf(c.fontColor));
            e->setPalette(p);
            if (!c.passwordChar.isNull()) {
                e->setEchoMode(QLineEdit::Password);
                // The style sheet property takes the character's code, so "*" is written as 42.
                e->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }")
                                     .arg(c.passwordChar.unicode()));
            }
            if (c.charCase != CharCase::Normal) {
                const bool upper = c.charCase == CharCase::Upper;
                // textEdited comes only from the user's input, not from setText. So the correction
                // below does not call itself, and values shown by the program keep their case.
                QObject::connect(e, &QLineEdit::textEdited, e, [e, upper](const QString& t) {
                    const QString cased = upper ? QLocale().toUpper(t) : QLocale().toLower(t);
                    if (cased != t) {
                        // setText moves the cursor to the end; without restoring it, typing in the
                        // middle of a word would jump there after the first corrected letter.
                        const int pos = e->cursorPosition();
                        e->setText(cased);
                        e->setCursorPosition(pos);
                    }
                });
            }
            // Without a focus policy the edit is left out by Tab, by a mouse click and by the
            // Enter and arrow key movement.
            if (!c.tabStop)
                e->setFocusPolicy(Qt::NoFocus);
            e->installEventFilter(filter);
            w = e;
            break;
        }
        case ControlKind::Memo: {
            auto* m = new QPlainTextEdit(form);
            m->setProperty(kTag, 0);
            m->setProperty(kRequired, c.required);
            m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            m->setHorizontalScrollBarPolicy(c.horizontalScroll ? Qt::ScrollBarAlwaysOn
                                                               : Qt::ScrollBarAlwaysOff);
            if (c.required) {
                QPalette p = m->palette();
                p.setColor(QPalette::Base, Qt::yellow);
                m->setPalette(p);
            }
            // Fires for text set by the program as well, so code that fills or clears a memo must
            // reset the flag after setting the text, not before.
            QObject::connect(m, &QPlainTextEdit::textChanged, m, [m] { m->setProperty(kTag, 1); });
            w = m;
            break;
        }
        case ControlKind::Button: {
            auto* b = new TParaButton(c.caption, form);
            b->param1 = c.params.param1;
            b->param2 = c.params.param2;
            b->param3 = c.params.param3;
            b->param4 = c.params.param4;
            b->param5 = c.params.param5;
            b->param6 = c.params.param6;
            b->param7 = c.params.param7;
            if (!c.hint.isEmpty())
                b->setToolTip(c.hint);
            // A click has to give the button the focus: the leave handling recognises a field's
            // own button as the receiver and then holds back its complaint or its automatic
            // opening.
            b->setFocusPolicy(Qt::StrongFocus);
            // The handlers read the parameters from the button when it is clicked, so later
            // changes to them take effect.
            connectButton(b, c, dataArea, actions);
            w = b;
            break;
        }
        }
        w->setObjectName(c.objectName);
        w->setGeometry(c.geometry);
        w->setEnabled(c.enabled);
        if (c.bold) {
            QFont f = w->font();
            f.setBold(true);
            w->setFont(f);
        }
        // Hiding a child explicitly keeps it hidden when the form itself is shown later.
        w->setVisible(c.visible);
        if (!c.visible)
            w->hide();
        // Hidden controls count towards the size too. QRect's bottom is the last pixel inside: a
        // control at y 100 with height 20 gives 119, and the margin makes the form 123 high.
        bottom = std::max(bottom, c.geometry.bottom());
        right = std::max(right, c.geometry.right());
    }
    // Rule 5 writes its gross amount into the next edit of the form.
    QString lastRule5;
    // A second pass in plan order, when the widgets to be linked exist. Memos, buttons and hidden
    // edits are skipped, so the partner of a rule 5 edit is the next visible line edit.
    for (const PlannedControl& c : plan.controls) {
        if (c.kind != ControlKind::Edit || !c.visible)
            continue;
        // Handled before the current edit's own code is looked at, so an edit never becomes its
        // own partner. With two rule 5 edits in a row the second is the partner of the first; one
        // at the end of the form gets none.
        if (!lastRule5.isEmpty()) {
            if (QWidget* e = form->findChild<QWidget*>(lastRule5))
                e->setProperty(kPartner, c.field);
            lastRule5.clear();
        }
        if (c.tag == 5)
            lastRule5 = c.objectName;
        if (c.tag == 6)
            if (const PlannedControl* label = plan.find(QStringLiteral("L_") + c.field))
                if (QWidget* e = form->findChild<QWidget*>(c.objectName))
                    e->setProperty(kPartner, label->hint);
    }
    // The form fills at least the visible width; a wider plan makes the area scroll.
    form->resize(std::max(right + 4, dataArea->viewport()->width()), bottom + 4);
    dataArea->setWidget(form);
    dataArea->setProperty(kTag, plan.infoTexts);
}

int BuildEditForm(QScrollArea* dataArea, const QString& moduleText, Query& query, QStringList* fieldNames,
                  FormPlan* planOut, const EditFormActions& actions) {
    // The old form is deleted at once, before the new one is built, so controls of the same name
    // never exist side by side in the area.
    if (QWidget* old = dataArea->takeWidget())
        delete old;
    dataArea->setProperty(kTag, 0);
    if (fieldNames)
        fieldNames->clear();
    // The point size is -1 for a font set in pixels; 8 is used then.
    const int fontSize = dataArea->font().pointSize() > 0 ? dataArea->font().pointSize() : 8;
    // A viewport of 100 pixels or less is not used for planning; the width of the whole area
    // stands in for it.
    const int width = dataArea->viewport()->width() > 100 ? dataArea->viewport()->width() : dataArea->width();
    FormPlan plan = PlanEditFormFor(moduleText, query, fontSize, width);
    CreateFormWidgets(dataArea, plan, actions);
    if (fieldNames)
        *fieldNames = plan.fieldNames;
    // Has to be read before the plan is moved out to the caller.
    const int rows = plan.rows;
    if (planOut)
        *planOut = std::move(plan);
    return rows;
}

// Fields of the query without a control on the form fail both casts and are passed over.
void ShowRecord(Query& query, QScrollArea* dataArea) {
    for (int i = 0; i < query.fieldCount(); ++i) {
        const Field* f = query.field(i);
        QWidget* w = findControl(dataArea, QStringLiteral("E_") + f->fieldName());
        if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            m->setPlainText(f->asString());
            // Must follow setPlainText, whose change signal has just set the flag to 1.
            m->setProperty(kTag, 0);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            const QString text =
                ShownText(*f, e->property(kHint).toString(), e->property(kInputLength).toInt());
            e->setText(text);
            // The baseline is the formatted text, not the raw value, so formatting alone never
            // looks like a change by the user.
            e->setProperty(kShownText, text);
        }
    }
}

void ClearFields(QScrollArea* dataArea) {
    if (!dataArea || !dataArea->widget())
        return;
    for (QObject* o : dataArea->widget()->children()) {
        if (auto* e = qobject_cast<QLineEdit*>(o)) {
            e->clear();
            // The baseline is emptied along with the text, so a cleared field does not count as
            // changed.
            e->setProperty(kShownText, QString());
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(o)) {
            m->clear();
            m->setProperty(kTag, 0);
        } else if (auto* l = qobject_cast<QLabel*>(o); l && l->objectName().startsWith(QLatin1String("PF"))) {
            l->clear();
        }
    }
}

// An edit is changed when its text differs from the baseline: "12" turned into "123" and back is
// unchanged. A memo relies on its flag, which stays set even if the old text is restored.
std::optional<FieldInput> EditFormFields::input(const QString& field) const {
    QWidget* w = findControl(m_area, QStringLiteral("E_") + field);
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        return FieldInput{true, m->toPlainText(), QString(), m->property(kTag).toInt() == 1};
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        const QString shown = e->property(kShownText).toString();
        return FieldInput{false, e->text(), shown, e->text() != shown};
    }
    return std::nullopt;
}

std::optional<QString> EditFormFields::text(const QString& field) const {
    QWidget* w = findControl(m_area, QStringLiteral("E_") + field);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        return m->toPlainText();
    return std::nullopt;
}

// Visibility is asked relative to the parent, so an edit that is not hidden itself counts as
// visible even while the form is off screen. Memos are never writable here.
bool EditFormFields::writable(const QString& field) const {
    auto* e = qobject_cast<QLineEdit*>(findControl(m_area, QStringLiteral("E_") + field));
    return e && e->isEnabled() && !e->isReadOnly() && e->isVisibleTo(e->parentWidget());
}

// The baseline is left alone, so a value written by a rule counts as a change, just like typed
// text.
void EditFormFields::setText(const QString& field, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(findControl(m_area, QStringLiteral("E_") + field)))
        e->setText(text);
}

bool EditFormFields::required(const QString& field) const {
    QWidget* w = findControl(m_area, QStringLiteral("E_") + field);
    return w && w->property(kRequired).toBool();
}

// Runs the edit's rule and moves the focus as the outcome asks. The result tells the caller
// whether a custom validation should follow; it is not started here.
bool ValidateField(QLineEdit* edit, QWidget* receivingFocus) {
    const int code = edit->property(kTag).toInt();
    if (code == 0 || edit->isReadOnly() || !edit->isEnabled() || validating)
        return false;
    const QString field = edit->objectName().mid(2);
    // Pressing the field's own button must not first complain about the field.
    if (auto* b = qobject_cast<TParaButton*>(receivingFocus); b && b->objectName().mid(2) == field)
        return false;
    QScrollArea* area = areaOf(edit);
    EditFormFields fields(area);
    validating = true;
    RuleOutcome outcome;
    try {
        outcome = ApplyRule(code, field, edit->property(kPartner).toString(), fields);
    } catch (...) {
        validating = false;
        throw;
    }
    validating = false;
    // Stays null when the outcome asks for no move or names a field that is not on the form; the
    // focus then goes where the user sent it.
    QWidget* target = nullptr;
    if (outcome.focus == RuleOutcome::Back)
        target = edit;
    else if (outcome.focus == RuleOutcome::ToField)
        target = findControl(area, QStringLiteral("E_") + outcome.field);
    if (target) {
        // The focus is still moving when the leave event runs: set it once the move is over.
        QPointer<QWidget> t(target);
        QTimer::singleShot(0, target, [t] {
            if (t)
                t->setFocus(Qt::OtherFocusReason);
        });
    }
    return outcome.customHook;
}
