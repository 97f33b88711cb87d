// The user's commands: keys, the vessels' control dialogs, the HUD, the MFDs
// and the scenario editor. Each prints one JSON line (see docs/ui.md).
#include "picture_outputs.h"
#include "readable.h"
#include "registry.h"
#include "session.h"

#include "ui/HostUi.h"
#include "win32/Window.h"

#include <cctype>
#include <iostream>
#include <ostream>

namespace hostsim {

namespace {

using nlohmann::json;

// Serves ParseHud, which tells a leading vessel name from a width by whether the first word parses
// as a whole number.
bool IsInteger(const std::string &s) { return ParseInteger(s).has_value(); }

// Exactly six digits and no leading sign or prefix, so ParseHud can hand the word to std::stoul
// without it throwing or overflowing.
bool IsColour(const std::string &s) {
    if (s.size() != 6) return false;
    // The cast is needed because isxdigit is undefined for a negative char, which a byte above 127
    // becomes where char is signed.
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Runs the real parser just to see whether it throws, so the check and the key command cannot
// disagree about what a combination is. The exception's text becomes the fault; nullopt means the
// combination is accepted.
std::optional<std::string> CheckCombo(const std::string &combo) {
    try {
        hostui::ParseCombo(combo);
    } catch (const std::exception &e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// The bounds take a 16-bit id written either signed or unsigned, so -1 and 65535 both pass while
// 65536 and "abc" are refused. The click handler dereferences ParseInteger and casts to int
// without a test of its own, and relies on this check having passed.
std::optional<std::string> CheckId(const std::string &id) {
    auto n = ParseInteger(id);
    if (!n || *n < -32768 || *n > 65535) return "ID must be a control id (a whole number), not '" + id + "'";
    return std::nullopt;
}

// hud [NAME] W H [RRGGBB]: a first word that is a number is the width.
struct HudArgs {
    // Empty stands for the focus vessel.
    std::string vessel;
    int width = 0, height = 0;
    COLORREF color = RGB(0, 255, 0);
    // Cleared by --no-dc.
    bool deviceContext = true;
};

// Used twice for each hud command: once by the check, for the fault text, and once by the handler,
// for the values. The words come by value because the option is popped off the end. For example
// "PB 800 600 FF8000 --no-dc" gives vessel PB, 800 by 600, orange text and no device context. On a
// fault *fault is set and nullopt returned; otherwise *fault is left alone.
std::optional<HudArgs> ParseHud(std::vector<std::string> args, std::string *fault) {
    HudArgs h;
    // Recognised only as the last word; anywhere else it counts as an ordinary argument. Taking it
    // off first lets the count below deal with name, size and colour alone.
    if (!args.empty() && args.back() == "--no-dc") {
        h.deviceContext = false;
        args.pop_back();
    }
    std::size_t i = 0;
    // From here i is the index of the width: 1 after a name, 0 without one. A vessel whose name is
    // itself a whole number can't be given here, since it is read as the width.
    if (!args.empty() && !IsInteger(args[0])) h.vessel = args[i++];
    // i never exceeds args.size(), so the unsigned subtraction can't wrap around. Two words left
    // are the size, three the size and a colour.
    if (args.size() - i < 2 || args.size() - i > 3) {
        *fault = "usage: hud [NAME] W H [RRGGBB] [--no-dc]";
        return std::nullopt;
    }
    auto w = ParseInteger(args[i]), hh = ParseInteger(args[i + 1]);
    // The upper bound also keeps both values well inside int for the casts below.
    if (!w || !hh || *w <= 0 || *hh <= 0 || *w > 100000 || *hh > 100000) {
        *fault = "W and H must be whole numbers of pixels above 0";
        return std::nullopt;
    }
    h.width = static_cast<int>(*w);
    h.height = static_cast<int>(*hh);
    // Without a third word the default green of HudArgs stands.
    if (args.size() - i == 3) {
        const std::string &c = args[i + 2];
        if (!IsColour(c)) {
            *fault = "the colour is six hexadecimal digits RRGGBB, not '" + c + "'";
            return std::nullopt;
        }
        // The text has red first, but a COLORREF keeps red in its lowest byte, so the parts are
        // taken out and put together again by RGB. FF8000 gives red 255, green 128, blue 0.
        unsigned long rgb = std::stoul(c, nullptr, 16);
        h.color = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
    return h;
}

// The newline is added here, so each JSON result ends its own line.
void Print(Session &s, const json &j) { s.out() << JsonLine(j) << "\n"; }

// The listing with each control's place in the window (dialog units), which
// the readable form groups by.
json WithPlaces(json listing, const json &places) {
    // With no controls there is nothing to place, and the listing goes back as it came.
    if (!listing.contains("controls")) return listing;
    // Refers into this function's own copy of the listing, so the caller's listing keeps its plain
    // form.
    json &controls = listing["controls"];
    // Controls and places are paired by index alone. If the counts differ, a place could land on
    // the wrong control, so the listing goes back without places.
    if (controls.size() != places.size()) return listing;
    for (size_t i = 0; i < controls.size(); ++i)
        for (const char *k : {"x", "y", "cx", "cy"}) controls[i][k] = places[i][k];
    return listing;
}

// A dialog listing (`dialog`, `click NAME ID`, `close`) in the chosen form.
void PrintDialog(Session &s, const std::string &vessel, const json &listing) {
    // The JSON form is the bare listing; places are added for the readable form alone.
    if (!s.Readable()) return Print(s, listing);
    // A listing that doesn't say whether it is open counts as closed.
    if (!listing.value("open", false)) {
        s.out() << vessel << ": no dialog open\n";
        return;
    }
    // The places are read from the dialog now, not when the listing was made, so nothing should
    // change the dialog between the two.
    s.out() << ReadableDialog(WithPlaces(listing, hostui::DialogPlaces(vessel)));
}

// Declared ahead because ClickLine uses it before its definition.
std::string ControlText(const json &listing, int id);

// "clicked [Move] (1025) in "Pad39A controls"" for the readable form.
std::string ClickLine(const json &before, int id, const std::string &where) {
    // Looked up in the listing from before the click, because the click may change the control's
    // text or close the dialog.
    std::string text = ControlText(before, id);
    // A control without text is named by its id alone: "clicked (1025) in ...".
    return "clicked " + (text.empty() ? std::string() : "[" + text + "] ") + "(" + std::to_string(id) + ") in " +
           where + "\n";
}

// A page listing (`page`, `show`, `click ID`, `type`, `spin`) in the chosen form.
void PrintPage(Session &s, const json &listing) {
    if (!s.Readable()) return Print(s, listing);
    // Takes no vessel name, unlike PrintDialog, since the page commands work on whichever editor
    // page is open.
    s.out() << ReadableDialog(WithPlaces(listing, hostui::PagePlaces()));
}

// The vessel a key goes to ("" the focus vessel) takes no keys when it has
// no module interface of a kind that has the key callback.
std::string KeyTarget(Session &s, const std::string &named) {
    // The result can still be empty, when no name is given and no vessel has the focus; the key
    // command tests for that before it looks the vessel up.
    return named.empty() ? s.host().FocusName() : named;
}

// The text of control id in a dialog or page listing ("" if none).
std::string ControlText(const json &listing, int id) {
    // The first control with the id wins, and a listing without controls yields "". A control that
    // lists no id is treated as having id 0.
    for (const json &c : listing.value("controls", json::array()))
        if (c.value("id", 0) == id) return c.value("text", std::string());
    return std::string();
}

// The user's actions appear in the summary beside what they caused.
void NoteClick(Session &s, const std::string &vessel, const json &before, int id, const std::string &where) {
    // Has to be given the listing from before the click, for the same reason as ClickLine. Unlike
    // that line, the note is written in both output forms.
    std::string text = ControlText(before, id);
    s.Note(vessel, "clicked " + (text.empty() ? std::string() : "\"" + text + "\" ") + "(" + std::to_string(id) +
                       ") in " + where);
}

// Each entry gives name, parameters, help text and handler, and some add a check of the words, a
// usage line and a function naming the picture file. Several handlers dereference parsed values
// without testing them, so a change to a check must be matched in its handler.
const Registration kCommands[] = {
    Registration{{"key",
                  {Param::Word("NAME_OR_COMBO"), Param::Word("COMBO").Optional()},
                  "key [NAME] COMBO: presses and releases a key combination (e.g. ctrl+space, rctrl+space, "
                  "ctrl+shift+space, space) for the vessel (default: the focus vessel); prints what each "
                  "event returned.",
                  [](Session &s, const Invocation &c) {
                      // With two words the first is the vessel and the second the combination; a
                      // single word is the combination, and the key goes to the focus vessel.
                      bool named = c.Has(1);
                      const std::string &combo = named ? c.Arg(1) : c.Arg(0);
                      std::string target = KeyTarget(s, named ? c.Arg(0) : "");
                      // An empty target is never looked up, so "no focus" and "vessel takes no
                      // keys" stay distinct in the warning.
                      OBJHANDLE h = target.empty() ? nullptr : s.Vessel(target);
                      VESSEL *v = h ? s.host().Interface(h) : nullptr;
                      // Covers no focus vessel, no handle, no interface and an interface of
                      // version 0. None of them is an error: the command warns and still prints a
                      // result.
                      if (!v || v->Version() < 1) {
                          // As in the simulator: a key that no vessel takes does nothing.
                          std::string who = target.empty() ? "no vessel has the focus"
                                                           : "vessel '" + target + "' takes no keys";
                          // Goes to standard error, apart from the result, so a reader of the JSON
                          // lines doesn't meet it among them.
                          std::cerr << "hostsim: " << c.Where() << ": warning: key " << combo << ": " << who
                                    << "; nothing happened\n";
                          // Stands in for the result of hostui::Key, with an empty event list. The
                          // vessel is null, not "", when nothing has the focus.
                          json r = {{"vessel", target.empty() ? json(nullptr) : json(target)},
                                    {"combo", combo},
                                    {"events", json::array()},
                                    {"taken", false}};
                          if (s.Readable()) s.out() << ReadableKey(r);
                          else Print(s, r);
                          return;
                      }
                      // Passes the name as typed, or "" for the focus vessel, rather than the
                      // target worked out above.
                      json r = hostui::Key(s.host(), named ? c.Arg(0) : "", combo);
                      for (const json &e : r["events"])
                          if (e["ret"] != 0) {
                              // One note is enough however many of the key's events returned
                              // non-zero, hence the break.
                              s.Note(r["vessel"], "took the key " + r["combo"].get<std::string>());
                              break;
                          }
                      if (s.Readable()) s.out() << ReadableKey(r);
                      else Print(s, r);
                  },
                  [](const std::vector<std::string> &a) { return CheckCombo(a.size() > 1 ? a[1] : a[0]); }}},
    Registration{{"click",
                  {Param::Word("NAME_OR_ID"), Param::Word("ID").Optional()},
                  "click NAME ID: clicks control ID of the vessel's open dialog; click ID: clicks control ID "
                  "of the open editor page. Prints the dialog or page afterwards.",
                  [](Session &s, const Invocation &c) {
                      // Two words mean a vessel's dialog, one word a control of the open editor
                      // page.
                      if (c.Has(1)) {
                          int id = static_cast<int>(*ParseInteger(c.Arg(1)));
                          // Taken before the click because afterwards the dialog may be gone: the
                          // caption, the control's text and the list of changes all need the
                          // earlier state.
                          json before = hostui::ShowDialog(s.host(), c.Arg(0));
                          json after = hostui::ClickDialog(s.host(), c.Arg(0), id);
                          // The note goes under the vessel name the listing gives, with the typed
                          // word as the fallback.
                          NoteClick(s, before.value("vessel", c.Arg(0)), before, id,
                                    "\"" + before.value("caption", std::string()) + "\"");
                          // When the click closed the dialog, comparing listings would show every
                          // control as lost, so a single line says it closed.
                          if (s.Readable())
                              s.out() << ClickLine(before, id, "\"" + before.value("caption", std::string()) + "\"")
                                      << (after.value("open", false) ? ReadableChanges(before, after)
                                                                     : "  the dialog closed\n");
                          else
                              Print(s, after);
                      } else {
                          int id = static_cast<int>(*ParseInteger(c.Arg(0)));
                          // Read first for the same reason as in the dialog case: the page name
                          // and the control's text are those the user clicked on.
                          json before = hostui::PageShow(s.host());
                          json after = hostui::PageClick(s.host(), id);
                          // A page click names no vessel, so the note goes under the one hostui
                          // gives for the editor.
                          NoteClick(s, hostui::EditorVessel(), before, id,
                                    "editor page \"" + before.value("page", std::string()) + "\"");
                          if (s.Readable())
                              s.out() << ClickLine(before, id,
                                                   "editor page \"" + before.value("page", std::string()) + "\"")
                                      << ReadableChanges(before, after);
                          else
                              Print(s, after);
                      }
                  },
                  [](const std::vector<std::string> &a) { return CheckId(a.size() > 1 ? a[1] : a[0]); }}},
    Registration{{"close", {Param::Word("NAME")},
                  "Closes the vessel's open dialog by its caption's close box (the cancel command).",
                  [](Session &s, const Invocation &c) {
                      // A dialog may stay open in spite of the cancel command, so the outcome is
                      // read from the result. Here a missing "open" counts as still open, the
                      // reverse of PrintDialog, so that closing is reported only when the result
                      // says so.
                      json r = hostui::CloseDialog(s.host(), c.Arg(0));
                      s.Note(c.Arg(0), r.value("open", true) ? "kept its dialog open on the close box"
                                                             : "closed its dialog");
                      if (s.Readable())
                          s.out() << c.Arg(0) << (r.value("open", true) ? ": the dialog stays open\n"
                                                                        : ": closed its dialog\n");
                      else
                          Print(s, r);
                  }}},
    Registration{{"dialog", {Param::Word("NAME"), Param::Words("--png FILE")},
                  "Prints the vessel's open dialog: caption and controls (id, kind, text, checked);\n"
                  "with --png FILE also draws it as its template lays it out.",
                  [](Session &s, const Invocation &c) {
                      // Printed before any drawing, so the listing comes out even if the picture
                      // then fails.
                      PrintDialog(s, c.Arg(0), hostui::ShowDialog(s.host(), c.Arg(0)));
                      // The words are NAME, --png and FILE, so the file is word 2; in show, which
                      // has no NAME, it is word 1.
                      if (c.Has(2)) {
                          win32::Window *w = hostui::DialogOf(c.Arg(0));
                          // A closed dialog is a normal answer for the listing, but an error once
                          // a picture of it is asked for.
                          if (!w) throw RunError("vessel '" + c.Arg(0) + "' has no open dialog to draw");
                          WriteDialogPicture(s, w, c.Arg(2));
                      }
                  },
                  [](const std::vector<std::string> &a) { return CheckPictureOption(a, 1); },
                  "dialog NAME [--png FILE]", [](const std::vector<std::string> &a) { return PictureOptionFile(a, 1); }}},
    Registration{{"editor", {Param::Word("NAME")},
                  "Opens the scenario editor for the vessel and lists the pages its editor module added.",
                  [](Session &s, const Invocation &c) {
                      json r = hostui::OpenEditor(s.host(), c.Arg(0));
                      if (s.Readable()) s.out() << ReadableEditor(r);
                      else Print(s, r);
                  }}},
    Registration{{"page", {Param::Text("LABEL")}, "Shows the open editor's page with that label.",
                  [](Session &s, const Invocation &c) { PrintPage(s, hostui::SelectPage(s.host(), c.Arg(0))); }}},
    Registration{{"type", {Param::Integer("ID"), Param::Text("TEXT").Optional()},
                  "Types TEXT into edit box ID of the open page, replacing its contents (keystrokes beyond "
                  "the box's text limit are refused).",
                  [](Session &s, const Invocation &c) {
                      // Only the readable form reports changes, so the page isn't read beforehand
                      // for JSON, which prints just the state afterwards.
                      json before = s.Readable() ? hostui::PageShow(s.host()) : json();
                      // Leaving out TEXT passes an empty string.
                      json after = hostui::PageType(s.host(), c.Int(0), c.Has(1) ? c.Arg(1) : "");
                      if (!s.Readable()) return Print(s, after);
                      // The text shown comes from the result, not from the command line, and the
                      // number taken can be smaller than its length when the box's limit refuses
                      // characters.
                      s.out() << "typed \"" << after.value("typed", std::string()) << "\" into "
                              << c.Arg(0) << ": " << after.value("taken", 0)
                              << (after.value("taken", 0) == 1 ? " character taken\n" : " characters taken\n")
                              << ReadableChanges(before, after);
                  }}},
    Registration{{"spin", {Param::Integer("ID"), Param::Choice("DIR", {"up", "down"})},
                  "Presses the upper or lower arrow of up-down control ID of the open page.",
                  [](Session &s, const Invocation &c) {
                      json before = s.Readable() ? hostui::PageShow(s.host()) : json();
                      // Param::Choice allows two words, so whatever is not "up" is "down".
                      json after = hostui::PageSpin(s.host(), c.Int(0), c.Arg(1) == "up");
                      if (!s.Readable()) return Print(s, after);
                      s.out() << "pressed the " << c.Arg(1) << " arrow of " << c.Arg(0) << "\n"
                              << ReadableChanges(before, after);
                  }}},
    Registration{{"show", {Param::Words("--png FILE")},
                  "Prints the open editor page's controls; with --png FILE also draws the page.",
                  [](Session &s, const Invocation &c) {
                      // As in dialog, the listing comes out before the picture is drawn.
                      PrintPage(s, hostui::PageShow(s.host()));
                      if (c.Has(1)) WriteDialogPicture(s, hostui::CurrentPage(), c.Arg(1));
                  },
                  [](const std::vector<std::string> &a) { return CheckPictureOption(a, 0); }, "show [--png FILE]",
                  [](const std::vector<std::string> &a) { return PictureOptionFile(a, 0); }}},
    Registration{{"hud", {Param::Words("ARGS")},
                  "hud [NAME] W H [RRGGBB] [--no-dc]: draws the vessel's HUD (default: the focus vessel) on a "
                  "W x H surface with that text colour (default 00FF00) and prints what was drawn and whether "
                  "the surface's state was restored; --no-dc: the Sketchpad has no device context (as on a "
                  "graphics client without GDI), so the HDC callback is never called.",
                  [](Session &s, const Invocation &c) {
                      std::string fault;
                      // Dereferenced without a test because the check below has already run the
                      // same parser on the same words; fault is needed only for the call.
                      HudArgs h = *ParseHud(c.args, &fault);
                      json r = hostui::DrawHud(s.host(), h.vessel, h.width, h.height, h.color, h.deviceContext);
                      if (s.Readable()) s.out() << ReadableHud(r);
                      else Print(s, r);
                  },
                  [](const std::vector<std::string> &a) -> std::optional<std::string> {
                      std::string fault;
                      // Hands on ParseHud's own message, so the rules for the words stand in one
                      // place.
                      if (!ParseHud(a, &fault)) return fault;
                      return std::nullopt;
                  }}},
    Registration{{"mfd", {}, "Prints the modes of the left and right MFD.",
                  [](Session &s, const Invocation &) { Print(s, hostui::Mfds(s.host())); }}},
};

}  // namespace

}  // namespace hostsim
