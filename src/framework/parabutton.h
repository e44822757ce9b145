#pragma once

#include <QPushButton>
#include <QString>

// The action button of generated forms: a push button carrying the seven parameters of its
// VEZERLO row (field, dictionary table, KEYNUM, mapping panel, filter, copied column,
// first info source).
class TParaButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString param1 MEMBER param1)
    Q_PROPERTY(QString param2 MEMBER param2)
    Q_PROPERTY(int param3 MEMBER param3)
    Q_PROPERTY(QString param4 MEMBER param4)
    Q_PROPERTY(QString param5 MEMBER param5)
    Q_PROPERTY(QString param6 MEMBER param6)
    Q_PROPERTY(QString param7 MEMBER param7)
public:
    using QPushButton::QPushButton;

    QString param1;
    QString param2;
    int param3 = 0;
    QString param4;
    QString param5;
    QString param6;
    QString param7;
};
