// hostsim: runs a scenario headless in the stand-in host.
//
// The order matters: everything the command line names is checked first
// (options, install tree, scenario, every script line, output folders), so a
// typo stops the run before a module is loaded. Outputs go to temporary files
// that are renamed into place only when the whole run has succeeded.
#include "Host.h"
#include "platform/Platform.h"
#include "checks.h"
#include "options.h"
#include "picture_outputs.h"
#include "session.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>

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

int Run(const Plan &plan) {
    StagedFiles::RemoveOnFatalSignals();
    Outputs outputs;
    std::string summary;
    std::string where;  // the command that is running, for the error message
    int exitCode = kExitRunFailed;
    try {
        if (!plan.trace.empty()) outputs.Open(outputs.trace, outputs.traceTarget = plan.trace);
        if (!plan.log.empty()) outputs.Open(outputs.log, outputs.logTarget = plan.log);
        {
            Host host(plan.root);
            host.SetLogStream(plan.log.empty() ? static_cast<std::ostream *>(&std::cerr) : &outputs.log);
            if (!plan.trace.empty()) host.SetTraceStream(&outputs.trace);
            try {
                try {
                    host.LoadScenario(plan.scenarioPath);
                } catch (const Error &) {
                    // A malformed scenario is bad input like a bad script line:
                    // found before any vessel exists.
                    exitCode = kExitBadInput;
                    throw;
                }
                Session session(host, std::cout, outputs.files, plan.dt, plan.scenarioPath,
                                plan.trace.empty() ? nullptr : &outputs.trace);
                session.SetReadable(plan.readable);
                session.SetHostWords(plan.hostWords);
                CheckAgainstScenario(session, plan.commands);
                StartPictureOutputs(session, plan);
                for (const Invocation &c : plan.commands) {
                    where = c.Where() + ": ";
                    c.spec->run(session, c);
                    if (c.spec->name != "step" && c.spec->name != "run") session.Look();
                }
                where.clear();
                if (!plan.save.empty()) session.SaveScenario(plan.save);
                session.Finish();
                if (!plan.quiet) summary = session.Summary();
            } catch (...) {
                if (!plan.log.empty()) {
                    // The log file will not be written: show what it held.
                    for (const auto &line : host.LogLines()) std::cerr << line << "\n";
                }
                throw;
            }
            // The modules' teardown (ovcExit) is still traced and logged.
        }
        outputs.Close();
        outputs.files.Commit();
    } catch (const std::exception &e) {
        std::cout.flush();
        std::cerr << "hostsim: " << where << e.what() << "\n"
                  << "hostsim: " << (exitCode == kExitBadInput ? "" : "run failed; ") << "no file was written\n";
        // Say which outputs were asked for: they are as they were before the run.
        std::string asked;
        for (const std::string *f : {&plan.save, &plan.trace, &plan.log})
            if (!f->empty()) asked += (asked.empty() ? "" : ", ") + *f;
        if (!asked.empty()) std::cerr << "hostsim: kept as they were: " << asked << "\n";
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
