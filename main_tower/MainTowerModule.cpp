// The main tower module's exports: load and unload hooks, vessel creation
// and destruction. ModuleDate and the SDK glue come from frame/.
#include "main_tower/MainTower.h"
#include "main_tower/ModuleState.h"

#include "frame/ModuleFrame.h"
#include "frame/VersionInfo.h"

#include <new>

HINSTANCE moduleInstance = 0;
WORD moduleVersion[4] = {0, 0, 0, 0};

DLLCLBK void InitModule(HINSTANCE hModule) {
    moduleInstance = hModule;
    // A module without a readable version resource keeps 0.0.0.0.
    VersionInfoReader reader;
    reader.Load(hModule);
    char text[64];
    if (reader.GetString("ProductVersion", text, sizeof text))
        ParseVersion(text, moduleVersion[0], moduleVersion[1], moduleVersion[2], moduleVersion[3]);
    reader.Release();
}

DLLCLBK void ExitModule(HINSTANCE) {}

DLLCLBK VESSEL *ovcInit(OBJHANDLE hvessel, int flightmodel) {
    return new (std::nothrow) ZelmarGRVKtower1(hvessel, flightmodel);
}

DLLCLBK void ovcExit(VESSEL *vessel) {
    // VESSEL has no virtual destructor: delete through the concrete class.
    if (vessel) delete static_cast<ZelmarGRVKtower1 *>(vessel);
}
