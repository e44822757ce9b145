#include "import/sheetopen.h"

// The reader is linked in when the build has it (the link options of the import pull it from the
// core library); a build without it still runs and says why it cannot read a workbook.
std::unique_ptr<SheetReader> openSheetReader(const QString& path, QString* error) __attribute__((weak));

SheetOpener defaultSheetOpener() {
    if (openSheetReader)
        return &openSheetReader;
    return [](const QString& path, QString* error) -> std::unique_ptr<SheetReader> {
        *error = path + QStringLiteral(": this build of the program cannot read workbooks");
        return nullptr;
    };
}
