/*
 * Records tower values as rows of numbers, stores them as CSV and picks the notable moments out of
 * them. A TimelineRecorder builds its column names and its list of sources together, and each
 * Sample call lets the sources append their values to one row in that same order. Nothing labels a
 * value but its place, so a source has to append as many values as it has columns, even when its
 * vessel is gone. FindEvents needs only the finished table and therefore works alike on recorded
 * data and on a file read back.
 */
#include "Timeline.h"

#include "Host.h"
#include "Image.h"
#include "trace/trace.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace pictures {

// Compares whole names, case included; if a name occurs twice, the leftmost column wins.
int Timeline::Column(const std::string &name) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i] == name) return static_cast<int>(i);
    return -1;
}

// Returns indices in ascending order. The length test comes first because the subtraction is
// unsigned and would wrap for a name shorter than the suffix.
std::vector<int> Timeline::ColumnsEnding(const std::string &suffix) const {
    std::vector<int> found;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].size() >= suffix.size() &&
            columns[i].compare(columns[i].size() - suffix.size(), suffix.size(), suffix) == 0)
            found.push_back(static_cast<int>(i));
    return found;
}

namespace {

// Without a precision argument to_chars yields the shortest text that reads back to the same
// double, such as 0.1. NaN is handled first so that it has one spelling, the one ReadCsv compares
// against.
std::string Shortest(double v) {
    if (std::isnan(v)) return "nan";
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    return ec == std::errc() ? std::string(text, end) : std::string("nan");
}

// Knows no quoting: every comma separates, which is why the recorder replaces commas in vessel
// names.
std::vector<std::string> Split(const std::string &line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, ',')) cells.push_back(cell);
    // getline reports no empty cell after a final comma, so it is added here: "a,,b," gives four
    // cells, the second and the last of them empty. Without it such a row would be counted one
    // value short.
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    return cells;
}

}  // namespace

void WriteCsv(const Timeline &timeline, std::ostream &out) {
    for (std::size_t i = 0; i < timeline.columns.size(); ++i) out << (i ? "," : "") << timeline.columns[i];
    out << "\n";
    for (const auto &row : timeline.rows) {
        for (std::size_t i = 0; i < row.size(); ++i) out << (i ? "," : "") << Shortest(row[i]);
        out << "\n";
    }
}

// The first line that isn't blank becomes the header and every later one a row. Any bad line
// throws, so a caller never gets a partly read table.
Timeline ReadCsv(std::istream &in, const std::string &name) {
    Timeline t;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank lines are counted too, so the number in an error message matches the line in the
        // file.
        ++number;
        // A line end of CRs and LF, whatever wrote it (a cell never ends in a CR).
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> cells = Split(line);
        if (t.columns.empty()) {
            t.columns = cells;
            if (t.columns.empty() || t.columns[0] != "t_s")
                throw std::runtime_error(name + ":" + std::to_string(number) + ": the first column is not t_s");
            continue;
        }
        // Equal widths are what let FindEvents index any row with a header column's index without
        // a check of its own.
        if (cells.size() != t.columns.size())
            throw std::runtime_error(name + ":" + std::to_string(number) + ": " + std::to_string(cells.size()) +
                                     " values for " + std::to_string(t.columns.size()) + " columns");
        std::vector<double> row;
        for (const auto &c : cells) {
            if (c == "nan") {
                row.push_back(std::numeric_limits<double>::quiet_NaN());
                continue;
            }
            char *end = nullptr;
            double v = std::strtod(c.c_str(), &end);
            // The cell must be used up entirely, so "1.5x" is refused. The empty cell needs its
            // own test, because strtod stops at its terminator as it does after a good number.
            if (c.empty() || *end != '\0')
                throw std::runtime_error(name + ":" + std::to_string(number) + ": '" + c + "' is not a number");
            row.push_back(v);
        }
        t.rows.push_back(std::move(row));
    }
    if (t.columns.empty()) throw std::runtime_error(name + ": no header line");
    return t;
}

