// VESSEL2..4: their constructors and the default callbacks.
#include "vessel/VesselApi.h"

#include <cstdint>
#include <cstring>

using host::Live;

// ---------------------------------------------------------------------------
// VESSEL2..4 and the default callbacks

VESSEL2::VESSEL2(OBJHANDLE hVessel, int fmodel) : VESSEL(hVessel, fmodel) { version = 1; }

// Does nothing by default, so a module that does not override it leaves the caps as they are.
void VESSEL2::clbkSetClassCaps(FILEHANDLE) {}
void VESSEL2::clbkSaveState(FILEHANDLE scn) {
    host::File *f = host::FileOf(scn);
    // When only the module's own lines are wanted, the default lines must stay out.
    if (f && f->moduleLinesOnly) return;
    if (Vessel *v = Live(vessel)) host::DefaultSaveLines(v, f);
}
void VESSEL2::clbkLoadStateEx(FILEHANDLE scn, void *status) {
    if (Vessel *v = Live(vessel)) host::DefaultLoadLoop(v, host::FileOf(scn), static_cast<VESSELSTATUS2 *>(status));
}
void VESSEL2::clbkSetStateEx(const void *status) {
    Vessel *v = Live(vessel);
    const VESSELSTATUS2 *st = static_cast<const VESSELSTATUS2 *>(status);
    // A null status is ignored and the vessel keeps its state.
    if (v && st) host::ApplyStatus(v, *st);
}
void VESSEL2::clbkPostCreation() {}
void VESSEL2::clbkFocusChanged(bool, OBJHANDLE, OBJHANDLE) {}
void VESSEL2::clbkPreStep(double, double, double) {}
void VESSEL2::clbkPostStep(double, double, double) {}
bool VESSEL2::clbkPlaybackEvent(double, double, const char *, const char *) { return false; }
void VESSEL2::clbkVisualCreated(VISHANDLE, int) {}
void VESSEL2::clbkVisualDestroyed(VISHANDLE, int) {}
void VESSEL2::clbkDrawHUD(int, const HUDPAINTSPEC *, HDC) {}
void VESSEL2::clbkRCSMode(int) {}
void VESSEL2::clbkADCtrlMode(DWORD) {}
void VESSEL2::clbkHUDMode(int) {}
void VESSEL2::clbkMFDMode(int, int) {}
void VESSEL2::clbkNavMode(int, bool) {}
void VESSEL2::clbkDockEvent(int, OBJHANDLE) {}
void VESSEL2::clbkAnimate(double) {}
// 0 here and in the buffered version means that the key was not consumed.
int VESSEL2::clbkConsumeDirectKey(char *) { return 0; }
int VESSEL2::clbkConsumeBufferedKey(DWORD, bool, char *) { return 0; }
// Unlike the panel and virtual cockpit loaders below, this one succeeds by default, so a vessel
// without a cockpit of its own still has the generic one.
bool VESSEL2::clbkLoadGenericCockpit() { return true; }
bool VESSEL2::clbkLoadPanel(int) { return false; }
bool VESSEL2::clbkPanelMouseEvent(int, int, int, int) { return false; }
bool VESSEL2::clbkPanelRedrawEvent(int, int, SURFHANDLE) { return false; }
bool VESSEL2::clbkLoadVC(int) { return false; }
bool VESSEL2::clbkVCMouseEvent(int, int, VECTOR3 &) { return false; }
bool VESSEL2::clbkVCRedrawEvent(int, int, SURFHANDLE) { return false; }

bool host::HasOwnPreStep(const VESSEL2 *cb) {
    // The function in cb's slot for clbkPreStep, compared with the one in
    // VESSEL2's own table. A pointer to a virtual member is, in the Itanium
    // C++ ABI that this host is built for, 1 + the slot's byte offset.
    using PreStep = void (VESSEL2::*)(double, double, double);
    PreStep member = &VESSEL2::clbkPreStep;
    struct {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    } rep;
    // The memcpy below copies the pointer's raw bytes, which makes sense only if both sides have
    // the same size.
    static_assert(sizeof member == sizeof rep, "a pointer to member function is two words");
    std::memcpy(&rep, &member, sizeof rep);
    // A clear low bit or a non-zero adjustment does not fit the layout described above, so no slot
    // can be worked out; the answer is then true, as if there were an override.
    if (!(rep.ptr & 1) || rep.adj != 0) return true;
    auto slot = [&](const VESSEL2 *object) {
        const void *const *table;
        // Reads the object's first word as the address of its table, so VESSEL2 must have its
        // table pointer at offset 0.
        std::memcpy(&table, object, sizeof table);
        // Undoes the encoding: with 8-byte pointers, a ptr of 41 means byte offset 40, which is
        // slot 5.
        return table[(rep.ptr - 1) / sizeof(void *)];
    };
    // Built once, with no vessel behind it, just to have an object whose table is VESSEL2's own.
    static const VESSEL2 plain(nullptr);
    // A class that merely inherits clbkPreStep has the same address in its slot and gives false;
    // an override anywhere below VESSEL2 gives true.
    return slot(cb) != slot(&plain);
}

// Constructor bodies run from the base upwards, each overwriting version: it goes 0, 1, 2 here,
// and ends at 3 for a VESSEL4.
VESSEL3::VESSEL3(OBJHANDLE hVessel, int fmodel) : VESSEL2(hVessel, fmodel) { version = 2; }

bool VESSEL3::clbkPanelMouseEvent(int, int, int, int, void *) { return false; }
bool VESSEL3::clbkPanelRedrawEvent(int, int, SURFHANDLE, void *) { return false; }
int VESSEL3::clbkGeneric(int, int, void *) { return 0; }
bool VESSEL3::clbkLoadPanel2D(int, PANELHANDLE, DWORD, DWORD) { return false; }
bool VESSEL3::clbkDrawHUD(int, const HUDPAINTSPEC *, oapi::Sketchpad *) { return true; }
void VESSEL3::clbkRenderHUD(int, const HUDPAINTSPEC *, SURFHANDLE) {}
// Both outputs are set to zero, so the caller does not read leftovers when a module has no
// override.
void VESSEL3::clbkGetRadiationForce(const VECTOR3 &, VECTOR3 &F, VECTOR3 &pos) {
    F = _V(0, 0, 0);
    pos = _V(0, 0, 0);
}

VESSEL4::VESSEL4(OBJHANDLE hVessel, int fmodel) : VESSEL3(hVessel, fmodel) { version = 3; }

// Hands the requested mode back unchanged, so by default a change of navigation mode goes through
// as asked.
int VESSEL4::clbkNavProcess(int mode) { return mode; }
