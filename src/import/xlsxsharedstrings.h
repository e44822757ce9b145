#pragma once

#include <QString>
#include <vector>

class XlsxPackage;

// The shared-strings table of a workbook in one arena: every string's characters one after the
// other, and where each starts. Rich-text runs are joined; phonetic runs (rPh) are left out.
class XlsxSharedStrings {
public:
    // Reads the part (streamed); false with the reason on a damaged part or one past the limits.
    bool load(XlsxPackage& package, const QString& part, QString* reason);
    qsizetype size() const { return qsizetype(m_starts.size()) - 1; }
    // The string at index; false when there is none.
    bool at(qsizetype index, QString* out) const;

private:
    bool add(const QString& text, qint64 maxCharacters);
    std::vector<char16_t> m_arena;
    std::vector<qint64> m_starts{0};
};

// Text in the parts may carry characters XML cannot hold as "_xHHHH_" (a carriage return is
// "_x000D_"); "_x005F_" escapes a literal underscore.
void decodeXmlEscapes(QString& text);
