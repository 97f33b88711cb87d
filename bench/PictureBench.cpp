// Benchmarks of the pictures of a run (install tree ZELMAR_ROOT), on the
// bundled demo pad (main tower with its 953 mesh groups, the mobile tower
// with its 459, both at the start of the demo), each with its reference in
// the same run:
//   RenderDemoPad/gather       reading the posed scene from the host: every
//                              group through its pose, the meshes the host
//                              loaded; reference .../meshes_reparsed: the
//                              shown mesh files parsed again first, as the
//                              pictures did before they drew the host's parse.
//   RenderDemoPad/raster/...   drawing the gathered scene at W x H with 2 x 2
//                              samples per pixel, eight pixel rows at a time;
//                              reference .../whole_picture: the same picture
//                              drawn in one band (every pass over the whole
//                              picture's samples, as it was drawn before).
//   RenderDemoPad/full         gather, draw at 1200 x 800 and encode the PNG:
//                              what `render` does but the file write;
//                              reference .../meshes_reparsed.
//   RenderDemoPad/encode/...   the 1200 x 800 render encoded as the pictures
//                              write PNG; references: zlib's level 6, cairo.
//   Report/demo/{with,without}_report
//                              hostsim on the demo for one step with and
//                              without --report, CPU time of the process: the
//                              difference is the page's fixed cost.
#include "Host.h"
#include "Image.h"
#include "Render.h"
#include "files/Files.h"
#include "world/Mesh.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern char **environ;

namespace {

hostsim::Host &Demo() {
    static std::unique_ptr<hostsim::Host> host;
    if (!host) {
        host = std::make_unique<hostsim::Host>(ZELMAR_ROOT);
        host->LoadScenario("Zelmar/Demo");
    }
    return *host;
}

// The mesh files of what the demo shows, as the pictures found them before.
std::vector<std::string> DemoMeshFiles() {
    hostsim::Host &host = Demo();
    std::vector<std::string> files;
    for (const std::string &name : host.VesselNames()) {
        const nlohmann::json described = host.Describe(name);
        for (const auto &m : described["meshes"]) {
            std::string rel, error;
            if (m.value("loaded", false) && host::SafeRelativePath(m["name"], true, rel, &error))
                files.push_back(host::ResolveCase(host.Root(), "Meshes/" + rel + ".msh"));
        }
    }
    return files;
}

std::size_t ParseAgain(const std::vector<std::string> &files) {
    std::size_t groups = 0;
    for (const std::string &file : files) {
        host::world::MeshData mesh;
        std::string error;
        if (host::world::LoadMeshFile(file, mesh, &error)) groups += mesh.groups.size();
    }
    return groups;
}

void Gather(benchmark::State &state, bool reparse) {
    hostsim::Host &host = Demo();
    const std::vector<std::string> files = DemoMeshFiles();
    for (auto _ : state) {
        if (reparse) benchmark::DoNotOptimize(ParseAgain(files));
        pictures::Scene scene = pictures::GatherScene(host, "Pad39A");
        benchmark::DoNotOptimize(scene.triangles.data());
        state.counters["triangles"] = static_cast<double>(scene.triangles.size());
    }
}
BENCHMARK_CAPTURE(Gather, shared, false)->Name("RenderDemoPad/gather")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Gather, reparsed, true)->Name("RenderDemoPad/gather/meshes_reparsed")->Unit(benchmark::kMillisecond);

void Raster(benchmark::State &state, int bandRows) {
    pictures::Scene scene = pictures::GatherScene(Demo(), "Pad39A");
    pictures::RenderOptions options;
    options.width = static_cast<int>(state.range(0));
    options.height = static_cast<int>(state.range(1));
    options.bandRows = bandRows;
    for (auto _ : state) {
        pictures::Rendering r = pictures::Render(scene, pictures::View(), options);
        benchmark::DoNotOptimize(r.image.pixels.data());
    }
}
BENCHMARK_CAPTURE(Raster, bands, 8)
    ->Name("RenderDemoPad/raster")
    ->Args({600, 400})
    ->Args({1200, 800})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Raster, whole, 0)
    ->Name("RenderDemoPad/raster/whole_picture")
    ->Args({1200, 800})
    ->Unit(benchmark::kMillisecond);

