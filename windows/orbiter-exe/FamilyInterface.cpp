// FamilyInterfaceOf for hostsim in the Orbiter.exe build. The vessels are
// the DLLs' objects, with Visual C++'s run-time type information: the test
// for the family base class goes through the C runtime's own
// __RTDynamicCast (msvcrt.dll, which the DLLs load), with type descriptors
// that name the two classes as Visual C++ decorates them; the runtime
// compares type names, so ours stand for the DLLs'. GCC's dynamic_cast
// cannot read those objects.
#include "frame/OverShip.h"

#include <windows.h>

namespace {

// The layout of Visual C++'s TypeDescriptor: type_info's vtable, a spare
// pointer, the decorated name.
struct TypeDescriptor {
    const void *vftable;
    void *spare;
    char name[24];
};

typedef void *(__cdecl *RTDynamicCast)(void *object, long vfDelta, void *sourceType, void *targetType, int isReference);

}  // namespace

OverShip *FamilyInterfaceOf(OBJHANDLE hObj) {
    if (!hObj || !oapiIsVessel(hObj)) return 0;
    VESSEL *v = oapiGetVesselInterface(hObj);
    if (!v || v->Version() < 1) return 0;
    HMODULE crt = GetModuleHandleA("msvcrt.dll");
    if (!crt) return 0;
    RTDynamicCast cast = reinterpret_cast<RTDynamicCast>(GetProcAddress(crt, "__RTDynamicCast"));
    // type_info's vtable, where the runtime exports it (Wine's msvcrt does
    // not); the cast reads only the names.
    const void *typeInfo = reinterpret_cast<const void *>(GetProcAddress(crt, "??_7type_info@@6B@"));
    if (!cast) return 0;
    static TypeDescriptor source = {nullptr, nullptr, ".?AVVESSEL2@@"};
    static TypeDescriptor target = {nullptr, nullptr, ".?AVOverShip@@"};
    source.vftable = target.vftable = typeInfo;
    return static_cast<OverShip *>(cast(static_cast<VESSEL2 *>(v), 0, &source, &target, 0));
}
