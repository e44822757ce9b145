/*
 * Builds the start dialog of the import and leads from it to the import window. OpenImportWindow
 * finds or creates one dialog per owner, has LoadDefinitionSets fill it and shows it; b_tovabb
 * then closes it and emits chosen, whose handler copies Params into the import window and shows
 * that. The combo box and m_sets are filled in the same order, so an index in one is an index in
 * the other. The dialog object is reused, so the file, sheet and folder boxes keep what was
 * entered last.
 */
#include "import/importstart.h"

#include "common/guard.h"
#include "common/interaction.h"
#include "engine/query.h"
#include "import/sampleworkbook.h"
#include "import/xlsprocfm.h"
#include "schema/catalog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Hands the widget back with its own type, so that creating, naming and storing it fit in one
// expression.
template <typename W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
} // namespace

TImportStartfm::TImportStartfm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ImportStartfm"));
    setWindowTitle(tr("Táblázat beolvasása (Excel import)"));
    auto* form = new QFormLayout(this);
    cb_beovez = named(new QComboBox(this), "cb_beovez");
    form->addRow(QCoreApplication::translate("Import", "Beolvasási definíció (modul / tábla):"), cb_beovez);
    auto* fileRow = new QHBoxLayout;
    e_file = named(new QLineEdit(this), "e_file");
    b_talloz = named(new QPushButton(QCoreApplication::translate("Import", "Tallóz"), this), "b_talloz");
    // Push buttons in a dialog are auto-default, and this one is created before b_tovabb; without
    // this line Enter in a text box could open the file dialog instead of going on.
    b_talloz->setAutoDefault(false);
    fileRow->addWidget(e_file, 1);
    fileRow->addWidget(b_talloz);
    form->addRow(QCoreApplication::translate("Import", "Excel file név:"), fileRow);
    e_sheetx = named(new QLineEdit(this), "e_sheetx");
    // Limits the number to three characters; whether they are digits is not checked here. The "1"
    // set next is a placeholder, so an untouched box gives an empty SheetNo in Params.
    e_sheetx->setMaxLength(3);
    e_sheetx->setPlaceholderText(QStringLiteral("1"));
    form->addRow(QCoreApplication::translate("Import", "Lap (sheet) sorszáma:"), e_sheetx);
    e_sheetname = named(new QLineEdit(this), "e_sheetname");
    form->addRow(QCoreApplication::translate("Import", "vagy megnevezése:"), e_sheetname);
    cb_tmp = named(new QCheckBox(QCoreApplication::translate("Import", "Átmeneti táblán keresztül"), this),
                   "cb_tmp");
    form->addRow(QString(), cb_tmp);
    e_tmpminta = named(new QLineEdit(this), "e_tmpminta");
    e_tmpminta->setPlaceholderText(QCoreApplication::translate("Import", "a céltábla szerkezete"));
    form->addRow(QCoreApplication::translate("Import", "Átmeneti tábla mintája:"), e_tmpminta);
    e_outdir = named(new QLineEdit(this), "e_outdir");
    e_outdir->setPlaceholderText(QCoreApplication::translate("Import", "ideiglenes mappa"));
    form->addRow(QCoreApplication::translate("Import", "Listák mappája:"), e_outdir);
    auto* buttons = new QHBoxLayout;
    b_tovabb = named(new QPushButton(QCoreApplication::translate("Import", "Tovább"), this), "b_tovabb");
    b_megse = named(new QPushButton(QCoreApplication::translate("Import", "Mégse"), this), "b_megse");
    buttons->addStretch();
    buttons->addWidget(b_tovabb);
    buttons->addWidget(b_megse);
    form->addRow(buttons);
    connect(b_talloz, &QPushButton::clicked, this, guarded(this, [this] { b_tallozClick(); }));
    connect(b_tovabb, &QPushButton::clicked, this, guarded(this, [this] { b_tovabbClick(); }));
    connect(b_megse, &QPushButton::clicked, this, [this] { reject(); });
}

