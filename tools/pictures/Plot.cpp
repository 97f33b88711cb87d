/*
 * Draws a timeline as stacked panels of curves with cairo, and delivers it as an Image, a PNG or
 * SVG file, or the boxes its words take up. The three public functions make a surface and pass a
 * context to Draw, which asks Panels for the series, units and axis ranges and then paints panel
 * after panel. Within a panel later strokes cover earlier ones, so the order is grid, event lines
 * and labels, curves, legend. Series name timeline columns by index, and column 0 of a row is its
 * time. Draw leaves cairo's errors to its callers.
 */
#include "Plot.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace pictures {

namespace {

struct Colour {
    double r, g, b;
};
const Colour kInk{0.15, 0.15, 0.18}, kGrid{0.88, 0.88, 0.9}, kEvent{0.55, 0.2, 0.2};
// Taken by a series' position in its panel, modulo the table's size, both for the curve and for
// its legend entry: a seventh series has the first one's colour again.
const Colour kSeries[] = {{0.12, 0.38, 0.72}, {0.85, 0.45, 0.1}, {0.2, 0.6, 0.3}, {0.6, 0.25, 0.65},
                          {0.55, 0.55, 0.1},  {0.1, 0.6, 0.65}};

// While values are gathered a range starts inverted (lo 1e300, hi -1e300), so lo > hi means that
// nothing was found.
struct Range {
    double lo, hi;
};

// Round steps: 1, 2 or 5 times a power of ten, about n of them over the range.
double NiceStep(double span, int n) {
    // For a span of 37 and n = 5, raw is 7.4 and p is 1; 1, 2 and 5 are too small, so the step is
    // 10. Rounding up means fewer steps than n rather than more.
    double raw = span / std::max(1, n);
    // Zero, negative, infinite and NaN spans end here, so the logarithm gets a positive finite
    // number.
    if (!(raw > 0) || !std::isfinite(raw)) return 1.0;
    double p = std::pow(10.0, std::floor(std::log10(raw)));
    if (!(p > 0)) return raw;  // below the smallest power of ten a double holds
    // Near the largest double m * p can overflow to infinity; Nice and Ticks both check for what
    // that step leads to.
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * p) return m * p;
    // Reached only when rounding in log10 or pow leaves raw above 10 * p.
    return 10 * p;
}

// A range with room on the axis: a single value, or values closer together
// than the doubles near them can tell apart (1e20 and 1e20 + 1e4), get a
// span around them that the axis can show.
Range Widened(Range r) {
    if (!std::isfinite(r.lo) || !std::isfinite(r.hi)) return {0, 1};
    // The narrowest span accepted as it is: a billionth of lo's size, with a floor of 1e-300 so
    // that a zero span never passes, even at 0.
    double least = std::max(1e-300, std::fabs(r.lo) * 1e-9);
    if (!(r.hi - r.lo >= least)) {
        // Halved before adding, so that two huge ends of one sign do not overflow. A constant 5
        // gives mid 5 and pad 5e-6, hence 4.999995 to 5.000005.
        double mid = r.lo / 2 + r.hi / 2, pad = std::max(least, std::fabs(mid) * 1e-6);
        if (!std::isfinite(mid - pad) || !std::isfinite(mid + pad)) return {0, 1};
        r = {mid - pad, mid + pad};
    }
    return r;
}

// Rounds the ends outwards to multiples of a round step: 3.2 to 41 has step 10 and becomes 0 to
// 50. If that overflows or collapses, the widened range is used unrounded; either way hi > lo,
// which Draw needs because it divides by the difference.
Range Nice(Range r) {
    r = Widened(r);
    double step = NiceStep(r.hi - r.lo, 5);
    Range nice{std::floor(r.lo / step) * step, std::ceil(r.hi / step) * step};
    return std::isfinite(nice.lo) && std::isfinite(nice.hi) && nice.hi > nice.lo ? nice : r;
}

