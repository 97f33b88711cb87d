// Output files that appear only if the whole run succeeds.
//
// Each output is written to a temporary file in the target's own folder and
// renamed over the target at the end, so a failed run leaves every existing
// file as it was. The temporaries are removed when the run fails. A target
// that is a link is written through (the file it names gets the content); a
// target that is not a plain file (a device such as /dev/null, a pipe) gets
// the content copied into it at the end, and is never replaced.
#ifndef ZELMAR_HOSTSIM_STAGED_FILES_H
#define ZELMAR_HOSTSIM_STAGED_FILES_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace hostsim {

class StagedFiles {
public:
    StagedFiles() = default;
    StagedFiles(const StagedFiles &) = delete;
    StagedFiles &operator=(const StagedFiles &) = delete;
    // Removes what was staged and not committed.
    ~StagedFiles();

    // The temporary path to write in place of target. A target staged again,
    // under any name of the same file ("x", "./x", "sub/../x", a link to
    // it), gets the same temporary path: the last content written wins.
    // Hidden temporaries of the target that a run killed outright (SIGKILL,
    // a power cut) left behind, of a process that is gone, are removed.
    std::string Stage(const std::string &target);
    // Renames every temporary onto its target, in the order first staged.
    // Throws std::runtime_error naming the file if one cannot be renamed.
    void Commit();
    // Removes every temporary; the targets stay as they were.
    void Discard();
    // A mark of the staging done so far, for DiscardSince.
    std::size_t Mark() const { return stages; }
    // Removes the temporaries of the targets staged (first or again) after
    // mark: what a step that failed half-way may have left half-written. The
    // others stay staged. Returns the targets dropped, in the order first
    // staged.
    std::vector<std::string> DiscardSince(std::size_t mark);
    // The targets, in the order first staged.
    std::vector<std::string> Targets() const;

    // From now on a fatal signal (a crash in module code, SIGINT, SIGTERM,
    // SIGHUP) removes the temporaries of the StagedFiles last changed before
    // the process ends as the signal would have ended it.
    static void RemoveOnFatalSignals();

private:
    void Publish() const;
    struct Entry {
        std::string target;  // as named
        std::string real;    // where it is written: a link followed
        std::string temp;
        bool direct;         // not a plain file: copied into, never replaced
        std::size_t stagedAt;  // the count of stagings when last staged
    };
    std::vector<Entry> entries;
    std::size_t stages = 0;  // Stage calls so far
};

// Why a file cannot be written at path (its folder is missing, or path is a
// folder, or its name is too long for the hidden temporary written first),
// or nothing. Existing files are not looked at further.
std::optional<std::string> CheckOutputPath(const std::string &path);

// The file that path will be: absolute, with "." and ".." and every link
// of its existing part resolved, also while nothing of it exists yet. Two
// outputs are the same file when their identities are equal.
std::string OutputIdentity(const std::string &path);

// The longest file name (in bytes) an output may have: its hidden temporary
// ".NAME.hostsim-PID.tmp" (and the ".tmp" more that the host's own save
// writes first) must fit the 255 bytes of a name, whatever the PID (at most
// 7 digits).
constexpr std::size_t kMaxOutputNameBytes = 255 - (1 + 9 + 7 + 4 + 4);

}  // namespace hostsim

#endif