// The table is looked for before the select, which would fail in a database without it. Both
// refusals tell the user themselves, so the caller needs no message of its own.
bool TImportStartfm::LoadDefinitionSets(const QString& currentTable) {
    if (!TableExists(QStringLiteral("BEOVEZ"))) {
        ui().information(QCoreApplication::translate(
            "Import", "Ebben az adatbázisban nincs BEOVEZ tábla: nincs mit beolvasni."));
        return false;
    }
    Query q(QStringLiteral("q_beovezsets"));
    q.setSql(QStringLiteral("SELECT DISTINCT MODUL, TABLANEV FROM BEOVEZ ORDER BY TABLANEV, MODUL"));
    q.open();
    m_sets.clear();
    for (q.first(); !q.eof(); q.next()) {
        // Trimmed so that padding blanks neither spoil the comparison with the current table nor
        // end up in Params.
        const QPair<QString, QString> set{q.field(0)->asString().trimmed(), q.field(1)->asString().trimmed()};
        // Sets of the current table are put in front one by one, so several of them come out
        // reversed: modules A and B of that table are listed as B, A, followed by the other sets
        // in query order.
        if (set.second.compare(currentTable, Qt::CaseInsensitive) == 0)
            m_sets.prepend(set);
        else
            m_sets.append(set);
    }
    q.close();
    if (m_sets.isEmpty()) {
        ui().information(
            QCoreApplication::translate("Import", "A BEOVEZ tábla üres: nincs beolvasási definíció."));
        return false;
    }
    // Emptied first because the dialog is reused and would otherwise list the sets twice.
    cb_beovez->clear();
    for (const auto& s : m_sets)
        cb_beovez->addItem(s.first + QStringLiteral(" / ") + s.second);
    cb_beovez->setCurrentIndex(0);
    // A new user on the demo database finds the sample workbook already chosen.
    const QPair<QString, QString> demoSet{QStringLiteral("UGYFEL"), QStringLiteral("UGYFEL")};
    // Applies only while the file box is empty, so a file chosen earlier is not replaced. When it
    // does apply, it also overrides the preselected set of the current table, because the sample
    // file fits the demo set.
    if (e_file->text().isEmpty() && m_sets.contains(demoSet) && QFileInfo::exists(SampleWorkbook::path())) {
        cb_beovez->setCurrentIndex(int(m_sets.indexOf(demoSet)));
        e_file->setText(SampleWorkbook::path());
    }
    return true;
}

// With no valid selection Module and SqlTable keep their defaults; the other values are filled in
// all the same.
TXLSbeoparams TImportStartfm::Params() const {
    TXLSbeoparams p;
    const int i = cb_beovez->currentIndex();
    if (i >= 0 && i < m_sets.size()) {
        p.Module = m_sets[i].first;
        p.SqlTable = m_sets[i].second;
    }
    p.FileName = e_file->text().trimmed();
    p.SheetNo = e_sheetx->text().trimmed();
    // The one text that is passed on untrimmed, as blanks count in the name of a worksheet.
    p.SheetName = e_sheetname->text();
    p.UseTempTable = cb_tmp->isChecked();
    p.TempTemplate = e_tmpminta->text().trimmed();
    p.OutDir = e_outdir->text().trimmed();
    return p;
}

void TImportStartfm::b_tallozClick() {
    Interaction::FileDialog d;
    d.filter = QStringLiteral("XLSX|*.xlsx|XLS|*.xls");
    d.fileName = e_file->text();
    // A cancelled dialog returns nothing, and the path in the box stays.
    if (const auto chosen = ui().openFile(d))
        e_file->setText(*chosen);
}

void TImportStartfm::b_tovabbClick() {
    if (cb_beovez->currentIndex() < 0)
        return;
    // The dialog is application-modal, so it has to be closed before the handler of chosen shows
    // the next window. accept only hides it, which is why the handler can still read Params.
    accept();
    emit chosen();
}

// Both windows are children of owner and found again by object name, so changing either name would
// create a new window at each call. The owner deletes them.
void OpenImportWindow(QWidget* owner, const QString& currentTable) {
    auto* start = owner->findChild<TImportStartfm*>(QStringLiteral("ImportStartfm"));
    if (!start) {
        start = new TImportStartfm(owner);
        start->setWindowFlag(Qt::Dialog);
        start->setWindowModality(Qt::ApplicationModal);
        // Connected only when the dialog is created; connecting at each call would run the handler
        // several times for one click.
        QObject::connect(start, &TImportStartfm::chosen, owner, guarded(owner, [owner, start] {
                             auto* w = owner->findChild<TXLSprocfm*>(QStringLiteral("XLSprocfm"));
                             if (!w) {
                                 w = new TXLSprocfm(owner);
                                 w->setWindowModality(Qt::ApplicationModal);
                             }
                             // Set on each pass, since a reused window still holds the parameters
                             // of the run before.
                             w->params = start->Params();
                             w->show();
                             w->raise();
                             w->activateWindow();
                         }));
    }
    // The user has been told by now, and the dialog is not shown.
    if (!start->LoadDefinitionSets(currentTable))
        return;
    start->show();
    start->raise();
    start->activateWindow();
}
