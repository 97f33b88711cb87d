// The host's vessel interface: VESSEL and its callback-bearing descendants,
// touchdown points and mesh-group transforms, as the simulator's SDK shapes
// them, implemented by the stand-in host (host/src).
//
// VESSEL has no virtual functions, not even a destructor; VESSEL2 adds the
// callback table (36 slots up to VESSEL4, in the SDK's order, which must not be
// changed). A module therefore deletes its vessels through their concrete class.
#ifndef ZELMAR_STANDIN_VESSELAPI_H
#define ZELMAR_STANDIN_VESSELAPI_H

#include <OrbiterAPI.h>

typedef void *VISHANDLE;
typedef void *PANELHANDLE;

class Vessel;  // the host's own vessel object

// A touchdown point: position in the vessel frame [m], stiffness [N/m],
// damping [N s/m], lateral (isotropic) and longitudinal friction coefficients.
typedef struct {
    VECTOR3 pos;
    double stiffness;
    double damping;
    double mu;
    double mu_lng;
} TOUCHDOWNVTX;

#define LOCALVERTEXLIST ((UINT)(-1))
#define MAKEGROUPARRAY(x) ((UINT *)x)

// A mesh-group transform of an animation component. The host keeps the
// pointer, not a copy: the object must outlive the animation.
class MGROUP_TRANSFORM {
public:
    MGROUP_TRANSFORM() : mesh(0), grp(0), ngrp(0) {}
    MGROUP_TRANSFORM(UINT _mesh, UINT *_grp, UINT _ngrp) : mesh(_mesh), grp(_grp), ngrp(_ngrp) {}
    enum TYPE { NULLTRANSFORM, ROTATE, TRANSLATE, SCALE };
    virtual TYPE Type() const { return NULLTRANSFORM; }

    UINT mesh;
    UINT *grp;
    UINT ngrp;
};

class MGROUP_ROTATE : public MGROUP_TRANSFORM {
public:
    MGROUP_ROTATE(UINT _mesh, UINT *_grp, UINT _ngrp, const VECTOR3 &_ref, const VECTOR3 &_axis, float _angle)
        : MGROUP_TRANSFORM(_mesh, _grp, _ngrp), ref(_ref), axis(_axis), angle(_angle) {}
    TYPE Type() const { return ROTATE; }

    VECTOR3 ref;   // reference point [m]
    VECTOR3 axis;  // rotation axis (unit length)
    float angle;   // rotation over the component's state range [rad]
};

class MGROUP_TRANSLATE : public MGROUP_TRANSFORM {
public:
    MGROUP_TRANSLATE(UINT _mesh, UINT *_grp, UINT _ngrp, const VECTOR3 &_shift)
        : MGROUP_TRANSFORM(_mesh, _grp, _ngrp), shift(_shift) {}
    TYPE Type() const { return TRANSLATE; }

    VECTOR3 shift;
};

class MGROUP_SCALE : public MGROUP_TRANSFORM {
public:
    MGROUP_SCALE(UINT _mesh, UINT *_grp, UINT _ngrp, const VECTOR3 &_ref, const VECTOR3 &_scale)
        : MGROUP_TRANSFORM(_mesh, _grp, _ngrp), ref(_ref), scale(_scale) {}
    TYPE Type() const { return SCALE; }

    VECTOR3 ref;
    VECTOR3 scale;
};

// ---------------------------------------------------------------------------
class OAPIFUNC VESSEL {
public:
    VESSEL(OBJHANDLE hVessel, int fmodel = 1);
    int Version() const { return version; }

    // Legacy creation, as oapiCreateVessel: the version-1 record is taken over as a version-2 one.
    static OBJHANDLE Create(const char *name, const char *classname, const VESSELSTATUS &status);

    // Identity
    const OBJHANDLE GetHandle() const;
    char *GetName() const;
    char *GetClassName() const;
    bool GetEditorModule(char *fname) const;

    // Physical set-up
    void SetEnableFocus(bool enable) const;
    bool GetEnableFocus() const;
    void SetSize(double size) const;
    double GetSize() const;
    void SetEmptyMass(double m) const;
    double GetEmptyMass() const;
    double GetMass() const;
    void SetClipRadius(double rad) const;
    void SetVisibilityLimit(double vislimit, double spotlimit = -1) const;
    void SetTouchdownPoints(const VECTOR3 &pt1, const VECTOR3 &pt2, const VECTOR3 &pt3) const;
    void SetTouchdownPoints(const TOUCHDOWNVTX *tdvtx, DWORD ntdvtx) const;
    bool GetTouchdownPoint(TOUCHDOWNVTX &tdvtx, DWORD idx) const;
    DWORD GetTouchdownPointCount() const;
    void SetSurfaceFrictionCoeff(double mu_lng, double mu_lat) const;

