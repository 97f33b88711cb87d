/*
 * Runs a simulated host on scenario text that tests compose, and reads the outcome back as trace
 * records or saved scenario lines. Loaded text first goes to a numbered file in the session's
 * temporary directory. The host writes its trace to a string stream, which is parsed afresh for
 * each query. Direct tower operations look up their function in the module the host has loaded, so
 * a scenario with that tower must be loaded first.
 */
#include "TowerHarness.h"

#include "session/context.h"
#include "ui/HostUi.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace towertest {

// The extra lines stand directly before END, so they must finish with a newline; otherwise END
// would run into the last of them.
std::string Tower(const std::string &name, const std::string &lines) {
    return name + ":Zelmar\\ZelmarGRVKtower1\n" + PAD_POSITION + lines + "END\n";
}

Session::Session() : hostPtr(new hostsim::Host(ZELMAR_ROOT)) {
    char pattern[] = "/tmp/zelmar-main-tower-XXXXXX";
    // mkdtemp replaces the X's in place, hence a writable array and not a string literal.
    if (!mkdtemp(pattern)) throw std::runtime_error("no temporary directory");
    dir = pattern;
    hostPtr->SetTraceStream(&trace);
}

Session::~Session() {
    hostPtr->SetTraceStream(nullptr);
    delete hostPtr;
    // The next session's host may sit at this one's address.
    hostui::Reset();
    std::string cmd = "rm -rf '" + dir + "'";
    // The result is tested only to use it up: a failed removal must not throw from a destructor.
    if (std::system(cmd.c_str()) != 0) {}
}

void Session::Load(const std::string &ships, double mjd, const std::string &focus) {
    char date[64];
    // Ten decimals of a day resolve about 9 microseconds; the six of std::to_string would round to
    // nearly a tenth of a second.
    snprintf(date, sizeof date, "%.10f", mjd);
    std::string text = "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD " + std::string(date) +
                       "\nEND_ENVIRONMENT\n\n";
    if (!focus.empty()) text += "BEGIN_FOCUS\n  Ship " + focus + "\nEND_FOCUS\n\n";
    text += "BEGIN_SHIPS\n" + ships + "END_SHIPS\n";
    LoadText(text);
}

void Session::LoadText(const std::string &text) {
    // Shared by all sessions of the process, so a second load in the same directory gets a new
    // file name.
    static int count = 0;
    std::string path = dir + "/case" + std::to_string(++count) + ".scn";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // host reads it.
    std::ofstream(path) << text;
    hostPtr->LoadScenario(path);
}

void Session::LoadNamed(const std::string &name) { hostPtr->LoadScenario(name); }

void Session::Reload() {
    // Taken while the old host still exists; the new one is created only after the old is deleted
    // and the shared state reset.
    std::string text = hostPtr->ScenarioText();
    hostPtr->SetTraceStream(nullptr);
    delete hostPtr;
    hostPtr = nullptr;
    hostui::Reset();
    ClearTrace();
    hostPtr = new hostsim::Host(ZELMAR_ROOT);
    hostPtr->SetTraceStream(&trace);
    LoadText(text);
}

OBJHANDLE Session::Handle(const std::string &name) const { return hostPtr->FindVessel(name); }

void Session::Step(double dt, int n) {
    for (int i = 0; i < n; ++i) hostPtr->Step(dt);
}

// An empty filter matches every record. Records whose vessel is not a string are dropped once a
// vessel is named.
std::vector<json> Session::Calls(const std::string &vessel, const std::string &call) const {
    std::vector<json> out;
    std::istringstream in(trace.str());
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        json r = json::parse(line);
        if (!vessel.empty() && !(r["vessel"].is_string() && r["vessel"] == vessel)) continue;
        if (!call.empty() && r["call"] != call) continue;
        out.push_back(r);
    }
    return out;
}

void Session::ClearTrace() {
    // This empties the text; the clear() below resets only the stream's error flags.
    trace.str("");
    trace.clear();
}

