// Compiled only to be looked at (abi_check.sh): the record and vftable
// layouts of every record the host API headers declare, and a reference to
// every function they declare out of line, so that the object's undefined
// symbols are the decorated names a module could import.
#include <Orbitersdk.h>
#include <ScnEditorAPI.h>

#include <new>

// Every record: its layout is computed (and dumped) once it is complete here.
#define LAID_OUT(T) sizeof(T),
// LAID_OUT ends in a comma, so the entries stand side by side without separators:
// LAID_OUT(VECTOR3) becomes "sizeof(VECTOR3),". sizeof needs a complete type, so a record that is
// only forward declared stops the compile here instead of going missing from the dump.
const unsigned kSizes[] = {
    LAID_OUT(VECTOR3) LAID_OUT(VECTOR4) LAID_OUT(MATRIX3) LAID_OUT(MATRIX4) LAID_OUT(COLOUR4)
    LAID_OUT(oapi::IVECTOR2) LAID_OUT(FUELSPEC_ENTRY) LAID_OUT(THRUSTSPEC_ENTRY) LAID_OUT(DOCKINFOSPEC_ENTRY)
    LAID_OUT(VESSELSTATUS2) LAID_OUT(VESSELSTATUS) LAID_OUT(HUDPAINTSPEC) LAID_OUT(LightEmitter)
    LAID_OUT(PointLight) LAID_OUT(SpotLight) LAID_OUT(TOUCHDOWNVTX) LAID_OUT(MGROUP_TRANSFORM)
    LAID_OUT(MGROUP_ROTATE) LAID_OUT(MGROUP_TRANSLATE) LAID_OUT(MGROUP_SCALE) LAID_OUT(VESSEL)
    LAID_OUT(VESSEL2) LAID_OUT(VESSEL3) LAID_OUT(VESSEL4) LAID_OUT(AnimState) LAID_OUT(EditorPageSpec)
    LAID_OUT(EditorFuncSpec) LAID_OUT(oapi::DrawingTool) LAID_OUT(oapi::Font) LAID_OUT(oapi::Pen)
    LAID_OUT(oapi::Brush) LAID_OUT(oapi::Sketchpad)};

// Every polymorphic record: a class of our own over each makes its vftable
// (and with it the final overriders, the inherited out-of-line callbacks
// among them) part of this object.
struct AllCallbacks : VESSEL4 {
    // The base constructor is called with a null handle just to have an argument. This call also
    // stands for VESSEL4's constructor, which is why Constructors() below ends at VESSEL3.
    AllCallbacks() : VESSEL4(0) {}
};
struct AllPad : oapi::Sketchpad {
    AllPad() : oapi::Sketchpad(0) {}
};
struct AllFont : oapi::Font {
    // The arguments only have to convert to the parameter types, since the object file is examined
    // and not run.
    AllFont() : oapi::Font(10, true, "x") {}
};
struct AllPen : oapi::Pen {
    AllPen() : oapi::Pen(1, 1, 0) {}
};
struct AllBrush : oapi::Brush {
    AllBrush() : oapi::Brush(0) {}
};
// No constructor is written, so the implicit one calls DrawingTool's default constructor.
struct AllTool : oapi::DrawingTool {};
struct AllRotate : MGROUP_ROTATE {
    // Mesh 0 with a null group list and a count of zero; the axis is the unit vector along z and
    // the angle a float zero.
    AllRotate() : MGROUP_ROTATE(0, 0, 0, _V(0, 0, 0), _V(0, 0, 1), 0.f) {}
};
struct AllTranslate : MGROUP_TRANSLATE {
    AllTranslate() : MGROUP_TRANSLATE(0, 0, 0, _V(0, 0, 0)) {}
};
struct AllScale : MGROUP_SCALE {
    AllScale() : MGROUP_SCALE(0, 0, 0, _V(0, 0, 0), _V(1, 1, 1)) {}
};

// The constructors above are defined inside their classes, hence inline, and would not be emitted
// if nothing used them. Creating each object here forces them out, and the vftables they store
// with them. The function has external linkage, so it is compiled although nothing in this source
// calls it. A base that still had a pure virtual function would fail to compile at its new.
void *Objects() {
    static void *made[] = {new AllCallbacks, new AllPad, new AllFont, new AllPen, new AllBrush,
                           new AllTool, new AllRotate, new AllTranslate, new AllScale};
    return made;
}