    // State and frames
    void GetStatusEx(void *status) const;
    void DefSetStateEx(const void *status) const;
    bool GroundContact() const;
    DWORD GetFlightStatus() const;
    const OBJHANDLE GetSurfaceRef() const;
    const OBJHANDLE GetGravityRef() const;
    void GetGlobalPos(VECTOR3 &pos) const;
    void GetRotationMatrix(MATRIX3 &R) const;
    void Global2Local(const VECTOR3 &glob, VECTOR3 &loc) const;
    void Local2Global(const VECTOR3 &loc, VECTOR3 &glob) const;
    OBJHANDLE GetEquPos(double &longitude, double &latitude, double &radius) const;
    double GetAltitude() const;

    // Meshes and camera
    UINT AddMesh(MESHHANDLE hMesh, const VECTOR3 *ofs = 0) const;
    UINT AddMesh(const char *meshname, const VECTOR3 *ofs = 0) const;
    // Puts the mesh at idx, replacing the one there; past the end the list grows by empty slots.
    UINT InsertMesh(MESHHANDLE hMesh, UINT idx, const VECTOR3 *ofs = 0) const;
    // Empties slot idx; the other meshes keep their indices. Unless retain_anim, the
    // animation components that move groups of that mesh go with it.
    bool DelMesh(UINT idx, bool retain_anim = false) const;
    // Moves mesh idx by ofs [m].
    bool ShiftMesh(UINT idx, const VECTOR3 &ofs) const;
    UINT GetMeshCount() const;
    void SetMeshVisibilityMode(UINT meshidx, WORD mode) const;
    WORD GetMeshVisibilityMode(UINT meshidx) const;
    void SetCameraOffset(const VECTOR3 &co) const;
    void GetCameraOffset(VECTOR3 &co) const;
    void SetCameraDefaultDirection(const VECTOR3 &cd) const;
    void SetCameraDefaultDirection(const VECTOR3 &cd, double tilt) const;
    void GetCameraDefaultDirection(VECTOR3 &cd) const;

    // Animations
    UINT CreateAnimation(double initial_state) const;
    ANIMATIONCOMPONENT_HANDLE AddAnimationComponent(UINT anim, double state0, double state1,
                                                    MGROUP_TRANSFORM *trans,
                                                    ANIMATIONCOMPONENT_HANDLE parent = 0) const;
    bool SetAnimation(UINT anim, double state) const;
    double GetAnimation(UINT anim) const;
    // Removes the animation's components; the id stays taken and refuses further use.
    bool DelAnimation(UINT anim) const;
    // Removes one component; its children keep moving, now under its own parent.
    bool DelAnimationComponent(UINT anim, ANIMATIONCOMPONENT_HANDLE hAC);

    // Attachments
    ATTACHMENTHANDLE CreateAttachment(bool toparent, const VECTOR3 &pos, const VECTOR3 &dir,
                                      const VECTOR3 &rot, const char *id, bool loose = false) const;
    bool DelAttachment(ATTACHMENTHANDLE attachment) const;
    ATTACHMENTHANDLE GetAttachmentHandle(bool toparent, DWORD i) const;
    DWORD AttachmentCount(bool toparent) const;
    DWORD GetAttachmentIndex(ATTACHMENTHANDLE attachment) const;
    const char *GetAttachmentId(ATTACHMENTHANDLE attachment) const;
    void SetAttachmentParams(ATTACHMENTHANDLE attachment, const VECTOR3 &pos, const VECTOR3 &dir,
                             const VECTOR3 &rot) const;
    void GetAttachmentParams(ATTACHMENTHANDLE attachment, VECTOR3 &pos, VECTOR3 &dir, VECTOR3 &rot) const;
    OBJHANDLE GetAttachmentStatus(ATTACHMENTHANDLE attachment) const;
    bool AttachChild(OBJHANDLE child, ATTACHMENTHANDLE attachment, ATTACHMENTHANDLE child_attachment) const;
    bool DetachChild(ATTACHMENTHANDLE attachment, double vel = 0.0) const;

    // Lights
    LightEmitter *AddPointLight(const VECTOR3 &pos, double range, double att0, double att1, double att2,
                                COLOUR4 diffuse, COLOUR4 specular, COLOUR4 ambient) const;
    LightEmitter *AddSpotLight(const VECTOR3 &pos, const VECTOR3 &dir, double range, double att0,
                               double att1, double att2, double umbra, double penumbra, COLOUR4 diffuse,
                               COLOUR4 specular, COLOUR4 ambient) const;
    DWORD LightEmitterCount() const;
    const LightEmitter *GetLightEmitter(DWORD i) const;
    bool DelLightEmitter(LightEmitter *le) const;
    void ClearLightEmitters() const;

    // Scenario
    void ParseScenarioLineEx(char *line, void *status) const;

protected:
    Vessel *vessel;
    short flightmodel;
    short version;
};

// ---------------------------------------------------------------------------
class OAPIFUNC VESSEL2 : public VESSEL {
public:
    VESSEL2(OBJHANDLE hVessel, int fmodel = 1);