// The ticks from lo to hi at multiples of step: at most kMaxTicks of them,
// each a value of its own. A step lost beside its values (1e20 + 1000) or
// too small for the range would otherwise never reach hi.
std::vector<double> Ticks(double lo, double hi, double step, bool fromLo = false) {
    constexpr int kMaxTicks = 100;
    std::vector<double> ticks;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(step > 0) || !std::isfinite(step) || hi < lo) return ticks;
    // With fromLo the ticks count from lo itself, so the axis' lower end is labelled; otherwise
    // they start at the first multiple of step at or above lo, as 10 for lo = 3 and step = 10.
    double first = fromLo ? lo : std::ceil(lo / step) * step;
    // The small allowance keeps a last tick that rounding would lose: 0.3 / 0.1 is
    // 2.9999999999999996 in doubles, and its plain floor would drop the tick at 0.3.
    double count = std::floor((hi - first) / step * (1 + 1e-9) + 1e-9);
    // Falls back to the two ends. count is negative when no multiple lies in the range (11 to 14
    // by 5 starts at 15), and written as !(count >= 0) the test also catches NaN. Because this
    // comes first, the conversion to int below stays under kMaxTicks.
    if (!std::isfinite(first) || !(count >= 0) || count >= kMaxTicks) {
        ticks.push_back(lo);
        if (hi > lo) ticks.push_back(hi);
        return ticks;
    }
    for (int i = 0; i <= static_cast<int>(count); ++i) {
        double v = first + i * step;
        // Where step is smaller than the gap between neighbouring doubles, the sum repeats the
        // last value; the repeat is skipped.
        if (ticks.empty() || v > ticks.back()) ticks.push_back(v);
    }
    return ticks;
}

std::string Num(double v) {
    char text[32];
    // Values within 1e-12 of zero are rounding left over from the tick sums; printing them as 0.0
    // also avoids "-0".
    std::snprintf(text, sizeof text, "%g", std::fabs(v) < 1e-12 ? 0.0 : v);
    return text;
}

