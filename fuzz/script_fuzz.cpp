// hostsim scripts: checked line by line with hostsim's own command table, then
// run on a pad's towers (at most a few thousand steps in all; lines that
// write files, "save", "render", "plot" and "--png", are checked but not run). A command that cannot be
// carried out ends the run with its message, as in hostsim.
#include "FuzzRoot.h"

#include "registry.h"
#include "script.h"
#include "session.h"
#include "staged_files.h"

#include <iostream>
#include <sstream>
#include <streambuf>

namespace {

const double STEP_BUDGET = 2000;

const std::string &Scenario() {
    static const std::string path = [] {
        fuzz::WriteFile("Scenarios/pad.scn",
                        "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 60754.9652777778\nEND_ENVIRONMENT\n\n"
                        "BEGIN_FOCUS\n  Ship Pad1\nEND_FOCUS\n\nBEGIN_SHIPS\nPad1:Zelmar\\ZelmarGRVKtower1\n"
                        "  STATUS Landed Earth\n  POS -80.6041000 28.6082000\n  HEADING 90.00\nEND\nEND_SHIPS\n");
        return fuzz::Root() + "/Scenarios/pad.scn";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<hostsim::Invocation> commands;
    try {
        commands = hostsim::ParseScript(fuzz::Text(data, size), "fuzz.hsim", hostsim::Commands());
    } catch (const hostsim::ScriptError &) {
        return 0;  // refused with file, line and fault
    }
    fuzz::Session kept;
    hostsim::Host &host = kept.host;
    host.LoadScenario(Scenario());
    hostsim::StagedFiles outputs;
    std::ostringstream out;
    hostsim::Session session(host, out, outputs, 0.02, Scenario(), nullptr);
    double steps = 0;
    try {
        for (const hostsim::Invocation &c : commands) {
            const std::string &name = c.spec->name;
            // Lines that write files (even staged ones, next to any path
            // the input names) are checked only.
            if (name == "save" || name == "render" || name == "plot" || c.text.find("--png") != std::string::npos)
                continue;
            if (name == "step") steps += c.Int(0);
            if (name == "run") steps += session.dt() > 0 ? c.Number(0) / session.dt() : 0;
            if (steps > STEP_BUDGET) break;
            c.spec->run(session, c);
            if (name != "step" && name != "run") session.Look();
        }
        session.Summary();
    } catch (const hostsim::RunError &) {
        // the run stops with the command's message
    } catch (const hostsim::Error &) {
    }
    fuzz::Note(out.str());
    for (const std::string &l : host.LogLines()) fuzz::Note(l + "\n");
    return 0;
}
