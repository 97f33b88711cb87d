// What a running hostsim command works on: the host, the output, the step
// length, the watch of notable events, and the files to write at the end.
#ifndef ZELMAR_HOSTSIM_SESSION_H
#define ZELMAR_HOSTSIM_SESSION_H

#include "Host.h"
#include "script.h"
#include "staged_files.h"
#include "watch.h"
#include "words.h"

#include <any>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <set>
#include <string>
#include <typeindex>

namespace hostsim {

// A command that cannot be carried out (unknown vessel, a vessel that cannot
// do what was asked). The run stops and no file is written.
struct RunError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// j as one line of output. Text that is not UTF-8 (the simulator's files are
// in the ANSI code page: a vessel named "Pad\xe9", a typed degree sign) shows
// each byte that does not fit as U+FFFD, as the trace does, instead of
// failing the run.
template <class Json>
std::string JsonLine(const Json &j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

class Session {
public:
    // trace: the stream the host traces to, or null. The watch pauses the
    // trace while it reads the vessels, so that its reads do not show as
    // calls of module code.
    Session(Host &host, std::ostream &out, StagedFiles &outputs, double dt, std::string scenarioPath,
            std::ostream *trace);

    Host &host() { return host_; }
    // Where commands print (stdout).
    std::ostream &out() { return out_; }

    double dt() const { return dt_; }
    void SetDt(double dt) { dt_ = dt; }

    // One host step of dt seconds, then the watch looks at every vessel, then
    // the step hooks run.
    void Step(double dt);
    // A hook run after every step from now on (e.g. a recorder of values).
    void AfterEachStep(std::function<void()> hook) { stepHooks_.push_back(std::move(hook)); }
    // A hook run once by Finish() (outputs made from the whole run).
    void AtFinish(std::function<void()> hook) { finishHooks_.push_back(std::move(hook)); }
    // Runs the finish hooks in the order added; the runner calls it once the
    // commands and the save are done, before the summary.
    void Finish();
    long StepsRun() const { return steps_; }

    // The handle of the named vessel (any letter case); throws RunError
    // "unknown vessel 'NAME' (did you mean ...?; vessels: ...)" when there is none.
    OBJHANDLE Vessel(const std::string &name) const;
    // Why a vessel of that name is unknown, with the nearest name and the
    // list of the vessels there are.
    std::string UnknownVessel(const std::string &name) const;

    // The description of the vessel's class (words.h), or null when its
    // class has none. A description that cannot be read is warned about
    // once and counts as none.
    const ClassWords *Words(const std::string &vessel);

    // Readable output (the `format` command, --readable): listings print as
    // text and the summary speaks in the classes' words; else JSON and the
    // host's words.
    bool Readable() const { return readable_; }
    void SetReadable(bool on) { readable_ = on; }
    // The summary's events in the host's generic words (--host-words)
    // rather than the classes' words, which people read by default.
    void SetHostWords(bool on) { hostWords_ = on; }

    // Shows how far a long command has come, on a terminal only (stderr):
    // Progress(what, fraction) while it runs, Progress("", 1) at its end.
    void Progress(const std::string &what, double fraction);

    // The watch: on by default. Look() records what changed since the last
    // look (the runner calls it after every command that is not a step). It
    // costs what changed (the host tells it, Host::TakeChanges), and next to
    // nothing when nothing did.
    void SetWatching(bool on);
    bool Watching() const { return watching_; }
    void Look();

private:
    void LookAtChanges();  // what Look compares, once a look is due

public:
    // Adds an event of the command's own to the summary.
    void Note(const std::string &vessel, const std::string &what);

    // The temporary file to write for target; it is renamed onto target when
    // the whole run succeeds (see StagedFiles).
    std::string StageOutput(const std::string &target) { return outputs_.Stage(target); }
    // Writes target through its staged temporary: write(temp) makes the file
    // and throws when it cannot. A failure is told of target, with the
    // system's reason (a full disk) where the writer gave one in the form
    // "TEMP: cannot be written: REASON", never of the temporary.
    void WriteOutput(const std::string &target, const std::function<void(const std::string &temp)> &write);
    // Saves the scenario into target's staged temporary, as WriteOutput.
    void SaveScenario(const std::string &target);

    // The readable summary of the run so far.
    // atEnd: the summary the run ends with, whose outputs are written when it
    // is shown; a summary on the way names them as still to be written.
    std::string Summary(bool atEnd = false);

    // State that a command file keeps for the session (e.g. the open editor
    // page): one value of each type, made on first use.
    template <class T>
    T &State() {
        std::any &slot = state_[std::type_index(typeid(T))];
        if (!slot.has_value()) slot = std::make_shared<T>();
        return *std::any_cast<std::shared_ptr<T> &>(slot);
    }

private:
    Host &host_;
    std::ostream &out_;
    StagedFiles &outputs_;
    double dt_;
    std::string scenarioPath_;
    double startTime_;
    long steps_ = 0;
    std::ostream *trace_;
    bool watching_ = true;
    bool baseline_ = false;  // the watch has seen every vessel since it (re)started
    bool readable_ = false;
    bool hostWords_ = false;
    long stepsAtLook_ = 0;
    std::set<std::string> placed_;  // "vessel\nwhat" of the points placed at once since the last step
    bool progressShown_ = false;
    int progressPercent_ = -1;
    std::map<std::string, std::optional<ClassWords>> words_;  // by description file
    Watcher watcher_;
    Snapshot snapshot_;  // the watch's look at one vessel, kept for its storage
    std::string name_;   // that vessel's name, likewise
    std::vector<std::pair<const void *, unsigned>> look_;  // the vessels the watch looks at in a step, likewise
    std::vector<Event> notes_;
    std::map<std::type_index, std::any> state_;
    std::vector<std::function<void()>> stepHooks_, finishHooks_;
};

}  // namespace hostsim

#endif
