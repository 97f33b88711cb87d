#include "staged_files.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace hostsim {

namespace {

// The temporaries as the signal handler sees them: fixed buffers, since a
// handler may not allocate. The count is lowered before the buffers change.
constexpr int kMaxTemps = 64;
char g_temps[kMaxTemps][4096];
volatile sig_atomic_t g_tempCount = 0;

extern "C" void RemoveTempsAndDie(int sig) {
    for (int i = 0; i < g_tempCount; ++i) unlink(g_temps[i]);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

void StagedFiles::RemoveOnFatalSignals() {
    // SIGBUS and SIGHUP are POSIX's; Windows' C runtime raises the others.
    const int fatal[] = {SIGSEGV, SIGFPE, SIGILL, SIGABRT, SIGINT, SIGTERM,
#ifdef SIGBUS
                         SIGBUS,
#endif
#ifdef SIGHUP
                         SIGHUP,
#endif
    };
    // The handler puts the default action back before it raises again.
    for (int sig : fatal) std::signal(sig, RemoveTempsAndDie);
}

void StagedFiles::Publish() const {
    g_tempCount = 0;
    int n = 0;
    for (const auto &e : entries)
        if (n < kMaxTemps && e.temp.size() < sizeof g_temps[0]) {
            std::memcpy(g_temps[n], e.temp.c_str(), e.temp.size() + 1);
            ++n;
        }
    g_tempCount = n;
}

StagedFiles::~StagedFiles() { Discard(); }

std::string StagedFiles::Stage(const std::string &target) {
    for (const auto &e : entries)
        if (e.target == target) return e.temp;
    // Write where the target really is: through a link to the file it names
    // (the link stays a link), and into a device or pipe rather than over it.
    std::error_code ec;
    fs::path real = fs::weakly_canonical(fs::path(target), ec);
    if (ec) real = target;
    bool direct = fs::exists(real, ec) && !fs::is_regular_file(real, ec);
    // A hidden name in the target's folder: rename() is then atomic and never
    // crosses file systems.
    fs::path temp = real.parent_path() /
                    ("." + real.filename().string() + ".hostsim-" + std::to_string(getpid()) + ".tmp");
    if (direct) temp = fs::temp_directory_path() / ("hostsim-" + std::to_string(getpid()) + "-" +
                                                    std::to_string(entries.size()) + ".tmp");
    entries.push_back({target, real.string(), temp.string(), direct});
    Publish();
    return entries.back().temp;
}

// Copies what was staged into a target that is not a plain file (a device,
// a pipe): such a target must not be replaced by a file.
static bool CopyInto(const std::string &from, const std::string &to) {
    std::FILE *in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    std::FILE *out = std::fopen(to.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    char buf[65536];
    size_t n;
    bool ok = true;
    while (ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0) ok = std::fwrite(buf, 1, n, out) == n;
    ok = !std::ferror(in) && ok;
    std::fclose(in);
    return std::fclose(out) == 0 && ok;
}

void StagedFiles::Commit() {
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        bool ok = e.direct ? CopyInto(e.temp, e.real) : std::rename(e.temp.c_str(), e.real.c_str()) == 0;
        if (!ok) {
            std::string why = std::strerror(errno);
            entries.erase(entries.begin(), entries.begin() + static_cast<long>(i));
            Publish();
            throw std::runtime_error("cannot write '" + e.target + "': " + why);
        }
        if (e.direct) std::remove(e.temp.c_str());
    }
    entries.clear();
    Publish();
}

void StagedFiles::Discard() {
    for (const auto &e : entries) std::remove(e.temp.c_str());
    entries.clear();
    Publish();
}

std::vector<std::string> StagedFiles::Targets() const {
    std::vector<std::string> targets;
    for (const auto &e : entries) targets.push_back(e.target);
    return targets;
}

std::optional<std::string> CheckOutputPath(const std::string &path) {
    if (path.empty()) return "empty file name";
    std::error_code ec;
    fs::path p(path);
    if (fs::is_directory(p, ec)) return "'" + path + "' is a folder";
    fs::path dir = p.parent_path();
    if (dir.empty()) dir = ".";
    if (!fs::is_directory(dir, ec)) return "cannot write '" + path + "': no folder '" + dir.string() + "'";
    if (access(dir.string().c_str(), W_OK) != 0)
        return "cannot write '" + path + "': folder '" + dir.string() + "' is not writable";
    return std::nullopt;
}

}  // namespace hostsim
