#pragma once

#include "import/sheetreader.h"
#include "import/xlsxpackage.h"
#include "import/xlsxsharedstrings.h"
#include "import/xlsxstyles.h"

// An .xlsx/.xlsm workbook: the sheet list from the workbook part and its relations, the shared
// strings and number formats read once, and the open sheet streamed row by row.
class XlsxReader : public SheetReader {
public:
    // False with an error naming the file when it is no readable workbook.
    bool open(const QString& path, QString* error, const XlsxLimits& limits = {});

    QStringList sheetNames() const override { return m_sheetNames; }
    bool openSheet(int index, QString* error) override;
    bool nextRow(int* rowNumber, std::vector<SheetCell>* cells, QString* error) override;
    double progress() const override;
    bool date1904() const { return m_date1904; }

private:
    enum class CellType { Number, Shared, Inline, FormulaText, Boolean, Error, IsoDate };
    bool fail(const QString& reason, QString* error);
    bool readWorkbook(QString* reason);
    bool loadSharedParts(QString* reason);
    void startCell(const QXmlStreamAttributes& attributes);
    bool finishCell(std::vector<SheetCell>* cells, QString* reason);
    void numberCell(SheetCell& cell, double value) const;

    QString m_path;
    XlsxPackage m_package;
    QStringList m_sheetNames;
    QStringList m_sheetParts;
    QString m_sharedStringsPart, m_stylesPart;
    bool m_date1904 = false;
    bool m_sharedLoaded = false;
    XlsxSharedStrings m_shared;
    XlsxStyles m_styles;

    XmlPartStream m_sheet;
    bool m_sheetOpen = false, m_sheetDone = false;
    // The cell being read.
    int m_row = 0, m_column = 0, m_style = 0;
    CellType m_type = CellType::Number;
    bool m_hasValue = false, m_inInline = false;
    int m_phonetic = 0;
    enum class Collect { None, Value, Text } m_collect = Collect::None;
    QString m_value, m_text;
};
