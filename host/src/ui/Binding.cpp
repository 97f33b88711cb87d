// The session the UI functions of the API serve, for both builds: the
// stand-in's windows (Linux) and real user32 windows (Orbiter.exe) differ
// only in what DropWindows and CloseWindows do with them.
#include "ui/HostUi.h"
#include "ui/UiState.h"

namespace hostui {

namespace {

hostsim::Host *g_host = nullptr;
std::string g_scenario;

}  // namespace

void Bind(hostsim::Host &host) {
    if (g_host == &host && g_scenario == host.ScenarioPath()) return;
    if (g_host) {
        DropWindows();
        ResetMfds();
    } else {
        // The first session: what its modules switched before anything bound it stays.
        ResetMfds(true);
    }
    g_host = &host;
    g_scenario = host.ScenarioPath();
}

void Reset() {
    CloseWindows();
    ResetMfds();
    g_host = nullptr;
    g_scenario.clear();
}

hostsim::Host *BoundHost() { return g_host; }
const std::string &BoundScenario() { return g_scenario; }

VESSEL *InterfaceOf(hostsim::Host &host, const std::string &vessel) {
    OBJHANDLE h = host.FindVessel(vessel);
    return h ? host.Interface(h) : nullptr;
}

std::string VesselOrFocus(hostsim::Host &host, const std::string &vessel) {
    if (vessel.empty()) {
        std::string focus = host.FocusName();
        if (focus.empty()) throw hostsim::Error("no vessel has the focus");
        return focus;
    }
    if (!host.FindVessel(vessel)) throw hostsim::Error("no vessel named \"" + vessel + "\"");
    return vessel;
}

}  // namespace hostui
