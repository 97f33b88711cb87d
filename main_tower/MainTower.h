// ZelmarGRVKtower1: the main service tower of a launch pad.
//
// A fixed vessel of 1,000 t standing on its touchdown points at a ground
// elevation (GroundElevation.h), with three swinging service platforms
// (PlatformRigs.h, PlatformDrive.h), six floodlights that burn at night
// (NightLights.h), and an attachment point "TWR2" from which it carries its
// mobile tower (class ZelmarGRVKtower2, another module) along the rails.
//
// Life cycle, as the host drives it: ovcInit; clbkSetClassCaps (set-up,
// animations, lights, then the visual state of the members);
// clbkLoadStateEx for a scenario vessel (ScenarioState.cpp); clbkPostCreation
// (finds or creates the mobile tower "<name>_t2" and attaches it);
// clbkPostStep on every step; clbkSaveState; ovcExit.
//
// Every step runs, in this order: the pending control dialog request, the
// one-time camera set-up, the sun test of the lights, the platform drive.
//
// Scenario lines (after the host's default lines):
//   PLATFORM1 <state> <pos> <rate>   platform 1: PlatformState, 0..1, travel/s
//   PLATFORM2 <state> <pos>
//   PLATFORM3 <state> <pos>
//   G_ELEVATION <m>                  clamped to 0.1..50 when read
// A position is taken into 0..1; a value that is not a number, or a rate
// that is not finite and positive, leaves its member unchanged.
//   LIGHTS <switch>                  0 off, any other value on
//
// Family operations answered (FamilyCodes.h): Command 0, 1, 7, 8 (platforms 2
// and 1), CommandValue 10 (the mobile tower's rail position), CloseControls.
//
// The public operations below are the tower's controls: the control dialog
// runs them animated (instant false), the scenario editor pages at once.
#ifndef ZELMAR_MAINTOWER_MAINTOWER_H
#define ZELMAR_MAINTOWER_MAINTOWER_H

#include "frame/OverShip.h"
#include "main_tower/NightLights.h"
#include "main_tower/PlatformDrive.h"
#include "main_tower/PlatformRigs.h"

#include <Orbitersdk.h>

// The main tower's internal platform commands (PlatformCommand). They share
// the numbers 0, 1, 7 and 8 with family codes, for other platforms.
enum MainPlatformCommand {
    MPC_P1_CLOSE = 0,
    MPC_P2_CLOSE = 1,
    MPC_P1_OPEN = 7,
    MPC_P2_OPEN = 8,
    MPC_P3_CLOSE = 19,
    MPC_P3_OPEN = 20
};

// The saved MFD modes hold this while nothing is saved.
const int MFD_NOT_SAVED = -100;

class ZelmarGRVKtower1 final : public OverShip {
public:
    ZelmarGRVKtower1(OBJHANDLE hVessel, int flightmodel);
    // Frees the rotation components and closes an open control dialog.
    ~ZelmarGRVKtower1();

    // Host callbacks, in the order of their slots.
    void clbkSetClassCaps(FILEHANDLE cfg) override;
    void clbkSaveState(FILEHANDLE scn) override;
    void clbkLoadStateEx(FILEHANDLE scn, void *status) override;
    void clbkPostCreation() override;
    void clbkFocusChanged(bool getfocus, OBJHANDLE hNewVessel, OBJHANDLE hOldVessel) override;
    void clbkPostStep(double simt, double simdt, double mjd) override;
    void clbkDrawHUD(int mode, const HUDPAINTSPEC *hps, HDC hDC) override;
    int clbkConsumeBufferedKey(DWORD key, bool down, char *kstate) override;
    // With a device context behind the pad returns false, so that the host
    // draws the hint through the HDC variant; without one draws it here and
    // returns true.
    bool clbkDrawHUD(int mode, const HUDPAINTSPEC *hps, oapi::Sketchpad *skp) override;

    // Family operations.
    void Command(int code) override;
    void CommandValue(int code, double value) override;
    void CloseControls() override;

    // Platforms. code: a MainPlatformCommand; other codes do nothing.
    // instant false starts the motion at the platform's rate (platform 1's
    // rate back to its own 0.075 /s); instant true sets the end state and the
    // animation at once.
    void PlatformCommand(int code, bool instant);

    // Ground elevation [m], the height of the tower's frame above the ground.
    double GroundElevation() const { return groundElevation; }
    // Clamps to 0.1..50 m, stores, moves the touchdown points and, when the
    // tower stands on the ground, puts it down again at its new height where
    // it stood. True when the value was taken unchanged.
    bool SetGroundElevation(double metres);

    // The night-lights switch: stores 1 for any non-zero on, else 0, and
    // switches the lights at once from the last sun test.
    void EnableLights(int on);
    // The switch as stored (a scenario may have loaded any value).
    int LightsEnabled() const { return lightsSwitch; }

    // The mobile tower's rail station: code TWC_RAIL_ROCKET_SETTING ..
    // TWC_RAIL_FARTHEST, sent as CommandEx with smooth = !instant. At once,
    // the mobile tower reports its new place (moving "TWR2") before this
    // returns. Does nothing without a linked mobile tower.
    void RelayRailStation(unsigned code, bool instant);
    // The mobile tower's platforms: Command 15/16 (animated) or 17/18 (at
    // once) for open/close. Does nothing without a linked mobile tower.
    void RelayMobilePlatforms(bool open, bool instant);

private:
    // Saves the MFD modes and switches both MFDs off, once after gaining the focus.
    void SwitchMfdsOffOnFirstDrawing();
    friend INT_PTR CALLBACK ControlDialogProc(HWND, UINT, WPARAM, LPARAM);
    friend struct MainTowerScenario;

    // Set-up and ground (MainTower.cpp)
    void ApplyGroundElevation();
    void RestoreVisualState();
    void SetUpCamera();
    // Platforms (PlatformControl.cpp)
    void DefineAnimations();
    void AdvancePlatforms(double dt);
    // Lights (NightLightsControl.cpp)
    void CreateNightLights();
    void ApplyLights();
    bool SunIsLow() const;
    void UpdateNightLights();
    // Mobile tower (MobileTowerLink.cpp)
    void FindOrCreateMobileTower();
    OverShip *LinkedMobileTower();
    // Controls (controls/)
    void OpenPendingDialog();

    LightEmitter *nightLights[NIGHT_LIGHT_COUNT];  // host's; light 1 first
    bool sunLow;                 // the last sun test made with the switch on
    int lightsSwitch;            // night-lights switch: 0 off, else on
    HWND dialogHandle;           // the open control dialog, or null
    bool openDialogPending;      // open the dialog at the next step with focus
    bool hasFocus;
    bool cameraSetupPending;     // set the camera at the first step
    int savedMfdModeLeft;        // MFD modes to restore on losing the focus,
    int savedMfdModeRight;       // or MFD_NOT_SAVED
    OBJHANDLE mobileTower;       // the mobile tower vessel, or null
    ATTACHMENTHANDLE attMobile;  // "TWR2", the mobile tower hangs here
    PlatformRotation *platformRotations[PLATFORM_COUNT];  // owned
    UINT animPlatform[PLATFORM_COUNT];  // animPlatform1..3: the host's ids
    // statePlatformN, posPlatformN, speedPlatform1 (platforms 2 and 3 run at
    // their fixed rates, PlatformRigs.h)
    PlatformDrive platforms[PLATFORM_COUNT];
    double groundElevation;      // [m]
};

#endif