Timeline ReadCsvFile(const std::string &path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read '" + path + "'");
    return ReadCsv(in, path);
}

// ---------------------------------------------------------------------------

struct TimelineRecorder::Source {
    // Sources are destroyed through pointers to this base, so the destructor has to be virtual.
    virtual ~Source() = default;
    // Appends this source's values for the current moment; dt is the time since the last row.
    virtual void Sample(hostsim::Host &host, double dt, std::vector<double> &row) = 0;
};

namespace {

// Marks a value that could not be had. It keeps the column filled, survives the trip through CSV,
// and FindEvents skips the comparisons that would involve it in a speed, platform or lights
// column.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A source's vessel, found by its name; the handle is kept while it names a
// live vessel (a handle is never given twice, so a vessel deleted and made
// again under the name is found again by the name).
struct Tracked {
    std::string name;
    OBJHANDLE handle = nullptr;
    OBJHANDLE Handle(hostsim::Host &host) {
        if (!handle || !host.Interface(handle)) handle = host.FindVessel(name);
        return handle;
    }
    const VESSEL *Interface(hostsim::Host &host) {
        OBJHANDLE h = Handle(host);
        return h ? host.Interface(h) : nullptr;
    }
};

// Appends four values in the order the recorder names the columns: three platform states, then the
// count of lit lamps.
struct MainTowerSource : TimelineRecorder::Source {
    Tracked vessel;
    void Sample(hostsim::Host &host, double, std::vector<double> &row) override {
        const VESSEL *v = vessel.Interface(host);
        // Checked per platform, so a vessel with fewer than three animations yields NaN just for
        // the ones it lacks.
        for (UINT i = 0; i < 3; ++i) row.push_back(v && i < host.AnimationCount(v->GetHandle()) ? v->GetAnimation(i) : kNaN);
        if (!v) {
            row.push_back(kNaN);
            return;
        }
        int on = 0;
        for (DWORD i = 0, n = v->LightEmitterCount(); i < n; ++i)
            if (const LightEmitter *l = v->GetLightEmitter(i)) on += l->IsActive() ? 1 : 0;
        row.push_back(on);
    }
};

// The mobile tower's "CURSTATE" values (target, position, reported, speed)
// among the lines its module writes for it, as it saved them.
bool SavedRailState(const std::string &lines, double out[4]) {
    // Goes line by line and takes the first line that starts with the keyword after blanks. On a
    // blank line, start lands on or after end, so the line is passed over.
    std::size_t at = 0;
    while (at < lines.size()) {
        std::size_t end = lines.find('\n', at);
        if (end == std::string::npos) end = lines.size();
        std::size_t start = lines.find_first_not_of(" \t", at);
        if (start < end && lines.compare(start, 8, "CURSTATE") == 0) {
            const char *p = lines.c_str() + start + 8;
            for (int i = 0; i < 4; ++i) {
                char *next = nullptr;
                double v = std::strtod(p, &next);
                // Values read before the failure stay in out. With "CURSTATE 300 120 x" the caller
                // keeps target 300 and position 120, while the other two remain NaN, so it can
                // ignore the returned flag.
                if (next == p) return false;
                out[i] = v;
                p = next;
            }
            return true;
        }
        at = end + 1;
    }
    return false;
}

struct MobileTowerSource : TimelineRecorder::Source {
    Tracked vessel;
    // The previous row's position, from which the next row's speed is worked out; first tells that
    // there is no previous row yet.
    double lastPos = kNaN;
    bool first = true;

