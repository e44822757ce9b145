/*
 * Creates controls in one expression: each helper makes a widget, names it, sets its usual
 * properties and returns it. The parent passed in owns the widget under Qt's rules, so callers
 * need not delete it.
 */
#pragma once

// Small helpers the main window's units share to build their controls.

#include <QCheckBox>
#include <QFontDatabase>
#include <QLayout>
#include <QPlainTextEdit>
#include <QToolButton>

namespace velmor2ui {
// Returns the same concrete type it was given, so the result fits a QPushButton or QLineEdit
// member without a cast.
template <typename W> inline W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

inline QPlainTextEdit* memo(QWidget* parent, const char* name, bool fixedPitch = false) {
    auto* m = named(new QPlainTextEdit(parent), name);
    m->setReadOnly(true);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    if (fixedPitch)
        m->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return m;
}

inline QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption,
                                const QString& hint) {
    auto* b = named(new QToolButton(parent), name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(false);
    b->setMinimumWidth(64);
    return b;
}

inline QCheckBox* option(QWidget* parent, QLayout* layout, const char* name, const QString& caption,
                         bool checked) {
    auto* c = named(new QCheckBox(caption, parent), name);
    c->setChecked(checked);
    layout->addWidget(c);
    return c;
}

// Pages of the command page control and of the result page control.
enum CommandPage { PageCommand = 0, PageOptions = 5, PageSaveDatabase = 6, PageOpenDatabase = 7 };
// Tab indexes, so these values have to change together with the order in which the pages are
// added.
enum ResultPage { PageDbInfo = 3, PageTableInfo = 4 };
} // namespace velmor2ui
