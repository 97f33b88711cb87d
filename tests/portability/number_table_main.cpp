// The scenario number table on this build's C library (NumberTable.h).
#include "tests/portability/NumberTable.h"

int main() { return PrintNumberTable() > 0 ? 0 : 1; }
