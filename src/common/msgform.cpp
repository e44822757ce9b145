/*
 * Builds the message window by hand from font metrics, without a layout. The size of the message
 * fixes where the button column starts, the longest button text fixes its width, and both together
 * give the window's size. All of this is computed once in the constructor, so a later change of
 * text or font moves nothing. A click stores the button's index and closes the dialog; run()
 * returns that index.
 */
#include "common/msgform.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {
constexpr int margin = 16;
constexpr int buttonStep = 28;
constexpr int buttonHeight = 24;

QFont boldFont(const QFont& base) {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(base.pointSizeF());
    f.setBold(true);
    return f;
}

// A message wider than this wraps, so that a long path never pushes the buttons off screen.
int widestMessage(const QWidget* near) {
    const QScreen* screen = near ? near->screen() : QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().width() : 1024;
    // On a screen 1920 pixels wide the limit is 1152; with no screen known, 1024 gives 614. It
    // never falls below 200.
    return qMax(200, available * 6 / 10);
}
} // namespace

Tmsgfm::Tmsgfm(const QString& text, int kind, const TmsgButtons& buttonTexts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Tmsgfm"));
    setWindowTitle(msgCaption(kind));
    setModal(true);
    const QFont bold = boldFont(font());
    const TmsgButtons texts = msgButtonsOrDefault(buttonTexts);

    p_buttons = new QWidget(this);
    p_buttons->setObjectName(QStringLiteral("p_buttons"));

    l_minta = new QLabel(p_buttons);
    l_minta->setObjectName(QStringLiteral("l_minta"));
    l_minta->setFont(bold);
    l_minta->hide();

    l_msg = new QLabel(p_buttons);
    l_msg->setObjectName(QStringLiteral("l_msg"));
    l_msg->setFont(bold);
    // Names and paths in a message may hold characters such as "<", which must not be read as
    // markup.
    l_msg->setTextFormat(Qt::PlainText);
    // A lone CR breaks the line as the message's writers mean it to.
    QString shown = text;
    // CR LF is replaced first; the other way round each pair would turn into two line breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    l_msg->setText(shown);
    l_msg->move(margin, margin);
    const QFontMetrics fm(bold);
    const int cap = widestMessage(parent);
    const QSize natural = fm.size(0, shown);
    // A message that fits keeps its natural size. A wider one is fixed at the limit and grows
    // downwards, to the height its wrapped text needs.
    if (natural.width() > cap) {
        l_msg->setWordWrap(true);
        l_msg->resize(cap, l_msg->heightForWidth(cap));
    } else {
        l_msg->resize(natural);
    }

    // One margin lies to the left of the message and one between it and the buttons.
    const int left = l_msg->width() + 2 * margin;
    int width = 0;
    for (const QString& t : texts)
        width = qMax(width, fm.horizontalAdvance(t));
    width += 40;

    int lastBottom = 0;
    for (int i = 0; i < texts.size(); ++i) {
        auto* b = new QPushButton(QLatin1Char('&') + texts[i], p_buttons);
        b->setObjectName(QStringLiteral("b_%1").arg(i));
        b->setFont(bold);
        // Keeps Enter from giving an answer through an auto-default button.
        b->setAutoDefault(false);
        b->setGeometry(left, i * buttonStep + margin, width, buttonHeight);
        // The index is captured by value, so each button keeps its own after the loop has moved
        // on.
        connect(b, &QPushButton::clicked, this, [this, i] {
            m_result = i;
            accept();
        });
        buttons << b;
        lastBottom = b->y() + b->height();
    }
    const int w = left + width + 24;
    // Two buttons end at 16 + 28 + 24 = 68, so beside a one-line message the height is 68 + 4 + 50
    // = 122. A message taller than the column sets the height instead.
    const int h = qMax(l_msg->height(), lastBottom + 4) + 50;
    resize(w, h);
    p_buttons->setGeometry(0, 0, w, h);
    if (parent) {
        const QRect area = parent->window()->frameGeometry();
        move(area.center() - QPoint(w / 2, h / 2));
    }
}

int Tmsgfm::run() {
    // Closing without a button leaves this 0, which a caller cannot tell from the first button.
    m_result = 0;
    exec();
    return m_result;
}

void Tmsgfm::keyPressEvent(QKeyEvent* event) {
    // There is no cancel answer: Esc must not pick one.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