void SetColour(cairo_t *cr, const Colour &c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// Text that is not UTF-8 would put the cairo context in an error state and
// lose the whole picture: every text is made valid first.
void Text(cairo_t *cr, double x, double y, const std::string &text, double ax = 0, double ay = 0) {
    const std::string s = ValidUtf8(text);
    // Measured with the context's current font and size, so callers set those before calling.
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    // ax and ay choose the point of the inked box that lands on (x, y): 0 is its left or top edge,
    // 0.5 the middle, 1 the right or bottom edge. Subtracting the bearings removes the distance
    // between cairo's text origin and the ink.
    cairo_move_to(cr, x - ax * e.width - e.x_bearing, y - ay * e.height - e.y_bearing);
    cairo_show_text(cr, s.c_str());
}

struct Series {
    // Index into the timeline's columns and equally into a row; Draw and DataRange use it without
    // a bounds check.
    int column;
    std::string label;
    bool right;   // on the right-hand axis
    bool dashed;
    bool steps;   // drawn as steps (counts)
};

struct Panel {
    std::string title, leftUnit, rightUnit;
    std::vector<Series> series;
    std::vector<std::string> eventColumns;  // events found in these columns are labelled here
    Range left{0, 1}, right{0, 1};
    bool hasRight = false;
    bool openClosed = false;  // the left axis is a platform position
};

// The span of the finite values on one of the panel's two axes, over its series together, so that
// curves sharing an axis share a scale. Without such a value it is 0 to 1.
Range DataRange(const Timeline &t, const Panel &p, bool right) {
    Range r{1e300, -1e300};
    for (const Series &s : p.series) {
        if (s.right != right) continue;
        for (const auto &row : t.rows) {
            double v = row[s.column];
            if (!std::isfinite(v)) continue;
            r.lo = std::min(r.lo, v);
            r.hi = std::max(r.hi, v);
        }
    }
    if (r.lo > r.hi) return {0, 1};
    return r;
}

// The name before the first dot. Without a dot find gives npos, and substr then returns the whole
// column name.
std::string Owner(const std::string &column) { return column.substr(0, column.find('.')); }

// Builds up to three panels, top to bottom in the order they are pushed; one whose columns are
// absent is left out. The axis ranges come last, since they depend on the finished list of series.
std::vector<Panel> Panels(const Timeline &t) {
    std::vector<Panel> panels;
    Panel rail;
    rail.title = "Mobile tower on the rails", rail.leftUnit = "position, target [m]", rail.rightUnit = "speed [m/s]";
    for (int c : t.ColumnsEnding(".rail_pos_m")) {
        std::string name = Owner(t.columns[c]);
        rail.series.push_back({c, name + " position", false, false, false});
        // A negative index stands for an absent column: its series is then left out while the
        // position is still drawn.
        int target = t.Column(name + ".rail_target_m"), speed = t.Column(name + ".rail_speed_mps");
        if (target >= 0) rail.series.push_back({target, name + " target", false, true, false});
        if (speed >= 0) {
            rail.series.push_back({speed, name + " speed", true, false, false});
            // Ties events to this panel: Draw labels an event only where its column's name is
            // listed.
            rail.eventColumns.push_back(t.columns[speed]);
            rail.hasRight = true;
        }
    }
    if (!rail.series.empty()) panels.push_back(rail);

    Panel platforms;
    platforms.title = "Platforms", platforms.leftUnit = "position (0 closed, 1 open)";
    platforms.openClosed = true;
    for (std::size_t c = 0; c < t.columns.size(); ++c)
        if (t.columns[c].find(".platform") != std::string::npos) {
            std::string col = t.columns[c];
            std::string part = col.substr(col.find('.') + 1);
            // "platform" has eight letters, so "A.platform2" is labelled "A platform 2", while
            // "A.platforms" becomes "A rig". The search for ".platform" ensures that part is at
            // least that long, so substr(8) cannot throw.
            std::string label = Owner(col) + (part == "platforms" ? " rig" : " platform " + part.substr(8));
            platforms.series.push_back({static_cast<int>(c), label, false, false, false});
            platforms.eventColumns.push_back(col);
        }
    if (!platforms.series.empty()) panels.push_back(platforms);

    Panel sun;
    sun.title = "Sun and floodlights", sun.leftUnit = "Sun's elevation [deg]", sun.rightUnit = "lights on";
    int elevation = t.Column("sun_elevation_deg");
    if (elevation >= 0) sun.series.push_back({elevation, "Sun's elevation", false, false, false});
    for (int c : t.ColumnsEnding(".lights_on")) {
        sun.series.push_back({c, Owner(t.columns[c]) + " lights on", true, false, true});
        sun.eventColumns.push_back(t.columns[c]);
        sun.hasRight = true;
    }
    if (!sun.series.empty()) panels.push_back(sun);

    for (Panel &p : panels) {
        // Platforms keep a fixed 0 to 1, so a platform that stays shut is drawn at the bottom and
        // not on an axis stretched around its single value.
        p.left = p.openClosed ? Range{0, 1} : Nice(DataRange(t, p, false));
        if (p.hasRight) {
            Range r = DataRange(t, p, true);
            // The right axis takes in 0 even when the data does not: speeds from 2 to 7 get an
            // axis from 0 to 8. Negative values still extend it downwards.
            p.right = Nice({std::min(0.0, r.lo), r.hi});
        }
        // Replaces the range just set: lights are counted, so the axis ends at a whole number, at
        // least 1 when none is on. The panel is recognised by its title, and Draw compares with
        // the same words as a literal; a new title has to be changed in both places.
        if (p.hasRight && p.title == sun.title) p.right = {0, std::max(1.0, std::ceil(DataRange(t, p, true).hi))};
    }
    return panels;
}

// Paints the whole picture and, if layout is given, records boxes worked out from the same
// coordinates as the drawing. The font size is state of the context: each group of texts sets its
// own before measuring or showing.
void Draw(cairo_t *cr, const Timeline &t, const PlotOptions &o, PlotLayout *layout = nullptr) {
    const double W = o.width, H = o.height;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    SetColour(cr, kInk);

    double top = 16;
    if (!o.title.empty()) {
        cairo_set_font_size(cr, 17);
        Text(cr, W / 2, top, o.title, 0.5, 0);
        top += 30;
    }
    // Returns before a panel is added, so the layout of an empty timeline has no panels.
    if (t.rows.empty()) {
        cairo_set_font_size(cr, 14);
        Text(cr, W / 2, H / 2, "no rows recorded", 0.5, 0.5);
        return;
    }
    // The time axis spans the rows' finite times (a row of another time is left out).
    Range time{1e300, -1e300};
    for (const auto &row : t.rows)
        if (std::isfinite(row[0])) time = {std::min(time.lo, row[0]), std::max(time.hi, row[0])};
    // Widening a single moment keeps X below from dividing by zero.
    time = time.lo > time.hi ? Range{0, 1} : Widened(time);
    const double left = 86, right = W - 86, bottom = H - 48;
    std::vector<Panel> panels = Panels(t);
    const double gap = 50;
    // Each panel has a gap above it for its title and legend and for the time labels of the panel
    // before. At height 900 without a title, three panels get (852 - 16 - 150) / 3, about 229
    // pixels each, and the last one ends exactly at bottom.
    const double panelH = (bottom - top - gap * panels.size()) / std::max<std::size_t>(1, panels.size());
    auto X = [&](double v) { return left + (v - time.lo) / (time.hi - time.lo) * (right - left); };
    const double tStep = NiceStep(time.hi - time.lo, 10);
    std::vector<TimelineEvent> events = FindEvents(t);

    for (std::size_t pi = 0; pi < panels.size(); ++pi) {
        const Panel &p = panels[pi];
        const double y0 = top + gap + pi * (panelH + gap), y1 = y0 + panelH;
        // Cairo's y grows downwards, so r.lo falls on y1, the frame's lower edge, and r.hi on y0.
        auto Y = [&](Range r, double v) { return y1 - (v - r.lo) / (r.hi - r.lo) * (y1 - y0); };

        // Frame, grid, axes.
        cairo_set_line_width(cr, 1);
        SetColour(cr, kGrid);
        const std::vector<double> timeTicks = Ticks(time.lo, time.hi, tStep);
        for (double v : timeTicks) {
            cairo_move_to(cr, X(v), y0);
            cairo_line_to(cr, X(v), y1);
        }
        // The platform axis gets ticks at 0, 0.25, 0.5, 0.75 and 1.
        double lStep = p.openClosed ? 0.25 : NiceStep(p.left.hi - p.left.lo, 5);
        const std::vector<double> leftTicks = Ticks(p.left.lo, p.left.hi, lStep, true);
        for (double v : leftTicks) {
            cairo_move_to(cr, left, Y(p.left, v));
            cairo_line_to(cr, right, Y(p.left, v));
        }
        cairo_stroke(cr);
        SetColour(cr, kInk);
        cairo_rectangle(cr, left, y0, right - left, y1 - y0);
        cairo_stroke(cr);
        cairo_set_font_size(cr, 11);
        for (double v : leftTicks) Text(cr, left - 6, Y(p.left, v), Num(v), 1, 0.5);
        if (p.hasRight) {
            double rStep = NiceStep(p.right.hi - p.right.lo, 5);
            // No fractions of a light: an axis from 0 to 2 would otherwise be stepped by 0.5.
            if (p.title == "Sun and floodlights") rStep = std::max(1.0, rStep);
            for (double v : Ticks(p.right.lo, p.right.hi, rStep, true)) Text(cr, right + 6, Y(p.right, v), Num(v), 0, 0.5);
        }
        // The origin is moved to the middle of the axis before turning, so the text centred on (0,
        // 0) is centred along the panel; restore undoes both for what follows.
        cairo_save(cr);
        cairo_translate(cr, 18, (y0 + y1) / 2);
        cairo_rotate(cr, -M_PI / 2);
        Text(cr, 0, 0, p.leftUnit, 0.5, 0.5);
        cairo_restore(cr);
        if (p.hasRight) {
            cairo_save(cr);
            cairo_translate(cr, W - 16, (y0 + y1) / 2);
            cairo_rotate(cr, M_PI / 2);
            Text(cr, 0, 0, p.rightUnit, 0.5, 0.5);
            cairo_restore(cr);
        }
        cairo_set_font_size(cr, 13);
        Text(cr, left, y0 - 12, p.title, 0, 0.5);
        PlotLayout::Panel *laid = nullptr;
        if (layout) {
            layout->panels.emplace_back();
            // Points into the vector, so it holds only until the next panel is added; it is
            // fetched anew for each panel.
            laid = &layout->panels.back();
            laid->frame = {left, y0, right, y1, p.title};
            cairo_text_extents_t te;
            cairo_text_extents(cr, ValidUtf8(p.title).c_str(), &te);
            laid->title = {left + te.x_bearing, y0 - 12 - te.height / 2, left + te.x_advance, y0 - 12 + te.height / 2,
                           p.title};
        }

        // Events: a line across the panel; the label in the panel of its column.
        // Events closer than a pixel share their line, and labels closer than
        // a few pixels (all unreadable) show the first: what is drawn stays
        // bounded by the plot's width, however many events there are.
        cairo_save(cr);
        cairo_rectangle(cr, left, y0, right - left, y1 - y0);
        cairo_clip(cr);
        double lastLine = -1e300;
        for (const TimelineEvent &e : events) {
            // Half a pixel is the limit in fact; an event whose place is not finite gets no line.
            if (!std::isfinite(X(e.t)) || std::fabs(X(e.t) - lastLine) < 0.5) continue;
            lastLine = X(e.t);
            SetColour(cr, kEvent);
            cairo_set_line_width(cr, 0.8);
            const double dash[] = {3, 3};
            cairo_set_dash(cr, dash, 2, 0);
            cairo_move_to(cr, X(e.t), y0);
            cairo_line_to(cr, X(e.t), y1);
            cairo_stroke(cr);
            cairo_set_dash(cr, nullptr, 0, 0);
        }
        cairo_restore(cr);
        cairo_set_font_size(cr, 10);
        double lastLabel = -1e300;
        for (const TimelineEvent &e : events) {
            // An event's line crosses all the panels, but its words appear only in a panel that
            // lists its column.
            if (std::find(p.eventColumns.begin(), p.eventColumns.end(), e.column) == p.eventColumns.end()) continue;
            // A label is about 11 px across (the text runs down): nearer ones
            // would pile up, and the line alone marks the moment.
            if (!std::isfinite(X(e.t)) || X(e.t) - lastLabel < 12) continue;
            lastLabel = X(e.t);
            char when[32];
            std::snprintf(when, sizeof when, "%.1f s", e.t);
            std::string label = e.what + ", " + when;
            if (e.column.find(".rail_") != std::string::npos) {
                char at[32];
                std::snprintf(at, sizeof at, " at %.1f m", e.value);
                // A rail event also shows its value: a what of "left" with value 12.34 at 90 s
                // reads "left at 12.3 m, 90.0 s". One whose text begins with "arrived" keeps the
                // time alone. snprintf cuts numbers too long for the buffers.
                if (e.what.rfind("arrived", 0) != 0) label = e.what + at + ", " + when;
            }
            cairo_save(cr);
            cairo_translate(cr, X(e.t) + 2, y0 + 4);
            cairo_rotate(cr, M_PI / 2);
            cairo_text_extents_t te;
            cairo_text_extents(cr, ValidUtf8(label).c_str(), &te);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
            // After the turn, x runs down the picture and y to the left, so this negative y puts
            // the white ground to the right of the event's line. It is filled before the text,
            // which would otherwise be veiled.
            cairo_rectangle(cr, -1, -te.height - 3, te.x_advance + 2, te.height + 3);
            cairo_fill(cr);
            // Turned a quarter right: the label's run goes down the picture.
            if (laid)
                laid->eventLabels.push_back(
                    {X(e.t) + 2, y0 + 4 - 1, X(e.t) + 2 + te.height + 3, y0 + 4 + te.x_advance + 1, label});
            SetColour(cr, kEvent);
            Text(cr, 0, -1, label, 0, 1);
            cairo_restore(cr);
        }

        // The series, clipped to the panel (a line on its edge still shows).
        cairo_save(cr);
        cairo_rectangle(cr, left, y0 - 2, right - left, y1 - y0 + 4);
        cairo_clip(cr);
        double legendX = right;
        for (std::size_t si = 0; si < p.series.size(); ++si) {
            const Series &s = p.series[si];
            const Colour &c = kSeries[si % (sizeof kSeries / sizeof kSeries[0])];
            Range r = s.right ? p.right : p.left;
            SetColour(cr, c);
            cairo_set_line_width(cr, s.dashed ? 1.2 : 1.8);
            const double dash[] = {6, 4};
            // A dash count of 0 makes the line solid, whatever the array holds.
            cairo_set_dash(cr, dash, s.dashed ? 2 : 0, 0);
            // False while the next point has to begin a new stretch of line, at the start and
            // after a gap.
            bool pen = false;
            double lastY = 0;
            // Rows closer than a pixel add nothing to the line.
            double lastX = -1e300;
            for (std::size_t i = 0; i < t.rows.size(); ++i) {
                double v = t.rows[i][s.column];
                if (!std::isfinite(v)) {
                    // A value that is not finite breaks the curve; the neighbours on either side
                    // are not joined across it.
                    pen = false;
                    continue;
                }
                double x = X(t.rows[i][0]), y = Y(r, v);
                bool last = i + 1 == t.rows.size();
                // A row is skipped only if both x and y are within half a pixel of the last point
                // drawn, so a sudden jump is kept. The last row is exempt, so that the curve
                // reaches its end.
                if (pen && x - lastX < 0.5 && !last && std::fabs(y - lastY) < 0.5) continue;
                if (!pen) cairo_move_to(cr, x, y);
                else if (s.steps) {
                    // Holds the old value up to the new time and then goes straight up or down, as
                    // a count does not pass through the values between.
                    cairo_line_to(cr, x, lastY);
                    cairo_line_to(cr, x, y);
                } else cairo_line_to(cr, x, y);
                pen = true;
                lastX = x;
                lastY = y;
            }
            cairo_stroke(cr);
            cairo_set_dash(cr, nullptr, 0, 0);
        }
        cairo_restore(cr);
        // Legend on the title line, from the right, as far as the title
        // leaves room; what does not fit goes on rows inside the panel's
        // top right corner, on a white ground, so that it covers neither the
        // title nor runs out of the picture on the left.
        cairo_set_font_size(cr, 13);
        cairo_text_extents_t titleExtents;
        cairo_text_extents(cr, ValidUtf8(p.title).c_str(), &titleExtents);
        const double titleEnd = left + titleExtents.x_advance + 24;
        cairo_set_font_size(cr, 11);
        int legendRow = 0;
        // The legend grows leftwards, so going from the last series to the first leaves a row
        // reading in series order.
        for (std::size_t si = p.series.size(); si-- > 0;) {
            const Series &s = p.series[si];
            const Colour &c = kSeries[si % (sizeof kSeries / sizeof kSeries[0])];
            std::string label = s.label + (s.right ? " (right axis)" : "");
            cairo_text_extents_t e;
            cairo_text_extents(cr, ValidUtf8(label).c_str(), &e);
            const double rowStart = legendRow == 0 ? titleEnd : left + 8;
            // An entry takes its text plus 26 pixels: a 20 pixel line sample and a gap of 6.
            // legendX equals right only for the very first entry, which therefore stays on the
            // title line however wide it is.
            if (legendX - e.x_advance - 26 < rowStart && legendX < right) {
                ++legendRow;
                legendX = right - 6;
            }
            // Rows inside the panel are 15 pixels apart, the first centred at y0 + 11 and the
            // second at y0 + 26; their white grounds, 15 high, meet without a seam.
            double legendY = legendRow == 0 ? y0 - 12 : y0 + 2 + 15 * legendRow - 6;
            if (legendRow > 0) {
                cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
                cairo_rectangle(cr, legendX - e.x_advance - 30, legendY - 7.5, e.x_advance + 34, 15);
                cairo_fill(cr);
            }
            SetColour(cr, c);
            cairo_set_line_width(cr, s.dashed ? 1.2 : 1.8);
            const double dash[] = {6, 4};
            cairo_set_dash(cr, dash, s.dashed ? 2 : 0, 0);
            cairo_move_to(cr, legendX - e.x_advance - 26, legendY);
            cairo_line_to(cr, legendX - e.x_advance - 6, legendY);
            cairo_stroke(cr);
            cairo_set_dash(cr, nullptr, 0, 0);
            SetColour(cr, kInk);
            Text(cr, legendX, legendY, label, 1, 0.5);
            // The boxes are recorded in drawing order, so the last series comes first in the
            // layout.
            if (laid)
                laid->legend.push_back({legendX - e.x_advance - 26, legendY - e.height / 2, legendX,
                                        legendY + e.height / 2, label});
            // The 26 pixels in front of the text, and 14 between entries.
            legendX -= e.x_advance + 40;
        }

        // Time axis under every panel.
        SetColour(cr, kInk);
        cairo_set_font_size(cr, 11);
        for (double v : timeTicks) Text(cr, X(v), y1 + 4, Num(v), 0.5, 0);
    }
    cairo_set_font_size(cr, 12);
    Text(cr, (left + right) / 2, H - 14, "simulation time [s]", 0.5, 0.5);
}

// One deleter with two overloads, so the same type serves the unique_ptr of a context and that of
// a surface.
struct CairoDeleter {
    void operator()(cairo_t *cr) const { cairo_destroy(cr); }
    void operator()(cairo_surface_t *s) const { cairo_surface_destroy(s); }
};

}  // namespace

