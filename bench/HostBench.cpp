// Benchmarks of the stand-in host with the built modules (install tree
// ZELMAR_ROOT):
//   VesselByName/...   oapiGetVesselByName among N plain vessels, names in
//                      mixed letter case: the cost must not grow with N.
//   TracedCall/...     a traced host call with the trace off and on (records
//                      written to a stream that drops them): off must cost
//                      next to nothing.
//   DemoStep/...       one simulation step of the bundled demo, its towers at
//                      rest and in motion.
// Only one host session exists at a time, so each benchmark keeps the session
// it needs and the next one that needs another replaces it.
#include "Host.h"
#include "trace/trace.h"
#include "frame/FamilyCodes.h"
#include "frame/OverShip.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

namespace {

std::string PlainRoot();

// The one live session and what it was made for.
std::unique_ptr<hostsim::Host> g_host;
std::string g_made;

hostsim::Host &Session(const std::string &what, void (*make)(hostsim::Host &, const std::string &)) {
    if (!g_host || g_made != what) {
        g_host.reset();  // the old session ends before the new one starts
        g_host = std::make_unique<hostsim::Host>(what.compare(0, 6, "plain:") == 0 ? PlainRoot() : ZELMAR_ROOT);
        make(*g_host, what);
        g_made = what;
    }
    return *g_host;
}

std::string VesselName(long i) {
    char name[32];
    std::snprintf(name, sizeof name, "Crawler-%06ld", i);
    return name;
}

// n plain vessels (a class with a class file but no module), made in an
// install tree of their own. They are made as oapiCreateVesselEx makes them,
// not loaded from a scenario: the scenario loader's test for a second vessel
// of the same name compares every pair of names, which makes the load of
// 100000 vessels take minutes.
std::string PlainRoot() {
    static std::string root;
    if (root.empty()) {
        char pattern[] = "/tmp/zelmar-bench-XXXXXX";
        root = mkdtemp(pattern);
        std::filesystem::create_directories(root + "/Config/Vessels");
        std::ofstream(root + "/Config/Vessels/BenchPlain.cfg") << "ClassName = BenchPlain\nSize = 10\nMass = 1000\n";
    }
    return root;
}

void MakePlainVessels(hostsim::Host &host, const std::string &what) {
    const long n = std::stol(what.substr(what.find(':') + 1));
    VESSELSTATUS2 status{};
    status.version = 2;
    status.rbody = oapiGetObjectByName(const_cast<char *>("Earth"));
    status.status = 1;
    status.surf_lng = -80.6041 * RAD;
    status.surf_lat = 28.6082 * RAD;
    status.surf_hdg = 90.0 * RAD;
    for (long i = 0; i < n; ++i) host.CreateVessel(VesselName(i), "BenchPlain", status);
}

void MakeDemo(hostsim::Host &host, const std::string &) {
    host.LoadScenario("Zelmar/Demo");
    host.Step(0.02);  // the first step: camera, the mobile tower finds its parent
}

// spread: 4096 names spread over the whole registry, each letter's case
// drawn at random, so that no look-up matches the stored spelling byte for
// byte; with 100000 vessels these touch memory far apart, and the time grows
// with the cache misses, not with the count. hot: one such name over and
// over, the cost of the look-up itself.
void BM_VesselByName(benchmark::State &state, bool spread) {
    const long n = state.range(0);
    hostsim::Host &host = Session("plain:" + std::to_string(n), MakePlainVessels);
    if (static_cast<long>(host.VesselNames().size()) != n) {
        state.SkipWithError("not every vessel was made");
        return;
    }
    std::mt19937 rng(42);
    std::vector<std::string> names;
    for (int i = 0; i < 4096; ++i) {
        std::string name = VesselName(spread ? std::uniform_int_distribution<long>(0, n - 1)(rng) : n / 2);
        for (char &c : name)
            if (rng() & 1) c = std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c);
        names.push_back(name);
    }
    for (std::string &name : names)
        if (!oapiGetVesselByName(&name[0])) {
            state.SkipWithError("a name was not found");
            return;
        }
    size_t i = 0;
    for (auto _ : state) {
        OBJHANDLE h = oapiGetVesselByName(&names[i & 4095][0]);
        benchmark::DoNotOptimize(h);
        ++i;
    }
}
BENCHMARK_CAPTURE(BM_VesselByName, hot, false)->Name("VesselByName/hot")->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK_CAPTURE(BM_VesselByName, spread, true)->Name("VesselByName/spread")->Arg(10)->Arg(1000)->Arg(100000);

