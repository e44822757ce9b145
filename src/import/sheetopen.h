#pragma once

#include "import/importrun.h"

// How the program opens workbooks for an import: the worksheet reader.
SheetOpener defaultSheetOpener();
