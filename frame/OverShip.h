// OverShip: the base vessel of the add-on family.
//
// Adds to the host's VESSEL4 a block of family state (part of it read from the
// project configuration file at construction) and ten family operations, plain
// synchronous virtual calls through which family vessels command, notify and
// query one another. Every operation has a default that does nothing (queries
// answer zero); a family vessel overrides what it answers. The operations come
// after the host's callbacks, in this order, which other modules rely on: do
// not reorder them.
//
// Reach another vessel's operations only through FamilyInterfaceOf.
#ifndef ZELMAR_OVERSHIP_H
#define ZELMAR_OVERSHIP_H

#include <Orbitersdk.h>

class OverShip : public VESSEL4 {
public:
    // configFile: the project configuration file, relative to the host's
    // configuration folder; may be null (nothing is read). The text is kept,
    // not copied: it must outlive the vessel.
    OverShip(OBJHANDLE hVessel, int flightmodel, const char *configFile);

    virtual void Command(int code);
    virtual void CommandPairA(int a, int b);
    virtual void CommandVector(int code, VECTOR3 value);
    virtual void CommandPairB(int a, int b);
    // smooth: a truth value carried as a 32-bit word (0 false, else true).
    virtual void CommandEx(int smooth, unsigned code);
    virtual void CommandValue(int code, double value);
    virtual int QueryInt(int code);
    virtual double QueryReal(int code);
    virtual VECTOR3 QueryVector(int code);
    virtual void CloseControls();

protected:
    DWORD familyTag;        // 0x0061386A
    bool familyFlag;        // false
    double familyValue;     // 30.0
    int meshQuality;        // 1, or the file's "MESHQUALITY"
    int displayStageSize;   // 0, or the file's "DISPLAY_STAGE_SIZE"
    const char *configFile;
};

// The family operations of the vessel behind hObj, or null when there are
// none to call: the handle is null or no longer a vessel, the host gives no
// interface for it, or the vessel is not of this family (a vessel of another
// kind may carry a name or a place that a family vessel expects).
OverShip *FamilyInterfaceOf(OBJHANDLE hObj);

// FamilyInterfaceOf for a vessel asked again and again (a parent told of
// every step's position): the same host calls and the same answer, but the
// type test (a dynamic_cast, which across two modules compares class names)
// is made once for a handle and the interface the host gives for it, and
// again only when either differs. The owner calls Forget when the vessel
// may have gone and another taken its handle, e.g. when its attachment no
// longer holds it.
class FamilyLink {
public:
    OverShip *Of(OBJHANDLE hObj);
    void Forget();

private:
    OBJHANDLE handle = 0;
    VESSEL *vessel = 0;
    OverShip *family = 0;
};

#endif
