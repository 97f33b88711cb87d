#include "session.h"
#include "words.h"

#include "trace/trace.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <unistd.h>

namespace hostsim {

namespace {

// At most this many event lines in the summary; the rest are counted.
constexpr size_t kSummaryEvents = 40;  // listed at most
constexpr size_t kSummaryHead = 10;    // of them from the start; the rest from the end

// Read through the vessel interface: Describe() builds far more than the
// watch needs, and its cost would dominate long runs of short steps. Filled
// in place: the vectors and the ids' strings keep their storage from one
// vessel and step to the next.
constexpr unsigned kEverything = Host::Changes::kAnimations | Host::Changes::kLights | Host::Changes::kAttachments;

void ReadAnimations(const hostsim::Host &host, const VESSEL &v, Snapshot &s);
void ReadLights(const VESSEL &v, Snapshot &s);
void ReadPoints(const VESSEL &v, Snapshot &s);

// what: the parts to read (Host::Changes' bits); the others are left as
// they were and marked unread.
void FillSnapshot(const hostsim::Host &host, const VESSEL &v, Snapshot &s, unsigned what) {
    s.animationsRead = (what & Host::Changes::kAnimations) != 0;
    s.lightsRead = (what & Host::Changes::kLights) != 0;
    s.pointsRead = (what & Host::Changes::kAttachments) != 0;
    if (s.animationsRead) ReadAnimations(host, v, s);
    if (s.lightsRead) ReadLights(v, s);
    if (s.pointsRead) ReadPoints(v, s);
}

void ReadAnimations(const hostsim::Host &host, const VESSEL &v, Snapshot &s) {
    UINT animations = host.AnimationCount(v.GetHandle());
    s.animations.resize(animations);
    for (UINT i = 0; i < animations; ++i) s.animations[i] = v.GetAnimation(i);
}

void ReadLights(const VESSEL &v, Snapshot &s) {
    DWORD lights = v.LightEmitterCount();
    s.lights.resize(lights);
    for (DWORD i = 0; i < lights; ++i) {
        const LightEmitter *light = v.GetLightEmitter(i);
        s.lights[i] = light ? (light->IsActive() ? 1 : 0) : -1;
    }
}

void ReadPoints(const VESSEL &v, Snapshot &s) {
    std::size_t n = 0;
    for (bool toparent : {true, false})
        for (DWORD i = 0, count = v.AttachmentCount(toparent); i < count; ++i) {
            ATTACHMENTHANDLE a = v.GetAttachmentHandle(toparent, i);
            if (!a) continue;
            if (n == s.points.size()) s.points.emplace_back();
            Snapshot::Point &p = s.points[n++];
            VECTOR3 pos, dir, rot;
            v.GetAttachmentParams(a, pos, dir, rot);
            p.pos[0] = pos.x;
            p.pos[1] = pos.y;
            p.pos[2] = pos.z;
            const char *id = v.GetAttachmentId(a);
            p.id.assign(id ? id : "");
        }
    s.points.resize(n);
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

void Session::WriteOutput(const std::string &target, const std::function<void(const std::string &temp)> &write) {
    std::string temp = StageOutput(target);
    try {
        write(temp);
    } catch (const std::exception &e) {
        // "TEMP: cannot be written: REASON" becomes "cannot write 'TARGET': REASON";
        // any other failure keeps its words, the temporary named as the target.
        std::string why = e.what();
        const std::string prefix = temp + ": cannot be written: ";
        if (why.compare(0, prefix.size(), prefix) == 0) {
            throw RunError("cannot write '" + target + "': " + why.substr(prefix.size()));
        }
        for (std::size_t at = why.find(temp); at != std::string::npos; at = why.find(temp, at + target.size()))
            why.replace(at, temp.size(), target);
        throw RunError(why);
    }
}

void Session::SaveScenario(const std::string &target) {
    WriteOutput(target, [this](const std::string &temp) { host_.SaveScenario(temp); });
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
    baseline_ = false;
    Look();
}

void Session::Look() {
    if (!watching_) return;
    // A point that a command (not a step) moved and that no step has moved
    // since was placed at once: at rest where it was put, not "still moving".
    const bool afterStep = steps_ != stepsAtLook_;
    stepsAtLook_ = steps_;
    if (afterStep) placed_.clear();
    const std::vector<Event> movingBefore = afterStep ? std::vector<Event>() : watcher_.StillMoving(host_.SimTime());
    LookAtChanges();
    if (afterStep) return;
    for (const Event &e : watcher_.StillMoving(host_.SimTime())) {
        bool same = false;
        for (const Event &b : movingBefore) same = same || (b.vessel == e.vessel && b.what == e.what);
        if (!same) placed_.insert(e.vessel + '\n' + e.what);
    }
}

void Session::LookAtChanges() {
    Host::Changes changes = host_.TakeChanges();
    double t = host_.SimTime();
    host::trace::Pause untraced;
    if (!baseline_) {
        // Everything as it is now; what the host told is in it.
        std::vector<std::string> names = host_.VesselNames();
        watcher_.Vessels(t, names);
        for (const auto &name : names) {
            OBJHANDLE h = host_.FindVessel(name);
            if (const VESSEL *v = host_.Interface(h)) {
                FillSnapshot(host_, *v, snapshot_, kEverything);
                watcher_.Observe(t, name, snapshot_, h);
            }
        }
        baseline_ = true;
        return;
    }
    // Only what changed, and what was still moving (to see it come to rest).
    if (changes.Empty() && watcher_.MovingVessels().empty()) return;
    if (!changes.created.empty() || !changes.deleted.empty()) {
        // As the lists before and after would show it: a vessel made and gone
        // in between never was, a name gone and made again stayed.
        std::vector<std::string> created, deleted;
        for (const auto &n : changes.created)
            if (host_.FindVessel(n)) created.push_back(n);
        for (const auto &n : changes.deleted)
            if (!host_.FindVessel(n)) deleted.push_back(n);
        watcher_.VesselsChanged(t, created, deleted);
    }
    // In creation order (handles count up), as a look at every vessel sees
    // them: what changed merged with what still moves (by the handles they
    // were observed with; the handle of a vessel gone since finds no
    // interface below, as handles are never given twice).
    auto before = [](const void *a, const void *b) {
        return reinterpret_cast<std::uintptr_t>(a) < reinterpret_cast<std::uintptr_t>(b);
    };
    const std::vector<OBJHANDLE> &changed = changes.vessels;
    const std::vector<const void *> &moving = watcher_.MovingHandles();
    look_.clear();
    // Each with what may have changed of it: a vessel that only moved before
    // has nothing new to read (its points come to rest where they are).
    for (std::size_t i = 0, j = 0; i < changed.size() || j < moving.size();) {
        if (j == moving.size() || (i < changed.size() && !before(moving[j], changed[i]))) {
            if (j < moving.size() && moving[j] == changed[i]) ++j;
            look_.emplace_back(changed[i], i < changes.kinds.size() ? changes.kinds[i] : kEverything);
            ++i;
        } else {
            look_.emplace_back(moving[j++], 0);
        }
    }
    for (const auto &[h, what] : look_)
        if (const VESSEL *v = host_.Interface(const_cast<void *>(h))) {
            FillSnapshot(host_, *v, snapshot_, what);
            if (watcher_.ObserveByHandle(t, h, snapshot_)) continue;
            // Not seen yet: the whole of it.
            name_.assign(v->GetName());
            if (!watcher_.Knows(name_)) continue;
            FillSnapshot(host_, *v, snapshot_, kEverything);
            watcher_.Observe(t, name_, snapshot_, h);
        }
}

void Session::Note(const std::string &vessel, const std::string &what) {
    notes_.push_back({host_.SimTime(), vessel, what});
}

// A rail point that came to rest between its stations and moved on again
// did not arrive anywhere: its drive turned it round (a new station given on
// the way). Told so where the class's words name the stations; elsewhere the
// rest is told as it was seen.
void TellTurnsRound(std::vector<Event> &events, const std::function<const ClassWords *(const std::string &)> &wordsOf) {
    for (std::size_t i = 0; i < events.size(); ++i) {
        std::string &what = events[i].what;
        if (what.rfind("attachment ", 0) != 0 || what.find("still moving") != std::string::npos) continue;
        const std::size_t at = what.find(" at (");
        if (at == std::string::npos) continue;
        const std::string point = what.substr(0, at + 1);  // "attachment TWR2 "
        const ClassWords *words = wordsOf(events[i].vessel);
        const std::string key = point.substr(11, point.size() - 12);
        double pos[3];
        if (!words || !words->stations.count(key) || !ParsePlace(what.substr(at + 4), pos)) continue;
        if (std::fabs(pos[0]) > 1e-9 || std::fabs(pos[1]) > 1e-9 || words->StationAt(key, pos[2])) continue;
        for (std::size_t j = i + 1; j < events.size(); ++j) {
            if (events[j].vessel != events[i].vessel || events[j].what.rfind(point, 0) != 0) continue;
            what = point + "turned round at" + what.substr(at + 3);
            break;
        }
    }
}

std::string Session::Summary(bool atEnd) {
    // The user's actions first: at the same time, they come before what they caused.
    std::vector<Event> events = notes_;
    const std::vector<Event> &seen = watcher_.Events();
    events.insert(events.end(), seen.begin(), seen.end());
    std::vector<Event> moving = watcher_.StillMoving(host_.SimTime());
    for (Event &e : moving) {
        const std::size_t still = e.what.find(" still moving, at ");
        if (still != std::string::npos && placed_.count(e.vessel + '\n' + e.what))
            e.what = e.what.substr(0, still) + " at " + e.what.substr(still + 18);
    }
    events.insert(events.end(), moving.begin(), moving.end());
    std::stable_sort(events.begin(), events.end(), [](const Event &a, const Event &b) { return a.t < b.t; });
    TellTurnsRound(events, [this](const std::string &vessel) { return Words(vessel); });

    std::ostringstream s;
    s << "Summary\n";
    s << "  scenario  " << scenarioPath_ << "\n";
    s << "  sim time  " << Seconds(startTime_) << " to " << Seconds(host_.SimTime()) << " (" << steps_
      << (steps_ == 1 ? " step" : " steps") << ")\n";
    std::string vessels;
    for (const auto &name : host_.VesselNames()) {
        // The class alone: a whole description of every vessel would cost
        // more than the run itself for thousands of vessels.
        vessels += (vessels.empty() ? "" : ", ") + name + " (" + host_.ClassName(name) + ")";
    }
    s << "  vessels   " << (vessels.empty() ? "none" : vessels) << "\n";
    if (!watching_ && events.empty()) {
        s << "  events    not watched\n";
    } else if (events.empty()) {
        s << "  events    none\n";
    } else {
        // Too many to list: the first few (how the run began) and the last
        // ones (what the last actions came to), and how many lie between.
        const size_t n = events.size();
        // (One more than fits is shown rather than a line that tells of it.)
        const bool cut = n > kSummaryEvents + 1;
        const size_t head = cut ? kSummaryHead : n, tail = cut ? kSummaryEvents - kSummaryHead : 0;
        auto line = [&](size_t i) {
            Event shown = events[i];
            if (!hostWords_) shown.what = Reword(shown, Words(shown.vessel));
            s << (i == 0 ? "  events    " : "            ") << shown.Line() << "\n";
        };
        for (size_t i = 0; i < head; ++i) line(i);
        if (cut) {
            const size_t left = n - head - tail;
            s << "            ... " << left << (left == 1 ? " event" : " events") << " left out, from t="
              << Seconds(events[head].t) << " to t=" << Seconds(events[n - tail - 1].t) << " ...\n";
            for (size_t i = n - tail; i < n; ++i) line(i);
        }
    }
    std::vector<std::string> files = outputs_.Targets();
    if (!files.empty()) {
        std::string list;
        for (const auto &f : files) list += (list.empty() ? "" : ", ") + f;
        if (atEnd) s << "  written   " << list << "\n";
        else s << "  to write  " << list << " (at the end of a run that succeeds)\n";
    }
    return s.str();
}

}  // namespace hostsim
