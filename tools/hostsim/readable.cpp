/*
 * Turns the JSON listings of vessels, poses, dialogs, keys, editors and HUDs into indented text
 * for people. Each public function takes finished JSON and returns a string; nothing is printed,
 * the host is not asked, and no state is kept, so they can be called in any order. Small helpers
 * read fields with a fallback and lay out the label column. Where a ClassWords is passed it
 * supplies friendlier names, and a null one leaves the generic wording. Dialog text is built in
 * two passes, first assigning controls to group boxes and then printing box by box.
 */
#include "readable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace hostsim {

using nlohmann::json;

namespace {

// Gives the fallback when the key is absent and also when it holds null or another type.
// json::value would throw on such a type, so this is for fields that may be null.
double Num(const json &j, const char *key, double fallback = 0.0) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : fallback;
}

// The same for strings: a number under the key gives the fallback, not its digits.
std::string Str(const json &j, const char *key, const std::string &fallback = "") {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Anything but an array of three gives "?"; a single entry that is not a number gives "?" in its
// place only.
std::string Vec(const json &v, int decimals = 2) {
    if (!v.is_array() || v.size() != 3) return "?";
    std::string out = "(";
    for (size_t i = 0; i < 3; ++i) {
        std::string n = v[i].is_number() ? Rounded(v[i].get<double>(), decimals) : "?";
        // Trailing zeros say nothing here.
        if (n.find('.') != std::string::npos) {
            while (n.back() == '0') n.pop_back();
            // Trimming starts only if there is a point, so "100" keeps its zeros. "1.50" becomes
            // "1.5", and "2.00" first becomes "2." and then loses the point here.
            if (n.back() == '.') n.pop_back();
        }
        out += (i ? ", " : "") + n;
    }
    return out + ")";
}

// Values line up at column 15: "where" with its indent is 7 characters and gets 8 blanks. A label
// that fills the column or runs past it is followed by one blank, so label and value never touch.
std::string Row(const std::string &label, const std::string &value) {
    std::string l = "  " + label;
    if (l.size() < 15) l.resize(15, ' ');
    else l += " ";
    return l + value + "\n";
}

// Without words, or for an id they do not list, the result is the generic "animation 3".
std::string AnimationName(const ClassWords *words, int id) {
    if (words) {
        auto it = words->animations.find(id);
        if (it != words->animations.end()) return it->second;
    }
    return "animation " + std::to_string(id);
}

// "0-5", "1, 3", "none"
std::string IndexList(const std::vector<int> &ids) {
    if (ids.empty()) return "none";
    // Only three or more ids without a gap become a range: 0, 1, 2 gives "0-2", but 0, 1 gives "0,
    // 1" and 0, 1, 3 is written out. The ids must come in ascending order, as the caller collects
    // them.
    bool run = ids.size() > 2;
    for (size_t i = 1; i < ids.size(); ++i) run = run && ids[i] == ids[i - 1] + 1;
    if (run) return std::to_string(ids.front()) + "-" + std::to_string(ids.back());
    std::string s;
    for (int i : ids) s += (s.empty() ? "" : ", ") + std::to_string(i);
    return s;
}

}  // namespace