// A stream that takes every record and keeps none: what remains is the cost
// of making and writing the record.
class DropBuf : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char *, std::streamsize n) override { return n; }
};

void BM_TracedCall(benchmark::State &state, bool traceOn, bool setAnimation) {
    hostsim::Host &host = Session("demo", MakeDemo);
    VESSEL *tower = host.Interface(host.FindVessel("Pad39A"));
    if (!tower) {
        state.SkipWithError("no main tower");
        return;
    }
    DropBuf drop;
    std::ostream sink(&drop);
    host.SetTraceStream(traceOn ? &sink : nullptr);
    double x = 0.0;
    for (auto _ : state) {
        if (setAnimation) {
            x = x < 1.0 ? x + 0.001 : 0.0;
            benchmark::DoNotOptimize(tower->SetAnimation(0, x));
        } else {
            benchmark::DoNotOptimize(oapiGetSimTime());
        }
    }
    host.SetTraceStream(nullptr);
}
BENCHMARK_CAPTURE(BM_TracedCall, SetAnimation_trace_off, false, true)->Name("TracedCall/SetAnimation/trace_off");
BENCHMARK_CAPTURE(BM_TracedCall, SetAnimation_trace_on, true, true)->Name("TracedCall/SetAnimation/trace_on");
BENCHMARK_CAPTURE(BM_TracedCall, oapiGetSimTime_trace_off, false, false)->Name("TracedCall/oapiGetSimTime/trace_off");
BENCHMARK_CAPTURE(BM_TracedCall, oapiGetSimTime_trace_on, true, false)->Name("TracedCall/oapiGetSimTime/trace_on");

// One record as the trace writes it (text) against the reference, the same
// record made the way the trace first made it: a json tree of the record
// built, dumped and freed (json_tree). Two records of the rail drive's step:
// the main tower moving "TWR2" (a name and three vectors) and a global ->
// local transform (a vector in, a vector out).
void BM_TraceRecord(benchmark::State &state, bool tree, bool attachment) {
    DropBuf drop;
    std::ostream sink(&drop);
    const VECTOR3 pos = {0.0, 0.0, 215.30000000000001}, dir = {0.0, 1.0, 0.0}, rot = {0.0, 0.0, 1.0},
                  glob = {241447.8419829607, 5022619.510870604, -3912150.8002929688},
                  loc = {-0.00011234567890123, 1.6e-9, -0.0};
    const std::string twr2 = "TWR2";
    double t = 100.0;
    host::trace::SetStream(&sink);
    for (auto _ : state) {
        t += 0.02;
        host::trace::SetTime(t);
        if (tree) {
            using nlohmann::json;
            auto vec = [](const VECTOR3 &v) { return json::array({v.x, v.y, v.z}); };
            json rec = attachment ? json{{"t", t},
                                         {"vessel", "Pad39A"},
                                         {"call", "SetAttachmentParams"},
                                         {"args", json::array({twr2, vec(pos), vec(dir), vec(rot)})}}
                                  : json{{"t", t},
                                         {"vessel", "Pad39A"},
                                         {"call", "Global2Local"},
                                         {"args", json::array({vec(glob)})},
                                         {"ret", vec(loc)}};
            sink << rec.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
        } else if (attachment) {
            host::trace::Emit("SetAttachmentParams", "Pad39A",
                              {twr2, host::trace::Vec(pos), host::trace::Vec(dir), host::trace::Vec(rot)});
        } else {
            host::trace::Emit("Global2Local", "Pad39A", {host::trace::Vec(glob)}, host::trace::Vec(loc));
        }
    }
    host::trace::SetStream(nullptr);
}
BENCHMARK_CAPTURE(BM_TraceRecord, attach_text, false, true)->Name("TraceRecord/SetAttachmentParams/text");
BENCHMARK_CAPTURE(BM_TraceRecord, attach_tree, true, true)->Name("TraceRecord/SetAttachmentParams/json_tree");
BENCHMARK_CAPTURE(BM_TraceRecord, g2l_text, false, false)->Name("TraceRecord/Global2Local/text");
BENCHMARK_CAPTURE(BM_TraceRecord, g2l_tree, true, false)->Name("TraceRecord/Global2Local/json_tree");

