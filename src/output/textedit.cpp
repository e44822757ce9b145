/*
 * Edits one text file in a dialog and writes it back in the encoding it was read in. The opener
 * sets FileName, showEvent loads the file through ujratoltesClick, and that call records the
 * encoding and the byte-order mark which save() uses later. The document's modified flag decides
 * whether leaving needs a question. Every way out meets askToLeave once, and m_leaving marks that
 * it has been answered, because close(), closeEvent and reject call into one another.
 */
#include "output/textedit.h"

#include "common/guard.h"
#include "common/interaction.h"
#include "common/msg.h"
#include "common/textfile.h"
#include "engine/engineerror.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TTextEditfm::TTextEditfm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TTextEditfm"));
    setWindowTitle(tr("Szöveges fájl szerkesztése"));
    resize(800, 600);
    auto* v = new QVBoxLayout(this);
    menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MainMenu1"));
    // With a null menu the entry goes straight onto the menu bar, as "Vissza" does. Handlers run
    // inside guarded(), like those of the two buttons.
    auto action = [this](QMenu* m, const char* name, const QString& caption, auto handler) {
        QAction* a = m ? m->addAction(caption) : menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, guarded(this, handler));
        return a;
    };
    QMenu* file = menu->addMenu(QCoreApplication::translate("Output", "File"));
    action(file, "Mentes", QCoreApplication::translate("Output", "Mentés"), [this] { MentesClick(); });
    action(file, "Mentesmaskent", QCoreApplication::translate("Output", "Mentés másként"),
           [this] { MentesmaskentClick(); });
    action(file, "ujratoltes", QCoreApplication::translate("Output", "Újratöltés"),
           [this] { ujratoltesClick(); });
    QMenu* print = menu->addMenu(QCoreApplication::translate("Output", "Nyomtatás"));
    action(print, "Kepernyore", QCoreApplication::translate("Output", "Képernyőre"),
           [this] { KepernyoreClick(); });
    action(print, "Nyomtatora", QCoreApplication::translate("Output", "Nyomtatóra"),
           [this] { NyomtatoraClick(); });
    action(nullptr, "Vissza", QStringLiteral("Vissza"), [this] { VisszaClick(); });
    v->setMenuBar(menu);

    auto* top = new QHBoxLayout;
    l_file = new QLabel(this);
    l_file->setObjectName(QStringLiteral("l_file"));
    QFont bold = l_file->font();
    bold.setBold(true);
    l_file->setFont(bold);
    top->addWidget(l_file, 1);
    Button1 = new QPushButton(QCoreApplication::translate("Output", "Mentés"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QCoreApplication::translate("Output", "Vissza"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* b : {Button1, Button2}) {
        // Push buttons in a QDialog are auto-default, so Enter could otherwise trigger a save or
        // leave the dialog.
        b->setAutoDefault(false);
        top->addWidget(b);
    }
    v->addLayout(top);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(13);
    Memo1->setFont(f);
    v->addWidget(Memo1, 1);
    connect(Button1, &QPushButton::clicked, this, guarded(this, [this] { MentesClick(); }));
    connect(Button2, &QPushButton::clicked, this, guarded(this, [this] { VisszaClick(); }));
}

// Loads the file on each show made by the program, not on those coming from the window system. The
// catch is needed because an exception must not pass from an event handler into Qt's event loop.
void TTextEditfm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    l_file->setText(FileName);
    try {
        ujratoltesClick();
    } catch (...) {
        reportEscapedError(this, std::current_exception());
    }
}

void TTextEditfm::ujratoltesClick() {
    // Forgotten before anything is read: with an empty name or a file that does not exist the memo
    // starts empty, and a later save uses the configured encoding and adds no mark.
    m_encoding.clear();
    m_bom = false;
    if (!FileName.isEmpty() && QFile::exists(FileName)) {
        QFile probe(FileName);
        // Looks at the raw first three bytes, because save() has to know whether the mark was
        // there.
        if (probe.open(QIODevice::ReadOnly))
            m_bom = probe.peek(3) == QByteArray("\xEF\xBB\xBF");
        TextFileReader reader(FileName);
        QStringList lines;
        QString line;
        while (reader.readLine(line))
            lines << line;
        m_encoding = reader.encoding();
        Memo1->setPlainText(lines.join(QLatin1Char('\n')));
        if (!reader.notice().isEmpty())
            ui().information(reader.notice());
    } else {
        Memo1->clear();
    }
    // Freshly loaded text counts as unchanged; askToLeave goes by this flag.
    Memo1->document()->setModified(false);
}