// words may be null; every use tests it first. Fields the listing lacks are shown as "?", "none"
// or left out.
std::string ReadableVessel(const json &d, const ClassWords *words) {
    std::ostringstream s;
    std::string what = words && !words->name.empty() ? words->name + ", " : "";
    s << Str(d, "name") << " (" << what << "class " << Str(d, "class", "?") << ")\n";
    std::string where = Str(d, "status", "?") + (Str(d, "status") == "landed" ? " on " : " around ") +
                        Str(d, "body", "?");
    if (d.contains("position") && d["position"].is_object()) {
        const json &p = d["position"];
        // The letter carries the sign, so the figure is printed without it: latitude -28.5 reads
        // as 28.5 degrees S. Zero counts as N and E.
        double lon = Num(p, "longitude"), lat = Num(p, "latitude");
        where += ", " + Rounded(std::fabs(lat), 4) + "° " + (lat < 0 ? "S" : "N") + " " +
                 Rounded(std::fabs(lon), 4) + "° " + (lon < 0 ? "W" : "E") + ", heading " +
                 Rounded(Num(p, "heading"), 1) + "° (of its frame's z axis), " + Rounded(Num(p, "height"), 2) +
                 " m above the ground";
    }
    s << Row("where", where);
    // Having the focus is tested first, so a vessel that holds it is not described as merely able
    // to take it.
    bool focus = d.value("focus", false), canFocus = d.value("enable_focus", false);
    s << Row("focus", focus ? "has the input focus" : canFocus ? "can take the input focus" : "takes no focus");
    s << Row("size", Rounded(Num(d, "size"), 1) + " m, empty mass " + Rounded(Num(d, "empty_mass"), 0) + " kg");
    // An absent module and a null one read the same; the same goes for the parent below.
    s << Row("module", d.contains("module") && d["module"].is_string() ? d["module"].get<std::string>()
                                                                          : "none (a plain vessel)");
    s << Row("parent", d.contains("parent") && d["parent"].is_string() ? d["parent"].get<std::string>() : "none");
    for (const json &a : d.value("attachments", json::array())) {
        std::string id = Str(a, "id");
        std::string line = (a.value("toparent", false) ? "to a parent at " : "for a child at ") + Vec(a["position"]);
        if (a.contains("attached") && a["attached"].is_string()) line += ", holds " + a["attached"].get<std::string>();
        // The place on the rail is added only if the words know this id in both tables, since at()
        // throws for an unknown key, and only if there is a third coordinate, z, to pass on.
        if (words && words->attachments.count(id) && words->stations.count(id) && a["position"].is_array() &&
            a["position"].size() == 3)
            line += " (" + words->attachments.at(id) + " at " +
                    words->RailPlace(id, a["position"][2].get<double>()) + ")";
        s << Row("point " + id, line);
    }
    for (const json &a : d.value("animations", json::array())) {
        int id = a.value("id", 0);
        double state = Num(a, "state");
        std::string name = AnimationName(words, id);
        // The state is taken as a fraction: 0.25 gives "25 % open", with the state itself to three
        // decimals behind it.
        s << Row(name, Rounded(state * 100.0, 0) + " % open (state " + Rounded(state, 3) + ")");
    }
    // Positions in the lights array, ascending because the loop runs in order, which IndexList
    // needs for its ranges.
    std::vector<int> on;
    const json lights = d.value("lights", json::array());
    for (size_t i = 0; i < lights.size(); ++i)
        if (lights[i].value("active", false)) on.push_back(static_cast<int>(i));
    if (!lights.empty()) {
        std::string name = words && !words->lights.empty() ? words->lights : "lights";
        // The type of the first light stands for the whole list. With six lights of which the
        // first three are lit, this ends in "0-2 on".
        s << Row(name, std::to_string(lights.size()) + " " + Str(lights[0], "type", "") + " lights, " +
                           (on.size() == lights.size() ? "all on" : on.empty() ? "all off" : IndexList(on) + " on"));
    }
    for (const json &m : d.value("meshes", json::array()))
        s << Row("mesh " + std::to_string(m.value("index", 0)),
                 Str(m, "name") + (m.value("loaded", false) ? ", " + std::to_string(m.value("groups", 0)) + " groups"
                                                            : ", not loaded"));
    // A null elevation leaves the row out instead of showing a false zero.
    if (d.contains("sun_elevation") && d["sun_elevation"].is_number()) {
        double e = d["sun_elevation"].get<double>();
        // Measured in the vessel's own frame: the horizon only for a vessel
        // whose y axis stands vertical (the mobile tower's z axis does).
        s << Row("Sun", Rounded(std::fabs(e), 2) + "° " + (e < 0 ? "below" : "above") +
                            " the x-z plane of the vessel's frame (its horizon when its y axis stands vertical)");
    }
    return s.str();
}

