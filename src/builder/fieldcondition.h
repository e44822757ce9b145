#pragma once

#include <QString>
#include <QVector>
#include <cstdint>

// The condition stored with one field of the builder's field list. Texts are kept at most at
// their fixed lengths; longer texts are cut.
struct TFieldcondition {
    static constexpr int fieldnameLength = 20;
    static constexpr int operatorLength = 5;
    static constexpr int conditionLength = 10;
    static constexpr int valueLength = 50;
    static constexpr int condtextLength = 250;

    QString fieldname;
    QString op; // "operator"
    QString condition;
    QString value1;
    QString value2;
    QString condtext;
    uint8_t condcount = 0;

    // A fresh record for a field: only its name (cut to 20 characters).
    static TFieldcondition forField(const QString& name) {
        TFieldcondition c;
        c.fieldname = name.left(fieldnameLength);
        return c;
    }
};

// One record per entry of the field list, addressed by the entry's position.
using AFieldarray = QVector<TFieldcondition>;
