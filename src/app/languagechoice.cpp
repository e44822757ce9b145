/*
 * Builds a row with a label, a combo box and a note, and stores a new selection in the session's
 * settings and their file. The note stays empty until the first change.
 */
#include "app/languagechoice.h"

#include "common/guard.h"
#include "engine/configfiles.h"
#include "engine/session.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>

QWidget* buildLanguageChoice(QWidget* parent) {
    // The parent owns the row, and the row owns the widgets in it, so the caller deletes nothing.
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("p_language"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(QCoreApplication::translate("Tvelmor2fm", "Language:"), row));
    auto* combo = new QComboBox(row);
    combo->setObjectName(QStringLiteral("cbx_language"));
    // Each language is named in itself, so that a user who cannot read the current one finds it.
    combo->addItem(QCoreApplication::translate("Tvelmor2fm", "automatic (the system's)"),
                   QStringLiteral("auto"));
    combo->addItem(QStringLiteral("Magyar"), QStringLiteral("hu"));
    combo->addItem(QStringLiteral("English"), QStringLiteral("en"));
    const int current = combo->findData(Session::instance().settings().language);
    // findData gives -1 for a stored value that is not in the list; index 0, the automatic entry,
    // is shown then.
    combo->setCurrentIndex(current < 0 ? 0 : current);
    h->addWidget(combo);
    auto* note = new QLabel(row);
    note->setObjectName(QStringLiteral("l_languagenote"));
    h->addWidget(note);
    h->addStretch();
    // Connected after the initial selection, so that opening the page neither saves the settings
    // nor shows the note.
    QObject::connect(combo, &QComboBox::currentIndexChanged, row, guarded(row, [combo, note](int) {
                         Settings& settings = Session::instance().settings();
                         settings.language = combo->currentData().toString();
                         settings.save(ConfigPaths::settingsFile());
                         note->setText(
                             QCoreApplication::translate("Tvelmor2fm", "Used from the next start."));
                     }));
    return row;
}