// Motions appear in the order of their first group. Each line gives the number of groups but only
// the first and last label, which keeps a large pose short.
std::string ReadablePose(const json &pose, const ClassWords *words) {
    // Groups that one animation turns alike (same axis, angle and pivot)
    // are one line: a platform's deck, rails and posts move as one.
    struct Motion {
        int animation;
        // The state is not compared when groups are joined; the line shows that of the motion's
        // first group.
        double state, angle;
        // Kept as the rounded text that is printed, so two motions count as alike when a reader
        // could not tell their axis or pivot apart.
        std::string axis, ref;
        std::vector<std::string> labels;
    };
    std::vector<Motion> motions;
    const json groups = pose.value("groups", json::array());
    for (const json &g : groups) {
        Motion m{g.value("animation", 0), Num(g, "state"), Num(g, "angle_deg"), Vec(g["axis"], 3), Vec(g["ref"]), {}};
        auto same = std::find_if(motions.begin(), motions.end(), [&](const Motion &o) {
            // Angles are compared at the one decimal that is shown: 30.01 and 30.04 both read 30.0
            // and join. Comparing the raw doubles would split groups over rounding noise.
            return o.animation == m.animation && Rounded(o.angle, 1) == Rounded(m.angle, 1) && o.axis == m.axis &&
                   o.ref == m.ref;
        });
        std::string label = Str(g, "label");
        // An unlabelled group is named by its indices, so "2/5" is group 5 of mesh 2.
        if (label.empty()) label = std::to_string(g.value("mesh", 0)) + "/" + std::to_string(g.value("group", 0));
        if (same == motions.end()) {
            m.labels.push_back(label);
            motions.push_back(m);
        } else {
            // The iterator is used before any push_back, which could invalidate it; the other
            // branch adds to the vector and does not touch it again.
            same->labels.push_back(label);
        }
    }
    std::ostringstream s;
    s << Str(pose, "name") << ": " << groups.size() << " moved mesh group" << (groups.size() == 1 ? "" : "s") << " in "
      << motions.size() << " motion" << (motions.size() == 1 ? "" : "s") << "\n";
    for (const Motion &m : motions) {
        s << "  " << AnimationName(words, m.animation) << " at " << Rounded(m.state, 2) << ": "
          << Rounded(m.angle, 1) << "° about " << m.axis << " through " << m.ref << ", " << m.labels.size()
          << (m.labels.size() == 1 ? " group (" : " groups (") << m.labels.front()
          << (m.labels.size() > 1 ? " ... " + m.labels.back() : "") << ")\n";
    }
    return s.str();
}

// Controls are paired by position, not by id, so both listings must be of the same dialog in the
// same order. Extra controls in the longer list are ignored. The result is empty when nothing
// changed.
std::string ReadableChanges(const json &before, const json &after) {
    std::string out;
    const json a = before.value("controls", json::array()), b = after.value("controls", json::array());
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        std::string kind = Str(b[i], "kind"), id = std::to_string(b[i].value("id", -1));
        if (Str(a[i], "text") != Str(b[i], "text"))
            out += "  " + id + " " + kind + " now \"" + Str(b[i], "text") + "\" (was \"" + Str(a[i], "text") + "\")\n";
        if (a[i].value("checked", false) != b[i].value("checked", false))
            out += "  " + id + " " + kind + " \"" + Str(b[i], "text") + "\" now " +
                   (b[i].value("checked", false) ? "checked" : "cleared") + "\n";
    }
    // The listings hold a running count, so the difference is what sounded in between: 2 before
    // and 5 after gives "3 beeps".
    int beeps = after.value("beeps", 0) - before.value("beeps", 0);
    if (beeps > 0) out += "  " + std::to_string(beeps) + (beeps == 1 ? " beep\n" : " beeps\n");
    return out;
}

namespace {

struct Item {
    // Points into the caller's array of controls, which must outlive the item.
    const json *control;
    int x = 0, y = 0, cx = 0, cy = 0;
    // False when the listing gives no position; x, y, cx and cy are then zeros without meaning.
    bool placed = false;
};

std::string ControlLine(const json &c, const Item &item) {
    std::string kind = Str(c, "kind");
    std::string text = Str(c, "text");
    int id = c.value("id", -1);
    std::string shown;
    if (kind == "button") shown = "[" + text + "]";
    else if (kind == "radio") shown = std::string(c.value("checked", false) ? "(*) " : "( ) ") + text;
    else if (kind == "checkbox") shown = std::string(c.value("checked", false) ? "[x] " : "[ ] ") + text;
    else if (kind == "edit")
        shown = "edit \"" + text + "\"" + (c.contains("limit") ? " (at most " + std::to_string(c.value("limit", 0)) +
                                                                      " characters)"
                                                                : "");
    else if (kind == "updown") shown = "up-down arrows";
    else if (kind == "label") shown = "\"" + text + "\"";
    else shown = kind + " \"" + text + "\"";
    // An id of -1, or none, is shown as blanks. Ids are padded to six characters, so "1001" gets
    // two blanks and the controls' texts line up.
    std::string idText = id == -1 ? "    " : std::to_string(id);
    std::string line = "    " + idText + std::string(idText.size() < 6 ? 6 - idText.size() : 1, ' ') + shown;
    if (item.placed) {
        // Positions start at column 46; a longer line gets two blanks instead of being cut.
        if (line.size() < 46) line.resize(46, ' ');
        else line += "  ";
        line += "at " + std::to_string(item.x) + ", " + std::to_string(item.y);
    }
    return line + "\n";
}

}  // namespace

