// State of the main tower module, kept from InitModule until the module is
// unloaded.
#ifndef ZELMAR_MAINTOWER_MODULESTATE_H
#define ZELMAR_MAINTOWER_MODULESTATE_H

#include <windows.h>

// The instance handle the host passed to InitModule: the dialogs of the
// control dialog and the scenario editor pages are loaded from its resources.
extern HINSTANCE moduleInstance;
// The module's product version (major, minor, release, build) read from its
// version resource by InitModule; all 0 when it cannot be read.
extern WORD moduleVersion[4];

#endif
