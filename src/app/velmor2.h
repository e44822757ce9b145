#pragma once

#include <QMainWindow>

class QComboBox;
class QPlainTextEdit;

// The main window.
class Tvelmor2fm : public QMainWindow {
    Q_OBJECT
public:
    explicit Tvelmor2fm(QWidget* parent = nullptr);

    // Lines shown on the information page (configuration problems found at start).
    void showStartupProblems(const QStringList& lines);

    QComboBox* cb_db = nullptr;
    QPlainTextEdit* m_info = nullptr;
};