// Every function declared out of line, by address (overloads by their type).
#define FN(f) reinterpret_cast<const void *>(&f),
// For a name with a single declaration: MF(VESSEL, GetMass) becomes "Member(&VESSEL::GetMass),".
#define MF(T, f) Member(&T::f),
// For an overloaded name, where &T::f alone is ambiguous: the cast to the full member type, const
// included, picks one, as with the two forms of AddMesh. The commas within that type sit inside
// parentheses, so the preprocessor still takes it as one argument.
#define MFT(T, f, type) Member(static_cast<type>(&T::f)),
// A pointer to member cannot be cast to const void *, so it is stored in a static and the address
// of that static is returned. There is one static for each type P, not for each function: members
// with the same class and signature share it, and it keeps the first one's value. The result
// therefore neither identifies a function nor can be called; what counts is that the argument
// names the member.
template <class P> const void *Member(P p) {
    static P kept = p;
    return &kept;
}

// Entries made by FN are function addresses, those made by MF and MFT are addresses of Member's
// statics. A function that the headers newly declare out of line needs an entry here, or its
// decorated name may be absent from the undefined symbols. oapiLoadMeshGlobal has two overloads,
// so its casts are written out in place of FN.
const void *const kFunctions[] = {
    // Constructors and the free functions named by the host.
    FN(oapiGetVesselByName) FN(oapiGetVesselByIndex) FN(oapiGetVesselCount) FN(oapiGetObjectByName)
    FN(oapiIsVessel) FN(oapiGetVesselInterface) FN(oapiCreateVessel) FN(oapiCreateVesselEx)
    FN(oapiDeleteVessel) FN(oapiGetObjectName) FN(oapiGetFocusObject) FN(oapiSetFocusObject)
    FN(oapiGetGlobalPos) FN(oapiGetGlobalVel) FN(oapiGetRelativePos) FN(oapiGlobalToLocal)
    FN(oapiLocalToGlobal) FN(oapiGetSize) FN(oapiGetSimTime) FN(oapiGetSimStep) FN(oapiGetSimMJD)
    FN(oapiGetSysMJD) FN(oapiWriteLog) FN(oapiWriteLogV) FN(oapiReadScenario_nextline)
    FN(oapiWriteScenario_string) FN(oapiWriteScenario_int) FN(oapiWriteScenario_float)
    FN(oapiWriteScenario_vec) FN(oapiWriteLine) FN(oapiOpenFile) FN(oapiCloseFile)
    FN(oapiReadItem_string) FN(oapiReadItem_float) FN(oapiReadItem_int) FN(oapiReadItem_bool)
    FN(oapiReadItem_vec) FN(oapiWriteItem_string) FN(oapiWriteItem_float) FN(oapiWriteItem_int)
    FN(oapiWriteItem_bool) FN(oapiWriteItem_vec)
    reinterpret_cast<const void *>(static_cast<const MESHHANDLE (*)(const char *)>(&oapiLoadMeshGlobal)),
    reinterpret_cast<const void *>(
        static_cast<const MESHHANDLE (*)(const char *, LoadMeshClbkFunc)>(&oapiLoadMeshGlobal)),
    FN(oapiMeshGroupCount) FN(oapiOpenDialog) FN(oapiOpenDialogEx) FN(oapiFindDialog) FN(oapiCloseDialog)
    FN(oapiGetDialogContext) FN(oapiDefDialogProc) FN(oapiGetMFDMode) FN(oapiOpenMFD) FN(oapiGetDC)
    FN(oapiReleaseDC) FN(oapiGetSketchpad) FN(oapiReleaseSketchpad) FN(oapiCreateFont) FN(oapiReleaseFont)
    FN(WriteScenario_state) FN(sscan_state)
    // LightEmitter and its kinds
    MF(LightEmitter, SetVisibility) MF(LightEmitter, SetPosition) MF(LightEmitter, GetDirection)
    MF(LightEmitter, SetDirection) MF(LightEmitter, SetIntensity) MF(LightEmitter, GetIntensity)
    MF(LightEmitter, Activate) MF(LightEmitter, IsActive) MF(PointLight, SetRange)
    MF(PointLight, SetAttenuation) MF(SpotLight, SetAperture)
    // VESSEL
    MF(VESSEL, Create) MF(VESSEL, GetHandle) MF(VESSEL, GetName) MF(VESSEL, GetClassName)
    MF(VESSEL, GetEditorModule) MF(VESSEL, SetEnableFocus) MF(VESSEL, GetEnableFocus) MF(VESSEL, SetSize)
    MF(VESSEL, GetSize) MF(VESSEL, SetEmptyMass) MF(VESSEL, GetEmptyMass) MF(VESSEL, GetMass)
    MF(VESSEL, SetClipRadius) MF(VESSEL, SetVisibilityLimit)
    MFT(VESSEL, SetTouchdownPoints, void (VESSEL::*)(const VECTOR3 &, const VECTOR3 &, const VECTOR3 &) const)
    MFT(VESSEL, SetTouchdownPoints, void (VESSEL::*)(const TOUCHDOWNVTX *, DWORD) const)
    MF(VESSEL, GetTouchdownPoint) MF(VESSEL, GetTouchdownPointCount) MF(VESSEL, SetSurfaceFrictionCoeff)
    MF(VESSEL, GetStatusEx) MF(VESSEL, DefSetStateEx) MF(VESSEL, GroundContact) MF(VESSEL, GetFlightStatus)
    MF(VESSEL, GetSurfaceRef) MF(VESSEL, GetGravityRef) MF(VESSEL, GetGlobalPos)
    MF(VESSEL, GetRotationMatrix) MF(VESSEL, Global2Local) MF(VESSEL, Local2Global) MF(VESSEL, GetEquPos)
    MF(VESSEL, GetAltitude)
    MFT(VESSEL, AddMesh, UINT (VESSEL::*)(MESHHANDLE, const VECTOR3 *) const)
    MFT(VESSEL, AddMesh, UINT (VESSEL::*)(const char *, const VECTOR3 *) const)
    MF(VESSEL, InsertMesh) MF(VESSEL, DelMesh) MF(VESSEL, ShiftMesh) MF(VESSEL, GetMeshCount)
    MF(VESSEL, SetMeshVisibilityMode) MF(VESSEL, GetMeshVisibilityMode) MF(VESSEL, SetCameraOffset)
    MF(VESSEL, GetCameraOffset)
    MFT(VESSEL, SetCameraDefaultDirection, void (VESSEL::*)(const VECTOR3 &) const)
    MFT(VESSEL, SetCameraDefaultDirection, void (VESSEL::*)(const VECTOR3 &, double) const)
    MF(VESSEL, GetCameraDefaultDirection) MF(VESSEL, CreateAnimation) MF(VESSEL, AddAnimationComponent)
    MF(VESSEL, SetAnimation) MF(VESSEL, GetAnimation) MF(VESSEL, DelAnimation)
    MF(VESSEL, DelAnimationComponent) MF(VESSEL, CreateAttachment) MF(VESSEL, DelAttachment)
    MF(VESSEL, GetAttachmentHandle) MF(VESSEL, AttachmentCount) MF(VESSEL, GetAttachmentIndex)
    MF(VESSEL, GetAttachmentId) MF(VESSEL, SetAttachmentParams) MF(VESSEL, GetAttachmentParams)
    MF(VESSEL, GetAttachmentStatus) MF(VESSEL, AttachChild) MF(VESSEL, DetachChild)
    MF(VESSEL, AddPointLight) MF(VESSEL, AddSpotLight) MF(VESSEL, LightEmitterCount)
    MF(VESSEL, GetLightEmitter) MF(VESSEL, DelLightEmitter) MF(VESSEL, ClearLightEmitters)
    MF(VESSEL, ParseScenarioLineEx)};

// The constructors, which have no address: called.
void Constructors(void *p, OBJHANDLE h, COLOUR4 c) {
    // Every placement new builds on the same storage p, over the previous object and without
    // destroying it. That is enough for code that is compiled for its references and not executed.
    // The two LightEmitter lines select different overloads, the default constructor and the one
    // taking three colours.
    new (p) LightEmitter();
    new (p) LightEmitter(c, c, c);
    new (p) PointLight(h, _V(0, 0, 0), 1, 1, 0, 0, c, c, c);
    new (p) SpotLight(h, _V(0, 0, 0), _V(0, 0, 1), 1, 1, 0, 0, 0.1, 0.2, c, c, c);
    // Each vessel class has a constructor of its own, so each is named separately.
    new (p) VESSEL(h);
    new (p) VESSEL2(h);
    new (p) VESSEL3(h);
}
