// A vessel of another kind (not of the add-on family) that hangs
// "<its name>_t2" from its point "TWR2", for tests: the mobile tower must
// leave it without family calls. It has no family operations to call; a
// mobile tower that took it for a family vessel would call through its
// callback table beyond its end.
#include <Orbitersdk.h>

#include <cstdio>

namespace {

class ForeignParent final : public VESSEL4 {
public:
    ForeignParent(OBJHANDLE h, int fmodel) : VESSEL4(h, fmodel), point(0) {}

    void clbkSetClassCaps(FILEHANDLE) override {
        SetSize(10.0);
        SetEmptyMass(1.0e5);
        point = CreateAttachment(false, _V(0, 0, 0), _V(0, -1, 0), _V(0, 0, 1), "TWR2", false);
    }

    void clbkPostCreation() override {
        char name[256];
        std::snprintf(name, sizeof name, "%s_t2", GetName());
        OBJHANDLE child = oapiGetVesselByName(name);
        VESSEL *v = child ? oapiGetVesselInterface(child) : 0;
        if (v) AttachChild(child, point, v->GetAttachmentHandle(true, 0));
    }

private:
    ATTACHMENTHANDLE point;
};

}  // namespace

DLLCLBK VESSEL *ovcInit(OBJHANDLE h, int fmodel) { return new ForeignParent(h, fmodel); }
DLLCLBK void ovcExit(VESSEL *v) { delete static_cast<ForeignParent *>(v); }
