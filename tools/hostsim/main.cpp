// hostsim: runs a scenario headless in the stand-in host.
//
// The order matters: everything the command line names is checked first
// (options, install tree, scenario, every script line, output folders), so a
// typo stops the run before a module is loaded. Outputs go to temporary files
// that are renamed into place only when the whole run has succeeded (with
// --keep-partial, also those a failed run could make of the state at its fault).
#include "Host.h"
#include "platform/Platform.h"
#include "checks.h"
#include "options.h"
#include "picture_outputs.h"
#include "session.h"

#include <filesystem>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>

using namespace hostsim;

namespace {

struct Outputs {
    StagedFiles files;
    std::ofstream trace, log;

    void Open(std::ofstream &stream, const std::string &target) {
        std::string temp = files.Stage(target);
        stream.open(temp, std::ios::binary | std::ios::trunc);
        if (!stream) throw RunError("cannot write '" + target + "'");
    }
    std::string traceTarget, logTarget;
    // Flushes the streams; throws, naming the file and the system's reason (a
    // full disk), if anything written was lost.
    void Close() {
        for (std::ofstream *s : {&trace, &log}) {
            if (!s->is_open()) continue;
            errno = 0;
            bool lost = s->fail();
            s->close();
            if (lost || s->fail())
                throw RunError("cannot write '" + (s == &trace ? traceTarget : logTarget) +
                               "': " + (errno ? std::strerror(errno) : "an error while writing"));
        }
    }
};

// Stands for the timeline, plots and report when they fail before one is staged.
const char *const kRunPictures = "the run's timeline, plots and report";

// Every output the run was asked for, once each, in the order asked: the
// options' and the commands' own (render's, dialog --png's ...), and any
// other staged.
std::vector<std::string> AskedOutputs(const Plan &plan, const StagedFiles &files,
                                      const std::vector<std::string> &extra) {
    std::vector<std::string> asked;
    for (const std::string *f : {&plan.save, &plan.trace, &plan.log, &plan.timeline, &plan.report})
        if (!f->empty()) asked.push_back(*f);
    for (const std::string &f : plan.plots) asked.push_back(f);
    for (const std::string &f : files.Targets()) asked.push_back(f);
    for (const std::string &f : extra) asked.push_back(f);
    for (const Invocation &c : plan.commands) {
        const std::string &name = c.spec->name;
        if ((name == "render" || name == "plot") && c.args.size() > 1) asked.push_back(c.args[1]);
        for (std::size_t i = 0; i + 1 < c.args.size(); ++i)
            if ((name == "dialog" || name == "show") && c.args[i] == "--png") asked.push_back(c.args[i + 1]);
    }
    std::vector<std::string> once;
    for (const std::string &f : asked)
        if (std::find(once.begin(), once.end(), f) == once.end()) once.push_back(f);
    return once;
}

// What a failed run left of the outputs asked for: those it wrote (a run
// with --keep-partial), those it could not make and why, and of the rest,
// which were there before (as they were) and which are not there at all.
void TellOutputs(const Plan &plan, const StagedFiles &files, const std::vector<std::string> &written,
                 const std::vector<std::pair<std::string, std::string>> &unmade) {
    auto among = [](const std::vector<std::string> &list, const std::string &f) {
        return std::find(list.begin(), list.end(), f) != list.end();
    };
    std::vector<std::string> extra;
    for (const auto &u : unmade)
        if (u.first != kRunPictures) extra.push_back(u.first);
    extra.insert(extra.end(), written.begin(), written.end());
    std::string wrote, kept, none;
    for (const std::string &f : AskedOutputs(plan, files, extra)) {
        std::error_code ec;
        std::string &list = among(written, f) ? wrote : std::filesystem::exists(f, ec) ? kept : none;
        list += (list.empty() ? "" : ", ") + f;
    }
    if (!wrote.empty()) std::cerr << "hostsim: written as the run stood at the fault: " << wrote << "\n";
    for (const auto &u : unmade)
        if (!among(written, u.first)) std::cerr << "hostsim: could not write " << u.first << ": " << u.second << "\n";
    if (!kept.empty()) std::cerr << "hostsim: kept as they were: " << kept << "\n";
    if (!none.empty()) std::cerr << "hostsim: not made (they did not exist and still do not): " << none << "\n";
}

// After a fault (--keep-partial): stages the outputs the session can still
// make of the world as it stands: the save, then the timeline, plots and
// report. One that fails is dropped with its reason; the rest stay staged.
// picturesStarted: false when the fault came before they were (a name the
// scenario lacks): they are made of the world as loaded.
void StagePartialOutputs(Session &session, const Plan &plan, bool picturesStarted, StagedFiles &files,
                         std::vector<std::pair<std::string, std::string>> &unmade) {
    if (!plan.save.empty()) {
        std::size_t mark = files.Mark();
        try {
            session.SaveScenario(plan.save);
        } catch (const std::exception &e) {
            for (const std::string &f : files.DiscardSince(mark)) unmade.emplace_back(f, e.what());
        }
    }
    std::size_t mark = files.Mark();
    try {
        if (!picturesStarted) StartPictureOutputs(session, plan);
        session.Finish();
    } catch (const std::exception &e) {
        // Which of the files written together is whole is not known: none
        // of them is kept.
        for (const std::string &f : files.DiscardSince(mark)) unmade.emplace_back(f, e.what());
        if (unmade.empty() || unmade.back().second != e.what()) unmade.emplace_back(kRunPictures, e.what());
    }
}

int Run(const Plan &plan) {
    StagedFiles::RemoveOnFatalSignals();
    Outputs outputs;
    std::string summary;
    std::string where;  // the command that is running, for the error message
    int exitCode = kExitRunFailed;
    std::string fault;  // the fault a run with --keep-partial went past, with its place
    std::vector<std::pair<std::string, std::string>> unmade;  // outputs it could not make, and why
    try {
        if (!plan.trace.empty()) outputs.Open(outputs.trace, outputs.traceTarget = plan.trace);
        if (!plan.log.empty()) outputs.Open(outputs.log, outputs.logTarget = plan.log);
        // What is staged after the mark is what the failing step may have left half-written.
        std::size_t mark = outputs.files.Mark();
        {
            Host host(plan.root);
            host.SetLogStream(plan.log.empty() ? static_cast<std::ostream *>(&std::cerr) : &outputs.log);
            if (!plan.trace.empty()) host.SetTraceStream(&outputs.trace);
            std::optional<Session> session;  // destroyed before the host
            bool picturesStarted = false;
            try {
                try {
                    host.LoadScenario(plan.scenarioPath);
                } catch (const Error &) {
                    // A malformed scenario is bad input like a bad script line:
                    // found before any vessel exists.
                    exitCode = kExitBadInput;
                    throw;
                }
                session.emplace(host, std::cout, outputs.files, plan.dt, plan.scenarioPath,
                                plan.trace.empty() ? nullptr : &outputs.trace);
                session->SetReadable(plan.readable);
                session->SetHostWords(plan.hostWords);
                CheckAgainstScenario(*session, plan.commands);
                StartPictureOutputs(*session, plan);
                picturesStarted = true;
                for (const Invocation &c : plan.commands) {
                    where = c.Where() + ": ";
                    mark = outputs.files.Mark();
                    c.spec->run(*session, c);
                    if (c.spec->name != "step" && c.spec->name != "run") session->Look();
                }
                where.clear();
                mark = outputs.files.Mark();
                if (!plan.save.empty()) session->SaveScenario(plan.save);
                mark = outputs.files.Mark();
                session->Finish();
                if (!plan.quiet) summary = session->Summary(true);
            } catch (const std::exception &e) {
                if (!plan.keepPartial || !session) {
                    if (!plan.log.empty()) {
                        // The log file will not be written: show what it held.
                        for (const auto &line : host.LogLines()) std::cerr << line << "\n";
                    }
                    throw;
                }
                // Kept past: what the run made before the fault is written,
                // and what the failing step staged is not.
                fault = where + e.what();
                where.clear();
                for (const std::string &f : outputs.files.DiscardSince(mark))
                    unmade.emplace_back(f, "its command failed");
                StagePartialOutputs(*session, plan, picturesStarted, outputs.files, unmade);
            }
            // The modules' teardown (ovcExit) is still traced and logged.
        }
        outputs.Close();
        std::vector<std::string> staged = outputs.files.Targets();
        try {
            outputs.files.Commit();
        } catch (const std::exception &e) {
            if (fault.empty()) throw;
            // Those committed before the one that failed are written.
            std::vector<std::string> left = outputs.files.Targets(), written;
            for (const std::string &f : staged)
                if (std::find(left.begin(), left.end(), f) == left.end()) written.push_back(f);
            unmade.emplace_back(left.empty() ? std::string("an output") : left.front(), e.what());
            std::cout.flush();
            std::cerr << "hostsim: " << fault << "\nhostsim: run failed; kept what it made before the fault\n";
            TellOutputs(plan, outputs.files, written, unmade);
            outputs.files.Discard();
            return exitCode;
        }
        if (!fault.empty()) {
            std::cout.flush();
            std::cerr << "hostsim: " << fault << "\nhostsim: run failed; kept what it made before the fault\n";
            TellOutputs(plan, outputs.files, staged, unmade);
            return exitCode;
        }
    } catch (const std::exception &e) {
        std::cout.flush();
        std::cerr << "hostsim: " << where << e.what() << "\n"
                  << "hostsim: " << (exitCode == kExitBadInput ? "" : "run failed; ") << "no file was written\n";
        // Say what became of every output asked for: none was written, so a
        // file that is there now was there before, as it was.
        TellOutputs(plan, outputs.files, {}, {});
        return exitCode;
    }
    std::cout << summary;
    return kExitOk;
}

}  // namespace

int main(int argc, char **argv) {
    // A reader of stdout that goes away (hostsim ... | head) must not cost
    // the run its output files: writes to stdout then just fail.
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
    CommandLine cl = ParseCommandLine(argc, argv, Commands());
    if (cl.stop) {
        std::cout << cl.out;
        std::cerr << cl.err;
        return cl.exitCode;
    }
    Plan plan;
    try {
        plan = MakePlan(cl.options, Commands(), ExecutableDir(platform::ProgramFile()));
    } catch (const std::exception &e) {
        std::cerr << "hostsim: " << e.what() << "\n";
        return kExitBadInput;
    }
    return Run(plan);
}