// One step of 0.02 s of the demo's two towers. At rest: the lights' sun test
// and the mobile tower's parent check are all that runs. In motion: every
// 10000 steps (200 s) the mobile tower is sent to the other end of the rails,
// and every 1000 steps (20 s) the mobile tower's platforms and the main
// tower's platform 2 are reversed, so that every measured step drives the
// rail, moves "TWR2" (and the mobile tower with it) and turns platforms.
// Counts the records (lines) it is given and keeps none.
class CountBuf : public std::streambuf {
public:
    long lines = 0;

protected:
    int overflow(int c) override {
        lines += c == '\n';
        return c;
    }
    std::streamsize xsputn(const char *s, std::streamsize n) override {
        for (std::streamsize i = 0; i < n; ++i) lines += s[i] == '\n';
        return n;
    }
};

void BM_DemoStep(benchmark::State &state, bool moving, bool traced = false) {
    hostsim::Host &host = Session("demo", MakeDemo);
    CountBuf records;
    std::ostream sink(&records);
    OverShip *tower = FamilyInterfaceOf(host.FindVessel("Pad39A"));
    OverShip *mobile = FamilyInterfaceOf(host.FindVessel("Pad39A_t2"));
    if (!tower || !mobile) {
        state.SkipWithError("the demo has no towers");
        return;
    }
    VESSEL *towerVessel = host.Interface(host.FindVessel("Pad39A"));
    ATTACHMENTHANDLE twr2 = towerVessel->GetAttachmentHandle(false, 0);
    VECTOR3 pos, dir, rot;
    towerVessel->GetAttachmentParams(twr2, pos, dir, rot);
    double lastZ = pos.z, travel = 0.0;
    bool out = false, open = false;
    long step = 0;
    for (auto _ : state) {
        if (moving && step % 1000 == 0) {
            state.PauseTiming();
            if (step % 10000 == 0) {
                towerVessel->GetAttachmentParams(twr2, pos, dir, rot);
                travel += std::fabs(pos.z - lastZ);
                lastZ = pos.z;
                out = !out;
                mobile->CommandEx(true, out ? TWC_RAIL_FARTHEST : TWC_RAIL_SERVICE);
            }
            open = !open;
            mobile->Command(open ? TWC_MT_PLATFORMS_OPEN : TWC_MT_PLATFORMS_CLOSE);
            tower->Command(open ? TWC_PLATFORM2_OPEN : TWC_PLATFORM2_CLOSE);
            state.ResumeTiming();
        }
        if (traced) host.SetTraceStream(&sink);
        host.Step(0.02);
        if (traced) host.SetTraceStream(nullptr);
        ++step;
    }
    if (traced) state.counters["records_per_step"] = step ? double(records.lines) / step : 0.0;
    // How far "TWR2" moved per measured step, to show the towers moved.
    towerVessel->GetAttachmentParams(twr2, pos, dir, rot);
    travel += std::fabs(pos.z - lastZ);
    state.counters["TWR2_mm_per_step"] = step ? 1000.0 * travel / step : 0.0;
    if (moving) {
        // Put the demo back at rest for whatever runs next on this session.
        mobile->CommandEx(false, TWC_RAIL_SERVICE);
        mobile->Command(TWC_MT_PLATFORMS_CLOSED);
        tower->Command(TWC_PLATFORM2_CLOSE);
        for (int i = 0; i < 1000; ++i) host.Step(0.02);
    }
}
BENCHMARK_CAPTURE(BM_DemoStep, at_rest, false)->Name("DemoStep/at_rest");
BENCHMARK_CAPTURE(BM_DemoStep, in_motion, true)->Name("DemoStep/in_motion");
// The same step with the call trace on (into a stream that counts the records
// and keeps none): the difference to the step without, over the records, is
// what one record of the rail drive's own calls costs.
BENCHMARK_CAPTURE(BM_DemoStep, in_motion_traced, true, true)->Name("DemoStep/in_motion/trace_on");

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_host.reset();
    std::filesystem::remove_all(PlainRoot());
    return 0;
}
