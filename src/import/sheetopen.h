#pragma once

#include "import/importrun.h"

// How the program opens workbooks for an import: the worksheet reader, when this build has one;
// otherwise an opener that says so for every file.
SheetOpener defaultSheetOpener();