void Full(benchmark::State &state, bool reparse) {
    hostsim::Host &host = Demo();
    const std::vector<std::string> files = DemoMeshFiles();
    for (auto _ : state) {
        if (reparse) benchmark::DoNotOptimize(ParseAgain(files));
        pictures::Scene scene = pictures::GatherScene(host, "Pad39A");
        std::string png = pictures::EncodePng(pictures::Render(scene, pictures::View(), {}).image);
        benchmark::DoNotOptimize(png.data());
    }
}
BENCHMARK_CAPTURE(Full, shared, false)->Name("RenderDemoPad/full")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Full, reparsed, true)->Name("RenderDemoPad/full/meshes_reparsed")->Unit(benchmark::kMillisecond);

// The PNG as the pictures wrote it before: the same unfiltered rows through
// zlib's compress2 at level 6.
std::string EncodeLevel6(const pictures::Image &image) {
    const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(image.width);
    std::vector<unsigned char> raw(rowBytes * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        unsigned char *row = &raw[rowBytes * static_cast<std::size_t>(y)];
        *row++ = 0;
        for (int x = 0; x < image.width; ++x) {
            const pictures::Rgb c = image.At(x, y);
            *row++ = static_cast<unsigned char>(c >> 16);
            *row++ = static_cast<unsigned char>(c >> 8);
            *row++ = static_cast<unsigned char>(c);
        }
    }
    uLongf packed = compressBound(static_cast<uLong>(raw.size()));
    std::string idat(packed, '\0');
    compress2(reinterpret_cast<Bytef *>(&idat[0]), &packed, raw.data(), static_cast<uLong>(raw.size()), 6);
    idat.resize(packed);
    return idat;  // the chunks around it cost nothing to speak of
}

enum class Encoder { Plain, Level6, Cairo };

// bytes: the file's size (level_6: its deflated data).
void Encode(benchmark::State &state, Encoder encoder) {
    pictures::Scene scene = pictures::GatherScene(Demo(), "Pad39A");
    const pictures::Image image = pictures::Render(scene, pictures::View(), {}).image;
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string png = encoder == Encoder::Cairo    ? pictures::EncodePngThroughCairo(image)
                          : encoder == Encoder::Level6 ? EncodeLevel6(image)
                                                       : pictures::EncodePng(image);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(Encode, plain, Encoder::Plain)->Name("RenderDemoPad/encode/plain_rows")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, level6, Encoder::Level6)->Name("RenderDemoPad/encode/level_6")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, cairo, Encoder::Cairo)->Name("RenderDemoPad/encode/cairo")->Unit(benchmark::kMillisecond);

// CPU time (user and system) of the children waited for so far [s].
double ChildrenCpu() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6;
}

// hostsim on the demo for one step, its outputs into a folder of its own;
// with --report the page too.
void Report(benchmark::State &state, bool report) {
    char pattern[] = "/tmp/zelmar-report-bench-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    const std::string hostsim = std::string(ZELMAR_ROOT) + "/hostsim", page = dir + "/r.html";
    std::vector<std::string> args = {hostsim, "Zelmar/Demo", "-q", "--log", dir + "/log.txt", "-c", "step 1"};
    if (report) args.insert(args.end(), {"--report", page});
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    for (auto _ : state) {
        const double before = ChildrenCpu();
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, hostsim.c_str(), nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("hostsim failed");
            break;
        }
        state.SetIterationTime(ChildrenCpu() - before);
    }
    std::remove(page.c_str());
    std::remove((dir + "/log.txt").c_str());
    rmdir(dir.c_str());
}
BENCHMARK_CAPTURE(Report, with, true)
    ->Name("Report/demo/with_report")
    ->UseManualTime()
    ->Iterations(12)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Report, without, false)
    ->Name("Report/demo/without_report")
    ->UseManualTime()
    ->Iterations(12)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
