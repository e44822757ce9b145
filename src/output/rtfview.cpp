#include "output/rtfview.h"

#include "common/guard.h"
#include "common/interaction.h"
#include "output/export.h"
#include "output/exportfile.h"
#include "output/listing.h"
#include "output/progressbar.h"
#include "output/rtf.h"

#include <QFont>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// A listing longer than this goes into the editor in parts: the first part at once, then one
// part per turn of the event loop (each part takes the editor well under a tenth of a second).
constexpr qsizetype kLinesAtOnce = 2000;
constexpr qsizetype kLinesPerPart = 10000;

QPushButton* button(QWidget* parent, QHBoxLayout* row, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    row->addWidget(b);
    return b;
}
} // namespace

TRtfViewfm::TRtfViewfm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("TRtfViewfm"));
    setWindowTitle(QStringLiteral("RichEdit megjelenítő"));
    resize(900, 600);
    auto* v = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    b_save = button(this, row, "b_save", QStringLiteral("Letárol táblába"));
    b_txt = button(this, row, "b_txt", QStringLiteral("Letárol szövegfájlba"));
    b_print = button(this, row, "b_print", QStringLiteral("Nyomtat"));
    b_printdialog = button(this, row, "b_printdialog", QStringLiteral("Nyomtatás beállítás"));
    b_font = button(this, row, "b_font", QStringLiteral("Betű beállítás"));
    b_vissza = button(this, row, "b_vissza", QStringLiteral("Vissza"));
    pbar = new QProgressBar(this);
    pbar->setObjectName(QStringLiteral("pbar"));
    pbar->setRange(0, 100);
    pbar->hide();
    row->addWidget(pbar);
    row->addStretch();
    v->addLayout(row);
    re1 = new QPlainTextEdit(this);
    re1->setObjectName(QStringLiteral("re1"));
    re1->setReadOnly(true);
    re1->setUndoRedoEnabled(false); // a viewer: the parts added to a long listing need no undo
    re1->setLineWrapMode(QPlainTextEdit::NoWrap);
    re1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    re1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPixelSize(11);
    re1->setFont(f);
    v->addWidget(re1, 1);
    m_fill = new QTimer(this);
    m_fill->setInterval(0);
    connect(m_fill, &QTimer::timeout, this, [this] { appendPendingLines(kLinesPerPart); });

    connect(b_save, &QPushButton::clicked, this, guarded(this, [this] { b_saveClick(); }));
    connect(b_txt, &QPushButton::clicked, this, guarded(this, [this] { b_txtClick(); }));
    connect(b_print, &QPushButton::clicked, this, guarded(this, [this] { b_printClick(); }));
    connect(b_printdialog, &QPushButton::clicked, this, guarded(this, [this] { b_printdialogClick(); }));
    connect(b_font, &QPushButton::clicked, this, guarded(this, [this] { b_fontClick(); }));
    connect(b_vissza, &QPushButton::clicked, this, &QWidget::close);
}

void TRtfViewfm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    pbar->hide();
    ShowData(Query);
}

void TRtfViewfm::showViewer() {
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    show();
}

void TRtfViewfm::ShowData(::Query* dataSet) {
    m_fill->stop();
    m_pending.clear();
    re1->clear();
    if (!dataSet)
        return;
    // The whole text is made now, in one pass: the data set may change or close afterwards.
    m_pending = listingText(*dataSet, Title);
    m_pendingAt = 0;
    qsizetype end = m_pendingAt;
    for (qsizetype n = 0; n < kLinesAtOnce && end >= 0; ++n)
        end = m_pending.indexOf(QLatin1Char('\n'), end + 1);
    if (end < 0) {
        re1->setPlainText(m_pending);
        m_pending.clear();
        return;
    }
    re1->setPlainText(m_pending.left(end));
    m_pendingAt = end;
    m_fill->start();
}

void TRtfViewfm::appendPendingLines(qsizetype lines) {
    if (m_pending.isEmpty()) {
        m_fill->stop();
        return;
    }
    qsizetype end = m_pendingAt;
    for (qsizetype n = 0; n < lines && end >= 0; ++n)
        end = m_pending.indexOf(QLatin1Char('\n'), end + 1);
    if (end < 0)
        end = m_pending.size();
    QTextCursor c(re1->document());
    c.movePosition(QTextCursor::End);
    c.insertText(QStringView(m_pending).mid(m_pendingAt, end - m_pendingAt).toString());
    m_pendingAt = end;
    if (end >= m_pending.size()) {
        m_fill->stop();
        m_pending.clear();
    }
}

void TRtfViewfm::finishListing() {
    while (!m_pending.isEmpty())
        appendPendingLines(kLinesPerPart);
}

void TRtfViewfm::b_printClick() {
    finishListing();
    m_printer.setDocName(Title);
    re1->print(&m_printer);
}

void TRtfViewfm::b_printdialogClick() {
    ui().printDialog(m_printer);
}

void TRtfViewfm::b_fontClick() {
    const auto chosen = ui().chooseFont(re1->font().toString());
    if (!chosen)
        return;
    QFont f;
    if (f.fromString(*chosen))
        re1->setFont(f);
}

void TRtfViewfm::b_txtClick() {
    Interaction::FileDialog d;
    d.title = QStringLiteral("Tárolás szövegfájlba");
    d.filter = QStringLiteral("Szöveges állomány |*.RTF");
    d.overwritePrompt = true;
    const auto chosen = ui().saveFile(d);
    if (!chosen || chosen->isEmpty())
        return;
    QString name = *chosen;
    if (exportExtension(name) != QLatin1String(".RTF"))
        name += QStringLiteral(".RTF");
    finishListing();
    const QFont f = re1->font();
    RtfFont font;
    font.family = f.family();
    font.pointSize = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 0.75;
    font.bold = f.bold();
    font.italic = f.italic();
    WriteRtf(name, re1->toPlainText().split(QLatin1Char('\n')), font);
}

void TRtfViewfm::b_saveClick() {
    if (!Query)
        return;
    pbar->show();
    ProgressBarSink progress(pbar);
    if (!ExportDataSet(*Query, QString(), &progress).isEmpty())
        pbar->hide();
}
