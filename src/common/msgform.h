#pragma once

#include "common/msg.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QWidget;

// The message dialog's window: the message on the left, one button per answer in a column on
// the right, sized to the message and the longest button text.
class Tmsgfm : public QDialog {
    Q_OBJECT
public:
    Tmsgfm(const QString& text, int kind, const TmsgButtons& buttons, QWidget* parent = nullptr);

    // Shows the dialog modally; the index of the button pressed, 0 when closed otherwise.
    int run();
    int answer() const { return m_result; }

    QWidget* p_buttons = nullptr;
    QLabel* l_msg = nullptr;
    QLabel* l_minta = nullptr;
    QList<QPushButton*> buttons;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_result = 0;
};