    // The parent's "TWR2" point along its z axis, where the main tower puts it.
    static bool PlacedPosition(hostsim::Host &host, const VESSEL &v, double &pos) {
        // Looks from both ends: the tower's own attachments to a parent lead to the parent vessel,
        // and the parent's points are then searched for the one that holds this tower. Only the
        // parent's point gives the place on the rails.
        for (DWORD i = 0, n = v.AttachmentCount(true); i < n; ++i) {
            ATTACHMENTHANDLE a = v.GetAttachmentHandle(true, i);
            OBJHANDLE parent = a ? v.GetAttachmentStatus(a) : nullptr;
            const VESSEL *p = parent ? host.Interface(parent) : nullptr;
            if (!p) continue;
            for (DWORD k = 0, m = p->AttachmentCount(false); k < m; ++k) {
                ATTACHMENTHANDLE b = p->GetAttachmentHandle(false, k);
                // The parent may carry other vessels on its other points, so the occupant's handle
                // has to match.
                if (!b || p->GetAttachmentStatus(b) != v.GetHandle()) continue;
                VECTOR3 at, dir, rot;
                p->GetAttachmentParams(b, at, dir, rot);
                pos = at.z;
                return true;
            }
        }
        // pos is left untouched here, so the saved position set by the caller stays in force.
        return false;
    }

    void Sample(hostsim::Host &host, double dt, std::vector<double> &row) override {
        const VESSEL *v = vessel.Interface(host);
        double saved[4] = {kNaN, kNaN, kNaN, kNaN};
        // The target and the saved speed are the module's own: only its save
        // tells them. Its lines alone, not the scenario's (every vessel's).
        if (v) SavedRailState(host.ModuleStateLines(v->GetHandle()), saved);
        double pos = saved[1];
        if (v) PlacedPosition(host, *v, pos);
        // The saved speed has two decimals; the change of position gives it
        // exactly, unless the tower was placed between the steps (a jump the
        // saved value does not follow) or set onto its target at rest.
        double speed = saved[3];
        // Needs two known positions and a positive time between them, which also keeps a second
        // sample at the same moment from dividing by zero.
        if (!first && dt > 0 && std::isfinite(lastPos) && std::isfinite(pos)) {
            // Being set onto the target can move the tower a little in a step that ends at rest;
            // the position change would then show a small speed instead of 0, and FindEvents would
            // see no arrival on that row.
            bool restingOnTarget = saved[3] == 0.0 && std::fabs(pos - saved[0]) < 1e-9;
            // Rounding to two decimals shifts a speed by at most 0.005, and the limit below adds a
            // little slack. A saved 0.33 against a measured 0.3333 differs by 0.0033, so 0.3333 is
            // used; a 50 m jump in 0.1 s measures 500 m/s and the saved speed stands. A NaN saved
            // speed fails both tests and stays NaN.
            double moved = (pos - lastPos) / dt;
            if (restingOnTarget) speed = 0.0;
            else if (std::fabs(moved - saved[3]) <= 0.0051) speed = moved;
        }
        row.push_back(v && host.AnimationCount(v->GetHandle()) > 0 ? v->GetAnimation(0) : kNaN);
        row.push_back(pos);
        row.push_back(saved[0]);
        row.push_back(speed);
        // Stored even when NaN, so that after a gap the next row falls back on the saved speed
        // rather than spreading the whole distance over one step.
        lastPos = pos;
        first = false;
    }
};

struct SunSource : TimelineRecorder::Source {
    Tracked vessel;
    void Sample(hostsim::Host &host, double, std::vector<double> &row) override {
        OBJHANDLE h = vessel.Handle(host);
        row.push_back(h ? host.SunElevationDeg(h) : kNaN);
    }
};

}  // namespace

// Cuts after the last slash of either kind; a path without one is returned whole.
std::string ClassName(const std::string &classPath) {
    std::size_t cut = classPath.find_last_of("\\/");
    return cut == std::string::npos ? classPath : classPath.substr(cut + 1);
}

