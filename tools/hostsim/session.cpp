#include "session.h"

#include "trace.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <ostream>
#include <sstream>
#include <unistd.h>

namespace hostsim {

namespace {

// At most this many event lines in the summary; the rest are counted.
constexpr size_t kSummaryEvents = 40;

// Read through the vessel interface: Describe() builds far more than the
// watch needs, and its cost would dominate long runs of short steps.
Snapshot SnapshotOf(const VESSEL &v) {
    Snapshot s;
    for (UINT i = 0, n = v.GetAnimationCount(); i < n; ++i) s.animations.push_back(v.GetAnimation(i));
    for (DWORD i = 0, n = v.LightEmitterCount(); i < n; ++i) {
        const LightEmitter *light = v.GetLightEmitter(i);
        s.lights.push_back(light ? (light->IsActive() ? 1 : 0) : -1);
    }
    for (bool toparent : {true, false})
        for (DWORD i = 0, n = v.AttachmentCount(toparent); i < n; ++i) {
            ATTACHMENTHANDLE a = v.GetAttachmentHandle(toparent, i);
            if (!a) continue;
            Snapshot::Point p;
            VECTOR3 pos, dir, rot;
            v.GetAttachmentParams(a, pos, dir, rot);
            p.pos[0] = pos.x;
            p.pos[1] = pos.y;
            p.pos[2] = pos.z;
            const char *id = v.GetAttachmentId(a);
            p.id = id ? id : "";
            s.points.push_back(std::move(p));
        }
    return s;
}

std::string Seconds(double t) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f s", t);
    return text;
}

}  // namespace

Session::Session(Host &host, std::ostream &out, StagedFiles &outputs, double dt, std::string scenarioPath,
                 std::ostream *trace)
    : host_(host), out_(out), outputs_(outputs), dt_(dt), scenarioPath_(std::move(scenarioPath)),
      startTime_(host.SimTime()), trace_(trace) {
    Look();
}

void Session::Step(double dt) {
    host_.Step(dt);
    ++steps_;
    Look();
    for (auto &hook : stepHooks_) hook();
}

void Session::Finish() {
    for (auto &hook : finishHooks_) hook();
    finishHooks_.clear();
}

OBJHANDLE Session::Vessel(const std::string &name) const {
    OBJHANDLE h = host_.FindVessel(name);
    if (!h) throw RunError(UnknownVessel(name));
    return h;
}

std::string Session::UnknownVessel(const std::string &name) const {
    std::vector<std::string> names = host_.VesselNames();
    std::string hint = Nearest(name, names);
    std::string list;
    for (const auto &n : names) list += (list.empty() ? "" : ", ") + n;
    return "unknown vessel '" + name + "'" + (hint.empty() ? "" : " (did you mean '" + hint + "'?)") +
           "; vessels: " + (list.empty() ? "none" : list);
}

const ClassWords *Session::Words(const std::string &vessel) {
    std::string cfg = host_.ClassConfigPath(vessel);
    if (cfg.empty()) return nullptr;
    std::string path = DescriptionPathOf(cfg);
    auto it = words_.find(path);
    if (it == words_.end()) {
        std::optional<ClassWords> words;
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream text;
            text << in.rdbuf();
            try {
                words = ParseClassWords(text.str());
            } catch (const std::exception &e) {
                std::cerr << "hostsim: warning: " << path << ":" << e.what() << "; the host's words are used\n";
            }
        }
        it = words_.emplace(path, std::move(words)).first;
    }
    return it->second ? &*it->second : nullptr;
}

void Session::Progress(const std::string &what, double fraction) {
    static const bool terminal = isatty(STDERR_FILENO) != 0;
    if (!terminal) return;
    if (what.empty()) {
        if (progressShown_) std::cerr << "\r\033[K" << std::flush;
        progressShown_ = false;
        progressPercent_ = -1;
        return;
    }
    int percent = static_cast<int>(fraction * 100.0);
    if (percent == progressPercent_) return;
    progressPercent_ = percent;
    progressShown_ = true;
    std::cerr << "\r\033[K" << what << ": " << percent << " %, t=" << Seconds(host_.SimTime()) << std::flush;
}

void Session::SetWatching(bool on) {
    if (on == watching_) return;
    watching_ = on;
    watcher_.Reset();
    Look();
}

void Session::Look() {
    if (!watching_) return;
    double t = host_.SimTime();
    std::vector<std::string> names = host_.VesselNames();
    watcher_.Vessels(t, names);
    host::trace::Pause untraced;
    for (const auto &name : names)
        if (const VESSEL *v = host_.Interface(host_.FindVessel(name))) watcher_.Observe(t, name, SnapshotOf(*v));
}

void Session::Note(const std::string &vessel, const std::string &what) {
    notes_.push_back({host_.SimTime(), vessel, what});
}

std::string Session::Summary() {
    // The user's actions first: at the same time, they come before what they caused.
    std::vector<Event> events = notes_;
    const std::vector<Event> &seen = watcher_.Events();
    events.insert(events.end(), seen.begin(), seen.end());
    std::vector<Event> moving = watcher_.StillMoving(host_.SimTime());
    events.insert(events.end(), moving.begin(), moving.end());
    std::stable_sort(events.begin(), events.end(), [](const Event &a, const Event &b) { return a.t < b.t; });

    std::ostringstream s;
    s << "Summary\n";
    s << "  scenario  " << scenarioPath_ << "\n";
    s << "  sim time  " << Seconds(startTime_) << " to " << Seconds(host_.SimTime()) << " (" << steps_
      << (steps_ == 1 ? " step" : " steps") << ")\n";
    std::string vessels;
    for (const auto &name : host_.VesselNames()) {
        nlohmann::json d = host_.Describe(name);
        auto cls = d.find("class");
        vessels += (vessels.empty() ? "" : ", ") + name;
        if (cls != d.end() && cls->is_string()) vessels += " (" + cls->get<std::string>() + ")";
    }
    s << "  vessels   " << (vessels.empty() ? "none" : vessels) << "\n";
    if (!watching_ && events.empty()) {
        s << "  events    not watched\n";
    } else if (events.empty()) {
        s << "  events    none\n";
    } else {
        for (size_t i = 0; i < events.size() && i < kSummaryEvents; ++i) {
            Event shown = events[i];
            if (readable_) shown.what = Reword(shown, Words(shown.vessel));
            s << (i == 0 ? "  events    " : "            ") << shown.Line() << "\n";
        }
        if (events.size() > kSummaryEvents)
            s << "            ... and " << events.size() - kSummaryEvents << " more\n";
    }
    std::vector<std::string> files = outputs_.Targets();
    if (!files.empty()) {
        std::string list;
        for (const auto &f : files) list += (list.empty() ? "" : ", ") + f;
        s << "  written   " << list << "\n";
    }
    return s.str();
}

}  // namespace hostsim
