/*
 * Supplies openSheetReader as the function that imports open workbooks with.
 */
#include "import/sheetopen.h"

SheetOpener defaultSheetOpener() {
    return &openSheetReader;
}
