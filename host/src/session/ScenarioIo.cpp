// Scenario reading (into the session) and writing (the saved text).
#include "session/Session.h"

#include "trace/trace.h"

#include "platform/Platform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <unordered_set>

namespace host {

// ---------------------------------------------------------------------------
// Scenario load

static void ResolveAttachments(const std::vector<Vessel *> &vessels) {
    for (Vessel *v : vessels) {
        if (!v->alive || !v->attachPending) continue;
        v->attachPending = false;
        Vessel *p = FindVesselByName(v->attachParent);
        std::string why;
        if (!p)
            why = "no vessel \"" + v->attachParent + "\"";
        else if (v->attachC < 0 || (unsigned long long)v->attachC >= v->toParent.size())
            why = "it has no point to a parent with index " + std::to_string(v->attachC);
        else if (v->attachP < 0 || (unsigned long long)v->attachP >= p->toChild.size())
            why = p->name + " has no point for a child with index " + std::to_string(v->attachP);
        else if (!Attach(p, p->toChild[v->attachP].get(), v, v->toParent[v->attachC].get()))
            why = "the attachment was refused";
        // The line stays kept in its place when it could not be followed;
        // made, the attachment is written by the host.
        if (!why.empty()) {
            if (!v->verbatim)
                Logf("Warning: vessel %s: \"%s\" not attached: %s", v->Name(), v->attachLine.c_str(), why.c_str());
        } else if (v->attachKept < v->kept[SLOT_ATTACHED].size()) {
            v->kept[SLOT_ATTACHED].erase(v->kept[SLOT_ATTACHED].begin() + (long)v->attachKept);
        }
    }
}

static std::string ScenarioFilePath(const std::string &root, const std::string &pathOrName) {
    platform::Stamp st;
    if (platform::StatPath(pathOrName, st) && st.regular) return pathOrName;
    std::string rel;
    if (!SafeRelativePath(pathOrName, false, rel, nullptr)) return "";
    std::string p = ResolveCase(root, "Scenarios/" + rel);
    if (!p.empty() && platform::StatPath(p, st) && st.regular) return p;
    p = ResolveCase(root, "Scenarios/" + rel + ".scn");
    return p;
}

// The stand-in models Sol only; a scenario in another system (its first
// "System" line names it) runs with the same sky, but no body is called "Sun".
static bool SystemIsSol(const ScnBlock &env) {
    for (const std::string &raw : env.lines) {
        std::string l = CleanLine(raw);
        if (!IStartsWith(l, "System")) continue;
        return IEquals(CleanLine(l.substr(6)), "Sol");
    }
    return true;
}

static double SystemMjd() {
    // UTC now, moved to the dynamical scale as the host does. SOURCE_DATE_EPOCH
    // (seconds since 1970), when set, stands for the clock: runs meant to be
    // compared (the Linux and the Windows build of one scenario) then start
    // a scenario without a date at the same moment.
    double now = (double)std::time(nullptr);
    if (const char *fixed = std::getenv("SOURCE_DATE_EPOCH")) {
        char *end = nullptr;
        double v = std::strtod(fixed, &end);
        if (end != fixed && *end == '\0') now = v;
    }
    return 40587.0 + now / 86400.0 + 66.184 / 86400.0;
}

// A vessel without END takes the next vessel's lines as its own, as in the
// simulator; the loader keeps that but names a body line that reads as the
// header of a vessel of an installed class (unindented "name:class", no blank
// in the name), which a real body line never is.
static void WarnSwallowedHeaders(const std::string &path, const ScnVessel &sv) {
    for (size_t k = 0; k < sv.body.size(); ++k) {
        const std::string &l = sv.body[k];
        if (l.empty() || l[0] == ' ' || l[0] == '\t') continue;
        std::string c = CleanLine(l);
        size_t colon = c.find(':');
        if (colon == 0 || colon == std::string::npos || c.find_first_of(" \t") < colon) continue;
        if (ClassConfigFile(g_session->root, c.substr(colon + 1), nullptr).empty()) continue;
        Logf("Warning: %s:%zu: \"%s\" inside vessel %s looks like the header of a vessel: is an END missing?",
             path.c_str(), sv.line + k + 1, c.c_str(), sv.name.c_str());
    }
}

// A line of a module's vessel that neither the module nor the host's parser
// understood is kept and saved as read; a misspelt keyword (G_ELEVATON) would
// otherwise go unnoticed, so each is named with its file, vessel and line.
static void WarnUnknownLines(const std::string &path, const ScnVessel &sv, const Vessel *v, size_t known) {
    std::vector<bool> used(sv.body.size(), false);
    for (size_t e = known; e < v->extra.size(); ++e) {
        size_t line = 0;
        for (size_t k = 0; k < sv.body.size() && !line; ++k)
            if (!used[k] && LineText(sv.body[k]) == v->extra[e]) {
                used[k] = true;
                line = sv.line + k + 1;
            }
        std::string where = line ? path + ":" + std::to_string(line) : path;
        // A '\r' of the line ("END\r" is no END) is shown, not sent to the terminal.
        std::string shown;
        for (char ch : v->extra[e]) shown += ch == '\r' ? std::string("\\r") : std::string(1, ch);
        Logf("Warning: %s: vessel %s (class %s): line \"%s\" is understood neither by its module nor by the host; "
             "it is kept and saved as read",
             where.c_str(), v->Name(), v->className.c_str(), shown.c_str());
    }
}

// The place lines of a vessel that the scenario hangs from a parent: the
// last of each kind that the host's parser took. A line it refused (not a
// finite number, not readable) is kept in its slot and written after the
// host's own line of its kind; taken here as well it would be written twice.
static void RememberPlaceLines(Vessel *v) {
    v->loadedPlace.clear();
    v->loadedArot.clear();
    if (!v->attachPending) return;
    v->loadedArot = v->placeTaken[3];
    for (const std::string &l : v->placeTaken)
        if (l.empty()) return;
    v->loadedPlace.assign(v->placeTaken, v->placeTaken + 4);
}

void LoadScenarioFile(const std::string &pathOrName) {
    Session &s = *g_session;
    if (!s.order.empty()) throw hostsim::Error("a scenario is loaded already");
    std::string path = ScenarioFilePath(s.root, pathOrName);
    if (path.empty()) throw hostsim::Error(pathOrName + ": scenario file not found");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw hostsim::Error(path + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    ScnDoc doc = ParseScenarioText(text.str(), path);
    std::unordered_set<std::string> seen;  // lower-cased names
    for (const ScnVessel &sv : doc.ships) {
        std::string bad = sv.name.empty() ? "an empty vessel name" : "";
        if (bad.empty() && !seen.insert(Lower(sv.name)).second)
            bad = "a second vessel named \"" + sv.name + "\"";
        if (!bad.empty()) throw hostsim::Error(path + ":" + std::to_string(sv.line) + ": " + bad);
        WarnSwallowedHeaders(path, sv);
    }

    s.doc = doc;
    s.scnPath = path;
    s.simt = 0;
    s.simdt = 0;
    s.mjd0 = SystemMjd();
    s.sunNamed = true;
    // A block is found by scanning from the top: of two of a kind, the first counts.
    for (const ScnBlock &b : s.doc.blocks)
        if (b.name == "ENVIRONMENT") {
            s.sunNamed = SystemIsSol(b);
            double mjd;
            if (!EnvironmentMjd(b, mjd))
                Logf("Scenario %s: no readable date; the current time is used", path.c_str());
            else if (!DateInRange(mjd))
                Logf("Scenario %s: date MJD %g is not within %g days of MJD 0; the current time is used", path.c_str(),
                     mjd, kClockDays);
            else
                s.mjd0 = mjd;
            break;
        }
    trace::SetTime(0);

    s.loading = true;
    std::vector<Vessel *> made;
    try {
        for (const ScnVessel &sv : s.doc.ships) {
            Vessel *v = NewRecord(sv.name, sv.className);
            v->fromScenario = true;
            made.push_back(v);
            InitVessel(v);
            VESSELSTATUS2 st = LoaderStatus();
            File *f = NewFile(File::SCENARIO_IN);
            f->mode = FILE_IN;
            f->path = path;
            f->exists = true;
            f->lines = sv.body;
            f->lines.push_back("END");
            size_t known = v->extra.size();
            if (VESSEL2 *cb = Callbacks(v)) {
                CallScope scope(v);
                cb->clbkLoadStateEx(f, &st);
                WarnUnknownLines(path, sv, v, known);
            } else {
                DefaultLoadLoop(v, f, &st);
            }
            FreeFile(f);
            RememberPlaceLines(v);
            if (!v->iface) {
                v->verbatim = true;
                v->rawBody = sv.body;
            }
            ApplyStatus(v, st);
            v->created = true;
        }
        ResolveAttachments(made);
        for (Vessel *v : made)
            if (v->alive) PostCreation(v);
    } catch (...) {
        s.loading = false;
        throw;
    }
    s.loading = false;
    FlushDeletions();

    // The scenario's focus vessel, else the first that can take the focus.
    std::string focusName;
    for (const ScnBlock &b : s.doc.blocks)
        if (b.name == "FOCUS") {
            for (const std::string &l : b.lines) {
                std::string c = LineText(l);
                if (IStartsWith(c, "Ship")) focusName = CleanLine(c.substr(4));
            }
            break;  // the first FOCUS block counts
        }
    Vessel *f = FindVesselByName(focusName);
    if (!f || !f->enableFocus) {
        if (!focusName.empty()) Logf("Scenario %s: focus vessel \"%s\" cannot take the focus", path.c_str(),
                                     focusName.c_str());
        f = nullptr;
        for (Vessel *v : s.order)
            if (v->enableFocus) {
                f = v;
                break;
            }
    }
    if (f) ChangeFocus(f);
    // Where each vessel hanging from a parent stands now that the load is done.
    for (Vessel *v : s.order)
        if (v->parent && v->loadedPlace.size() == 4) {
            SurfaceOf(v, v->loadedPose[0], v->loadedPose[1], v->loadedPose[2], v->loadedPose[3], v->loadedRpl);
            v->loadedPoseKnown = true;
        } else if (v->parent && !v->loadedArot.empty() && !IsLanded(v)) {
            v->loadedRgl = GlobalRot(v);
            v->loadedRotKnown = true;
        }
    s.simStarted = true;
}

// ---------------------------------------------------------------------------
// Scenario save

static void SaveVessel(Vessel *v, std::string &out) {
    // A class-less vessel's class is its name as the end of the line reads it
    // back: without the blanks and tabs the name may end in.
    const bool classless = v->className.empty();
    std::string cls = classless ? v->name.substr(0, v->name.find_last_not_of(" \t") + 1) : v->className;
    // A class-less line names the vessel and its class at once; written
    // "name:name" it could pass the 255 characters the loader reads.
    std::string header = (classless || cls == v->name) && 2 * v->name.size() + 1 > 255 ? v->name : v->name + ":" + cls;
    // Any other header past them (a vessel created at run time with a long
    // name and class) would make a file that no loader reads back.
    if (header.size() > 255)
        throw hostsim::Error("vessel \"" + v->name + "\" cannot be saved: its line \"" + header +
                             "\" is longer than the 255 characters a scenario loader reads");
    WriteLine(out, header);
    if (v->verbatim) {
        // Written back as read; a comment-only line keeps its place, indented as a body line.
        for (const std::string &l : v->rawBody) {
            if (!LineText(l).empty()) {
                WriteLine(out, l);
            } else if (l.find(';') != std::string::npos) {
                bool indented = !l.empty() && (l[0] == ' ' || l[0] == '\t');
                WriteLine(out, (indented ? "" : "  ") + l);
            }
        }
    } else {
        File *f = NewFile(File::SCENARIO_OUT);
        f->mode = FILE_OUT;
        f->path = g_session->scnPath;
        if (VESSEL2 *cb = Callbacks(v)) {
            CallScope scope(v);
            ++g_session->saveStateCalls;
            cb->clbkSaveState(f);
        } else {
            DefaultSaveLines(v, f);
        }
        out += f->out;
        FreeFile(f);
    }
    out += "END\n";
}

std::string ModuleStateLines(Vessel *v) {
    VESSEL2 *cb = Callbacks(v);
    if (!cb || v->verbatim) return std::string();
    File *f = NewFile(File::SCENARIO_OUT);
    f->mode = FILE_OUT;
    f->path = g_session->scnPath;
    f->moduleLinesOnly = true;
    std::string lines;
    try {
        CallScope scope(v);
        ++g_session->saveStateCalls;
        cb->clbkSaveState(f);
        lines.swap(f->out);
    } catch (...) {
        FreeFile(f);
        throw;
    }
    FreeFile(f);
    return lines;
}

std::string BuildScenarioText() {
    Session &s = *g_session;
    std::vector<const ScnBlock *> blocks;
    for (const ScnBlock &b : s.doc.blocks) blocks.push_back(&b);
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const ScnBlock *a, const ScnBlock *b) { return BlockRank(*a) < BlockRank(*b); });
    std::string out;
    bool wroteEnv = false, wroteFocus = false;
    // Only the first block of a kind is the one the loader read; later ones are written as read.
    auto writeAsRead = [&](const ScnBlock *b) {
        WriteLine(out, b->header);
        for (const std::string &l : b->lines) WriteLine(out, l);
        WriteLine(out, b->footer);
        out += "\n";
    };
    auto writeEnv = [&](const ScnBlock *b) {
        if (b && wroteEnv) return writeAsRead(b);
        // System, then the date, then the other lines in the order read.
        std::string system, dates, rest;
        if (b)
            for (const std::string &l : b->lines) {
                std::string c = LineText(l);
                if (IStartsWith(c, "Date"))
                    dates += "  Date MJD " + Fixed(Mjd(), 10) + "\n";
                else if (IStartsWith(c, "System"))
                    WriteLine(system, l);
                else
                    WriteLine(rest, l);
            }
        if (b) WriteLine(out, b->header);
        else out += "BEGIN_ENVIRONMENT\n";
        out += system.empty() ? "  System Sol\n" : system;
        out += dates.empty() ? "  Date MJD " + Fixed(Mjd(), 10) + "\n" : dates;
        out += rest;
        if (b) WriteLine(out, b->footer);
        out += b ? "\n" : "END_ENVIRONMENT\n\n";
        wroteEnv = true;
    };
    auto writeFocus = [&](const ScnBlock *b) {
        if (b && wroteFocus) return writeAsRead(b);
        if (b) WriteLine(out, b->header);
        else out += "BEGIN_FOCUS\n";
        bool ship = false;
        if (b)
            for (const std::string &l : b->lines) {
                if (IStartsWith(LineText(l), "Ship") && s.focus) {
                    WriteLine(out, "  Ship " + s.focus->name);
                    ship = true;
                } else {
                    WriteLine(out, l);
                }
            }
        if (!ship && s.focus) WriteLine(out, "  Ship " + s.focus->name);
        if (b) WriteLine(out, b->footer);
        out += b ? "\n" : "END_FOCUS\n\n";
        wroteFocus = true;
    };
    auto writeShips = [&]() {
        out += "BEGIN_SHIPS\n";
        for (Vessel *v : s.order) SaveVessel(v, out);
        out += "END_SHIPS\n";
    };
    bool shipsDone = false;
    for (const ScnBlock *b : blocks) {
        int rank = BlockRank(*b);
        if (rank >= 2 && !wroteEnv) writeEnv(nullptr);
        if (rank >= 3 && !wroteFocus) writeFocus(nullptr);
        if (rank >= 8 && !shipsDone) {
            writeShips();
            shipsDone = true;
        }
        if (rank == 1) {
            writeEnv(b);
            continue;
        }
        if (rank == 2) {
            writeFocus(b);
            continue;
        }
        if (rank >= 8) out += "\n";
        WriteLine(out, b->header);
        for (const std::string &l : b->lines) WriteLine(out, l);
        WriteLine(out, b->footer);
        if (rank < 8) out += "\n";
    }
    if (!wroteEnv) writeEnv(nullptr);
    if (!wroteFocus) writeFocus(nullptr);
    if (!shipsDone) writeShips();
    return out;
}

}  // namespace host