std::string ReadableDialog(const json &l) {
    std::ostringstream s;
    // A listing with a "page" key is an editor page and is shown without asking for "open"; only a
    // dialog can be reported as not open.
    bool isPage = l.contains("page");
    if (!isPage && !l.value("open", false)) {
        s << (l.contains("vessel") ? Str(l, "vessel") + ": " : "") << "no dialog open\n";
        return s.str();
    }
    if (isPage)
        s << "Editor page \"" << Str(l, "page") << "\" (template " << l.value("template", 0) << ")\n";
    else
        s << "Dialog \"" << Str(l, "caption") << "\" of " << Str(l, "vessel") << " (template "
          << l.value("template", 0) << ")\n";

    std::vector<Item> items;
    // A named copy, because the items keep pointers to its elements; with a temporary they would
    // dangle once the loop ended.
    const json controls = l.value("controls", json::array());
    for (const json &c : controls) {
        Item it{&c};
        if (c.contains("x") && c.contains("y")) {
            it.placed = true;
            it.x = c.value("x", 0);
            it.y = c.value("y", 0);
            it.cx = c.value("cx", 0);
            it.cy = c.value("cy", 0);
        }
        items.push_back(it);
    }
    // Each control belongs to the smallest group box that holds its corner.
    std::vector<int> owner(items.size(), -1);
    for (size_t i = 0; i < items.size(); ++i) {
        // Group boxes and controls without a position keep owner -1, so boxes are not nested in
        // the output and unplaced controls go to the top.
        if (Str(*items[i].control, "kind") == "groupbox" || !items[i].placed) continue;
        long best = -1;
        for (size_t g = 0; g < items.size(); ++g) {
            const Item &b = items[g];
            // Untitled boxes cannot own anything, since the printing below skips them and their
            // controls would be lost.
            if (Str(*b.control, "kind") != "groupbox" || !b.placed || Str(*b.control, "text").empty()) continue;
            // The left and top edges belong to the box, the right and bottom ones do not: x = 10
            // with cx = 100 holds 10 to 109.
            bool inside = items[i].x >= b.x && items[i].x < b.x + b.cx && items[i].y >= b.y && items[i].y < b.y + b.cy;
            // The smaller area wins: inside both a 200 by 100 box and an 80 by 40 one, 3200 beats
            // 20000. On a tie the earlier box stays.
            if (inside && (best < 0 || b.cx * b.cy < items[best].cx * items[best].cy)) best = static_cast<long>(g);
        }
        owner[i] = static_cast<int>(best);
    }
    // Controls without an owner come first, then each titled box with its own, so a control is
    // printed once.
    for (size_t i = 0; i < items.size(); ++i)
        if (owner[i] < 0 && Str(*items[i].control, "kind") != "groupbox") s << ControlLine(*items[i].control, items[i]);
    for (size_t g = 0; g < items.size(); ++g) {
        const json &box = *items[g].control;
        if (Str(box, "kind") != "groupbox" || Str(box, "text").empty()) continue;
        s << "  " << Str(box, "text") << "\n";
        for (size_t i = 0; i < items.size(); ++i)
            if (owner[i] == static_cast<int>(g)) s << ControlLine(*items[i].control, items[i]);
    }
    if (l.contains("typed"))
        s << "  typed \"" << Str(l, "typed") << "\": " << l.value("taken", 0) << " character"
          << (l.value("taken", 0) == 1 ? "" : "s") << " taken\n";
    if (l.contains("beeps")) s << "  beeps so far: " << l.value("beeps", 0) << "\n";
    return s.str();
}

// Tells three outcomes apart: the vessel takes no keys at all, it saw the keys but let them pass,
// or it consumed them on a certain event.
std::string ReadableKey(const json &k) {
    std::string taker;
    // A nonzero ret marks an event as consumed. Later events overwrite earlier ones, so if both
    // press and release were consumed the release is named.
    for (const json &e : k.value("events", json::array()))
        if (e.value("ret", 0) != 0) taker = Str(e, "key") + (e.value("down", false) ? " pressed" : " released");
    std::string who = Str(k, "vessel");
    // An absent "taken" counts as true, so the refusal is shown only when the listing states it.
    if (!k.value("taken", true)) return who + " takes no keys: " + Str(k, "combo") + " did nothing\n";
    return who + (taker.empty() ? " let " + Str(k, "combo") + " pass (not consumed)\n"
                                : " took " + Str(k, "combo") + " (on " + taker + ")\n");
}

