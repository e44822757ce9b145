#include "app/velmor2.h"

#include "engine/session.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

Tvelmor2fm::Tvelmor2fm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("velmor2fm"));
    setWindowTitle(QStringLiteral("Velmor - Manage databases by SQL"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    cb_db = new QComboBox(central);
    cb_db->setObjectName(QStringLiteral("cb_db"));
    cb_db->addItems(Session::instance().databaseNames());
    cb_db->setCurrentIndex(-1);
    layout->addWidget(new QLabel(QStringLiteral("Database:"), central));
    layout->addWidget(cb_db);
    m_info = new QPlainTextEdit(central);
    m_info->setObjectName(QStringLiteral("m_dbinfo"));
    m_info->setReadOnly(true);
    layout->addWidget(m_info, 1);
    setCentralWidget(central);
    resize(900, 600);
}

void Tvelmor2fm::showStartupProblems(const QStringList& lines) { m_info->setPlainText(lines.join(QLatin1Char('\n'))); }