std::string Session::Block(const std::string &vessel) {
    std::istringstream in(hostPtr->ScenarioText());
    std::string line, out;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!inside) {
            // The colon is part of the match, so "Pad" does not find the block of "Pad_t2".
            inside = line.compare(0, vessel.size() + 1, vessel + ":") == 0;
            continue;
        }
        if (line == "END") break;
        out += line + "\n";
    }
    return out;
}

std::string Session::Line(const std::string &vessel, const std::string &keyword) {
    std::istringstream in(Block(vessel));
    std::string line;
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        // The space ends the keyword: "POS" finds "  POS -80.6 28.6" and returns "-80.6 28.6", but
        // passes over "POSITION 1".
        if (line.compare(start, keyword.size() + 1, keyword + " ") == 0)
            return line.substr(start + keyword.size() + 1);
    }
    return "";
}

// The module is loaded by the host with dlopen; its code is reached here by
// the symbols it exports, so the test runs exactly the shipped module. A
// non-virtual member function takes the object as its first argument.
void *Session::Member(const char *symbol) const {
    std::string path = std::string(ZELMAR_ROOT) + "/Modules/ZelmarGRVKtower.so";
    // RTLD_NOLOAD yields a handle only if the module is already loaded, so no fresh copy without
    // the host's towers can appear.
    void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!module) throw std::runtime_error("main tower module not loaded");
    void *fn = dlsym(module, symbol);
    // Gives back just the reference taken above; the address stays valid while the host keeps the
    // module loaded.
    dlclose(module);
    if (!fn) throw std::runtime_error(std::string("no symbol ") + symbol);
    return fn;
}

void *Session::Object(const std::string &tower) const {
    VESSEL *v = hostPtr->Interface(Handle(tower));
    if (!v) throw std::runtime_error("no tower " + tower);
    // The tower object starts with its VESSEL2 part (the callback table
    // pointer comes before the VESSEL data), not at the VESSEL interface.
    return static_cast<void *>(static_cast<VESSEL2 *>(v));
}

bool Session::SetGroundElevation(const std::string &tower, double metres) {
    // The symbol's ending encodes the parameter types (d for double). The cast must agree with it
    // by hand, as dlsym checks no types.
    auto fn = reinterpret_cast<bool (*)(void *, double)>(Member("_ZN16ZelmarGRVKtower118SetGroundElevationEd"));
    host::VesselScope scope(Handle(tower));
    return fn(Object(tower), metres);
}

void Session::RelayRailStation(const std::string &tower, unsigned code, bool instant) {
    auto fn = reinterpret_cast<void (*)(void *, unsigned, bool)>(Member("_ZN16ZelmarGRVKtower116RelayRailStationEjb"));
    host::VesselScope scope(Handle(tower));
    fn(Object(tower), code, instant);
}

void Session::RelayMobilePlatforms(const std::string &tower, bool open, bool instant) {
    auto fn = reinterpret_cast<void (*)(void *, bool, bool)>(Member("_ZN16ZelmarGRVKtower120RelayMobilePlatformsEbb"));
    host::VesselScope scope(Handle(tower));
    fn(Object(tower), open, instant);
}

void Session::PlatformCommand(const std::string &tower, int code, bool instant) {
    // The code is a signed int here (i in the symbol), whereas RelayRailStation takes an unsigned
    // one (j).
    auto fn = reinterpret_cast<void (*)(void *, int, bool)>(Member("_ZN16ZelmarGRVKtower115PlatformCommandEib"));
    host::VesselScope scope(Handle(tower));
    fn(Object(tower), code, instant);
}

void Session::EnableLights(const std::string &tower, int on) {
    auto fn = reinterpret_cast<void (*)(void *, int)>(Member("_ZN16ZelmarGRVKtower112EnableLightsEi"));
    host::VesselScope scope(Handle(tower));
    fn(Object(tower), on);
}

}  // namespace towertest
