// The main tower's set-up, ground elevation and step order.
#include "main_tower/MainTower.h"

#include "main_tower/GroundElevation.h"
#include "main_tower/MobileTowerLink.h"

#include "frame/ModuleFrame.h"

#include <windows.h>

#include <cstring>

namespace {

const double TOWER_SIZE = 50.0;           // [m]
const double TOWER_EMPTY_MASS = 1.0e6;    // [kg]
const double TOWER_FRICTION = 1.0e6;      // longitudinal and lateral
const VECTOR3 CAMERA_OFFSET = {{-17.0, 61.0, -13.0}};  // [m], high on the tower
const VECTOR3 CAMERA_DIRECTION = {{1.0, 0.0, 0.0}};
const WORD TOWER_MESH_VISIBILITY = MESHVIS_ALWAYS;  // outside and cockpit

// Fields of the host's version-2 status record used to re-ground the tower.
const DWORD STATUS_VERSION = 2;
const DWORD STATUS_FLAG = 4;
const int STATUS_LANDED = 1;
const double AROT_NOT_GIVEN = 10.0;  // "put it down on its touchdown points"

}  // namespace

ZelmarGRVKtower1::ZelmarGRVKtower1(OBJHANDLE hVessel, int flightmodel)
    : OverShip(hVessel, flightmodel, PROJECT_CONFIG_FILE),
      sunLow(false),
      lightsSwitch(1),
      dialogHandle(0),
      openDialogPending(true),
      hasFocus(false),
      cameraSetupPending(true),
      savedMfdModeLeft(MFD_NOT_SAVED),
      savedMfdModeRight(MFD_NOT_SAVED),
      mobileTower(0),
      attMobile(0),
      groundElevation(ELEVATION_DEFAULT) {
    for (int i = 0; i < NIGHT_LIGHT_COUNT; ++i) nightLights[i] = 0;
    for (int i = 0; i < PLATFORM_COUNT; ++i) {
        platformRotations[i] = 0;
        animPlatform[i] = 0;
        platforms[i].state = PLATFORM_CLOSED;
        platforms[i].pos = 0.0;
        platforms[i].speed = PLATFORM_RIGS[i].rate;
    }
}

ZelmarGRVKtower1::~ZelmarGRVKtower1() {
    for (int i = 0; i < PLATFORM_COUNT; ++i) delete platformRotations[i];
    // The dialog procedure clears dialogHandle and closes the window before
    // SendMessage returns, so no message reaches a freed tower.
    if (dialogHandle)
        SendMessageA(dialogHandle, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(this));
}

void ZelmarGRVKtower1::clbkSetClassCaps(FILEHANDLE) {
    SetSize(TOWER_SIZE);
    SetEmptyMass(TOWER_EMPTY_MASS);
    HandTouchdownPoints(*this, groundElevation);
    SetSurfaceFrictionCoeff(TOWER_FRICTION, TOWER_FRICTION);
    attMobile = CreateAttachment(false, TWR2_POS, TWR2_DIR, TWR2_ROT, "TWR2", false);
    UINT mesh = AddMesh(oapiLoadMeshGlobal("Zelmar\\ZelmarGRVK_tower_1"));
    DefineAnimations();
    SetMeshVisibilityMode(mesh, TOWER_MESH_VISIBILITY);
    CreateNightLights();
    RestoreVisualState();
}

bool ZelmarGRVKtower1::SetGroundElevation(double metres) {
    bool inRange;
    groundElevation = ClampElevation(metres, &inRange);
    ApplyGroundElevation();
    return inRange;
}

void ZelmarGRVKtower1::ApplyGroundElevation() {
    HandTouchdownPoints(*this, groundElevation);
    if (!GroundContact()) return;
    // New touchdown points alone do not move a resting vessel; setting its
    // landed state again without an orientation makes the host put it down
    // on them, where and as it stood.
    VESSELSTATUS2 status;
    memset(&status, 0, sizeof status);
    status.version = STATUS_VERSION;
    status.flag = STATUS_FLAG;
    GetStatusEx(&status);
    status.status = STATUS_LANDED;
    status.arot.x = AROT_NOT_GIVEN;
    DefSetStateEx(&status);
}

void ZelmarGRVKtower1::RestoreVisualState() {
    for (int i = 0; i < PLATFORM_COUNT; ++i) SetAnimation(animPlatform[i], platforms[i].pos);
    HandTouchdownPoints(*this, groundElevation);
}

void ZelmarGRVKtower1::SetUpCamera() {
    if (!cameraSetupPending) return;
    SetCameraOffset(CAMERA_OFFSET);
    SetCameraDefaultDirection(CAMERA_DIRECTION);
    cameraSetupPending = false;
}

void ZelmarGRVKtower1::clbkPostStep(double, double simdt, double) {
    OpenPendingDialog();
    SetUpCamera();
    UpdateNightLights();
    AdvancePlatforms(simdt);
}
