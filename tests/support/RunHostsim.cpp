/*
 * Run turns a program and its arguments into one quoted command line and hands it to Shell. Shell
 * has the system shell run it in the given folder with both output streams sent to files, then
 * reads these back into the Result and deletes them. Two runs at once in one folder would mix
 * their output.
 */
#include "tests/support/RunHostsim.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

std::string Read(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Quote(const std::string &arg) {
    std::string q = "'";
    // A quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

Result Shell(const std::string &dir, const std::string &command) {
    const std::string out = dir + "/.out", err = dir + "/.err";
    std::string cmd =
        "cd " + Quote(dir) + " && " + command + " >" + Quote(out) + " 2>" + Quote(err) + " </dev/null";
    int status = std::system(cmd.c_str());
    Result r;
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Read(out);
    r.err = Read(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

Result Run(const std::string &dir, const std::string &program, const std::vector<std::string> &args) {
    std::string cmd = Quote(program);
    for (const auto &a : args) cmd += " " + Quote(a);
    return Shell(dir, cmd);
}

}  // namespace testsupport
