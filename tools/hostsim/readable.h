// The readable text forms of hostsim's listings, beside their JSON (which
// stays as it is, for scripts): what a person reads of a vessel, its pose,
// a dialog or an editor page, a key press, the editor, the HUD. Numbers are
// rounded for people. Each form is one block of lines, ending in a newline.
#ifndef ZELMAR_HOSTSIM_READABLE_H
#define ZELMAR_HOSTSIM_READABLE_H

#include "words.h"

#include <nlohmann/json.hpp>

#include <string>

namespace hostsim {

// `print`: a vessel as the host sees it (Host::Describe); words name its
// animations when the class has a description.
std::string ReadableVessel(const nlohmann::json &vessel, const ClassWords *words);
// `pose`: the animated mesh groups (Host::Pose).
std::string ReadablePose(const nlohmann::json &pose, const ClassWords *words);
// `dialog`, `click`, `close`, and `page`, `show`, `type`, `spin`: the
// controls grouped by the group boxes that hold them, each with its id,
// text, state and position (dialog units). Controls may carry "x", "y",
// "cx", "cy"; without them nothing is grouped.
std::string ReadableDialog(const nlohmann::json &listing);
// After a click, typing or an arrow: the controls whose text or check
// changed from one listing to the next, and the beeps; "" when nothing did.
std::string ReadableChanges(const nlohmann::json &before, const nlohmann::json &after);
// `key`: who took the key.
std::string ReadableKey(const nlohmann::json &key);
// `editor`: the pages and buttons the editor module added.
std::string ReadableEditor(const nlohmann::json &editor);
// `hud`: what was drawn.
std::string ReadableHud(const nlohmann::json &hud);

// Degrees, metres, states: a number with a fixed count of decimals, "-0" shown as "0".
std::string Rounded(double v, int decimals);

}  // namespace hostsim

#endif
