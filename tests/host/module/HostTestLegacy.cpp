// A module with the legacy hook names (opcDLLInit, opcDLLExit) whose ovcInit
// makes no vessel: the host keeps such a vessel plain and lets the module go.
#include <Orbitersdk.h>

DLLCLBK void opcDLLInit(HINSTANCE) { oapiWriteLog(const_cast<char *>("hosttest: legacy opcDLLInit")); }
DLLCLBK void opcDLLExit(HINSTANCE) { oapiWriteLog(const_cast<char *>("hosttest: legacy opcDLLExit")); }

DLLCLBK VESSEL *ovcInit(OBJHANDLE, int) {
    oapiWriteLog(const_cast<char *>("hosttest: legacy ovcInit"));
    return 0;
}

DLLCLBK char *ModuleDate() {
    static char date[] = "Mar 05 2010";
    return date;
}

void dummy();
void calldummy() { dummy(); }
