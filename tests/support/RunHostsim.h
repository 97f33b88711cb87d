// Runs of a built executable (hostsim above all) from a test: the command
// line quoted for the shell, stdin from /dev/null, what it printed and its
// exit code captured.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The whole file as bytes; empty when it cannot be read.
std::string Read(const std::string &path);

// arg in single quotes for /bin/sh, its own single quotes kept.
std::string Quote(const std::string &arg);

struct Result {
    int exit = -1;  // -1 when the command did not exit by itself (a signal)
    std::string out, err;
};

// Runs `command` with /bin/sh in the folder `dir`. stdout and stderr go to
// `dir`/.out and `dir`/.err while it runs; the two are removed afterwards.
Result Shell(const std::string &dir, const std::string &command);

// Runs `program` with `args`, each quoted, in the folder `dir`.
Result Run(const std::string &dir, const std::string &program, const std::vector<std::string> &args);

}  // namespace testsupport
