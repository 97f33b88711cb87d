#include "TowerSession.h"

#include <cmath>

namespace integration {

namespace {

bool EndsWith(const std::string &s, const std::string &suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string FixturePath(const std::string &file) {
    return std::string(ZELMAR_SOURCE_DIR) + "/tests/integration/fixtures/" + file;
}

bool IsMainTower(const ScnVessel &v) { return EndsWith(v.className, "ZelmarGRVKtower1"); }
bool IsMobileTower(const ScnVessel &v) { return EndsWith(v.className, "ZelmarGRVKtower2"); }

// States 0 and 1 come back unchanged; {2, 0.4} becomes {0, 0.0} and {3, 0.4} becomes {1, 1.0}.
Platform AtRest(Platform p) {
    if (p.state < 2) return p;
    if (p.state == 2) return {0, 0.0};
    return {1, 1.0};
}

Platform SavedPlatform(const ScnVessel &v, const std::string &keyword) {
    std::vector<double> n = v.Numbers(keyword);
    // Too few words give a NAN position, which compares equal to nothing. Words after the second
    // are ignored.
    if (n.size() < 2) return {-100, NAN};
    return {static_cast<int>(n[0]), n[1]};
}

Rail SavedRail(const ScnVessel &v) {
    std::vector<double> n = v.Numbers("CURSTATE");
    if (n.size() < 4) return {NAN, NAN, NAN, NAN};
    return {n[0], n[1], n[2], n[3]};
}

// The stream is handed over in the body because trace, declared after hostPtr, is constructed only
// after the host.
TowerSession::TowerSession() : hostPtr(new hostsim::Host(ZELMAR_ROOT)) { hostPtr->SetTraceStream(&trace); }

// Members are destroyed after this body, so trace still exists while the host is being deleted.
TowerSession::~TowerSession() { delete hostPtr; }

void TowerSession::Load(const std::string &path) { hostPtr->LoadScenario(path); }

void TowerSession::Step(double dt, int n) {
    for (int i = 0; i < n; ++i) hostPtr->Step(dt);
}

ScnText TowerSession::Saved() { return ParseScenario(hostPtr->ScenarioText()); }

json TowerSession::Describe(const std::string &vessel) const { return hostPtr->Describe(vessel); }

json TowerSession::Attachment(const std::string &vessel, const std::string &id) const {
    json d = hostPtr->Describe(vessel);
    if (d.is_null()) return json();
    for (const json &a : d["attachments"])
        if (a["id"] == id) return a;
    return json();
}

VECTOR3 TowerSession::InFrameOf(const std::string &mainTower, const std::string &vessel) const {
    VESSEL *tower = hostPtr->Interface(hostPtr->FindVessel(mainTower));
    VESSEL *other = hostPtr->Interface(hostPtr->FindVessel(vessel));
    VECTOR3 global{NAN, NAN, NAN}, local{NAN, NAN, NAN};
    // If either interface is null the NANs go back, and a nearness check on them fails.
    if (!tower || !other) return local;
    other->GetGlobalPos(global);
    tower->Global2Local(global, local);
    return local;
}

double TowerSession::SunElevationDeg(const std::string &vessel) const {
    return hostPtr->SunElevationDeg(hostPtr->FindVessel(vessel));
}

std::vector<json> TowerSession::Calls(const std::string &call) const {
    std::vector<json> out;
    std::istringstream in(trace.str());
    std::string line;
    while (std::getline(in, line)) {
        // Each line must be one complete JSON value; parse throws on anything else.
        json j = json::parse(line);
        if (j["call"] == call) out.push_back(j);
    }
    return out;
}

void TowerSession::ClearTrace() {
    trace.str("");
    // Resets the stream's state flags; the text itself was emptied by str("").
    trace.clear();
}

void TowerSession::Trace(bool on) { hostPtr->SetTraceStream(on ? &trace : nullptr); }

}  // namespace integration
