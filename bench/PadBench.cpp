// zelmar_pads: the stand-in's inner loop against its references, each pair
// measured in the same run and printed as a ratio at the end.
//   PadStep/{at_rest,in_motion}/{host,bare}  one step of one pad (main tower
//        with its floodlights on and its mobile tower) through the host, and
//        the bare loop of the same arithmetic and calls (BareLoop.h).
//   Frame/{host,hostsim,bare}/N  one step of N pads: Host::Step, hostsim's
//        step with its watch on, and N bare steps.
//   Load/N, Save/N, End/N  a scenario of N pads loaded (session made and
//        scenario read), its text made as a save writes it, the session ended.
//   Delete/N, IndexWalk/N  hostsim's step after one pad's mobile tower is
//        deleted among N pads; oapiGetVesselByIndex over all vessels.
// Growth from 1,000 to 10,000 pads is printed for each N-series (10 is linear).
//
//   zelmar_pads --count=K  runs K steps of each PadStep case outside Google
//        Benchmark, each in a function of its own, and K/10 steps of 100
//        pads at rest and in motion, for callgrind (bench/callgrind.sh reads the instruction counts
//        per step and per pad).
//   zelmar_pads --count-pads=N  loads N pads, runs 10 host steps and 10
//        hostsim steps, saves and ends, for callgrind (bench/callgrind.sh
//        --pads N: instructions per pad of each part).
#include "BareLoop.h"
#include "Host.h"
#include "frame/FamilyCodes.h"
#include "frame/OverShip.h"
#include "session.h"
#include "staged_files.h"
#ifdef ZELMAR_PADS_TIMELINE
#include "Timeline.h"
#endif

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const double kDt = 0.02;

// A scenario of n pads on the demo's date (the Sun 4.8 degrees high, so the
// floodlights' sun test runs on every step), each main tower making its
// mobile tower at load.
std::string PadScenario(long n) {
    static std::map<long, std::string> made;
    auto found = made.find(n);
    if (found != made.end()) return found->second;
    static std::string dir;
    if (dir.empty()) {
        char pattern[] = "/tmp/zelmar-pads-XXXXXX";
        dir = mkdtemp(pattern);
    }
    std::string path = dir + "/Pads" + std::to_string(n) + ".scn";
    std::ofstream s(path);
    s << "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 60754.9652777778\nEND_ENVIRONMENT\n\n"
      << "BEGIN_FOCUS\n  Ship Pad000000\nEND_FOCUS\n\nBEGIN_SHIPS\n";
    for (long i = 0; i < n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Pad%06ld", i);
        // A grid of pads 0.01 degrees apart around Launch Complex 39A.
        double lng = -80.6041 + 0.01 * (i % 100), lat = 28.6082 + 0.01 * (i / 100 % 100);
        char pos[96];
        std::snprintf(pos, sizeof pos, "%.7f %.7f", lng, lat);
        s << name << ":Zelmar\\ZelmarGRVKtower1\n  STATUS Landed Earth\n  POS " << pos
          << "\n  HEADING 90.00\n  PLATFORM1 0 0.0000 0.0750\n  PLATFORM2 0 0.0000\n  PLATFORM3 0 0.0000\n"
          << "  G_ELEVATION 6.0\n  LIGHTS 1\nEND\n";
    }
    s << "END_SHIPS\n";
    made[n] = path;
    return path;
}

// The one live session (only one host exists at a time) and what it holds.
std::unique_ptr<hostsim::Host> g_host;
long g_pads = -1;

hostsim::Host &Pads(long n) {
    if (!g_host || g_pads != n) {
        g_host.reset();
        g_pads = -1;
        g_host = std::make_unique<hostsim::Host>(ZELMAR_ROOT);
        g_host->LoadScenario(PadScenario(n));
        g_host->Step(kDt);  // the first step: camera, dialog, the mobile towers find their parents
        g_pads = n;
    }
    return *g_host;
}

std::vector<OverShip *> MobileTowers(hostsim::Host &host) {
    std::vector<OverShip *> towers;
    for (const std::string &name : host.VesselNames())
        if (name.size() > 3 && name.compare(name.size() - 3, 3, "_t2") == 0)
            if (OverShip *t = FamilyInterfaceOf(host.FindVessel(name))) towers.push_back(t);
    return towers;
}

// Sends every mobile tower to the other end of the rails (410 m, about 4
// minutes of driving), so that the steps that follow all move.
void Drive(hostsim::Host &host, bool out) {
    for (OverShip *t : MobileTowers(host)) t->Command(out ? TWC_RAIL_FARTHEST : TWC_RAIL_SERVICE);
}

