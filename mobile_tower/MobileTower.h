// ZelmarGRVKtower2: the mobile service tower, a vessel on rails beside a main
// tower. It takes no focus and has no controls: it hangs from its parent (the
// main tower) by its point "TWR1", and moves only on family commands:
//   Command 11..14            drive to a rail station
//   CommandEx(smooth, 11..14) drive there (smooth), or be placed there at once
//   Command 15 / 16           platforms start opening / closing
//   Command 17 / 18           platforms set open / closed at once
// It tells its parent its rail position (CommandValue TWV_RAIL_POSITION) on
// every step on which it changes, and the end of each motion (Command
// TWC_RAIL_STOPPED, TWC_MT_PLATFORMS_OPENED, TWC_MT_PLATFORMS_CLOSED). The
// parent moves "TWR2" to that position, and the host carries the tower along.
//
// The parent is the vessel the tower hangs from, learnt on the first step on
// which it hangs from one. The tower speaks only to the vessel it hangs from
// now: once no longer attached to it (detached, or the parent deleted) the
// tower forgets it, and the next vessel it hangs from becomes its parent and
// is told the position at once. Only a family vessel hears anything.
//
// Scenario state: see ScenarioState.h.
#ifndef ZELMAR_MOBILE_MOBILETOWER_H
#define ZELMAR_MOBILE_MOBILETOWER_H

#include "PlatformRig.h"
#include "Platforms.h"
#include "RailDrive.h"
#include "frame/OverShip.h"

class ZelmarGRVKtower2 final : public OverShip {
public:
    ZelmarGRVKtower2(OBJHANDLE hVessel, int flightmodel);
    ~ZelmarGRVKtower2();
    ZelmarGRVKtower2(const ZelmarGRVKtower2 &) = delete;
    ZelmarGRVKtower2 &operator=(const ZelmarGRVKtower2 &) = delete;

    void clbkSetClassCaps(FILEHANDLE cfg) override;
    void clbkSaveState(FILEHANDLE scn) override;
    void clbkLoadStateEx(FILEHANDLE scn, void *status) override;
    // The rail step, then the platform step.
    void clbkPostStep(double simt, double simdt, double mjd) override;

    void Command(int code) override;
    void CommandEx(int smooth, unsigned code) override;

private:
    void DefineAnimations();
    // Forgets a parent the tower no longer hangs from, and adopts (and tells
    // the position to) the vessel it hangs from now, if it has no parent.
    void FindParent();
    void ForgetParent();
    void NotifyParent(unsigned code);
    void ReportPosition();

    ATTACHMENTHANDLE attParent;  // "TWR1"
    RailDrive rail;
    OBJHANDLE hParent;           // null until found
    FamilyLink parentLink;       // hParent's operations, forgotten with it
    Platforms platforms;
    MGROUP_ROTATE *platformParts[RIG_ROWS];  // owned
    UINT animPlatforms;
};

#endif
