// The main tower's floodlights: creation, the per-step sun test, the switch.
#include "main_tower/MainTower.h"

namespace {

// One astronomical unit [m]; only ratios of the sun's coordinates are used,
// so this scale changes no result.
const double ASTRONOMICAL_UNIT = 149597870690.95932;

}  // namespace

void ZelmarGRVKtower1::CreateNightLights() {
    const NightLightBeam &b = NIGHT_LIGHT_BEAM;
    for (int i = 0; i < NIGHT_LIGHT_COUNT; ++i)
        nightLights[i] = AddSpotLight(NIGHT_LIGHTS[i].pos, NIGHT_LIGHTS[i].dir, b.range, b.att0,
                                      b.att1, b.att2, b.umbra, b.penumbra, b.diffuse, b.specular,
                                      b.ambient);
    // The host hands the lights over switched on; sunLow is still false, so
    // this switches them off until the first step's sun test.
    ApplyLights();
}

void ZelmarGRVKtower1::ApplyLights() {
    bool on = sunLow && lightsSwitch != 0;
    for (int i = 0; i < NIGHT_LIGHT_COUNT; ++i)
        if (nightLights[i]) nightLights[i]->Activate(on);
}

bool ZelmarGRVKtower1::SunIsLow() const {
    OBJHANDLE sun = oapiGetObjectByName(const_cast<char *>("Sun"));
    if (!sun) return true;
    VECTOR3 global, local;
    oapiGetGlobalPos(sun, &global);
    Global2Local(global, local);
    return SunLowAt(local / ASTRONOMICAL_UNIT);
}

void ZelmarGRVKtower1::UpdateNightLights() {
    if (lightsSwitch == 0) return;
    bool low = SunIsLow();
    if (low == sunLow) return;
    sunLow = low;
    ApplyLights();
}

void ZelmarGRVKtower1::EnableLights(int on) {
    lightsSwitch = on ? 1 : 0;
    ApplyLights();
}
