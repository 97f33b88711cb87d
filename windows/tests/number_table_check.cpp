// The scenario number table (tests/portability/NumberTable.h) on msvcrt.dll,
// run under Wine by number_table_check.sh, which compares it with the Linux
// build's.
#include "tests/portability/NumberTable.h"

#include <windows.h>

#include <stdio.h>

extern "C" void CheckEntry() {
    int lines = PrintNumberTable();
    fflush(0);
    ExitProcess(lines > 0 ? 0 : 1);
}