std::string ReadableEditor(const json &e) {
    std::ostringstream s;
    s << "Scenario editor for " << Str(e, "vessel") << " (editor module " << Str(e, "editorModule", "none") << ")\n";
    for (const json &p : e.value("pages", json::array()))
        s << "  page \"" << Str(p, "label") << "\" (template " << p.value("template", 0) << ")\n";
    // A button that is not an object is shown as its raw JSON; faults that are not strings are
    // treated likewise.
    for (const json &b : e.value("buttons", json::array()))
        s << "  button \"" << (b.is_object() ? Str(b, "label") : b.dump()) << "\"\n";
    for (const json &f : e.value("faults", json::array()))
        s << "  fault: " << (f.is_string() ? f.get<std::string>() : f.dump()) << "\n";
    return s.str();
}

// Draws on three records: texts drawn through a device context, texts drawn on the Sketchpad, and
// ink, a count of changed pixels. "nothing drawn" appears only if all three are empty.
std::string ReadableHud(const json &h) {
    std::ostringstream s;
    s << "HUD of " << Str(h, "vessel");
    const json drawn = h.value("drawn", json::array());
    const json pad = h.value("sketchpad", json::array());
    // The Windows build sees the pixels in its bitmap, not the calls that drew them.
    const json ink = h.value("ink", json::object());
    const bool inked = ink.value("pixels", 0) > 0;
    if (drawn.empty() && pad.empty() && !inked) s << ": nothing drawn\n";
    else s << ":\n";
    for (const json &t : drawn) {
        const json font = t.value("font", json::object());
        s << "  \"" << Str(t, "text") << "\" at (" << t.value("x", 0) << ", " << t.value("y", 0) << "), "
          << font.value("height", 0) << " px " << Str(font, "face") << ", colour " << Str(t, "color") << ", "
          << Str(t, "alignment") << "\n";
    }
    for (const json &t : pad) {
        // Defaults to null, not to an empty object, so that the test below can leave the font out
        // when none was recorded.
        const json font = t.value("font", json());
        unsigned c = t.value("color", 0u);
        char colour[8];
        // The lowest byte is red, as in a Windows COLORREF, so the bytes are printed from low to
        // high to read as RRGGBB: 0x0000FF gives "FF0000". Six digits and the closing zero fit the
        // eight bytes.
        std::snprintf(colour, sizeof colour, "%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        s << "  \"" << Str(t, "text") << "\" at (" << t.value("x", 0) << ", " << t.value("y", 0)
          << ") on the Sketchpad, ";
        if (font.is_object()) s << font.value("height", 0) << " px " << Str(font, "face") << ", ";
        s << "colour " << colour << "\n";
    }
    if (inked) {
        const json box = ink.value("box", json::object());
        const json colours = ink.value("colors", json::array());
        s << "  " << ink.value("pixels", 0) << " pixels drawn in (" << box.value("left", 0) << ", "
          << box.value("top", 0) << ") to (" << box.value("right", 0) << ", " << box.value("bottom", 0) << ")";
        // Takes the first entry as the main colour, which relies on the list being ordered with
        // the most frequent first.
        if (!colours.empty()) s << ", mostly " << Str(colours[0], "color");
        s << "\n";
    }
    // Said only when the listing holds the flag and it is false; an absent flag says nothing.
    if (h.contains("deviceContext") && !h["deviceContext"].get<bool>()) s << "  (the Sketchpad had no device context)\n";
    if (h.contains("restored")) {
        // "restored" may be one boolean or an object of them. In an object a single false gives
        // "NOT restored", and entries that are not booleans are passed over.
        bool ok = true;
        const json &r = h["restored"];
        if (r.is_object())
            for (auto it = r.begin(); it != r.end(); ++it) ok = ok && (!it->is_boolean() || it->get<bool>());
        else if (r.is_boolean())
            ok = r.get<bool>();
        s << "  surface state " << (ok ? "restored" : "NOT restored") << "\n";
    }
    return s.str();
}

}  // namespace hostsim
