// Pictures of odd meshes from odd cameras (Render.h): the input is a mesh file
// and, after a NUL byte, lines that add to the scene and choose the camera:
//   tri X Y Z X Y Z X Y Z          a triangle (any numbers: nan, inf, 1e30)
//   light X Y Z DX DY DZ ON        a floodlight mark, its beam drawn when ON is 1
//   view TEXT                      side, front, top, iso or X,Y,Z:DX,DY,DZ
//   size WxH                       the picture (at most 200x150 here)
//   sun ELEVATION X Y Z            the Sun's elevation [deg] and direction
//   ground Y                       the ground plane
// The drawing must end within the time limit for any of them (its work is
// bounded by the picture, not by where the points project) and convert no
// number it cannot.
#include "Render.h"
#include "world/Mesh.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>

namespace {

double Read(std::istringstream &in) {
    std::string word;
    in >> word;
    return std::strtod(word.c_str(), nullptr);  // nan, inf and 1e999 as the C library reads them
}

void Grow(pictures::Scene &s, const VECTOR3 &p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
    s.boxMin = _V(std::min(s.boxMin.x, p.x), std::min(s.boxMin.y, p.y), std::min(s.boxMin.z, p.z));
    s.boxMax = _V(std::max(s.boxMax.x, p.x), std::max(s.boxMax.y, p.y), std::max(s.boxMax.z, p.z));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    const std::size_t nul = text.find('\0');
    const std::string meshText = text.substr(0, nul);
    const std::string extra = nul == std::string::npos ? std::string() : text.substr(nul + 1);

    pictures::Scene scene;
    const double inf = std::numeric_limits<double>::infinity();
    scene.boxMin = _V(inf, inf, inf);
    scene.boxMax = _V(-inf, -inf, -inf);
    scene.items.push_back({"F1", 0, 0, "fuzz"});
    host::world::MeshData mesh;
    std::istringstream meshIn(meshText);
    std::string error;
    if (host::world::ParseMesh(meshIn, mesh, &error))
        for (const auto &g : mesh.groups)
            for (const auto &t : g.triangles) {
                if (t[0] >= g.vertices.size() || t[1] >= g.vertices.size() || t[2] >= g.vertices.size()) continue;
                pictures::Triangle tri{{g.vertices[t[0]], g.vertices[t[1]], g.vertices[t[2]]}, 0.7, 0.6, 0.5, 0};
                scene.triangles.push_back(tri);
            }
    pictures::View view;
    pictures::RenderOptions options;
    options.width = 64;
    options.height = 48;
    std::istringstream lines(extra);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "tri") {
            pictures::Triangle tri{};
            for (auto &p : tri.p) p = _V(Read(in), Read(in), Read(in));
            tri.r = Read(in), tri.g = Read(in), tri.b = Read(in);
            tri.item = 0;
            scene.triangles.push_back(tri);
        } else if (kind == "light") {
            pictures::LightMark l;
            l.position = _V(Read(in), Read(in), Read(in));
            l.direction = _V(Read(in), Read(in), Read(in));
            l.active = Read(in) == 1.0;
            scene.lights.push_back(l);
        } else if (kind == "view") {
            std::string v;
            in >> v;
            if (auto parsed = pictures::View::Parse(v)) view = *parsed;
        } else if (kind == "size") {
            std::string v;
            in >> v;
            if (auto parsed = pictures::ParseSize(v))
                if (parsed->first <= 200 && parsed->second <= 150) options.width = parsed->first, options.height = parsed->second;
        } else if (kind == "sun") {
            scene.sunElevationDeg = Read(in);
            scene.sun = _V(Read(in), Read(in), Read(in));
        } else if (kind == "ground") {
            scene.groundY = Read(in);
        }
    }
    for (const auto &t : scene.triangles)
        for (const auto &p : t.p) Grow(scene, p);
    for (const auto &l : scene.lights) Grow(scene, l.position);
    if (scene.boxMin.x > scene.boxMax.x) scene.boxMin = scene.boxMax = _V(0, 0, 0);
    scene.fitMin = scene.boxMin;
    scene.fitMax = scene.boxMax;
    pictures::Rendering r = pictures::Render(scene, view, options);
    if (r.image.width != options.width || r.image.height != options.height) std::abort();
    return 0;
}
