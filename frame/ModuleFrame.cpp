#include "ModuleFrame.h"

const char PROJECT_CONFIG_FILE[] = "Vessels\\Zelmar\\ZELMAR project.cfg";

// A fixed release date rather than the compiler's __DATE__, so that both
// modules of a release report the same build.
DLLCLBK char *ModuleDate() {
    static char date[] = "Aug 18 2020";
    return date;
}

// The SDK's module glue (the library entry point that runs InitLib and finds
// the exit function) sits in an object of its own; referring to its dummy()
// is what makes the linker take it in, as ORBITER_MODULE would, without that
// macro's second definition of ModuleDate.
void dummy();
void calldummy() { dummy(); }
