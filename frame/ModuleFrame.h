// Exports and build information common to both modules of the add-on.
#ifndef ZELMAR_MODULEFRAME_H
#define ZELMAR_MODULEFRAME_H

#include <Orbitersdk.h>

// The project configuration file that every family vessel of this add-on
// reads, relative to the host's configuration folder.
extern const char PROJECT_CONFIG_FILE[];

// The module's build date, "Mmm dd yyyy"; the host logs it when it loads the module.
DLLCLBK char *ModuleDate();

#endif
