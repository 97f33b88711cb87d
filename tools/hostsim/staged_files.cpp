#include "staged_files.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <signal.h>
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

std::string OutputIdentity(const std::string &path) {
    std::error_code ec;
    // Made absolute first: weakly_canonical leaves a relative path relative
    // while no part of it exists, and "x" and "./x" would then differ.
    fs::path absolute = fs::absolute(fs::path(path), ec);
    if (ec) return fs::path(path).lexically_normal().string();
    // A link is followed even where it leads nowhere yet: the file it names
    // is the one that will be written (a bounded number of links, as the
    // system follows them).
    for (int links = 0; links < 40 && fs::is_symlink(fs::symlink_status(absolute, ec)); ++links) {
        fs::path to = fs::read_symlink(absolute, ec);
        if (ec) break;
        absolute = to.is_absolute() ? to : absolute.parent_path() / to;
    }
    fs::path real = fs::weakly_canonical(absolute, ec);
    return (ec ? absolute.lexically_normal() : real).string();
}

namespace {

std::string HiddenTempName(const std::string &filename, long pid) {
    return "." + filename + ".hostsim-" + std::to_string(pid) + ".tmp";
}

// Whether a process of that id runs (hostsim is also built for Windows, as
// Orbiter.exe, where there is no kill()).
bool ProcessRuns(long pid) {
#ifdef _WIN32
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!h) return false;
    DWORD code = 0;
    bool runs = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
    CloseHandle(h);
    return runs;
#else
    return !(kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH);
#endif
}

// Removes hidden temporaries of this file left by runs whose process is gone
// (killed without a chance to clean up). One of a live process is its own.
void RemoveStaleTemps(const fs::path &real) {
    const std::string prefix = "." + real.filename().string() + ".hostsim-";
    std::error_code ec;
    fs::directory_iterator it(real.parent_path().empty() ? fs::path(".") : real.parent_path(), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0)
            continue;
        std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        long pid = std::stol(digits);
        if (pid <= 0 || pid == getpid()) continue;
        std::error_code typeEc;
        if (!fs::is_regular_file(fs::symlink_status(it->path(), typeEc))) continue;
        if (!ProcessRuns(pid)) {
            std::error_code removeEc;
            fs::remove(it->path(), removeEc);
        }
    }
}

}  // namespace

std::string StagedFiles::Stage(const std::string &target) {
    // Write where the target really is: through a link to the file it names
    // (the link stays a link), and into a device or pipe rather than over it.
    std::string real = OutputIdentity(target);
    ++stages;
    for (auto &e : entries)
        if (e.real == real) {
            e.stagedAt = stages;
            return e.temp;
        }
    std::error_code ec;
    bool direct = fs::exists(real, ec) && !fs::is_regular_file(real, ec);
    // A hidden name in the target's folder: rename() is then atomic and never
    // crosses file systems.
    fs::path realPath(real);
    fs::path temp = realPath.parent_path() / HiddenTempName(realPath.filename().string(), getpid());
    if (direct) temp = fs::temp_directory_path() / ("hostsim-" + std::to_string(getpid()) + "-" +
                                                    std::to_string(entries.size()) + ".tmp");
    else RemoveStaleTemps(realPath);
    entries.push_back({target, real, temp.string(), direct, stages});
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
        // filesystem::rename replaces an existing target on every system, as
        // rename(2) does (the C library's rename refuses to on Windows).
        std::error_code ec;
        bool ok = true;
        if (e.direct) {
            ok = CopyInto(e.temp, e.real);
            if (!ok) ec = std::error_code(errno, std::generic_category());
        } else {
            std::filesystem::rename(e.temp, e.real, ec);
            ok = !ec;
        }
        if (!ok) {
            // Taken before the committed entries are erased: e is one of them.
            std::string message = "cannot write '" + e.target + "': " + ec.message();
            entries.erase(entries.begin(), entries.begin() + static_cast<long>(i));
            Publish();
            throw std::runtime_error(message);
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

std::vector<std::string> StagedFiles::DiscardSince(std::size_t mark) {
    std::vector<std::string> dropped;
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->stagedAt <= mark) {
            ++it;
            continue;
        }
        std::remove(it->temp.c_str());
        dropped.push_back(it->target);
        it = entries.erase(it);
    }
    Publish();
    return dropped;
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
    // The file is written first as a hidden temporary beside it, whose name
    // is longer than the file's own: refused now rather than after the run.
    fs::path real(OutputIdentity(path));
    if (fs::exists(real, ec) && !fs::is_regular_file(real, ec)) return std::nullopt;  // copied into, no temporary beside it
    std::string name = real.filename().string();
    if (name.size() > kMaxOutputNameBytes)
        return "cannot write '" + path + "': its file name is " + std::to_string(name.size()) +
               " bytes long; an output's may have at most " + std::to_string(kMaxOutputNameBytes) +
               " (it is written first as the hidden '.NAME.hostsim-PID.tmp' beside it, and a file name "
               "has at most 255 bytes)";
    constexpr std::size_t kLongestSuffix = 255 - kMaxOutputNameBytes;
    if (real.string().size() + kLongestSuffix >= PATH_MAX)
        return "cannot write '" + path + "': its path is longer than the " +
               std::to_string(PATH_MAX - 1 - kLongestSuffix) + " bytes an output's may have";
    return std::nullopt;
}

}  // namespace hostsim
