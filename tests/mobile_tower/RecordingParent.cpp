// A family vessel that stands in for the mobile tower's parent in tests: it
// hangs "<its name>_t2" from its point "TWR2" as the main tower does, moves
// the point on every position report, and writes every family call it gets
// to the host's log, so that tests can see what reached it and when:
//   "parent <name> t=<sim time> Command <code>"
//   "parent <name> t=<sim time> CommandValue <code> <value %.17g>"
// Commands of its own, for tests: 98 attaches "<name>_t2" again, 99 detaches it.
#include "frame/OverShip.h"

#include <Orbitersdk.h>

#include <cstdio>

namespace {

const int ATTACH_AGAIN = 98;
const int DETACH = 99;

class RecordingParent final : public OverShip {
public:
    RecordingParent(OBJHANDLE h, int fmodel) : OverShip(h, fmodel, 0), point(0) {}

    void clbkSetClassCaps(FILEHANDLE) override {
        SetSize(10.0);
        SetEmptyMass(1.0e5);
        point = CreateAttachment(false, _V(0, 0, 0), _V(0, -1, 0), _V(0, 0, 1), "TWR2", false);
    }

    void clbkPostCreation() override { AttachChildTower(); }

    void Command(int code) override {
        oapiWriteLogV("parent %s t=%.2f Command %d", GetName(), oapiGetSimTime(), code);
        if (code == ATTACH_AGAIN) AttachChildTower();
        if (code == DETACH) DetachChild(point);
    }

    void CommandValue(int code, double value) override {
        oapiWriteLogV("parent %s t=%.2f CommandValue %d %.17g", GetName(), oapiGetSimTime(), code, value);
        if (code == 10) SetAttachmentParams(point, _V(0, 0, value), _V(0, -1, 0), _V(0, 0, 1));
    }

private:
    void AttachChildTower() {
        char name[256];
        std::snprintf(name, sizeof name, "%s_t2", GetName());
        OBJHANDLE child = oapiGetVesselByName(name);
        if (!child) return;
        VESSEL *v = oapiGetVesselInterface(child);
        if (v) AttachChild(child, point, v->GetAttachmentHandle(true, 0));
    }

    ATTACHMENTHANDLE point;
};

}  // namespace

DLLCLBK VESSEL *ovcInit(OBJHANDLE h, int fmodel) { return new RecordingParent(h, fmodel); }
DLLCLBK void ovcExit(VESSEL *v) { delete static_cast<RecordingParent *>(v); }
