#include "scenario/Scenario.h"

#include "files/Files.h"
#include "Host.h"
#include "world/Internal.h"
#include "world/Frames.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace host {

static std::string Upper(std::string s) {
    for (char &c : s) c = (char)std::toupper((unsigned char)c);
    return s;
}

static bool IsKnownBlock(const std::string &n) {
    static const char *known[] = {"DESC", "HYPERDESC", "URLDESC", "ENVIRONMENT", "FOCUS", "CAMERA",
                                  "HUD",  "MFD",       "PANEL",   "VC",          "SHIPS"};
    for (const char *k : known)
        if (n == k) return true;
    return false;
}

// A "POS" line holds the vessel's longitude and latitude in degrees: two
// finite numbers and nothing else. Anything else would leave the vessel at
// 0 deg E, 0 deg N without a word, so it is bad input.
template <class Fail>
static void CheckPosLine(const std::string &text, Fail fail) {
    size_t sp = text.find_first_of(" \t");
    if (!IEquals(text.substr(0, sp), "POS")) return;
    const char *p = sp == std::string::npos ? "" : text.c_str() + sp;
    double values[2];
    for (double &value : values) {
        char *end = nullptr;
        value = std::strtod(p, &end);
        if (end == p || !std::isfinite(value)) {
            fail("\"" + text + "\": POS needs two numbers, longitude and latitude in degrees");
            return;
        }
        p = end;
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (*p) fail("\"" + text + "\": POS holds more than its longitude and latitude");
}

ScnDoc ParseScenarioText(const std::string &text, const std::string &path) {
    ScnDoc doc;
    doc.path = path;
    std::vector<std::string> lines;
    {
        std::stringstream ss(text);
        std::string l;
        while (std::getline(ss, l)) lines.push_back(LineAsRead(l));
    }
    auto fail = [&](size_t i, const std::string &msg) -> void {
        throw hostsim::Error(path + ":" + std::to_string(i + 1) + ": " + msg);
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string &raw = lines[i];
        if (!IStartsWith(raw, "BEGIN_")) continue;  // blocks start in column 0
        std::string word = LineText(raw).substr(6);
        // The simulator finds a block by the start of its header line: a '\r'
        // after the name (one that is no line end) does not hide the block.
        size_t sp = word.find_first_of(" \t\r");
        std::string name = Upper(sp == std::string::npos ? word : word.substr(0, sp));
        size_t start = i;
        if (name == "SHIPS") {
            if (doc.hasShips) fail(i, "a second BEGIN_SHIPS");
            doc.hasShips = true;
            bool closed = false;
            for (++i; i < lines.size(); ++i) {
                // A header is written back as the name and class read here.
                std::string c = LineText(lines[i]);
                if (IEquals(c, "END_SHIPS")) {
                    closed = true;
                    break;
                }
                if (c.empty()) continue;  // a blank line would make a vessel without name
                if (lines[i].size() > 255)
                    fail(i, "vessel header line longer than the 255 bytes a scenario loader reads (" +
                                std::to_string(lines[i].size()) + " bytes)");
                // The host writes a header in column 0 and the lines of a block
                // indented: an indented header is most likely a vessel's line
                // after an END that came too early.
                if (lines[i][0] == ' ' || lines[i][0] == '\t')
                    Logf("Warning: %s:%zu: the indented line \"%s\" stands where a vessel's header is expected: "
                         "it makes a vessel of that name",
                         path.c_str(), i + 1, c.c_str());
                ScnVessel v;
                v.line = (int)i + 1;
                size_t colon = c.find(':');
                v.name = colon == std::string::npos ? c : c.substr(0, colon);
                v.className = colon == std::string::npos ? c : c.substr(colon + 1);
                bool ended = false;
                for (++i; i < lines.size(); ++i) {
                    std::string b = LineText(lines[i]);
                    if (IEquals(b, "END")) {
                        ended = true;
                        break;
                    }
                    if (IEquals(b, "END_SHIPS")) break;
                    CheckPosLine(b, [&](const std::string &why) { fail(i, "vessel \"" + v.name + "\": " + why); });
                    v.body.push_back(lines[i]);
                }
                if (!ended)
                    fail(v.line - 1, "vessel \"" + v.name + "\" has no END line before " +
                                         (i < lines.size() ? "END_SHIPS (line " + std::to_string(i + 1) + ")"
                                                           : std::string("the end of the file")));
                doc.ships.push_back(std::move(v));
            }
            if (!closed) fail(start, "BEGIN_SHIPS without END_SHIPS");
            continue;
        }
        ScnBlock b;
        b.header = raw;
        b.name = name;
        std::string endTok = "END_" + name;
        bool closed = false;
        for (++i; i < lines.size(); ++i) {
            std::string c = LineText(lines[i]);
            // Plugin blocks end at a bare END; the host's own at their END_ token.
            if (IEquals(c, endTok) || (!IsKnownBlock(name) && IEquals(c, "END"))) {
                b.footer = lines[i];
                closed = true;
                break;
            }
            b.lines.push_back(lines[i]);
        }
        if (!closed) fail(start, "block BEGIN_" + name + " has no " + (IsKnownBlock(name) ? endTok : "END") + " line");
        doc.blocks.push_back(std::move(b));
    }
    return doc;
}

int BlockRank(const ScnBlock &b) {
    const std::string &n = b.name;
    if (n == "DESC" || n == "HYPERDESC" || n == "URLDESC") return 0;
    if (n == "ENVIRONMENT") return 1;
    if (n == "FOCUS") return 2;
    if (n == "CAMERA") return 3;
    if (n == "HUD") return 4;
    if (n == "MFD") return 5;
    if (n == "PANEL" || n == "VC") return 6;
    return 8;  // plugins, after the ship list (7)
}

bool EnvironmentMjd(const ScnBlock &env, double &mjd) {
    for (const std::string &raw : env.lines) {
        std::string l = LineText(raw);
        if (!IStartsWith(l, "Date")) continue;
        std::string rest = CleanLine(l.substr(4));
        double v;
        if (IStartsWith(rest, "MJD")) {
            if (std::sscanf(rest.c_str() + 3, "%lf", &v) == 1) { mjd = v; return true; }
        } else if (IStartsWith(rest, "JD")) {
            if (std::sscanf(rest.c_str() + 2, "%lf", &v) == 1) { mjd = v - 2400000.5; return true; }
        } else if (IStartsWith(rest, "JE")) {
            if (std::sscanf(rest.c_str() + 2, "%lf", &v) == 1) {
                mjd = 51544.5 + (v - 2000.0) * 365.25;
                return true;
            }
        }
        return false;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The default parser and writer of the vessel lines.

namespace {

struct Keyword {
    const char *word;
    Slot slot;
};

// The host's order of tests; each is a prefix match without case.
const Keyword kKeywords[] = {
    {"STATUS", SLOT_STATUS},     {"BASE", SLOT_BASE},         {"POS", SLOT_POS},
    {"HEADING", SLOT_HEADING},   {"PRPLEVEL", SLOT_PRPLEVEL}, {"FUEL", SLOT_PRPLEVEL},
    {"THLEVEL", SLOT_THLEVEL},   {"ENGINE_MAIN", SLOT_THLEVEL}, {"ENGINE_HOVR", SLOT_THLEVEL},
    {"DOCKINFO", SLOT_DOCKINFO}, {"RPOS", SLOT_RPOS},         {"RVEL", SLOT_RVEL},
    {"AROT", SLOT_AROT},         {"VROT", SLOT_VROT},         {"ALT", SLOT_ALT},
    {"ELEMENTS", SLOT_ELEMENTS}, {"IDS", SLOT_IDS},           {"NAVFREQ", SLOT_NAVFREQ},
    {"XPDR", SLOT_XPDR},         {"RCSMODE", SLOT_RCSMODE},   {"AFCMODE", SLOT_AFCMODE},
    {"ATTACHED", SLOT_ATTACHED}, {"FLIGHTDATA", SLOT_FLIGHTDATA},
};

bool Vec3(const char *s, VECTOR3 &v) {
    double x, y, z;
    if (std::sscanf(s, "%lf%lf%lf", &x, &y, &z) != 3) return false;
    v = _V(x, y, z);
    return true;
}

// A value the scan read but that is no finite number (nan, inf, 1e999) would
// make the vessel's pose NaN: the line is refused with a warning and, like a
// line that cannot be read, written back as read.
bool Refused(const Vessel *v, const std::string &line, std::initializer_list<double> values) {
    for (double x : values) {
        if (!std::isfinite(x)) {
            Logf("Warning: vessel %s: \"%s\" refused: a value that is not a finite number",
                 v ? v->Name() : "(none)", line.c_str());
            return true;
        }
    }
    return false;
}

// "ATTACHED c:p,parent": the index of the vessel's point to a parent, the
// parent's point for a child, and the parent's name, one word. False with why
// for anything else, which the scan would cut short ("0:0,Pad1 junk") or
// read past an int (4294967296).
bool ReadAttached(const char *arg, long long &c, long long &p, std::string &name, std::string &why) {
    auto index = [&](const char *&s, long long &out) {
        char *e = nullptr;
        errno = 0;
        out = std::strtoll(s, &e, 10);
        if (e == s) {
            why = "no point index";
            return false;
        }
        if (errno == ERANGE) {
            why = "a point index out of range";
            return false;
        }
        s = e;
        return true;
    };
    const char *s = arg;
    if (!index(s, c)) return false;
    if (*s != ':') {
        why = "no ':' after the vessel's point index";
        return false;
    }
    ++s;
    if (!index(s, p)) return false;
    if (*s != ',') {
        why = "no ',' after the parent's point index";
        return false;
    }
    ++s;
    s += std::strspn(s, " \t");
    size_t n = std::strcspn(s, " \t");
    if (n == 0) {
        why = "no parent name after the ','";
        return false;
    }
    name.assign(s, n);
    s += n;
    s += std::strspn(s, " \t");
    if (*s) {
        why = "more after the parent's name (a name is one word)";
        return false;
    }
    return true;
}

}  // namespace

void DefaultParseLine(Vessel *v, const char *cline, VESSELSTATUS2 *st) {
    if (!cline) return;
    std::string line = LineText(cline);
    const Keyword *kw = nullptr;
    for (const Keyword &k : kKeywords)
        if (IStartsWith(line, k.word)) {
            kw = &k;
            break;
        }
    if (!kw) {
        if (v && !line.empty()) v->extra.push_back(line);
        return;
    }
    const char *arg = line.c_str() + std::strlen(kw->word);
    std::string word = kw->word;
    bool keep = true;  // a line the stand-in does not simulate is written back as read
    if (word == "STATUS") {
        std::string rest = CleanLine(arg);
        std::string body;
        if (IStartsWith(rest, "Landed")) {
            if (st) {
                st->status = 1;
                st->surf_hdg = 0;
                st->arot.x = 10;
            }
            body = CleanLine(rest.substr(6));
            keep = false;
        } else if (IStartsWith(rest, "Orbiting")) {
            if (st) st->status = 0;
            body = CleanLine(rest.substr(8));
            keep = false;
        }
        if (!keep) {
            if (v) {
                v->place.body = body;
                v->kept[SLOT_STATUS].clear();
                WorldMoved();
            }
            if (st) st->rbody = body == "Earth" ? EarthHandle() : (body == "Sun" ? SunHandle() : nullptr);
        }
    } else if (word == "BASE") {
        if (v && !v->place.posRead) v->place.baseOnly = true;
    } else if (word == "POS") {
        double lng, lat;
        if (std::sscanf(arg, "%lf%lf", &lng, &lat) == 2 && !Refused(v, line, {lng, lat})) {
            if (st) {
                st->surf_lng = lng * RAD;
                st->surf_lat = lat * RAD;
            }
            if (v) {
                v->place.baseOnly = false;
                v->place.posRead = true;
                v->placeTaken[0] = line;
            }
            keep = false;
        }
    } else if (word == "HEADING") {
        double h;
        if (std::sscanf(arg, "%lf", &h) == 1 && !Refused(v, line, {h})) {
            if (st) st->surf_hdg = h * RAD;
            if (v) v->placeTaken[1] = line;
            keep = false;
        }
    } else if (word == "RPOS" || word == "RVEL") {
        VECTOR3 r;
        if (Vec3(arg, r) && !Refused(v, line, {r.x, r.y, r.z}) && st) (word == "RPOS" ? st->rpos : st->rvel) = r;
    } else if (word == "AROT") {
        VECTOR3 r;
        if (Vec3(arg, r) && !Refused(v, line, {r.x, r.y, r.z})) {
            if (st) st->arot = r * RAD;
            if (v) v->placeTaken[3] = line;
            keep = false;
        }
    } else if (word == "VROT") {
        VECTOR3 r;
        if (Vec3(arg, r) && !Refused(v, line, {r.x, r.y, r.z})) {
            if (st) st->vrot = r * RAD;
            keep = false;
        }
    } else if (word == "ALT") {
        double a;
        if (std::sscanf(arg, "%lf", &a) == 1 && !Refused(v, line, {a})) {
            if (st) st->vrot.x = a;
            if (v) v->placeTaken[2] = line;
            keep = false;
        }
    } else if (word == "XPDR") {
        unsigned x;
        if (std::sscanf(arg, "%u", &x) == 1 && st) st->xpdr = x;
    } else if (word == "ATTACHED") {
        long long c, p;
        std::string name, why;
        if (!ReadAttached(arg, c, p, name, why)) {
            Logf("Warning: vessel %s: \"%s\" refused: %s; it is kept and saved as read", v ? v->Name() : "(none)",
                 line.c_str(), why.c_str());
        } else if (v) {
            // Of two readable lines the last counts; the one it replaces is
            // kept in its place, written before the host's own line, so that
            // the same one counts after a reload. The line that counts holds
            // its place among the kept ones until the attachment is made.
            if (v->attachPending)
                Logf("Warning: vessel %s: \"%s\" replaced by a later \"%s\"; it is kept and saved as read",
                     v->Name(), v->attachLine.c_str(), line.c_str());
            v->kept[SLOT_ATTACHED].push_back(line);
            v->attachKept = v->kept[SLOT_ATTACHED].size() - 1;
            v->attachPending = true;
            v->attachC = c;
            v->attachP = p;
            v->attachParent = name;
            v->attachLine = line;
            keep = false;
        }
    }
    if (keep && v) v->kept[kw->slot].push_back(line);
}

void DefaultLoadLoop(Vessel *v, File *f, VESSELSTATUS2 *st) {
    if (!f) return;
    while (f->next < f->lines.size()) {
        std::string raw = f->lines[f->next++];
        if (raw.size() > 255) raw.resize(255);  // the host's own loop reads into 256 bytes
        std::string l = LineText(raw);
        if (IEquals(l, "END")) return;
        if (!l.empty()) DefaultParseLine(v, l.c_str(), st);
    }
}

static void Put(File *f, const std::string &line) { WriteLine(f->out, "  " + line); }

void DefaultSaveLines(Vessel *v, File *f) {
    if (!v || !f) return;
    auto keptLines = [&](Slot s) {
        for (const std::string &l : v->kept[s]) Put(f, l);
    };
    bool landed = IsLanded(v);
    const std::string &body = v->place.body;
    bool earth = body == "Earth" || body.empty();
    if (landed) {
        Put(f, "STATUS Landed " + (body.empty() ? std::string("Earth") : body));
        // Lines eaten by a keyword without being understood stay in its slot.
        keptLines(SLOT_STATUS);
        keptLines(SLOT_BASE);
        double lng, lat, hdg, height;
        MATRIX3 Rpl;
        if (earth) {
            SurfaceOf(v, lng, lat, hdg, height, Rpl);
        } else {
            lng = v->place.lng;
            lat = v->place.lat;
            hdg = v->place.hdg;
            height = v->place.height;
            Rpl = v->place.Rpl;
        }
        bool unmoved = v->parent && v->loadedPoseKnown && v->loadedPlace.size() == 4 && lng == v->loadedPose[0] &&
                       lat == v->loadedPose[1] && hdg == v->loadedPose[2] && height == v->loadedPose[3] &&
                       std::memcmp(&Rpl, &v->loadedRpl, sizeof Rpl) == 0;
        if (unmoved) {
            const Slot after[3] = {SLOT_POS, SLOT_HEADING, SLOT_ALT};
            for (int i = 0; i < 4; ++i) {
                Put(f, v->loadedPlace[i]);
                if (i < 3) keptLines(after[i]);
            }
        } else if (!v->place.baseOnly || v->parent) {
            Put(f, "POS " + FixedPose(lng * DEG, 7) + " " + FixedPose(lat * DEG, 7));
            keptLines(SLOT_POS);
            Put(f, "HEADING " + FixedPose(hdg * DEG, 2));
            keptLines(SLOT_HEADING);
            Put(f, "ALT " + FixedPose(height, 3));
            keptLines(SLOT_ALT);
            VECTOR3 e = world::EulerFromMatrix(Rpl) * DEG;
            Put(f, "AROT " + FixedPose(e.x, 3) + " " + FixedPose(e.y, 3) + " " + FixedPose(e.z, 3));
        } else {
            keptLines(SLOT_POS);
            Put(f, "HEADING " + FixedPose(v->place.hdg * DEG, 2));
            keptLines(SLOT_HEADING);
            keptLines(SLOT_ALT);
        }
        keptLines(SLOT_RPOS);
        keptLines(SLOT_RVEL);
        keptLines(SLOT_ELEMENTS);
        keptLines(SLOT_AROT);
        keptLines(SLOT_VROT);
    } else {
        Put(f, "STATUS Orbiting " + (body.empty() ? std::string("Earth") : body));
        keptLines(SLOT_STATUS);
        keptLines(SLOT_BASE);
        keptLines(SLOT_POS);
        keptLines(SLOT_HEADING);
        keptLines(SLOT_ALT);
        if (!v->kept[SLOT_RPOS].empty() || !v->kept[SLOT_ELEMENTS].empty()) {
            keptLines(SLOT_RPOS);
            keptLines(SLOT_RVEL);
            keptLines(SLOT_ELEMENTS);
        } else {
            const VECTOR3 &r = v->place.rpos, &u = v->place.rvel;
            Put(f, "RPOS " + FixedPose(r.x, 3) + " " + FixedPose(r.y, 3) + " " + FixedPose(r.z, 3));
            Put(f, "RVEL " + FixedPose(u.x, 4) + " " + FixedPose(u.y, 4) + " " + FixedPose(u.z, 4));
        }
        const MATRIX3 R = v->parent ? GlobalRot(v) : v->place.Rgl;
        // A hanging vessel that has not turned since the load (its parent
        // decides its rotation) writes its line as read: worked out again
        // from the parent's rotation as its three-decimal line gave it, the
        // angles could come out otherwise in the last decimal (most so near
        // a pitch of 90 degrees), and a second save would differ from the first.
        if (v->parent && v->loadedRotKnown && std::memcmp(&R, &v->loadedRgl, sizeof R) == 0) {
            Put(f, v->loadedArot);
        } else {
            VECTOR3 e = world::EulerFromMatrix(R) * DEG;
            Put(f, "AROT " + FixedPose(e.x, 3) + " " + FixedPose(e.y, 3) + " " + FixedPose(e.z, 3));
        }
        keptLines(SLOT_AROT);
        const VECTOR3 &w = v->place.vrot;
        if (length2(w) > 1e-8)
            Put(f, "VROT " + FixedPose(w.x * DEG, 4) + " " + FixedPose(w.y * DEG, 4) + " " + FixedPose(w.z * DEG, 4));
        keptLines(SLOT_VROT);
    }
    // Lines refused or not attached stay; the host's own line comes last,
    // the one that counts on a reload.
    keptLines(SLOT_ATTACHED);
    if (v->parent && v->ownPoint && v->parentPoint) {
        DWORD c = 0, p = 0;
        for (size_t i = 0; i < v->toParent.size(); ++i)
            if (v->toParent[i].get() == v->ownPoint) c = (DWORD)i;
        for (size_t i = 0; i < v->parent->toChild.size(); ++i)
            if (v->parent->toChild[i].get() == v->parentPoint) p = (DWORD)i;
        Put(f, "ATTACHED " + std::to_string(c) + ":" + std::to_string(p) + "," + v->parent->name);
    }
    for (int s = SLOT_RCSMODE; s < SLOT_COUNT; ++s) keptLines((Slot)s);
    for (const std::string &l : v->extra) Put(f, l);
}

}  // namespace host