// Each branch adds a source and its column names together, because Sample joins the values purely
// by order. The columns are fixed here: a tower created later gets none, and one deleted later
// gives NaN.
TimelineRecorder::TimelineRecorder(hostsim::Host &host) : host_(host) {
    host::trace::Pause untraced;
    data_.columns.push_back("t_s");
    std::string sunFrom;
    for (const std::string &name : host.VesselNames()) {
        nlohmann::json d = host.Describe(name);
        // A vessel name is free text; in a column name it must not split the
        // CSV line, and the file is UTF-8 as the plot that shows it needs.
        std::string column = pictures::ValidUtf8(name);
        for (char &c : column)
            if (c == ',' || c == '"' || c == '\n' || c == '\r') c = '_';
        std::string cls = ClassName(d.value("class", std::string()));
        if (cls == "ZelmarGRVKtower1") {
            auto s = std::make_unique<MainTowerSource>();
            // The source keeps the name as the host spells it, since it looks the vessel up by it;
            // only the column text is altered, so "Tower, A" is recorded under "Tower_ A".
            s->vessel.name = name;
            for (const char *c : {".platform1", ".platform2", ".platform3", ".lights_on"})
                data_.columns.push_back(column + c);
            sources_.push_back(std::move(s));
        } else if (cls == "ZelmarGRVKtower2") {
            auto s = std::make_unique<MobileTowerSource>();
            s->vessel.name = name;
            for (const char *c : {".platforms", ".rail_pos_m", ".rail_target_m", ".rail_speed_mps"})
                data_.columns.push_back(column + c);
            sources_.push_back(std::move(s));
        } else {
            continue;
        }
        // Reached for towers only, as other classes have left through continue, so this holds the
        // first tower found.
        if (sunFrom.empty()) sunFrom = name;
    }
    // With no tower the first vessel serves for the Sun's elevation; with no vessel at all the
    // table has just the time column.
    if (sunFrom.empty() && !host.VesselNames().empty()) sunFrom = host.VesselNames().front();
    if (!sunFrom.empty()) {
        auto s = std::make_unique<SunSource>();
        s->vessel.name = sunFrom;
        data_.columns.push_back("sun_elevation_deg");
        sources_.push_back(std::move(s));
    }
    lastTime_ = host.SimTime();
    // Has to come after the last source is added, or the first row would be narrower than the
    // header.
    Sample();
}

// Defined here because destroying the unique_ptrs needs the complete Source type, which the header
// only declares.
TimelineRecorder::~TimelineRecorder() = default;

void TimelineRecorder::Sample() {
    host::trace::Pause untraced;
    double t = host_.SimTime();
    // The first row has no predecessor, so its step is 0 and no source derives a rate from it.
    double dt = data_.rows.empty() ? 0.0 : t - lastTime_;
    std::vector<double> row{t};
    for (auto &s : sources_) s->Sample(host_, dt, row);
    data_.rows.push_back(std::move(row));
    lastTime_ = t;
}

// ---------------------------------------------------------------------------

