// Timelines of a run: chosen values of the towers recorded after every step,
// kept as a table, written and read as CSV, and the notable moments in them.
//
// Columns (one group per tower of each class present when recording starts;
// NAME is the vessel's name with any ',', '"' or line break made '_'):
//   t_s                          simulation time [s]
//   NAME.platform1 .. platform3  main tower platforms: animation states, 0 closed .. 1 open
//   NAME.lights_on               main tower floodlights switched on (count)
//   NAME.platforms               mobile tower platform rig: animation state
//   NAME.rail_pos_m              mobile tower place on the rails [m]: its parent's "TWR2"
//                                point, as the main tower sets it (the saved state's
//                                value when it hangs from nothing)
//   NAME.rail_target_m           the station it drives to [m], from its saved state
//   NAME.rail_speed_mps          its speed [m/s]: the position's change over the step,
//                                where it agrees with the saved state's speed (two
//                                decimals); the saved speed where the tower was placed
//                                between steps; 0 on a step that ends at rest on the
//                                target (the drive sets the tower there)
//   sun_elevation_deg            the Sun's elevation seen from the first tower [deg]
#ifndef ZELMAR_PICTURES_TIMELINE_H
#define ZELMAR_PICTURES_TIMELINE_H

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace hostsim {
class Host;
}

namespace pictures {

struct Timeline {
    std::vector<std::string> columns;        // columns[0] is "t_s"
    std::vector<std::vector<double>> rows;   // one value per column

    // Index of the column, or -1.
    int Column(const std::string &name) const;
    // The columns whose names end with suffix (e.g. ".rail_pos_m").
    std::vector<int> ColumnsEnding(const std::string &suffix) const;
};

// CSV: the header line, then one line per row; numbers in the shortest form
// that reads back to the same double. Throws std::runtime_error when a file
// cannot be read or a line is not a row of numbers of the header's width.
void WriteCsv(const Timeline &timeline, std::ostream &out);
Timeline ReadCsv(std::istream &in, const std::string &name);
Timeline ReadCsvFile(const std::string &path);

// A vessel's class without its folders: "Zelmar\ZelmarGRVKtower1" -> "ZelmarGRVKtower1".
std::string ClassName(const std::string &classPath);

// Records the columns above from a running host.
class TimelineRecorder {
public:
    // Chooses the columns from the vessels there are now and takes the first row.
    explicit TimelineRecorder(hostsim::Host &host);
    ~TimelineRecorder();
    // Takes a row for the host's current time (call after each step).
    void Sample();
    const Timeline &Data() const { return data_; }

    // Where a group of columns takes its values from.
    struct Source;

private:
    hostsim::Host &host_;
    std::vector<std::unique_ptr<Source>> sources_;
    Timeline data_;
    double lastTime_ = 0.0;
};

// A moment worth marking on a plot.
struct TimelineEvent {
    double t;
    std::string column;  // the column it was found in
    std::string what;    // "cruise 1.75 m/s", "arrived at 300 m", "platform1 open", "lights on"
    double value;        // the column's value then
};

// Found row by row: for each rail, the speed first reaching the cruise speed
// (1.75 m/s) on a move, the first step slower than it after cruising, the
// first reaching the approach speed (0.1 m/s) and the arrival (moving, then at
// rest on the target); each platform reaching 0 or 1 from between; the lights
// count changing.
std::vector<TimelineEvent> FindEvents(const Timeline &timeline);

}  // namespace pictures

#endif