Image PlotImage(const Timeline &timeline, const PlotOptions &options) {
    std::unique_ptr<cairo_surface_t, CairoDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, options.width, options.height));
    // Declared after the surface and so destroyed before it.
    std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(surface.get()));
    Draw(cr.get(), timeline, options);
    // A cairo context keeps its first error and ignores later calls, and one made on a failed
    // surface starts out in error. This single check therefore covers making the surface as well
    // as drawing.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) throw PictureError("cannot draw the plot");
    return FromSurface(surface.get());
}

// Draws the whole plot on a surface of PlotImage's size and format and discards the pixels: the
// boxes depend on text measured by cairo, which needs a live context.
PlotLayout LayoutOfPlot(const Timeline &timeline, const PlotOptions &options) {
    std::unique_ptr<cairo_surface_t, CairoDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, options.width, options.height));
    std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(surface.get()));
    PlotLayout layout;
    Draw(cr.get(), timeline, options, &layout);
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) throw PictureError("cannot draw the plot");
    return layout;
}

void WritePlot(const Timeline &timeline, const std::string &path, bool svg, const PlotOptions &options) {
    if (!svg) {
        WritePng(PlotImage(timeline, options), path);
        return;
    }
    std::unique_ptr<cairo_surface_t, CairoDeleter> surface(
        cairo_svg_surface_create(path.c_str(), options.width, options.height));
    // Tested before drawing, so a surface that could not be made is reported with its path.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw PictureError(path + ": cannot be written: " + cairo_status_to_string(cairo_surface_status(surface.get())));
    {
        // The inner block releases the context before the surface is finished.
        std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(surface.get()));
        Draw(cr.get(), timeline, options);
    }
    // Finishing writes out what is still pending, so a failed write may show only in the status
    // read after it.
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw PictureError(path + ": cannot be written: " + cairo_status_to_string(cairo_surface_status(surface.get())));
}

}  // namespace pictures