// Puts every mobile tower back at the service station, at rest.
void Park(hostsim::Host &host) {
    for (OverShip *t : MobileTowers(host)) t->CommandEx(false, TWC_RAIL_SERVICE);
    host.Step(kDt);
}

// ---------------------------------------------------------------------------
// One pad step

void BM_PadStepHost(benchmark::State &state, bool moving) {
    hostsim::Host &host = Pads(1);
    long step = 0;
    bool out = false;
    for (auto _ : state) {
        if (moving && step % 10000 == 0) {
            state.PauseTiming();
            Drive(host, out = !out);
            host.Step(kDt);
            state.ResumeTiming();
        }
        host.Step(kDt);
        ++step;
    }
    if (moving) Park(host);
}

void BM_PadStepBare(benchmark::State &state, bool moving) {
    bare::Pad pad = bare::MakePad(moving);
    long step = 0;
    bool out = true;
    for (auto _ : state) {
        if (moving && step % 10000 == 0) {
            out = !out;
            pad.rail.SetStation(out ? TWC_RAIL_FARTHEST : TWC_RAIL_SERVICE);
        }
        bare::Step(pad, kDt, moving);
        benchmark::DoNotOptimize(pad);
        ++step;
    }
}

BENCHMARK_CAPTURE(BM_PadStepHost, at_rest, false)->Name("PadStep/at_rest/host");
BENCHMARK_CAPTURE(BM_PadStepBare, at_rest, false)->Name("PadStep/at_rest/bare");
BENCHMARK_CAPTURE(BM_PadStepHost, in_motion, true)->Name("PadStep/in_motion/host");
BENCHMARK_CAPTURE(BM_PadStepBare, in_motion, true)->Name("PadStep/in_motion/bare");

// ---------------------------------------------------------------------------
// N pads per frame

void BM_FrameHost(benchmark::State &state) {
    hostsim::Host &host = Pads(state.range(0));
    for (auto _ : state) host.Step(kDt);
    state.counters["pads"] = static_cast<double>(state.range(0));
}

// hostsim's own step: the host's step, then the watch's look.
struct HostsimRun {
    std::ostringstream out;
    hostsim::StagedFiles files;
    std::unique_ptr<hostsim::Session> session;
    explicit HostsimRun(hostsim::Host &host)
        : session(std::make_unique<hostsim::Session>(host, out, files, kDt, "Pads", nullptr)) {}
};

void BM_FrameHostsim(benchmark::State &state) {
    hostsim::Host &host = Pads(state.range(0));
    HostsimRun run(host);
    for (auto _ : state) run.session->Step(kDt);
    state.counters["pads"] = static_cast<double>(state.range(0));
}

void BM_FrameBare(benchmark::State &state) {
    std::vector<bare::Pad> pads(state.range(0), bare::MakePad(false));
    for (auto _ : state)
        for (bare::Pad &pad : pads) {
            bare::Step(pad, kDt, false);
            benchmark::DoNotOptimize(pad);
        }
    state.counters["pads"] = static_cast<double>(state.range(0));
}

BENCHMARK(BM_FrameHost)->Name("Frame/host")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameHostsim)->Name("Frame/hostsim")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameBare)->Name("Frame/bare")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// hostsim's step and the host's step with every mobile tower driving along
// the rails (sent to the other end every 10,000 steps): the watch's own cost
// for moving pads is the difference.
void BM_FrameMoving(benchmark::State &state, bool watched) {
    hostsim::Host &host = Pads(state.range(0));
    HostsimRun run(host);
    long step = 0;
    bool out = false;
    for (auto _ : state) {
        if (step % 10000 == 0) {
            state.PauseTiming();
            Drive(host, out = !out);
            host.Step(kDt);
            run.session->Step(kDt);
            state.ResumeTiming();
        }
        if (watched) run.session->Step(kDt);
        else host.Step(kDt);
        ++step;
    }
    Park(host);
    state.counters["pads"] = static_cast<double>(state.range(0));
}
BENCHMARK_CAPTURE(BM_FrameMoving, host, false)->Name("FrameMoving/host")->Arg(100)->Arg(1000)->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameMoving, hostsim, true)->Name("FrameMoving/hostsim")->Arg(100)->Arg(1000)->Arg(10000)
    ->Unit(benchmark::kMillisecond);