    virtual void clbkSetClassCaps(FILEHANDLE cfg);
    virtual void clbkSaveState(FILEHANDLE scn);
    virtual void clbkLoadStateEx(FILEHANDLE scn, void *status);
    virtual void clbkSetStateEx(const void *status);
    virtual void clbkPostCreation();
    virtual void clbkFocusChanged(bool getfocus, OBJHANDLE hNewVessel, OBJHANDLE hOldVessel);
    virtual void clbkPreStep(double simt, double simdt, double mjd);
    virtual void clbkPostStep(double simt, double simdt, double mjd);
    virtual bool clbkPlaybackEvent(double simt, double event_t, const char *event_type, const char *event);
    virtual void clbkVisualCreated(VISHANDLE vis, int refcount);
    virtual void clbkVisualDestroyed(VISHANDLE vis, int refcount);
    virtual void clbkDrawHUD(int mode, const HUDPAINTSPEC *hps, HDC hDC);
    virtual void clbkRCSMode(int mode);
    virtual void clbkADCtrlMode(DWORD mode);
    virtual void clbkHUDMode(int mode);
    virtual void clbkMFDMode(int mfd, int mode);
    virtual void clbkNavMode(int mode, bool active);
    virtual void clbkDockEvent(int dock, OBJHANDLE mate);
    virtual void clbkAnimate(double simt);
    virtual int clbkConsumeDirectKey(char *keystate);
    virtual int clbkConsumeBufferedKey(DWORD key, bool down, char *kstate);
    virtual bool clbkLoadGenericCockpit();
    virtual bool clbkLoadPanel(int id);
    virtual bool clbkPanelMouseEvent(int id, int event, int mx, int my);
    virtual bool clbkPanelRedrawEvent(int id, int event, SURFHANDLE surf);
    virtual bool clbkLoadVC(int id);
    virtual bool clbkVCMouseEvent(int id, int event, VECTOR3 &p);
    virtual bool clbkVCRedrawEvent(int id, int event, SURFHANDLE surf);
};

// ---------------------------------------------------------------------------
class OAPIFUNC VESSEL3 : public VESSEL2 {
public:
    VESSEL3(OBJHANDLE hVessel, int fmodel = 1);

    virtual bool clbkPanelMouseEvent(int id, int event, int mx, int my, void *context);
    virtual bool clbkPanelRedrawEvent(int id, int event, SURFHANDLE surf, void *context);
    virtual int clbkGeneric(int msgid = 0, int prm = 0, void *context = 0);
    virtual bool clbkLoadPanel2D(int id, PANELHANDLE hPanel, DWORD viewW, DWORD viewH);
    // Draws the default HUD and returns true; an override that returns false
    // makes the host call the HDC variant instead.
    virtual bool clbkDrawHUD(int mode, const HUDPAINTSPEC *hps, oapi::Sketchpad *skp);
    virtual void clbkRenderHUD(int mode, const HUDPAINTSPEC *hps, SURFHANDLE hDefaultTex);
    virtual void clbkGetRadiationForce(const VECTOR3 &mflux, VECTOR3 &F, VECTOR3 &pos);

    using VESSEL2::clbkDrawHUD;
    using VESSEL2::clbkPanelMouseEvent;
    using VESSEL2::clbkPanelRedrawEvent;
};

// ---------------------------------------------------------------------------
class OAPIFUNC VESSEL4 : public VESSEL3 {
public:
    VESSEL4(OBJHANDLE hVessel, int fmodel = 1);

    virtual int clbkNavProcess(int mode);
};

// ---------------------------------------------------------------------------
// Position and motion of a two-state moving part.
class AnimState {
public:
    enum Action { STOPPED, CLOSED, OPEN, CLOSING, OPENING } action;
    double pos;
    void Set(Action a, double p) {
        action = a;
        pos = p;
    }
    bool Move(double dp) {
        if (!Moving()) return false;
        if (Closing()) {
            if ((pos = (pos - dp > 0.0 ? pos - dp : 0.0)) == 0.0) action = CLOSED;
        } else {
            if ((pos = (pos + dp < 1.0 ? pos + dp : 1.0)) == 1.0) action = OPEN;
        }
        return true;
    }
    bool Moving() const { return action >= CLOSING; }
    // Not moving: stopped part-way, closed or open.
    bool Static() const { return action < CLOSING; }
    bool Stopped() const { return action == STOPPED; }
    // At an end by having got there (a part stopped at 0 or 1 is neither).
    bool Closed() const { return action == CLOSED; }
    bool Open() const { return action == OPEN; }
    bool Closing() const { return action == CLOSING; }
    bool Opening() const { return action == OPENING; }
    friend OAPIFUNC void WriteScenario_state(FILEHANDLE f, char *tag, const AnimState &s);
    friend OAPIFUNC void sscan_state(char *str, AnimState &s);
};

// Scenario line "tag <action-1> <pos>": CLOSED is written as 0, OPEN as 1.
OAPIFUNC void WriteScenario_state(FILEHANDLE f, char *tag, const AnimState &s);
// Reads the value part of such a line; s is left as it was when the text is not one.
OAPIFUNC void sscan_state(char *str, AnimState &s);

#endif
