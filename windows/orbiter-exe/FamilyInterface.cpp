// FamilyInterfaceOf and QueryVectorOf for hostsim in the Orbiter.exe build. The vessels are
// the DLLs' objects, with Visual C++'s run-time type information: the test
// for the family base class goes through the C runtime's own
// __RTDynamicCast (msvcrt.dll, which the DLLs load), with type descriptors
// that name the two classes as Visual C++ decorates them; the runtime
// compares type names, so ours stand for the DLLs'. GCC's dynamic_cast
// cannot read those objects.
#include "family_vector.h"
#include "frame/OverShip.h"

#include <windows.h>

#include <cstddef>
#include <cstring>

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

namespace hostsim {

// A Visual C++ member that returns a structure takes `this` first (ECX; x64
// RCX) and its result's address next (the first stack word; x64 RDX), and
// returns that address; GCC would pass the address first. The call goes to
// the vessel's own table slot, which GCC's pointer to the virtual member
// names (its value is one more than the slot's byte offset): the tables of
// both compilers have the same slots for OverShip.
VECTOR3 QueryVectorOf(OverShip *ship, int code) {
#ifdef __i386__
    typedef VECTOR3 *(__attribute__((thiscall)) * Slot)(OverShip *self, VECTOR3 *out, int code);
#else
    typedef VECTOR3 *(*Slot)(OverShip *self, VECTOR3 *out, int code);
#endif
    VECTOR3 (OverShip::*member)(int) = &OverShip::QueryVector;
    std::ptrdiff_t word[2];
    static_assert(sizeof member == sizeof word, "a pointer to member is GCC's two words");
    std::memcpy(word, &member, sizeof word);
    Slot slot = (*reinterpret_cast<Slot *const *>(ship))[(word[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void *))];
    VECTOR3 out;
    slot(ship, &out, code);
    return out;
}

}  // namespace hostsim