#ifdef ZELMAR_PADS_TIMELINE
// One row of the timeline (--timeline, --plot, --report) of N pads at rest,
// against the host's step of the same pads: the row's cost per pad.
void BM_TimelineRow(benchmark::State &state) {
    hostsim::Host &host = Pads(state.range(0));
    pictures::TimelineRecorder recorder(host);
    for (auto _ : state) recorder.Sample();
    state.counters["pads"] = static_cast<double>(state.range(0));
    state.counters["per_pad"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_TimelineRow)->Name("TimelineRow")->Arg(10)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);
#endif

// ---------------------------------------------------------------------------
// Load, save, end, delete, index walk

void BM_Load(benchmark::State &state) {
    std::string path = PadScenario(state.range(0));
    g_host.reset();
    g_pads = -1;
    for (auto _ : state) {
        g_host = std::make_unique<hostsim::Host>(ZELMAR_ROOT);
        g_host->LoadScenario(path);
        state.PauseTiming();
        g_host.reset();
        state.ResumeTiming();
    }
}

void BM_Save(benchmark::State &state) {
    hostsim::Host &host = Pads(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(host.ScenarioText());
}

void BM_End(benchmark::State &state) {
    std::string path = PadScenario(state.range(0));
    g_host.reset();
    g_pads = -1;
    for (auto _ : state) {
        state.PauseTiming();
        g_host = std::make_unique<hostsim::Host>(ZELMAR_ROOT);
        g_host->LoadScenario(path);
        state.ResumeTiming();
        g_host.reset();
    }
}

// A hostsim step right after one mobile tower was deleted (the watch sees
// one vessel fewer). The session is rebuilt outside the timing now and then,
// when the pads run low.
void BM_Delete(benchmark::State &state) {
    const long n = state.range(0);
    std::unique_ptr<HostsimRun> run;
    std::vector<std::string> victims;
    for (auto _ : state) {
        if (victims.empty()) {
            state.PauseTiming();
            run.reset();
            g_host.reset();
            g_pads = -1;
            Pads(n);
            for (const std::string &name : g_host->VesselNames())
                if (name.size() > 3 && name.compare(name.size() - 3, 3, "_t2") == 0) victims.push_back(name);
            if (victims.size() > 64) victims.resize(64);
            run = std::make_unique<HostsimRun>(*g_host);
            state.ResumeTiming();
        }
        g_host->DeleteVessel(victims.back());
        victims.pop_back();
        run->session->Step(kDt);
    }
    run.reset();
    g_host.reset();
    g_pads = -1;
}

void BM_IndexWalk(benchmark::State &state) {
    hostsim::Host &host = Pads(state.range(0));
    (void)host;
    for (auto _ : state) {
        int n = static_cast<int>(oapiGetVesselCount());
        for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(oapiGetVesselByIndex(i));
    }
}

BENCHMARK(BM_Load)->Name("Load")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Save)->Name("Save")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_End)->Name("End")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Delete)->Name("Delete")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(32);
BENCHMARK(BM_IndexWalk)->Name("IndexWalk")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---------------------------------------------------------------------------
// The ratios: the console's report, then each pair of the same run.

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.error_occurred) continue;
            // With repetitions, the median is the figure; "Load/10000/iterations:3"
            // is paired as "Load/10000".
            bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type != Run::RT_Iteration && !median) continue;
            std::string name = r.run_name.str();
            size_t fixed = name.find("/iterations:");
            if (fixed != std::string::npos) name.erase(fixed);
            size_t reps = name.find("/repeats:");
            if (reps != std::string::npos) name.erase(reps);
            if (median || !times.count(name)) times[name] = r.GetAdjustedCPUTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::ostream &out = GetOutputStream();
        out << "\nRatios (CPU time of the same run)\n";
        auto ratio = [&](const std::string &label, const std::string &a, const std::string &b, const char *note) {
            auto ia = times.find(a), ib = times.find(b);
            if (ia == times.end() || ib == times.end() || !(ib->second > 0)) return;
            char line[200];
            std::snprintf(line, sizeof line, "  %-40s %8.2f  %s\n", label.c_str(), ia->second / ib->second, note);
            out << line;
        };
        for (const char *c : {"at_rest", "in_motion"})
            ratio(std::string("PadStep/") + c + " host : bare", std::string("PadStep/") + c + "/host",
                  std::string("PadStep/") + c + "/bare", "");
        for (const char *n : {"100", "1000", "10000"})
            for (const char *via : {"host", "hostsim"})
                ratio(std::string("Frame/") + via + "/" + n + " : bare", std::string("Frame/") + via + "/" + n,
                      std::string("Frame/bare/") + n, "");
        for (const char *series : {"Frame/host", "Frame/hostsim", "Frame/bare", "Load", "Save", "End", "Delete",
                                   "IndexWalk"})
            ratio(std::string(series) + " 10000 : 1000", std::string(series) + "/10000", std::string(series) + "/1000",
                  "(10 is linear)");
    }

