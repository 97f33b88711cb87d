// The core script commands: time, focus, family calls, printing, deleting, saving.
#include "family_call.h"
#include "family_vector.h"
#include "readable.h"
#include "registry.h"
#include "session.h"

#include "session/context.h"
#include "trace/trace.h"
#include "frame/OverShip.h"

#include <cmath>
#include <ostream>
#include <sstream>

namespace hostsim {

namespace {

using nlohmann::json;

// As many steps as "step N" takes at most.
const double MAX_RUN_STEPS = 2147483647.0;

// Splits the time into whole steps and a remainder: 0.05 s at a step length of 0.02 s gives a
// quotient of 2.5, so two steps of 0.02 s and one of 0.01 s.
void RunFor(Session &s, double seconds) {
    // Whole steps of dt, then one shorter step for the remainder, so that
    // "run S" always advances the simulation by exactly S seconds. The
    // tolerance keeps 10 / 0.02 at 500 steps despite rounding.
    double dt = s.dt();
    // The command "dt" accepts 0 for paused frames, so this case can be reached from a script; the
    // division below needs a positive step length.
    if (dt <= 0) throw RunError("run: the step length is 0 s, so S seconds would never pass (use step N, or dt S > 0 first)");
    double steps = std::floor(seconds / dt + 1e-9);
    // Written as a negated comparison so that a NaN is refused as well as too large a count. It
    // has to come before the cast to long, which is undefined for a value out of range.
    if (!(steps <= MAX_RUN_STEPS)) {
        std::ostringstream why;
        why << "run: " << seconds << " s at steps of " << dt << " s is " << steps << " steps, more than the "
            << static_cast<long>(MAX_RUN_STEPS) << " of one run";
        throw RunError(why.str());
    }
    auto whole = static_cast<long>(steps);
    std::string what = "run " + ShortNumber(seconds) + " s";
    for (long i = 0; i < whole; ++i) {
        s.Step(dt);
        // Progress is reported for long runs only, from 1000 whole steps up, and after the step,
        // so that the last report is exactly 1.
        if (whole >= 1000) s.Progress(what, static_cast<double>(i + 1) / static_cast<double>(whole));
    }
    double rest = seconds - static_cast<double>(whole) * dt;
    // When the tolerance above has rounded the count up, the remainder is zero or slightly
    // negative; rounding can also leave a tiny positive one. Neither may become a step of its own,
    // so a remainder up to a millionth of a step is dropped.
    if (rest > dt * 1e-6) s.Step(rest);
    s.Progress("", 1.0);
}

// Passes the parsed call on to the matching operation of the vessel. The commands leave the switch
// by break and end in the null result; the three queries return their value directly.
json FamilyResult(OverShip *ship, const FamilyCall &call) {
    using Op = FamilyCall::Op;
    switch (call.op) {
    case Op::Command: ship->Command(call.a); break;
    case Op::CommandPairA: ship->CommandPairA(call.a, call.b); break;
    case Op::CommandVector: ship->CommandVector(call.a, _V(call.vector[0], call.vector[1], call.vector[2])); break;
    case Op::CommandPairB: ship->CommandPairB(call.a, call.b); break;
    case Op::CommandEx: ship->CommandEx(call.a, call.code); break;
    case Op::CommandValue: ship->CommandValue(call.a, call.value); break;
    case Op::QueryInt: return ship->QueryInt(call.a);
    case Op::QueryReal: return ship->QueryReal(call.a);
    case Op::QueryVector: {
        // A vector query goes through the helper of family_vector.h instead of a direct call on
        // the ship, and its result becomes an array in the order x, y, z.
        VECTOR3 v = QueryVectorOf(ship, call.a);
        return json::array({v.x, v.y, v.z});
    }
    case Op::CloseControls: ship->CloseControls(); break;
    }
    return nullptr;
}

// Runs in three stages: parse the words, find the vessel's family interface, then make the call
// within the vessel's scope. A vessel without that interface ends in an error that names its
// class.
void Family(Session &s, const Invocation &c) {
    const std::string &name = c.Arg(0);
    OBJHANDLE h = s.Vessel(name);
    std::string fault;
    // Argument 0 is the vessel's name; the operation and its arguments start at 1. The check
    // function registered with the command cuts the words in the same way, so the two must change
    // together.
    std::vector<std::string> words(c.args.begin() + 1, c.args.end());
    // The result is dereferenced below, so the words must parse. The check function registered
    // with the command runs the same parser and returns its fault text.
    std::optional<FamilyCall> call = ParseFamilyCall(words, &fault);
    // The look-up is hostsim's own work, not a module's: it stays out of the trace.
    OverShip *ship;
    // Filled inside the block below, while tracing is paused, because GetName is itself a call
    // into the ship; the output line uses this copy later.
    std::string shipName;
    {
        // The pause lasts as long as this object, so the braces matter: the operation itself is
        // called after the block has ended it.
        host::trace::Pause untraced;
        ship = FamilyInterfaceOf(h);
        if (ship) shipName = ship->GetName();
    }
    if (!ship) {
        // The class is looked up just for the message, with "?" standing in when the description
        // has none.
        json d = s.host().Describe(name);
        std::string cls = d.value("class", std::string("?"));
        throw RunError("vessel '" + name + "' (class " + cls + ") is not a family vessel: it has no family operations");
    }
    json ret;
    {
        host::VesselScope scope(h);
        ret = FamilyResult(ship, *call);
    }
    if (call->IsQuery()) {
        // Keys in the order of a trace record.
        nlohmann::ordered_json line;
        // An ordered_json keeps the keys as they are inserted; a plain json would sort them to
        // args, call, ret, vessel.
        line["vessel"] = shipName;
        line["call"] = FamilyOpName(call->op);
        // The code alone is listed, because a query takes no other argument.
        line["args"] = json::array({call->a});
        line["ret"] = ret;
        s.out() << JsonLine(line) << "\n";
    }
}

// Describes the named vessel or, without a name, all that the host lists. The text form and the
// JSON form start from the same description; the text form alone shortens the module's path.
void Print(Session &s, const Invocation &c) {
    std::vector<std::string> names;
    if (c.Has(0)) {
        s.Vessel(c.Arg(0));
        names.push_back(c.Arg(0));
    } else {
        names = s.host().VesselNames();
    }
    for (const auto &name : names) {
        json d = s.host().Describe(name);
        if (s.Readable()) {
            // People read the module's place in the install tree.
            const std::string &root = s.host().Root();
            if (d.contains("module") && d["module"].is_string()) {
                std::string m = d["module"];
                // The slash is part of the comparison, so that just whole directory names match:
                // with the root /sim, /sim/Modules/a.dll becomes Modules/a.dll, while /sim2/a.dll
                // stays as it is. With an empty root the path is left whole.
                if (!root.empty() && m.compare(0, root.size() + 1, root + "/") == 0) d["module"] = m.substr(root.size() + 1);
            }
            s.out() << ReadableVessel(d, s.Words(name));
        }
        else s.out() << JsonLine(d) << "\n";
    }
}

// Each entry gives the command's name, its parameters, its help text and the function that runs
// it. Some add a check of the arguments, which returns nothing when they are fine and a message
// otherwise.
const Registration kCommands[] = {
    Registration{{"dt", {Param::NonNegative("S")},
                  "Sets the step length [s] for step and run (default 0.02, or --dt); 0 makes\n"
                  "paused frames, for step only.",
                  [](Session &s, const Invocation &c) { s.SetDt(c.Number(0)); }}},
    Registration{{"step", {Param::Count("N")}, "Runs N steps of the step length.",
                  [](Session &s, const Invocation &c) {
                      int n = c.Int(0);
                      for (int i = 0; i < n; ++i) {
                          // There is no test of the step length here, unlike in RunFor: after "dt
                          // 0" this makes N steps of zero length.
                          s.Step(s.dt());
                          // Adding 1.0 makes the division one of doubles; with integers the
                          // fraction would be 0 until the last step.
                          if (n >= 1000) s.Progress("step " + std::to_string(n), (i + 1.0) / n);
                      }
                      s.Progress("", 1.0);
                  }}},
    Registration{{"run", {Param::Positive("S")},
                  "Runs S seconds: steps of the step length, the last one shortened\n"
                  "so that the total is exactly S.",
                  [](Session &s, const Invocation &c) { RunFor(s, c.Number(0)); }}},
    Registration{{"focus", {Param::Word("NAME")},
                  "Gives the input focus to the vessel (clbkFocusChanged to both vessels).",
                  [](Session &s, const Invocation &c) {
                      s.Vessel(c.Arg(0));
                      if (!s.host().SetFocus(c.Arg(0)))
                          throw RunError("vessel '" + c.Arg(0) + "' cannot take the focus");
                  }}},
    Registration{{"family", {Param::Word("NAME"), Param::Word("CALL"), Param::Words("ARGS")},
                  "Calls one of the vessel's ten family operations, as a family vessel\n"
                  "outside the add-on would; a query prints its result as JSON.\n"
                  "CALL ARGS: Command CODE | CommandPairA A B | CommandVector CODE X Y Z |\n"
                  "CommandPairB A B | CommandEx SMOOTH CODE | CommandValue CODE VALUE |\n"
                  "QueryInt CODE | QueryReal CODE | QueryVector CODE | CloseControls",
                  Family,
                  [](const std::vector<std::string> &args) -> std::optional<std::string> {
                      std::string fault;
                      // Leaves out the vessel's name, so a fault in the operation's words is found
                      // without looking at any vessel.
                      if (ParseFamilyCall({args.begin() + 1, args.end()}, &fault)) return std::nullopt;
                      return fault;
                  }}},
    Registration{{"print", {Param::Word("NAME").Optional()},
                  "Prints what the host shows of the vessel (all vessels, in creation\n"
                  "order, without NAME): one JSON object per vessel per line.",
                  Print}},
    Registration{{"pose", {Param::Word("NAME")},
                  "Prints the vessel's animated mesh groups at their current states\n"
                  "(rotation axis and angle, reference point moved) as one JSON line.",
                  [](Session &s, const Invocation &c) {
                      s.Vessel(c.Arg(0));
                      json pose = s.host().Pose(c.Arg(0));
                      if (s.Readable()) s.out() << ReadablePose(pose, s.Words(c.Arg(0)));
                      else s.out() << JsonLine(pose) << "\n";
                  }}},
    Registration{{"delete", {Param::Word("NAME")}, "Deletes the vessel (its children are detached).",
                  [](Session &s, const Invocation &c) {
                      s.Vessel(c.Arg(0));
                      if (!s.host().DeleteVessel(c.Arg(0)))
                          throw RunError("vessel '" + c.Arg(0) + "' cannot be deleted");
                  }}},
    Registration{{"save", {Param::Text("FILE")},
                  "Saves the scenario as it is now to FILE (written when the run succeeds).",
                  [](Session &s, const Invocation &c) { s.SaveScenario(c.Arg(0)); },
                  [](const std::vector<std::string> &args) { return CheckOutputPath(args[0]); }, "",
                  [](const std::vector<std::string> &args) { return std::vector<std::string>{args[0]}; }}},
    Registration{{"echo", {Param::Text("TEXT").Optional()}, "Prints the text.",
                  [](Session &s, const Invocation &c) { s.out() << (c.Has(0) ? c.Arg(0) : "") << "\n"; }}},
    Registration{{"summary", {}, "Prints the summary of the run so far (also printed at the end).",
                  [](Session &s, const Invocation &) { s.out() << s.Summary(); }}},
    Registration{{"format", {Param::Choice("FORM", {"text", "json"})},
                  "Prints listings (print, pose, dialog, page, key, editor, hud) from here on as\n"
                  "readable text or as JSON (the default; --readable starts with text).",
                  [](Session &s, const Invocation &c) { s.SetReadable(c.Arg(0) == "text"); }}},
    Registration{{"watch", {Param::Choice("STATE", {"on", "off"})},
                  "Switches the watch for the summary's events on (the default) or off;\n"
                  "off saves looking at every vessel after every step.",
                  [](Session &s, const Invocation &c) { s.SetWatching(c.Arg(0) == "on"); }}},
};

}  // namespace

}  // namespace hostsim
