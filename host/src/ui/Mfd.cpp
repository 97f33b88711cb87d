// MFD modes: read from the scenario's BEGIN_MFD blocks when first asked for,
// then as oapiOpenMFD sets them. The host finds a block by a line that starts
// with its header (no case), and its mode by the block's TYPE line.
#include "ui/HostUi.h"
#include "ui/UiState.h"

#include "session/context.h"
#include "trace/trace.h"

#include <cctype>
#include <fstream>
#include <strings.h>

namespace hostui {

namespace {

struct MfdState {
    bool loaded = false;
    int modes[MAXMFD] = {};
    bool set[MAXMFD] = {};  // by oapiOpenMFD before the scenario was read
};

MfdState g_mfd;

const struct {
    const char *name;
    int mode;
} MODE_NAMES[] = {
    {"Orbit", MFD_ORBIT},       {"Surface", MFD_SURFACE}, {"Map", MFD_MAP},
    {"HSI", MFD_HSI},           {"Landing", MFD_LANDING}, {"Docking", MFD_DOCKING},
    {"OPlaneAlign", MFD_OPLANEALIGN}, {"OSync", MFD_OSYNC}, {"Transfer", MFD_TRANSFER},
    {"COM/NAV", MFD_COMMS},     {"User", MFD_USERTYPE},
};

std::string Trim(const std::string &s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// The line cleaner of every scenario reader: comment cut, blanks trimmed, CR dropped.
std::string Clean(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t semi = line.find(';');
    if (semi != std::string::npos) line.erase(semi);
    return Trim(line);
}

bool StartsNoCase(const std::string &s, const std::string &prefix) {
    return s.size() >= prefix.size() && strncasecmp(s.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// The TYPE of the block headed "BEGIN_MFD <which>", or MFD_NONE.
int ReadBlock(const std::string &path, const std::string &which) {
    std::ifstream in(path);
    std::string header = "BEGIN_MFD " + which;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!StartsNoCase(line, header)) continue;
        // "BEGIN_MFD 1" must not take "BEGIN_MFD 10".
        if (line.size() > header.size() && !std::isspace(static_cast<unsigned char>(line[header.size()]))) continue;
        while (std::getline(in, line)) {
            std::string c = Clean(line);
            if (strcasecmp(c.c_str(), "END_MFD") == 0) return MFD_NONE;
            if (StartsNoCase(c, "TYPE") && (c.size() == 4 || std::isspace(static_cast<unsigned char>(c[4]))))
                return MfdModeOfName(Trim(c.substr(4)));
        }
        return MFD_NONE;
    }
    return MFD_NONE;
}

void Load() {
    if (g_mfd.loaded) return;
    const std::string &path = BoundScenario();
    // Before any session is bound there is no scenario to read yet.
    if (path.empty()) return;
    g_mfd.loaded = true;
    for (int i = 0; i < MAXMFD; ++i) {
        if (g_mfd.set[i]) continue;
        std::string which = i == MFD_LEFT ? "Left" : i == MFD_RIGHT ? "Right" : std::to_string(i + 1);
        g_mfd.modes[i] = path.empty() ? MFD_NONE : ReadBlock(path, which);
    }
}

}  // namespace

void ResetMfds(bool keepSet) {
    MfdState fresh;
    if (keepSet)
        for (int i = 0; i < MAXMFD; ++i)
            if (g_mfd.set[i]) {
                fresh.set[i] = true;
                fresh.modes[i] = g_mfd.modes[i];
            }
    g_mfd = fresh;
}

int MfdModeOfName(const std::string &name) {
    for (const auto &m : MODE_NAMES)
        if (strcasecmp(m.name, name.c_str()) == 0) return m.mode;
    return MFD_NONE;
}

std::string MfdModeName(int mode) {
    if (mode == MFD_NONE) return "None";
    for (const auto &m : MODE_NAMES)
        if (m.mode == mode) return m.name;
    return std::to_string(mode);
}

int MfdMode(hostsim::Host &host, int mfd) {
    Bind(host);
    return oapiGetMFDMode(mfd);
}

nlohmann::json Mfds(hostsim::Host &host) {
    Bind(host);
    Load();
    nlohmann::json j;
    j["left"] = {{"mode", g_mfd.modes[MFD_LEFT]}, {"name", MfdModeName(g_mfd.modes[MFD_LEFT])}};
    j["right"] = {{"mode", g_mfd.modes[MFD_RIGHT]}, {"name", MfdModeName(g_mfd.modes[MFD_RIGHT])}};
    return j;
}

}  // namespace hostui

int oapiGetMFDMode(int mfd) {
    int r = MFD_NONE;
    if (mfd >= 0 && mfd < MAXMFD) {
        hostui::Load();
        r = hostui::g_mfd.modes[mfd];
    }
    HOST_TRACE("oapiGetMFDMode", host::CurrentVesselName(), {mfd}, r);
    return r;
}

void oapiOpenMFD(int mode, int mfd) {
    HOST_TRACE("oapiOpenMFD", host::CurrentVesselName(), {mode, mfd});
    if (mfd < 0 || mfd >= MAXMFD) return;
    if (!hostui::g_mfd.loaded) hostui::g_mfd.set[mfd] = true;
    hostui::g_mfd.modes[mfd] = mode;
}
