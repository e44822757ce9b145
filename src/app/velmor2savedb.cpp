#include "app/velmor2.h"

// The "Save database" page: data scripts of the ticked tables.

#include "app/velmor2widgets.h"
#include "common/guard.h"
#include "common/interaction.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "schema/datascript.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace velmor2ui;

QWidget* Tvelmor2fm::buildSaveDatabasePage() {
    auto* page = new QWidget(pc_command);
    page->setObjectName(QStringLiteral("ts_settings"));
    auto* h = new QHBoxLayout(page);
    p_saveall = named(new QWidget(page), "p_saveall");
    auto* v = new QVBoxLayout(p_saveall);
    v->setContentsMargins(0, 0, 0, 0);
    auto* fileRow = new QHBoxLayout;
    b_savebrowse = named(new QPushButton(QStringLiteral("Script file name"), p_saveall), "b_savebrowse");
    e_saveall = named(new QLineEdit(p_saveall), "e_saveall");
    fileRow->addWidget(b_savebrowse);
    fileRow->addWidget(e_saveall, 1);
    v->addLayout(fileRow);
    rb_1file = named(new QRadioButton(QStringLiteral("1 file / all tables"), p_saveall), "rb_1file");
    rb_sokfile = named(new QRadioButton(QStringLiteral("1 file / table"), p_saveall), "rb_sokfile");
    rb_1file->setChecked(true);
    cb_withdelete = named(new QCheckBox(QStringLiteral("include \"DELETE FROM\""), p_saveall), "cb_withdelete");
    cb_notmp = named(new QCheckBox(QStringLiteral("ignore TMP* tables"), p_saveall), "cb_notmp");
    cb_overwrite = named(new QCheckBox(QStringLiteral("overwrite existing file(s)"), p_saveall), "cb_overwrite");
    for (QCheckBox* c : {cb_withdelete, cb_notmp, cb_overwrite})
        c->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{rb_1file, rb_sokfile, cb_withdelete, cb_notmp, cb_overwrite})
        v->addWidget(w);
    auto* buttons = new QHBoxLayout;
    b_selectall = named(new QPushButton(QStringLiteral("Select all"), p_saveall), "b_selectall");
    b_selectnone = named(new QPushButton(QStringLiteral("Select none"), p_saveall), "b_selectnone");
    b_saveall = named(new QPushButton(QStringLiteral("Go"), p_saveall), "b_saveall");
    b_saveall->setEnabled(false);
    buttons->addWidget(b_selectall);
    buttons->addWidget(b_selectnone);
    buttons->addWidget(b_saveall);
    buttons->addStretch();
    v->addLayout(buttons);
    v->addStretch();
    p_saveall->setVisible(false);
    h->addWidget(p_saveall);
    cb_selecttable = named(new QListWidget(page), "cb_selecttable");
    cb_selecttable->setSortingEnabled(true);
    h->addWidget(cb_selecttable, 1);
    connect(b_savebrowse, &QPushButton::clicked, this, guarded(this, [this] { b_savebrowseClick(); }));
    connect(b_selectall, &QPushButton::clicked, this, guarded(this, [this] { b_selectallClick(); }));
    connect(b_selectnone, &QPushButton::clicked, this, guarded(this, [this] { b_selectnoneClick(); }));
    connect(cb_notmp, &QCheckBox::clicked, this, guarded(this, [this] { cb_notmpClick(); }));
    connect(cb_overwrite, &QCheckBox::clicked, this, guarded(this, [this] { cb_notmpClick(); }));
    connect(b_saveall, &QPushButton::clicked, this, guarded(this, [this] { b_saveallClick(); }));
    return page;
}

void Tvelmor2fm::SavealltablesClick() {
    pc_command->setCurrentIndex(PageSaveDatabase);
    p_command->setEnabled(true);
    p_saveall->setVisible(true);
    b_saveall->setEnabled(true);
}

void Tvelmor2fm::b_savebrowseClick() {
    Interaction::FileDialog d;
    d.title = QStringLiteral("Kérem adja meg a tárolás helyét!");
    d.filter = QStringLiteral("SQL files (*.sql)|*.SQL");
    d.defaultExtension = QStringLiteral("SQL");
    d.fileName = cb_db->currentText() + QStringLiteral(".SQL");
    if (const auto file = ui().saveFile(d))
        e_saveall->setText(*file);
}

void Tvelmor2fm::b_selectallClick() {
    for (int i = 0; i < cb_selecttable->count(); ++i)
        cb_selecttable->item(i)->setCheckState(Qt::Checked);
    if (cb_notmp->isChecked())
        cb_notmpClick();
}

void Tvelmor2fm::b_selectnoneClick() {
    for (int i = 0; i < cb_selecttable->count(); ++i)
        cb_selecttable->item(i)->setCheckState(Qt::Unchecked);
}

void Tvelmor2fm::cb_notmpClick() {
    const Qt::CheckState state = cb_notmp->isChecked() ? Qt::Unchecked : Qt::Checked;
    for (int i = 0; i < cb_selecttable->count(); ++i)
        if (cb_selecttable->item(i)->text().left(3) == QLatin1String("TMP"))
            cb_selecttable->item(i)->setCheckState(state);
}

void Tvelmor2fm::b_saveallClick() {
    if (e_saveall->text().trimmed().isEmpty()) {
        b_savebrowse->setFocus();
        return;
    }
    b_saveall->setEnabled(false);
    const QString file = e_saveall->text();
    const QString base = file.left(file.size() - 4) + QLatin1Char('_');
    const bool oneFile = rb_1file->isChecked();
    bool fileStarted = !cb_overwrite->isChecked();
    auto stamp = [](const QString& path) {
        const QFileInfo fi(path);
        return fi.exists() ? QStringLiteral("%1/%2").arg(fi.size()).arg(fi.lastModified().toMSecsSinceEpoch()) : QString();
    };
    // Each table is read in chunks straight into its script, so a table of millions of rows
    // needs no more memory than a small one.
    Query q(QStringLiteral("q_saveall"));
    q.setParamCheck(false);
    for (int i = 0; i < cb_selecttable->count(); ++i) {
        QListWidgetItem* item = cb_selecttable->item(i);
        act_table = item->text().toUpper();
        if (item->checkState() != Qt::Checked)
            continue;
        q.setSql(QStringList{QStringLiteral("Select *"), QStringLiteral("From ") + act_table});
        if (oneFile) {
            const QString before = stamp(file);
            WriteInsertScript(q, file, act_table, cb_withdelete->isChecked(), fileStarted);
            if (stamp(file) != before)
                fileStarted = true;
        } else {
            WriteInsertScript(q, base + act_table + QStringLiteral(".sql"), act_table, cb_withdelete->isChecked(),
                              !cb_overwrite->isChecked());
        }
    }
    q.close();
    p_saveall->setVisible(false);
}
