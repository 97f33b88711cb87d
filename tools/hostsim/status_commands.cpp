// `status NAME`: one readable block of what a vessel is doing, in its class's
// words (words.h): its platforms, rig, rail position, target and speed,
// ground elevation, lights, and whether its control dialog is open. The
// vessel's own state is read from the lines its module would save now (with
// the trace paused: saving changes nothing in a vessel, and these reads are
// hostsim's, not the module's), asking that vessel alone.
#include "readable.h"
#include "registry.h"
#include "session.h"

#include "trace/trace.h"
#include "ui/HostUi.h"

#include <cctype>
#include <cmath>
#include <ostream>
#include <sstream>
#include <strings.h>
#include <vector>

namespace hostsim {

namespace {

using nlohmann::json;

// The vessel's own lines as its module would save them now, each without
// its indent. Only this vessel is asked: a scenario that cannot be saved as
// a whole (another vessel's header too long for a loader) still has them,
// and no text of another block (a description line "NAME: ...") is taken.
std::vector<std::string> SavedBlock(Host &host, OBJHANDLE vessel) {
    std::vector<std::string> lines;
    host::trace::Pause untraced;
    std::istringstream in(host.ModuleStateLines(vessel));
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && line.back() == '\r') line.pop_back();
        size_t b = line.find_first_not_of(" \t");
        if (b != std::string::npos) lines.push_back(line.substr(b));
    }
    return lines;
}

// The values of the line of that keyword (matched as the modules match it:
// without regard to case, over the keyword's length), or nothing.
std::optional<std::string> Values(const std::vector<std::string> &block, const std::string &keyword) {
    for (const auto &line : block)
        if (line.size() >= keyword.size() && strncasecmp(line.c_str(), keyword.c_str(), keyword.size()) == 0) {
            std::string rest = line.substr(keyword.size());
            size_t b = rest.find_first_not_of(" \t");
            return b == std::string::npos ? "" : rest.substr(b);
        }
    return std::nullopt;
}

std::string Row(const std::string &label, const std::string &value) {
    std::string l = "  " + label;
    if (l.size() < 23) l.resize(23, ' ');
    else l += " ";
    return l + value + "\n";
}

// A child on a rail tells its parent where it stands on its own steps: right
// after a load the parent's point can stand elsewhere than the child's own
// state says. Then the readout says so, and where the child stands: "" when
// they agree or the child's words give no rail.
std::string NotYetTold(Session &s, const std::string &child, const json &point) {
    const ClassWords *words = s.Words(child);
    OBJHANDLE h = s.host().FindVessel(child);
    if (!words || !h || !point.is_array() || point.size() != 3 || !point[2].is_number()) return "";
    std::vector<std::string> block = SavedBlock(s.host(), h);
    for (const auto &state : words->states) {
        if (state.kind != "rail") continue;
        auto values = Values(block, state.keyword);
        if (!values) continue;
        std::istringstream in(*values);
        double target, at;
        if (!(in >> target >> at)) continue;
        if (std::fabs(at - point[2].get<double>()) < 0.005) return "";
        std::string station = words->RailPlace("rail", at);
        return " for now: by its own state it stands at " + station +
               ", and it tells its parent so on its first step";
    }
    return "";
}

void Status(Session &s, const Invocation &c) {
    OBJHANDLE h = s.Vessel(c.Arg(0));
    Host &host = s.host();
    json d = host.Describe(c.Arg(0));
    std::string name = d.value("name", c.Arg(0));
    const ClassWords *words = s.Words(name);
    std::ostringstream out;
    out << name << " (" << (words && !words->name.empty() ? words->name + ", " : "") << "class "
        << d.value("class", std::string("?")) << ") at t=" << Rounded(host.SimTime(), 2) << " s\n";
    if (!words) {
        // No description: the host's view, briefly.
        for (const json &a : d.value("animations", json::array()))
            out << Row("animation " + std::to_string(a.value("id", 0)),
                       "state " + Rounded(a.value("state", 0.0), 3));
        for (const json &a : d.value("attachments", json::array()))
            out << Row("point " + a.value("id", std::string()), a["position"].dump());
        s.out() << out.str();
        return;
    }
    std::vector<std::string> block = SavedBlock(host, h);
    for (const auto &state : words->states) {
        auto values = Values(block, state.keyword);
        if (!values) continue;
        std::string shown = StateInWords(*words, state, *values);
        if (state.kind == "switch" && !words->lights.empty() && state.keyword == "LIGHTS") {
            const json lights = d.value("lights", json::array());
            size_t on = 0;
            for (const json &l : lights) on += l.value("active", false) ? 1 : 0;
            shown += "; " + words->lights + " " +
                     (on == 0 ? std::string("off") : on == lights.size() ? "burning" : std::to_string(on) + " burning");
            if (d.contains("sun_elevation") && d["sun_elevation"].is_number()) {
                double e = d["sun_elevation"].get<double>();
                shown += " (the Sun " + Rounded(std::fabs(e), 2) + "° " + (e < 0 ? "below" : "above") +
                         " the horizon)";
            }
        }
        out << Row(state.label, shown);
    }
    for (const json &a : d.value("attachments", json::array())) {
        std::string id = a.value("id", std::string());
        auto it = words->attachments.find(id);
        if (it == words->attachments.end() || a.value("toparent", false)) continue;
        std::string place = words->stations.count(id) && a["position"].is_array() && a["position"].size() == 3
                                ? "at " + words->RailPlace(id, a["position"][2].get<double>())
                                : "at " + a["position"].dump();
        std::string holds = a.contains("attached") && a["attached"].is_string()
                                ? a["attached"].get<std::string>() + " " + place
                                : "none attached; the point is " + place;
        if (a.contains("attached") && a["attached"].is_string() && words->stations.count(id))
            holds += NotYetTold(s, a["attached"].get<std::string>(), a["position"]);
        out << Row(it->second, holds);
    }
    if (d.contains("parent") && d["parent"].is_string()) out << Row("hangs from", d["parent"].get<std::string>());
    if (words->dialog) {
        bool open = hostui::DialogOpen(name);
        out << Row("control dialog", open ? "open" : "closed");
    }
    s.out() << out.str();
}

const Registration kCommands[] = {
    Registration{{"status", {Param::Word("NAME")},
                  "Prints what the vessel is doing as one readable block, in its class's words:\n"
                  "platforms, rig, rail position, target and speed, ground elevation, lights,\n"
                  "whether its control dialog is open.",
                  Status}},
};

}  // namespace

}  // namespace hostsim
