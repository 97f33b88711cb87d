// Benchmarks of the pictures of a run (install tree ZELMAR_ROOT), on the
// bundled demo pad (main tower with its 953 mesh groups, the mobile tower
// with its 459, both at the start of the demo):
//   RenderDemoPad/gather       reading the posed scene from the host (meshes
//                              already read): every group through its pose.
//   RenderDemoPad/raster/...   drawing the gathered scene at W x H with 2 x 2
//                              samples per pixel.
//   RenderDemoPad/full         both, and encoding the PNG: what `render` does
//                              but the file write.
//   RenderDemoPad/full/meshes_reparsed
//                              the same with the shown meshes parsed again
//                              from their files first (the reference of
//                              drawing the host's own parse).
#include "Host.h"
#include "Render.h"
#include "files/Files.h"
#include "world/Mesh.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

hostsim::Host &Demo() {
    static std::unique_ptr<hostsim::Host> host;
    if (!host) {
        host = std::make_unique<hostsim::Host>(ZELMAR_ROOT);
        host->LoadScenario("Zelmar/Demo");
    }
    return *host;
}

void Gather(benchmark::State &state) {
    hostsim::Host &host = Demo();
    for (auto _ : state) {
        pictures::Scene scene = pictures::GatherScene(host, "Pad39A");
        benchmark::DoNotOptimize(scene.triangles.data());
        state.counters["triangles"] = static_cast<double>(scene.triangles.size());
    }
}
BENCHMARK(Gather)->Name("RenderDemoPad/gather")->Unit(benchmark::kMillisecond);

void Raster(benchmark::State &state) {
    pictures::Scene scene = pictures::GatherScene(Demo(), "Pad39A");
    pictures::RenderOptions options;
    options.width = static_cast<int>(state.range(0));
    options.height = static_cast<int>(state.range(1));
    for (auto _ : state) {
        pictures::Rendering r = pictures::Render(scene, pictures::View(), options);
        benchmark::DoNotOptimize(r.image.pixels.data());
    }
}
BENCHMARK(Raster)->Name("RenderDemoPad/raster")->Args({600, 400})->Args({1200, 800})->Unit(benchmark::kMillisecond);

void Full(benchmark::State &state) {
    for (auto _ : state) {
        pictures::Scene scene = pictures::GatherScene(Demo(), "Pad39A");
        std::string png = pictures::EncodePng(pictures::Render(scene, pictures::View(), {}).image);
        benchmark::DoNotOptimize(png.data());
    }
}
BENCHMARK(Full)->Name("RenderDemoPad/full")->Unit(benchmark::kMillisecond);

// The demo's render at 1200 x 800 encoded as the pictures write it (rows
// unfiltered, zlib level 6) against cairo's encoder (every filter tried on
// every row); bytes: the file's size.
void Encode(benchmark::State &state, bool cairo) {
    pictures::Scene scene = pictures::GatherScene(Demo(), "Pad39A");
    const pictures::Image image = pictures::Render(scene, pictures::View(), {}).image;
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string png = cairo ? pictures::EncodePngThroughCairo(image) : pictures::EncodePng(image);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(Encode, plain, false)->Name("RenderDemoPad/encode/plain_rows")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, cairo, true)->Name("RenderDemoPad/encode/cairo")->Unit(benchmark::kMillisecond);

// The reference of the meshes shared from the host: `full` with every mesh
// the demo shows parsed again from its file first, as the pictures did
// before they drew the host's parse (Host::MeshOf).
void Reparsed(benchmark::State &state) {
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
    for (auto _ : state) {
        std::size_t groups = 0;
        for (const std::string &file : files) {
            host::world::MeshData mesh;
            std::string error;
            if (host::world::LoadMeshFile(file, mesh, &error)) groups += mesh.groups.size();
        }
        benchmark::DoNotOptimize(groups);
        pictures::Scene scene = pictures::GatherScene(host, "Pad39A");
        std::string png = pictures::EncodePng(pictures::Render(scene, pictures::View(), {}).image);
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["mesh_files"] = static_cast<double>(files.size());
}
BENCHMARK(Reparsed)->Name("RenderDemoPad/full/meshes_reparsed")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