std::vector<TimelineEvent> FindEvents(const Timeline &t) {
    // Speeds are compared by magnitude, so drives in both directions count. The tolerance absorbs
    // the rounding left by dividing a position change by the time step.
    constexpr double kCruise = 1.75, kApproach = 0.1, kTol = 1e-9;
    std::vector<TimelineEvent> events;
    auto number = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.4g", v);
        return std::string(text);
    };
    for (int speedCol : t.ColumnsEnding(".rail_speed_mps")) {
        // 15 is the length of ".rail_speed_mps"; what remains is the vessel's part of the name,
        // which leads to its position and target columns.
        std::string base = t.columns[speedCol].substr(0, t.columns[speedCol].size() - 15);
        int posCol = t.Column(base + ".rail_pos_m");
        int targetCol = t.Column(base + ".rail_target_m");
        // The stages of one move, passed in this order: slowing needs cruising, and approach needs
        // slowing. Each flag also stops its event from being repeated on later rows of the same
        // move.
        bool cruising = false, slowing = false, approach = false;
        for (std::size_t i = 1; i < t.rows.size(); ++i) {
            double s0 = t.rows[i - 1][speedCol], s = t.rows[i][speedCol];
            double pos = posCol >= 0 ? t.rows[i][posCol] : kNaN;
            double time = t.rows[i][0];
            // A gap in the speed skips the row but keeps the flags, so a move resumes where it
            // was.
            if (!std::isfinite(s) || !std::isfinite(s0)) continue;
            if (std::fabs(s0) < kTol && std::fabs(s) >= kTol) cruising = slowing = approach = false;  // a new move
            if (!cruising && std::fabs(std::fabs(s) - kCruise) < kTol) {
                cruising = true;
                events.push_back({time, t.columns[speedCol], "cruise " + number(kCruise) + " m/s", pos});
            } else if (cruising && !slowing && std::fabs(s) < kCruise - kTol && std::fabs(s) < std::fabs(s0)) {
                slowing = true;
                events.push_back({time, t.columns[speedCol], "slowing", pos});
            }
            // The approach speed near the target; a drive slowing to turn
            // round passes it far from any target.
            const double toTarget = targetCol >= 0 ? std::fabs(t.rows[i][targetCol] - pos) : 0.0;
            // Written as "not greater than" so that a NaN distance still passes; a missing target
            // column counts as distance 0.
            if (slowing && !approach && std::fabs(std::fabs(s) - kApproach) < kTol && !(toTarget > 5.0)) {
                approach = true;
                events.push_back({time, t.columns[speedCol], "approach " + number(kApproach) + " m/s", pos});
            }
            // At rest away from its target, or the speed's sign changed: the
            // drive turned round toward a new target; at rest on it: arrived.
            const double target = targetCol >= 0 ? t.rows[i][targetCol] : pos;
            const bool offTarget = std::isfinite(target) && std::isfinite(pos) && std::fabs(target - pos) > 1e-6;
            // A stop at 120 m with the target at 300 m is a turn, a stop at 300 m an arrival. The
            // product catches a reversal from 0.5 to -0.5 with no row at rest between; the flags
            // must be cleared here then, as the new-move test above never sees a zero speed.
            if ((std::fabs(s0) >= kTol && std::fabs(s) < kTol && offTarget) || s0 * s < 0) {
                events.push_back({time, t.columns[speedCol], "turned round", pos});
                cruising = slowing = approach = false;
            } else if (std::fabs(s0) >= kTol && std::fabs(s) < kTol) {
                events.push_back({time, t.columns[speedCol], "arrived at " + number(pos) + " m", pos});
                cruising = slowing = approach = false;
            }
        }
    }
    for (int c = 0; c < static_cast<int>(t.columns.size()); ++c) {
        const std::string &col = t.columns[c];
        // Matches the main tower's numbered platforms and the mobile tower's ".platforms" alike.
        if (col.find(".platform") == std::string::npos) continue;
        std::string label = col.substr(col.find('.') + 1);
        for (std::size_t i = 1; i < t.rows.size(); ++i) {
            double a = t.rows[i - 1][c], b = t.rows[i][c];
            if (!std::isfinite(a) || !std::isfinite(b) || a == b) continue;
            // Only the exact end states count: 0.98 to 1 gives "open", 0.4 to 0.5 nothing. Equal
            // neighbours were skipped above, so a platform resting at an end is reported once.
            if (b == 1.0) events.push_back({t.rows[i][0], col, label + " open", b});
            else if (b == 0.0) events.push_back({t.rows[i][0], col, label + " closed", b});
        }
    }
    for (int c : t.ColumnsEnding(".lights_on"))
        for (std::size_t i = 1; i < t.rows.size(); ++i) {
            double a = t.rows[i - 1][c], b = t.rows[i][c];
            // Any rise is "lights on" and any fall "lights off", even with some still lit: 4 to 2
            // gives "lights off" with the value 2.
            if (std::isfinite(a) && std::isfinite(b) && a != b)
                events.push_back({t.rows[i][0], t.columns[c], b > a ? "lights on" : "lights off", b});
        }
    // Events were gathered column by column, so they are put in time order here. The stable sort
    // keeps those of one moment in the order found: rails, then platforms, then lights.
    std::stable_sort(events.begin(), events.end(),
                     [](const TimelineEvent &x, const TimelineEvent &y) { return x.t < y.t; });
    return events;
}

}  // namespace pictures
