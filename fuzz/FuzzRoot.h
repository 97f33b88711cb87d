// What the fuzz targets share: an install tree of their own (the built
// modules and data of the build, linked or copied into a temporary folder) and
// the round trip of a scenario through the stand-in host.
#ifndef ZELMAR_FUZZ_FUZZROOT_H
#define ZELMAR_FUZZ_FUZZROOT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace hostsim {
class Host;
}

namespace fuzz {

// The temporary install tree, made on first use and removed at exit:
// Modules/ (links to the build's modules), Config/ (a copy, so that a target
// may write class files into it), Meshes/ (a copy), Scenarios/ (empty).
const std::string &Root();

// Writes text as a file under the tree (path relative to it, folders made).
void WriteFile(const std::string &relative, const std::string &text);

// The fuzz input as text, and split at its first NUL byte (second part empty
// when there is none).
std::string Text(const uint8_t *data, size_t size);
void Split(const std::string &text, std::string &first, std::string &second);

// How the inputs run. The fuzzer keeps one host for the whole process and
// resets it after every session (reuse), and keeps no output; the replay
// driver records each input's output (record) and runs every input both on a
// new host and on the kept one, which must make the same.
struct Mode {
    bool reuse = true;
    bool record = false;
};
Mode &RunMode();

// A host with an empty session over the tree, for one session of an input:
// the kept host (RunMode().reuse) or a new one; the end of the scope ends
// the session (Host::Reset, or the host deleted), so that no vessel, module
// or log line of the input outlives it.
class Session {
public:
    Session();
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;
    hostsim::Host &host;
};

// Loads the scenario text in a session of its own, runs steps of 0.25 s, 0 s
// and 1 s (a paused frame between), saves it, loads that save in another
// session and saves again at once (in the fuzzer, unless the process has
// checked the same first save before: the second half depends on nothing
// else). A scenario the host refuses
// (hostsim::Error) ends the round trip quietly. Aborts, naming the texts, when
// the two saves differ: what a save holds must come back unchanged, every
// line (the place and attachment lines of a vessel aside that hangs from
// another parent after the reload: the towers attach a mobile tower when
// they make it).
void RoundTrip(const std::string &scenario);

// What the running input has made so far (saves, log lines, printed text),
// kept while RunMode().record: the replay driver runs each input on the
// kept host after the inputs before it, at once again, and on a new host,
// and every run must make the same, so that what one input leaves
// behind in the process (the kept host and its tree, kept meshes, loaded
// modules, files) never changes the verdict on the next.
std::string &Output();
// Appends to Output() when recording.
void Note(const std::string &text);

// Aborts with the message (and text) when ok is false.
void Check(bool ok, const char *what, const std::string &text = "");

}  // namespace fuzz

#endif
