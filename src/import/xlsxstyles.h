#pragma once

#include "import/numberformat.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <vector>

// The number formats of a workbook's cell styles (styles.xml): a cell's style index (its "s")
// gives the format that shows its value.
class XlsxStyles {
public:
    // False with the reason when the part is no valid XML; an absent part is `parse({})`.
    bool parse(const QByteArray& xml, QString* reason);
    const NumberFormat& formatOfStyle(int style) const;

private:
    std::map<int, NumberFormat> m_custom;      // by numFmtId
    std::vector<const NumberFormat*> m_styles; // by cell style index
};
