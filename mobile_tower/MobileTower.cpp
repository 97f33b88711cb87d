#include "MobileTower.h"

#include "ScenarioState.h"
#include "frame/FamilyCodes.h"
#include "frame/ModuleFrame.h"

namespace {

// One table for every mobile tower. The tower stands on two rectangles of
// points, 40 m by 40 m, at z = -6 m and z = 30 m; the host derives the
// friction axes from points 0, 1 and 2, so point 2 sits at x = 0 and the
// first three form a triangle.
const TOUCHDOWNVTX TOUCHDOWN[8] = {
    // position [m]         stiffness damping  lateral longitudinal friction
    {{{20, -20, -6}}, 1.0e9, 1.0e7, 3.0, 0.0},
    {{{-20, -20, -6}}, 1.0e9, 1.0e7, 3.0, 0.0},
    {{{0, 20, -6}}, 1.0e9, 1.0e7, 3.0, 0.0},
    {{{20, 20, -6}}, 1.0e9, 1.0e7, 3.0, 0.0},
    {{{20, -20, 30}}, 1.0e9, 1.0e7, 3.0, 0.0},
    {{{-20, -20, 30}}, 1.0e9, 1.0e7, 3.0, 0.0},
    {{{-20, 20, 30}}, 1.0e9, 1.0e7, 3.0, 0.0},
    {{{20, 20, 30}}, 1.0e9, 1.0e7, 3.0, 0.0},
};

const double TOWER_SIZE = 50.0;   // [m] mean radius
const double EMPTY_MASS = 1.0e6;  // [kg]
const double SURFACE_FRICTION = 1.0e6;

}  // namespace

ZelmarGRVKtower2::ZelmarGRVKtower2(OBJHANDLE hVessel, int flightmodel)
    : OverShip(hVessel, flightmodel, PROJECT_CONFIG_FILE),
      attParent(0),
      hParent(0),
      platformParts(),
      animPlatforms(0) {}

ZelmarGRVKtower2::~ZelmarGRVKtower2() { FreePlatformRig(platformParts); }

void ZelmarGRVKtower2::clbkSetClassCaps(FILEHANDLE) {
    SetSize(TOWER_SIZE);
    SetEmptyMass(EMPTY_MASS);
    SetTouchdownPoints(TOUCHDOWN, 8);
    SetEnableFocus(false);
    SetSurfaceFrictionCoeff(SURFACE_FRICTION, SURFACE_FRICTION);
    // The only point towards a parent: the main tower finds it as number 0.
    attParent = CreateAttachment(true, _V(0, 0, 0), _V(0, 0, 1), _V(0, 1, 0), "TWR1", false);
    AddMesh(oapiLoadMeshGlobal("Zelmar\\ZelmarGRVK_tower_2"));
    DefineAnimations();
    SetAnimation(animPlatforms, platforms.platformPos);
}

void ZelmarGRVKtower2::DefineAnimations() {
    animPlatforms = CreateAnimation(0.0);
    BuildPlatformRig(*this, animPlatforms, platformParts);
}

void ZelmarGRVKtower2::clbkSaveState(FILEHANDLE scn) {
    VESSEL4::clbkSaveState(scn);
    TowerState state = {rail, platforms};
    char text[STATE_LINE_SIZE];
    for (const StateKeyword &k : STATE_KEYWORDS) {
        k.write(state, text, sizeof text);
        oapiWriteScenario_string(scn, const_cast<char *>(k.keyword), text);
    }
}

void ZelmarGRVKtower2::clbkLoadStateEx(FILEHANDLE scn, void *status) {
    TowerState state = {rail, platforms};
    char *line;
    while (oapiReadScenario_nextline(scn, line)) {
        if (!ReadStateLine(line, state)) ParseScenarioLineEx(line, status);
    }
    SetAnimation(animPlatforms, platforms.platformPos);
}

void ZelmarGRVKtower2::clbkPostStep(double, double simdt, double) {
    FindParent();
    RailNotices rn = rail.Step(simdt);
    for (int i = 0; i < rn.stops; ++i) NotifyParent(TWC_RAIL_STOPPED);
    if (rn.report) ReportPosition();

    PlatformStep ps = platforms.Step(simdt);
    if (ps.notice == PlatformNotice::OPENED) NotifyParent(TWC_MT_PLATFORMS_OPENED);
    if (ps.notice == PlatformNotice::CLOSED) NotifyParent(TWC_MT_PLATFORMS_CLOSED);
    if (ps.animate) SetAnimation(animPlatforms, platforms.platformPos);
}

void ZelmarGRVKtower2::Command(int code) {
    switch (static_cast<unsigned>(code)) {
    case TWC_RAIL_ROCKET_SETTING:
    case TWC_RAIL_SERVICE:
    case TWC_RAIL_LAUNCH:
    case TWC_RAIL_FARTHEST:
        rail.SetStation(static_cast<unsigned>(code));
        break;
    case TWC_MT_PLATFORMS_OPEN:
        platforms.StartOpening();
        break;
    case TWC_MT_PLATFORMS_CLOSE:
        platforms.StartClosing();
        break;
    case TWC_MT_PLATFORMS_OPENED:
        platforms.SetOpen();
        SetAnimation(animPlatforms, platforms.platformPos);
        break;
    case TWC_MT_PLATFORMS_CLOSED:
        platforms.SetClosed();
        SetAnimation(animPlatforms, platforms.platformPos);
        break;
    default:
        break;
    }
}

void ZelmarGRVKtower2::CommandEx(int smooth, unsigned code) {
    rail.SetStation(code);
    if (smooth) return;
    rail.Place();
    // The call may come between steps, after the parent has let the tower go.
    if (hParent && GetAttachmentStatus(attParent) != hParent) ForgetParent();
    ReportPosition();
    NotifyParent(TWC_RAIL_STOPPED);
}

void ZelmarGRVKtower2::FindParent() {
    if (hParent) {
        if (GetAttachmentStatus(attParent) == hParent) return;
        ForgetParent();
    }
    hParent = GetAttachmentStatus(attParent);
    // The position may still change on this step: it is then reported
    // again (it differs from the one reported here).
    if (hParent) ReportPosition();
}

void ZelmarGRVKtower2::NotifyParent(unsigned code) {
    // Looked up for every notice: the parent's handler may itself change
    // what exists.
    if (OverShip *parent = parentLink.Of(hParent)) parent->Command(static_cast<int>(code));
}

void ZelmarGRVKtower2::ForgetParent() {
    hParent = 0;
    parentLink.Forget();
}

void ZelmarGRVKtower2::ReportPosition() {
    if (OverShip *parent = parentLink.Of(hParent)) {
        parent->CommandValue(TWV_RAIL_POSITION, rail.railPos);
        // What the parent holds now: a step that ends anywhere else tells it
        // again, also one that ends where an earlier report said.
        rail.reportedPos = rail.railPos;
    }
}
