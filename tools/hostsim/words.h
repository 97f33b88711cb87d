// How hostsim speaks of the vessels of one class: the add-on's own names for
// its animations, lights, attachment points and the stations along a rail,
// its scenario lines, its control dialog and its editor pages.
//
// A class describes itself in a file beside its class file, named like it
// with ".describe" in place of ".cfg" (Config/Vessels/Zelmar/ZelmarGRVKtower1.describe).
// One item a line, "KEY = VALUE"; ';' and '#' start comments:
//
//   name = main tower                      what the vessel is
//   animation 0 = platform 1               "platform 1 open" / "closed"
//   lights 6 = floodlights                 "floodlights on" when all 6 switch,
//                                          "floodlights 2, 4 on" (from 1)
//   attachment TWR2 = mobile tower         what hangs at the point
//   station TWR2 300 = launch position     a stop of the point along its rail
//   state PLATFORM1 = platform 1: platform a scenario line, and its kind:
//                                          platform (state position [rate]),
//                                          metres, switch, rail (target
//                                          position reported speed)
//   dialog = 166                           the control dialog's template
//   page Main tower = 174                  an editor page and its template
//
// A class without a description keeps the host's generic words.
#ifndef ZELMAR_HOSTSIM_WORDS_H
#define ZELMAR_HOSTSIM_WORDS_H

#include "watch.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hostsim {

struct ClassWords {
    struct Station {
        double at;  // metres along the rail (the point's z)
        std::string name;
    };
    struct State {
        std::string keyword;  // as in the scenario, "PLATFORM1"
        std::string label;    // "platform 1"
        std::string kind;     // platform, metres, switch, rail
    };
    struct Page {
        std::string label;
        int templateId;
    };
    std::string name;
    std::map<int, std::string> animations;
    std::string lights;
    int lightCount = 0;  // all of them switching together is "<lights> on"
    std::map<std::string, std::string> attachments;
    std::map<std::string, std::vector<Station>> stations;  // by attachment id, in file order
    std::vector<State> states;                             // in file order
    int dialog = 0;                                        // 0: none
    std::vector<Page> pages;

    // The station at `at` metres (within 0.01 m) of the point, or null.
    const Station *StationAt(const std::string &point, double at) const;
    // "launch position (300 m)", or "150.3 m" between stations.
    std::string RailPlace(const std::string &point, double at) const;
};

// Parses a description. Throws std::runtime_error("LINE: fault") for a line
// it cannot read.
ClassWords ParseClassWords(const std::string &text);

// The description file of a class file ("X.cfg" -> "X.describe").
std::string DescriptionPathOf(const std::string &classFile);

// The event's text in the class's words, or the host's words (event.what)
// when words is null or names nothing the event is about.
std::string Reword(const Event &event, const ClassWords *words);

// "(0, 0, 300)" as the watch writes a place: three numbers.
bool ParsePlace(const std::string &text, double out[3]);

// A state line's values in words: "opening, 45 %", "6.0 m", "on",
// "at 150.3 m, moving to launch position (300 m) at 1.75 m/s".
// point: the attachment point whose stations name a rail's places.
std::string StateInWords(const ClassWords &words, const ClassWords::State &state, const std::string &values);

// Degrees, metres, states: a number with a fixed count of decimals, "-0" shown as "0".
std::string Rounded(double v, int decimals);

}  // namespace hostsim

#endif
