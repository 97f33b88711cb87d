// The module's vessel exports. ModuleDate is the family frame's, and
// GetModuleVersion the SDK glue's.
#include "MobileTower.h"

#include <new>

DLLCLBK VESSEL *ovcInit(OBJHANDLE hvessel, int flightmodel) {
    return new (std::nothrow) ZelmarGRVKtower2(hvessel, flightmodel);
}

DLLCLBK void ovcExit(VESSEL *vessel) {
    // VESSEL has no virtual destructor: delete through the class ovcInit made.
    delete static_cast<ZelmarGRVKtower2 *>(vessel);
}