private:
    std::map<std::string, double> times;
};

// ---------------------------------------------------------------------------
// Fixed step counts for callgrind: each case in a function of its own.

__attribute__((noipa)) void CountHostAtRest(hostsim::Host &host, long k) {
    for (long i = 0; i < k; ++i) host.Step(kDt);
}

__attribute__((noipa)) void CountHostInMotion(hostsim::Host &host, long k) {
    for (long i = 0; i < k; ++i) host.Step(kDt);
}

__attribute__((noipa)) void CountBareAtRest(bare::Pad &pad, long k) {
    for (long i = 0; i < k; ++i) {
        bare::Step(pad, kDt, false);
        benchmark::DoNotOptimize(pad);
    }
}

__attribute__((noipa)) void CountBareInMotion(bare::Pad &pad, long k) {
    for (long i = 0; i < k; ++i) {
        bare::Step(pad, kDt, true);
        benchmark::DoNotOptimize(pad);
    }
}

// Steps of a frame of many pads at rest: the step's own work (the Earth's
// state for the new date, the loop) spread over them, what one more pad costs.
__attribute__((noipa)) void CountHostFrame(hostsim::Host &host, long k) {
    for (long i = 0; i < k; ++i) host.Step(kDt);
}

__attribute__((noipa)) void CountHostFrameInMotion(hostsim::Host &host, long k) {
    for (long i = 0; i < k; ++i) host.Step(kDt);
}

int Count(long k) {
    // k steps of 0.02 s drive the mobile tower k * 0.035 m at cruise speed at
    // most: k up to 10000 stays within the 410 m of the rails.
    if (k < 1 || k > 10000) {
        std::cerr << "zelmar_pads: --count takes 1 to 10000 steps\n";
        return 2;
    }
    hostsim::Host &host = Pads(1);
    CountHostAtRest(host, k);
    Drive(host, true);
    host.Step(kDt);
    CountHostInMotion(host, k);
    bare::Pad rest = bare::MakePad(false), moving = bare::MakePad(true);
    CountBareAtRest(rest, k);
    CountBareInMotion(moving, k);
    // k / 10 steps of 100 pads: 10 times as many pad steps as above.
    CountHostFrame(Pads(100), k / 10);
    Drive(*g_host, true);
    g_host->Step(kDt);
    CountHostFrameInMotion(*g_host, k / 10);
    std::cout << "ran " << k << " steps of each case, " << k / 10 << " steps of 100 pads at rest and in motion\n";
    return 0;
}

__attribute__((noipa)) void CountHostsimFrame(hostsim::Session &session, long k) {
    for (long i = 0; i < k; ++i) session.Step(kDt);
}

__attribute__((noipa)) void CountLoad(const std::string &path) {
    g_host = std::make_unique<hostsim::Host>(ZELMAR_ROOT);
    g_host->LoadScenario(path);
}

__attribute__((noipa)) std::string CountSave(hostsim::Host &host) { return host.ScenarioText(); }

__attribute__((noipa)) void CountEnd() { g_host.reset(); }

// n pads: loaded, 10 steps through the host, 10 through hostsim's step with
// its watch, saved, ended; each part in a function of its own.
int CountFrames(long n) {
    if (n < 1 || n > 100000) {
        std::cerr << "zelmar_pads: --count-pads takes 1 to 100000 pads\n";
        return 2;
    }
    std::string path = PadScenario(n);
    g_host.reset();
    CountLoad(path);
    g_pads = n;
    g_host->Step(kDt);
    CountHostFrame(*g_host, 10);
    {
        HostsimRun run(*g_host);
        CountHostsimFrame(*run.session, 10);
    }
    benchmark::DoNotOptimize(CountSave(*g_host));
    CountEnd();
    g_pads = -1;
    std::cout << "ran " << n << " pads: load, 10 host steps, 10 hostsim steps, save, end\n";
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    int rc = 0;
    if (argc == 2 && std::strncmp(argv[1], "--count=", 8) == 0) {
        rc = Count(std::atol(argv[1] + 8));
    } else if (argc == 2 && std::strncmp(argv[1], "--count-pads=", 13) == 0) {
        rc = CountFrames(std::atol(argv[1] + 13));
    } else {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
    }
    g_host.reset();
    std::filesystem::remove_all(std::filesystem::path(PadScenario(1)).parent_path());
    return rc;
}