// Splits the memo's text at line feeds and writes the lines in the encoding found on loading. The
// modified flag is cleared only after the write, so when writing throws, leaving still asks.
void TTextEditfm::save() {
    QStringList lines = Memo1->toPlainText().split(QLatin1Char('\n'));
    // Splitting an empty text gives one empty string; it is dropped so that an empty memo is
    // written as no lines instead of a blank one.
    if (lines.size() == 1 && lines[0].isEmpty())
        lines.clear();
    if (FileName.isEmpty())
        throw AppError(
            QCoreApplication::translate("Output", "Cannot write the text: there is no file name."));
    // A file that came with a byte-order mark keeps it, so it is read as UTF-8 again.
    if (m_bom) {
        // The mark needs a line to stand in, so an empty text gets one for it.
        if (lines.isEmpty())
            lines << QString();
        lines[0].prepend(QChar(0xFEFF));
    }
    TextFileWriter::writeAllLines(FileName, lines, m_encoding);
    Memo1->document()->setModified(false);
}

void TTextEditfm::MentesClick() {
    save();
    ui().information(QCoreApplication::translate("Output", "A szöveget mentettük"));
}

void TTextEditfm::MentesmaskentClick() {
    Interaction::FileDialog d;
    d.defaultExtension = QStringLiteral("TXT");
    d.filter = QCoreApplication::translate("Output", "Szöveg file|*.TXT");
    d.fileName = FileName;
    const auto chosen = ui().saveFile(d);
    if (!chosen || chosen->isEmpty())
        return;
    // The chosen file becomes the edited one: later saves and reloads use it. The text keeps the
    // encoding and mark recorded at the last load.
    FileName = *chosen;
    l_file->setText(FileName);
    save();
    ui().information(QCoreApplication::translate("Output", "A szöveget mentettük ") + FileName +
                     QCoreApplication::translate("Output", " néven"));
}

// Takes the memo's present text, saved or not. The report holds its own list of lines, so it must
// be filled again at each click.
void TTextEditfm::KepernyoreClick() {
    m_report.QRMemo1 = Memo1->toPlainText().split(QLatin1Char('\n'));
    m_report.Preview();
}

void TTextEditfm::NyomtatoraClick() {
    m_report.QRMemo1 = Memo1->toPlainText().split(QLatin1Char('\n'));
    m_report.Print();
}

// The answer is a position in the list of captions: 0 saves and leaves, 1 leaves without saving, 2
// goes on editing. When saving throws, the exception gets out before true is returned, so no
// caller goes on to close the window.
bool TTextEditfm::askToLeave() {
    if (!Memo1->document()->isModified())
        return true;
    const int answer = ShowMsgDialog(QCoreApplication::translate("Output", "Menti a változtatásokat?"), 0,
                                     {QCoreApplication::translate("Output", "Mentés és kilépés"),
                                      QCoreApplication::translate("Output", "Kilépés mentés nélkül"),
                                      QCoreApplication::translate("Output", "Szerkesztés folytatása")});
    if (answer == 2)
        return false;
    if (answer == 0)
        MentesClick();
    return true;
}

void TTextEditfm::VisszaClick() {
    if (!askToLeave())
        return;
    leave();
}

// Called once the question is settled. m_leaving keeps closeEvent and reject, both reached through
// close(), from asking it again.
void TTextEditfm::leave() {
    m_leaving = true;
    close();
    m_leaving = false;
}

// Esc, the window's close button and "Vissza" all ask about unsaved changes first.
void TTextEditfm::reject() {
    if (!m_leaving && !guardedAsk())
        return;
    QDialog::reject();
}

// QDialog::closeEvent calls reject() on a visible dialog, so m_leaving is raised around it to
// prevent a second question. The former value is put back because leave() may have set it already.
// An ignored event keeps the window open.
void TTextEditfm::closeEvent(QCloseEvent* event) {
    if (!m_leaving && !guardedAsk()) {
        event->ignore();
        return;
    }
    const bool was = m_leaving;
    m_leaving = true;
    QDialog::closeEvent(event);
    m_leaving = was;
}

// Qt calls closeEvent and reject, so no exception may escape from them. A failed save is reported
// and counts as staying, which keeps the unsaved text on screen.
bool TTextEditfm::guardedAsk() {
    try {
        return askToLeave();
    } catch (...) {
        reportEscapedError(this, std::current_exception());
        return false;
    }
}
