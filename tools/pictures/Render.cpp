#include "Render.h"

#include <cairo.h>

#include "Host.h"
#include "trace/trace.h"
#include "world/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <sstream>

namespace pictures {

using nlohmann::json;

int Scene::FindItem(const std::string &vessel, int mesh, int group) const {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].vessel == vessel && items[i].mesh == mesh && items[i].group == group) return static_cast<int>(i);
    return -1;
}

namespace {

VECTOR3 V3(const json &j) { return _V(j.at(0).get<double>(), j.at(1).get<double>(), j.at(2).get<double>()); }

MATRIX3 Rows(const json &j) {
    return _M(j[0][0], j[0][1], j[0][2], j[1][0], j[1][1], j[1][2], j[2][0], j[2][1], j[2][2]);
}

// A group's animated transform in its mesh's frame: p -> rot (p - ref) + moved.
struct GroupPose {
    MATRIX3 rot;
    VECTOR3 ref, moved;
};

constexpr double kDeg = 0.017453292519943295;
constexpr double kPi = 3.14159265358979323846;
// Height above the ground [m] from which a part counts as standing.
constexpr double kStanding = 1.5;

}  // namespace

Scene GatherScene(hostsim::Host &host, const std::string &vessel) {
    // Everything read here is the tool's own look at the host, not module code.
    host::trace::Pause untraced;
    json first = host.Describe(vessel);
    if (first.is_null()) throw PictureError("unknown vessel '" + vessel + "'");
    Scene scene;
    scene.frameVessel = first["name"];
    const MATRIX3 frameRot = Rows(first["global"]["rotation"]);
    const VECTOR3 framePos = V3(first["global"]["position"]);
    auto toScene = [&](const MATRIX3 &rot, const VECTOR3 &pos, const VECTOR3 &p) {
        return tmul(frameRot, mul(rot, p) + pos - framePos);
    };
    auto dirToScene = [&](const MATRIX3 &rot, const VECTOR3 &d) { return tmul(frameRot, mul(rot, d)); };

    const double inf = std::numeric_limits<double>::infinity();
    scene.boxMin = _V(inf, inf, inf);
    scene.boxMax = _V(-inf, -inf, -inf);

    std::vector<VECTOR3> standing;
    std::vector<VECTOR3> placed;  // a group's vertices in the scene's frame
    std::vector<bool> finite;
    // The vessels first, so that the triangles' room is made once.
    std::vector<std::string> queue{scene.frameVessel};
    std::vector<json> described;
    std::size_t triangles = 0;
    for (std::size_t next = 0; next < queue.size(); ++next) {
        described.push_back(next == 0 ? first : host.Describe(queue[next]));
        const json &d = described.back();
        for (const json &a : d["attachments"])
            if (!a["toparent"].get<bool>() && a["attached"].is_string() &&
                std::find(queue.begin(), queue.end(), a["attached"].get<std::string>()) == queue.end())
                queue.push_back(a["attached"]);
        const OBJHANDLE handle = host.FindVessel(d["name"]);
        for (const json &m : d["meshes"])
            if (auto mesh = host.MeshOf(handle, m["index"]))
                for (const host::world::MeshGroup &group : mesh->groups) triangles += group.triangles.size();
    }
    scene.triangles.reserve(triangles);
    for (const json &d : described) {
        const std::string name = d["name"];
        const MATRIX3 rot = Rows(d["global"]["rotation"]);
        const VECTOR3 pos = V3(d["global"]["position"]);

        const OBJHANDLE handle = host.FindVessel(name);
        std::map<std::pair<int, int>, GroupPose> poses;
        const json pose = host.Pose(name);
        for (const json &g : pose["groups"]) {
            if (!g["group"].is_number()) continue;
            // The last entry of a group is its full transform.
            GroupPose p;
            VECTOR3 axis = V3(g["axis"]);
            double angle = g["angle_deg"].get<double>() * kDeg;
            p.rot = length(axis) > 0 ? rotm(unit(axis), angle) : identity();
            p.ref = V3(g["ref"]);
            p.moved = V3(g["ref_moved"]);
            poses[{g["mesh"].get<int>(), g["group"].get<int>()}] = p;
        }

        for (const json &m : d["meshes"]) {
            if (!m.value("loaded", false) || m.value("empty", false)) continue;
            if (!(m.value("visibility", 0) & MESHVIS_EXTERNAL)) continue;
            const int meshIndex = m["index"];
            const std::shared_ptr<const host::world::MeshData> mesh = host.MeshOf(handle, meshIndex);
            if (!mesh) continue;
            const VECTOR3 offset = V3(m["offset"]);
            for (std::size_t gi = 0; gi < mesh->groups.size(); ++gi) {
                const host::world::MeshGroup &group = mesh->groups[gi];
                auto pose = poses.find({meshIndex, static_cast<int>(gi)});
                double r = 0.7, g = 0.7, b = 0.7;
                if (group.material >= 1 && group.material <= mesh->materials.size()) {
                    const auto &diffuse = mesh->materials[group.material - 1].diffuse;
                    r = diffuse[0];
                    g = diffuse[1];
                    b = diffuse[2];
                }
                placed.resize(group.vertices.size());
                finite.resize(group.vertices.size());
                for (std::size_t i = 0; i < placed.size(); ++i) {
                    VECTOR3 p = group.vertices[i];
                    if (pose != poses.end()) p = mul(pose->second.rot, p - pose->second.ref) + pose->second.moved;
                    p = toScene(rot, pos, p + offset);
                    placed[i] = p;
                    // A vertex that is not a place (NaN, infinite, or made so
                    // by its transform) is in no box and no triangle.
                    finite[i] = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
                    if (!finite[i]) continue;
                    scene.boxMin = _V(std::min(scene.boxMin.x, p.x), std::min(scene.boxMin.y, p.y),
                                      std::min(scene.boxMin.z, p.z));
                    scene.boxMax = _V(std::max(scene.boxMax.x, p.x), std::max(scene.boxMax.y, p.y),
                                      std::max(scene.boxMax.z, p.z));
                    standing.push_back(p);
                }
                scene.items.push_back({name, meshIndex, static_cast<int>(gi), group.label});
                const int item = static_cast<int>(scene.items.size()) - 1;
                if (!std::isfinite(r) || !std::isfinite(g) || !std::isfinite(b)) r = g = b = 0.7;
                for (const auto &t : group.triangles)
                    if (t[0] < placed.size() && t[1] < placed.size() && t[2] < placed.size() && finite[t[0]] &&
                        finite[t[1]] && finite[t[2]])
                        scene.triangles.push_back({{placed[t[0]], placed[t[1]], placed[t[2]]}, r, g, b, item});
            }
        }
        for (const json &l : d["lights"]) {
            LightMark mark{toScene(rot, pos, V3(l["position"])), dirToScene(rot, V3(l["direction"])),
                           l.value("active", false)};
            const VECTOR3 &at = mark.position;
            if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) continue;
            scene.lights.push_back(mark);
            standing.push_back(at);
        }
    }
    if (scene.triangles.empty()) scene.boxMin = scene.boxMax = _V(0, 0, 0);

    const json &where = first["position"];
    scene.groundY = where.is_object() ? -where["height"].get<double>() : scene.boxMin.y;
    // What lies on the ground (rails, slabs) may run far beyond the towers:
    // the views frame what stands above it.
    scene.fitMin = _V(inf, inf, inf);
    scene.fitMax = _V(-inf, -inf, -inf);
    for (const VECTOR3 &p : standing) {
        if (p.y < scene.groundY + kStanding) continue;
        scene.fitMin = _V(std::min(scene.fitMin.x, p.x), std::min(scene.fitMin.y, p.y), std::min(scene.fitMin.z, p.z));
        scene.fitMax = _V(std::max(scene.fitMax.x, p.x), std::max(scene.fitMax.y, p.y), std::max(scene.fitMax.z, p.z));
    }
    if (scene.fitMin.x > scene.fitMax.x) {
        scene.fitMin = scene.boxMin;
        scene.fitMax = scene.boxMax;
    } else {
        scene.fitMin.y = std::max(scene.boxMin.y, scene.groundY);
    }
    scene.sunElevationDeg = first.value("sun_elevation", 90.0);
    char sunName[] = "Sun";
    if (OBJHANDLE sun = oapiGetObjectByName(sunName)) {
        VECTOR3 sunPos;
        oapiGetGlobalPos(sun, &sunPos);
        VECTOR3 toSun = tmul(frameRot, sunPos - framePos);
        if (length(toSun) > 0) scene.sun = unit(toSun);
    }
    return scene;
}

std::optional<View> View::Parse(const std::string &text) {
    View v;
    if (text == "side") v.kind = Kind::Side;
    else if (text == "front") v.kind = Kind::Front;
    else if (text == "top") v.kind = Kind::Top;
    else if (text == "iso") v.kind = Kind::Iso;
    else {
        double n[6];
        char tail;
        if (std::sscanf(text.c_str(), "%lf,%lf,%lf:%lf,%lf,%lf%c", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &tail) != 6)
            return std::nullopt;
        for (double x : n)
            if (!std::isfinite(x)) return std::nullopt;
        v.kind = Kind::Camera;
        v.position = _V(n[0], n[1], n[2]);
        v.direction = _V(n[3], n[4], n[5]);
        if (length(v.direction) == 0) return std::nullopt;
    }
    return v;
}

std::optional<std::pair<int, int>> ParseSize(const std::string &text) {
    // Digits only, read without overflow (sscanf's %d is undefined past int).
    auto side = [](const std::string &digits) -> int {
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        return std::stoi(digits);
    };
    std::size_t x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    int w = side(text.substr(0, x)), h = side(text.substr(x + 1));
    if (w < 16 || h < 16 || w > 8192 || h > 8192) return std::nullopt;
    return std::make_pair(w, h);
}

namespace {

struct Camera {
    bool ortho = true;
    VECTOR3 eye, f, u, r;  // forward, up and right (r = u x f in the frames' component form)
    double scale = 1.0;    // ortho: pixels per metre; perspective: focal length in pixels
    double cx = 0, cy = 0; // ortho: the picture centre in (r, u)
    int w = 0, h = 0;
};

void Axes(Camera &c, VECTOR3 forward) {
    c.f = unit(forward);
    VECTOR3 up = std::fabs(c.f.y) > 0.999 ? _V(0, 0, 1) : _V(0, 1, 0);
    c.r = unit(crossp(up, c.f));
    c.u = crossp(c.f, c.r);
}

Camera MakeCamera(const Scene &scene, const View &view, int w, int h, double rocketTop) {
    Camera c;
    c.w = w;
    c.h = h;
    if (view.kind == View::Kind::Camera) {
        c.ortho = false;
        Axes(c, view.direction);
        c.eye = view.position;
        c.scale = (h / 2.0) / std::tan(view.fovDeg * kDeg / 2.0);
        return c;
    }
    switch (view.kind) {
    case View::Kind::Side: Axes(c, _V(-1, 0, 0)); break;
    case View::Kind::Front: Axes(c, _V(0, 0, -1)); break;
    case View::Kind::Top:
        // From above with the rails running to the right, as in the side
        // view: the pad's long side along the picture's.
        c.f = _V(0, -1, 0), c.r = _V(0, 0, 1), c.u = _V(-1, 0, 0);
        break;
    default: Axes(c, _V(-1, -0.75, -0.9)); break;
    }
    VECTOR3 lo = scene.fitMin, hi = scene.fitMax;
    if (view.kind == View::Kind::Top) {
        // Seen from above, what lies on the ground is the pad's plan: the
        // rails to the farthest station belong in the picture with the towers.
        lo.x = std::min(lo.x, scene.boxMin.x), lo.z = std::min(lo.z, scene.boxMin.z);
        hi.x = std::max(hi.x, scene.boxMax.x), hi.z = std::max(hi.z, scene.boxMax.z);
    }
    hi.y = std::max(hi.y, rocketTop);  // the marker is framed with the rest
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (int k = 0; k < 8; ++k) {
        VECTOR3 p = _V(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z);
        double x = dotp(p, c.r), y = dotp(p, c.u);
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    double spanX = std::max(x1 - x0, 1.0), spanY = std::max(y1 - y0, 1.0);
    c.scale = std::min(w * 0.92 / spanX, h * 0.9 / spanY);
    // A box too large for a double's arithmetic (10^300 m) frames nothing.
    if (!std::isfinite(c.scale) || !(c.scale > 0) || !std::isfinite(spanX) || !std::isfinite(spanY)) {
        lo = hi = _V(0, 0, 0);
        x0 = y0 = -0.5, x1 = y1 = 0.5;
        c.scale = std::min(w * 0.92, h * 0.9);
    }
    VECTOR3 centre = (lo + hi) * 0.5;
    // Far enough back that every depth is positive.
    c.eye = centre - c.f * (length(hi - lo) + 10.0);
    c.cx = (x0 + x1) / 2 - dotp(c.eye, c.r);
    c.cy = (y0 + y1) / 2 - dotp(c.eye, c.u);
    return c;
}

struct Projected {
    double x, y, key;  // key: the greater, the nearer
    bool ok;
};

Projected Project(const Camera &c, const VECTOR3 &p) {
    VECTOR3 d = p - c.eye;
    double x = dotp(d, c.r), y = dotp(d, c.u), z = dotp(d, c.f);
    if (c.ortho) return {c.w / 2.0 + (x - c.cx) * c.scale, c.h / 2.0 - (y - c.cy) * c.scale, -z, true};
    if (z < 0.1) return {0, 0, 0, false};
    return {c.w / 2.0 + c.scale * x / z, c.h / 2.0 - c.scale * y / z, 1.0 / z, true};
}

struct Lighting {
    VECTOR3 dir;  // towards the light
    double ambient, diffuse;
    double tint[3];
    double sky[3], skyLow[3], ground[3];
};

double Mix(double a, double b, double f) { return a + (b - a) * f; }

Lighting LightingOf(const Scene &scene) {
    Lighting l;
    double e = scene.sunElevationDeg;
    if (e > 0) {
        l.dir = scene.sun;
        // The low Sun is warmer and the sky with it. Its grazing light
        // hardly falls on the ground or the decks: the sky's light makes up
        // for it, as a camera's exposure would, so that a dusk picture reads.
        double low = std::clamp(1.0 - e / 12.0, 0.0, 1.0);
        l.ambient = Mix(0.55, 0.8, low);
        l.diffuse = 0.6;
        l.tint[0] = 1.0, l.tint[1] = Mix(1.0, 0.9, low), l.tint[2] = Mix(1.0, 0.8, low);
        double day[3] = {0.55, 0.72, 0.92}, dusk[3] = {0.36, 0.45, 0.66};
        double dayLow[3] = {0.78, 0.86, 0.95}, duskLow[3] = {0.96, 0.66, 0.42};
        for (int i = 0; i < 3; ++i) {
            l.sky[i] = Mix(day[i], dusk[i], low);
            l.skyLow[i] = Mix(dayLow[i], duskLow[i], low);
        }
    } else {
        // Night: a fixed light from above, as a night view's exposure would
        // give it, so that the structure still reads against the dark sky.
        l.dir = unit(_V(0.45, 0.8, 0.4));
        l.ambient = 0.45;
        l.diffuse = 0.45;
        l.tint[0] = 0.8, l.tint[1] = 0.85, l.tint[2] = 1.0;
        double sky[3] = {0.04, 0.05, 0.12}, low[3] = {0.12, 0.12, 0.22};
        for (int i = 0; i < 3; ++i) l.sky[i] = sky[i], l.skyLow[i] = low[i];
    }
    double ground[3] = {0.56, 0.58, 0.48};
    double lit = l.ambient + l.diffuse * std::max(0.0, l.dir.y);
    for (int i = 0; i < 3; ++i) l.ground[i] = ground[i] * lit * l.tint[i];
    return l;
}

// v as an int in [lo, hi]: clamped as a double first, since converting a
// value past int's range (or NaN, taken as lo) would be undefined.
int ClampToInt(double v, int lo, int hi) {
    if (!(v > lo)) return lo;
    if (!(v < hi)) return hi;
    return static_cast<int>(v);
}

// A depth key in the buffer's single precision: a double past float's range
// becomes the largest float of its sign (converting it would be undefined).
float DepthKey(double key) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (key >= -kMax && key <= kMax) return static_cast<float>(key);
    if (key > kMax) return std::isinf(key) ? std::numeric_limits<float>::infinity() : static_cast<float>(kMax);
    if (key < -kMax) return std::isinf(key) ? -std::numeric_limits<float>::infinity() : static_cast<float>(-kMax);
    return -std::numeric_limits<float>::infinity();  // NaN
}

// One band of the picture's sample rows, [y0, y0 + h): the picture is drawn
// band by band so that what a band's samples hold (depth, colour, item; some
// hundred kilobytes) stays in the processor's cache while every triangle and
// mark that reaches into the band is drawn, instead of a whole picture's
// buffers (tens of megabytes at 1200 x 800 with 2 x 2 samples) travelling to
// memory and back for each pass. Each sample is worked out as it would be in
// a whole-picture buffer, in the same order: the picture is the same.
struct Band {
    int w, y0, h;
    std::vector<float> key;  // single precision: sub-millimetre over the scenes' depths, half the memory
    std::vector<Rgb> colour;
    std::vector<int> item;
    std::vector<double> rowY;  // per row of the band: its part of the ground's depth (Ground)
    std::size_t At(int x, int y) const { return static_cast<std::size_t>(y - y0) * w + x; }
};

// The depth of the ground under a sample, where the sample's ray meets
// y = groundY: a division for each sample, so it is worked out only where a
// triangle reaches (most of a picture is never drawn over). The background
// leaves kLater in those samples' depth.
constexpr float kLater = std::numeric_limits<float>::quiet_NaN();
struct Ground {
    bool ortho;
    const double *columnY;  // per column: its part of the ray's height (ortho) or slope (perspective)
    double groundY, fy;     // fy: the camera's forward y (ortho)
    double height;          // groundY - the eye's y (perspective)
    float Key(const Band &b, int x, int y) const {
        const double rowY = b.rowY[y - b.y0];
        if (ortho) return DepthKey(-((groundY - (columnY[x] + rowY)) / fy));
        return DepthKey(1.0 / (height / (columnY[x] - rowY)));
    }
};

// A triangle projected and shaded, with the box of samples it may cover in
// the picture of w x h samples (y0 <= y1, x0 <= x1).
struct Prepared {
    Projected v[3];
    double inv;  // 1 / the signed area
    int x0, x1, y0, y1;
    Rgb colour;
    int item;
};

// False for a triangle that covers no sample: a corner that is not a
// number, no area, or nothing inside the picture.
bool Prepare(Prepared &t, int w, int h) {
    const Projected(&v)[3] = t.v;
    for (const Projected &p : v)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.key)) return false;
    double area = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
    if (!std::isfinite(area) || std::fabs(area) < 1e-12) return false;
    t.x0 = ClampToInt(std::floor(std::min({v[0].x, v[1].x, v[2].x})), 0, w);
    t.x1 = ClampToInt(std::ceil(std::max({v[0].x, v[1].x, v[2].x})), -1, w - 1);
    t.y0 = ClampToInt(std::floor(std::min({v[0].y, v[1].y, v[2].y})), 0, h);
    t.y1 = ClampToInt(std::ceil(std::max({v[0].y, v[1].y, v[2].y})), -1, h - 1);
    if (t.x0 > t.x1 || t.y0 > t.y1) return false;
    t.inv = 1.0 / area;
    return true;
}

// The triangle's samples in the band's rows.
void DrawTriangle(Band &b, const Prepared &t, const Ground &ground) {
    const Projected(&v)[3] = t.v;
    const int x0 = t.x0, x1 = t.x1;
    const double inv = t.inv;
    const int yFrom = std::max(t.y0, b.y0), yTo = std::min(t.y1, b.y0 + b.h - 1);
    // Edge e runs between corners e + 1 and e + 2: its weight along a row.
    const double A[3] = {(v[1].y - v[2].y) * inv, (v[2].y - v[0].y) * inv, (v[0].y - v[1].y) * inv};
    // With every corner's depth well inside float's range, a depth between
    // them needs no clamping (DepthKey would give the same).
    constexpr double kQuarter = std::numeric_limits<float>::max() / 4;
    bool plain = true;
    for (const Projected &p : v) plain = plain && std::fabs(p.key) <= kQuarter;
    for (int y = yFrom; y <= yTo; ++y) {
        double py = y + 0.5;
        // Each barycentric weight is linear in x along the row: the span
        // where all three are >= 0, so that long thin triangles (rails) cost
        // their pixels and not their bounding box.
        double lo = x0 + 0.5, hi = x1 + 0.5;
        const double B[3] = {(v[1].x * (v[2].y - py) - v[2].x * (v[1].y - py)) * inv,
                             (v[2].x * (v[0].y - py) - v[0].x * (v[2].y - py)) * inv,
                             (v[0].x * (v[1].y - py) - v[1].x * (v[0].y - py)) * inv};
        for (int e = 0; e < 3; ++e) {
            if (A[e] > 0) lo = std::max(lo, -B[e] / A[e]);
            else if (A[e] < 0) hi = std::min(hi, -B[e] / A[e]);
            else if (B[e] < 0) hi = lo - 1;
        }
        if (!(hi >= lo)) continue;
        int xs = ClampToInt(std::floor(lo - 0.5) - 1, x0, x1 + 1);
        int xe = ClampToInt(std::ceil(hi - 0.5) + 1, x0 - 1, x1);
        const std::size_t row = b.At(0, y);
        float *keys = &b.key[row];
        for (int x = xs; x <= xe; ++x) {
            double px = x + 0.5;
            double w0 = ((v[1].x - px) * (v[2].y - py) - (v[2].x - px) * (v[1].y - py)) * inv;
            double w1 = ((v[2].x - px) * (v[0].y - py) - (v[0].x - px) * (v[2].y - py)) * inv;
            double w2 = 1.0 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            double key = w0 * v[0].key + w1 * v[1].key + w2 * v[2].key;
            const float k = plain ? static_cast<float>(key) : DepthKey(key);
            float here = keys[x];
            if (here != here) here = keys[x] = ground.Key(b, x, y);  // kLater
            if (k <= here) continue;
            keys[x] = k;
            b.colour[row + x] = t.colour;
            b.item[row + x] = t.item;
        }
    }
}

// A filled disc drawn over everything (a floodlight's mark, a dot of a
// beam), with the samples of the picture of w x h it may cover.
struct Disc {
    double cx, cy, radius;
    Rgb colour;
    int x0, x1, y0, y1;
};

// Only its samples inside the picture are visited; nothing for a disc that
// is not a number or has none there.
void AddDisc(std::vector<Disc> &discs, int w, int h, double cx, double cy, double radius, Rgb colour) {
    if (!std::isfinite(cx) || !std::isfinite(cy) || !(radius > 0) || !std::isfinite(radius)) return;
    Disc d{cx, cy, radius, colour, 0, 0, 0, 0};
    d.y0 = ClampToInt(std::floor(cy - radius), 0, h), d.y1 = ClampToInt(std::floor(cy + radius) + 1, -1, h - 1);
    d.x0 = ClampToInt(std::floor(cx - radius), 0, w), d.x1 = ClampToInt(std::floor(cx + radius) + 1, -1, w - 1);
    if (d.y0 <= d.y1 && d.x0 <= d.x1) discs.push_back(d);
}

void DrawDisc(Band &b, const Disc &d) {
    const int yFrom = std::max(d.y0, b.y0), yTo = std::min(d.y1, b.y0 + b.h - 1);
    for (int y = yFrom; y <= yTo; ++y)
        for (int x = d.x0; x <= d.x1; ++x) {
            double dx = x + 0.5 - d.cx, dy = y + 0.5 - d.cy;
            if (dx * dx + dy * dy <= d.radius * d.radius) b.colour[b.At(x, y)] = d.colour;
        }
}

// Cuts the segment to the rectangle [x0, x1] x [y0, y1] (Liang-Barsky);
// false when nothing of it is inside.
bool ClipSegment(double &ax, double &ay, double &bx, double &by, double x0, double y0, double x1, double y1) {
    double t0 = 0, t1 = 1, dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {ax - x0, x1 - ax, ay - y0, y1 - ay};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double r = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, r);
        else t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    double nax = ax + t0 * dx, nay = ay + t0 * dy;
    bx = ax + t1 * dx, by = ay + t1 * dy;
    ax = nax, ay = nay;
    return true;
}

// A line of discs along the segment. Only the part near the picture is
// drawn, so a segment whose end projects far outside it (a beam seen almost
// along its length) costs what it shows, not its length in pixels.
void AddLine(std::vector<Disc> &discs, int w, int h, double x0, double y0, double x1, double y1, double width,
             Rgb colour) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1) || !(width > 0)) return;
    const double margin = width;
    if (!ClipSegment(x0, y0, x1, y1, -margin, -margin, w + margin, h + margin)) return;
    double len = std::hypot(x1 - x0, y1 - y0);
    // Clipped, the segment is at most the picture's diagonal long.
    int n = std::max(1, ClampToInt(len / (width * 0.5), 1, 1 << 20));
    for (int i = 0; i <= n; ++i) {
        double f = static_cast<double>(i) / n;
        AddDisc(discs, w, h, x0 + (x1 - x0) * f, y0 + (y1 - y0) * f, width / 2, colour);
    }
}

// Where a test of the columns' values changes its answer: the columns'
// values run one way (each a monotonic function of its column: see Render),
// and so does any test that compares them, after one sum, with a number;
// 0 < split <= size, the columns before split answering as the first.
template <class Test>
int Split(const std::vector<double> &columns, Test test) {
    const bool first = test(columns[0]);
    return static_cast<int>(std::partition_point(columns.begin() + 1, columns.end(),
                                                 [&](double c) { return test(c) == first; }) -
                            columns.begin());
}

// For each band of `rows` sample rows, the indices of the things (with
// their sample rows y0 to y1) that reach into it, in their order.
struct Bins {
    std::vector<int> start, index;  // band k: index[start[k] .. start[k + 1])
};
template <class T>
Bins BinByBand(const std::vector<T> &things, int rows, int bands) {
    Bins b;
    b.start.assign(static_cast<std::size_t>(bands) + 1, 0);
    for (const T &t : things)
        for (int k = t.y0 / rows; k <= t.y1 / rows; ++k) ++b.start[k + 1];
    for (int k = 0; k < bands; ++k) b.start[k + 1] += b.start[k];
    b.index.resize(b.start[bands]);
    std::vector<int> next(b.start.begin(), b.start.end() - 1);
    for (std::size_t i = 0; i < things.size(); ++i)
        for (int k = things[i].y0 / rows; k <= things[i].y1 / rows; ++k) b.index[next[k]++] = static_cast<int>(i);
    return b;
}

// A twelve-sided column of the given height on the ground at x = z = 0.
std::vector<Triangle> RocketMarker(const Scene &scene, double height) {
    std::vector<Triangle> t;
    const int sides = 12;
    const double radius = height / 30.0, y0 = scene.groundY, y1 = scene.groundY + height;
    auto at = [&](int k, double y) {
        double a = 2 * kPi * k / sides;
        return _V(radius * std::cos(a), y, radius * std::sin(a));
    };
    const VECTOR3 tip = _V(0, y1 + radius * 1.5, 0);
    for (int k = 0; k < sides; ++k) {
        VECTOR3 a0 = at(k, y0), a1 = at(k + 1, y0), b0 = at(k, y1), b1 = at(k + 1, y1);
        t.push_back({{a0, a1, b1}, 0.95, 0.95, 0.93, -1});
        t.push_back({{a0, b1, b0}, 0.95, 0.95, 0.93, -1});
        t.push_back({{b0, b1, tip}, 0.85, 0.3, 0.2, -1});
    }
    return t;
}

// The caption: dark-backed white text in the top left corner, in DejaVu
// Sans (Debian: fonts-dejavu-core) at a size that follows the picture's.
void Caption(Image &image, const std::string &caption) {
    const std::string text = ValidUtf8(caption);  // cairo takes UTF-8 only
    cairo_surface_t *surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char *>(image.pixels.data()), CAIRO_FORMAT_RGB24, image.width, image.height,
        image.width * 4);
    cairo_t *cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    const double size = std::clamp(image.height / 22.0, 10.0, 40.0);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    const double pad = size * 0.45;
    cairo_set_source_rgba(cr, 0.05, 0.05, 0.08, 0.72);
    cairo_rectangle(cr, pad * 0.6, pad * 0.6, e.x_advance + 2 * pad, size + 2 * pad);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, pad * 0.6 + pad, pad * 0.6 + pad + size * 0.8);
    cairo_show_text(cr, text.c_str());
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    for (Rgb &p : image.pixels) p |= 0xFF000000u;  // RGB24 leaves the top byte undefined
}

}  // namespace

Rendering Render(const Scene &scene, const View &view, const RenderOptions &options) {
    const int ss = std::max(1, options.supersample);
    const int W = options.width * ss, H = options.height * ss;
    const double rocketTop = options.rocketHeight > 0 ? scene.groundY + options.rocketHeight * 1.08 : -1e300;
    const Camera cam = MakeCamera(scene, view, W, H, rocketTop);
    Lighting light = LightingOf(scene);
    light.ambient *= options.exposure;
    light.diffuse *= options.exposure;
    for (double &g : light.ground) g *= options.exposure;
    std::vector<Triangle> marker;
    if (options.rocketHeight > 0) marker = RocketMarker(scene, options.rocketHeight);
    const double inf = std::numeric_limits<double>::infinity();

    // Every triangle projected and shaded once, in the scene's order.
    std::vector<Prepared> triangles;
    triangles.reserve(scene.triangles.size() + marker.size());
    for (const std::vector<Triangle> *list : {&scene.triangles, static_cast<const std::vector<Triangle> *>(&marker)})
    for (const Triangle &t : *list) {
        Prepared p;
        p.v[0] = Project(cam, t.p[0]), p.v[1] = Project(cam, t.p[1]), p.v[2] = Project(cam, t.p[2]);
        if (!p.v[0].ok || !p.v[1].ok || !p.v[2].ok) continue;
        VECTOR3 n = crossp(t.p[1] - t.p[0], t.p[2] - t.p[0]);
        double len = length(n);
        if (len == 0) continue;
        n = n / len;
        // Lit on the side the camera sees.
        VECTOR3 toCamera = cam.ortho ? -cam.f : cam.eye - t.p[0];
        if (dotp(n, toCamera) < 0) n = -n;
        double shade = light.ambient + light.diffuse * std::max(0.0, dotp(n, light.dir));
        p.colour = MakeRgb(t.r * shade * light.tint[0], t.g * shade * light.tint[1], t.b * shade * light.tint[2]);
        p.item = t.item;
        if (Prepare(p, W, H)) triangles.push_back(p);
    }

    // The marks, drawn over everything in this order.
    std::vector<Disc> discs;
    if (options.lightMarks) {
        for (const LightMark &l : scene.lights) {
            Projected p = Project(cam, l.position);
            if (!p.ok) continue;
            if (l.active && length(l.direction) > 0) {
                Projected q = Project(cam, l.position + unit(l.direction) * 14.0);
                if (q.ok) AddLine(discs, W, H, p.x, p.y, q.x, q.y, 1.5 * ss, MakeRgb(1.0, 0.93, 0.55));
            }
            AddDisc(discs, W, H, p.x, p.y, 3.2 * ss, 0xFF202020u);
            AddDisc(discs, W, H, p.x, p.y, 2.2 * ss, l.active ? MakeRgb(1.0, 0.95, 0.4) : MakeRgb(0.45, 0.45, 0.45));
        }
    }

    const int bandRows = options.bandRows > 0 ? std::min(options.bandRows, options.height) * ss : H;
    const int bands = (H + bandRows - 1) / bandRows;
    const Bins triangleBins = BinByBand(triangles, bandRows, bands), discBins = BinByBand(discs, bandRows, bands);

    // What the sky and ground need of each column: a pixel's ray meets
    // y = groundY where its height (ortho: the ray's origin; perspective:
    // its direction) says, the column's part and the row's part summed in
    // the order of the whole vector sum. The column's part is a monotonic
    // function of x (each step of it is), so along a row the ground starts
    // or ends at one column (Split).
    std::vector<double> columnY(static_cast<std::size_t>(W));
    for (int x = 0; x < W; ++x) {
        if (cam.ortho) {
            double rx = (x + 0.5 - W / 2.0) / cam.scale + cam.cx;
            columnY[x] = cam.eye.y + cam.r.y * rx;
        } else {
            columnY[x] = cam.f.y + cam.r.y * ((x + 0.5 - W / 2.0) / cam.scale);
        }
    }
    double columnReach = 0;  // the largest part of a column (infinite when one is not a number)
    for (double c : columnY) columnReach = std::isfinite(c) ? std::max(columnReach, std::fabs(c)) : inf;
    const Ground ground{cam.ortho, columnY.data(), scene.groundY, cam.f.y, scene.groundY - cam.eye.y};
    const Rgb groundColour = MakeRgb(light.ground[0], light.ground[1], light.ground[2]);

    Rendering out;
    out.image = Image(options.width, options.height);
    out.items.assign(static_cast<std::size_t>(options.width) * options.height, -1);
    const std::size_t bandSamples = static_cast<std::size_t>(W) * bandRows;
    Band b{W, 0, bandRows, std::vector<float>(bandSamples), std::vector<Rgb>(bandSamples), std::vector<int>(bandSamples),
           std::vector<double>(static_cast<std::size_t>(bandRows))};
    const int n = ss * ss;
    for (int k = 0; k < bands; ++k) {
        b.y0 = k * bandRows;
        b.h = std::min(bandRows, H - b.y0);
        // Sky and ground, sample by sample: where the sample's ray meets y = groundY.
        constexpr float kSkyKey = -std::numeric_limits<float>::infinity();
        constexpr float kUnder = std::numeric_limits<float>::infinity();  // under the ground: it hides what lies there
        for (int y = b.y0; y < b.y0 + b.h; ++y) {
            double f = static_cast<double>(y) / H;
            Rgb sky = MakeRgb(Mix(light.sky[0], light.skyLow[0], f), Mix(light.sky[1], light.skyLow[1], f),
                              Mix(light.sky[2], light.skyLow[2], f));
            const std::size_t row = b.At(0, y);
            float *key = &b.key[row];
            Rgb *colour = &b.colour[row];
            int *item = &b.item[row];
            for (int x = 0; x < W; ++x) item[x] = -1;
            if (cam.ortho) {
                const double uy = (H / 2.0 - (y + 0.5)) / cam.scale + cam.cy, rowY = cam.u.y * uy;
                b.rowY[y - b.y0] = rowY;
                const double groundY = scene.groundY, fy = cam.f.y;
                if (fy < -1e-9 && std::fabs(groundY) + columnReach + std::fabs(rowY) < 1e299) {
                    // Looking down, every depth a number: the ground everywhere.
                    const int split = Split(columnY, [&](double c) { return c + rowY < groundY; });
                    std::fill(key, key + split, columnY[0] + rowY < groundY ? kUnder : kLater);
                    std::fill(key + split, key + W, columnY[0] + rowY < groundY ? kLater : kUnder);
                    std::fill(colour, colour + W, groundColour);
                } else if (fy < -1e-9) {
                    for (int x = 0; x < W; ++x) {
                        const double oy = columnY[x] + rowY;
                        const double k = oy < groundY ? inf : -((groundY - oy) / fy);
                        const bool seen = k > -inf;  // not for a depth past a double's range
                        key[x] = seen ? DepthKey(k) : kSkyKey;
                        colour[x] = seen ? groundColour : sky;
                    }
                } else {
                    for (int x = 0; x < W; ++x) {
                        const bool under = columnY[x] + rowY < groundY;
                        key[x] = under ? kUnder : kSkyKey;
                        colour[x] = under ? groundColour : sky;
                    }
                }
            } else {
                const double rowY = cam.u.y * ((y + 0.5 - H / 2.0) / cam.scale);
                b.rowY[y - b.y0] = rowY;
                if (cam.eye.y < scene.groundY) {
                    for (int x = 0; x < W; ++x) key[x] = kUnder, colour[x] = groundColour;
                } else if (ground.height < 0 && columnReach < inf) {
                    // The eye above the ground: it is seen below the horizon.
                    auto seen = [&](double c) { return c - rowY < -1e-12; };
                    const int split = Split(columnY, seen);
                    const bool left = seen(columnY[0]);
                    std::fill(key, key + split, left ? kLater : kSkyKey);
                    std::fill(colour, colour + split, left ? groundColour : sky);
                    std::fill(key + split, key + W, left ? kSkyKey : kLater);
                    std::fill(colour + split, colour + W, left ? sky : groundColour);
                } else {
                    // The eye at the ground's height (or a height that is
                    // not a number): each depth as it comes.
                    for (int x = 0; x < W; ++x) {
                        const double dy = columnY[x] - rowY;
                        const double k = dy < -1e-12 ? 1.0 / (ground.height / dy) : -inf;
                        key[x] = k > -inf ? DepthKey(k) : kSkyKey;
                        colour[x] = k > -inf ? groundColour : sky;
                    }
                }
            }
        }
        for (int i = triangleBins.start[k]; i < triangleBins.start[k + 1]; ++i)
            DrawTriangle(b, triangles[triangleBins.index[i]], ground);
        for (int i = discBins.start[k]; i < discBins.start[k + 1]; ++i) DrawDisc(b, discs[discBins.index[i]]);

        // The band's pixels: the mean of their samples (rounded), the item at the centre sample.
        for (int y = b.y0 / ss; y < (b.y0 + b.h) / ss; ++y) {
            Rgb *pixel = &out.image.At(0, y);
            int *item = &out.items[static_cast<std::size_t>(y) * options.width];
            const int *centre = &b.item[b.At(ss / 2, y * ss + ss / 2)];
            for (int x = 0; x < options.width; ++x) item[x] = centre[x * ss];
            if (ss == 2) {
                // Red and blue summed side by side (four samples stay below 2^10 each).
                const Rgb *top = &b.colour[b.At(0, y * 2)], *bottom = top + W;
                for (int x = 0; x < options.width; ++x) {
                    const Rgb c0 = top[2 * x], c1 = top[2 * x + 1], c2 = bottom[2 * x], c3 = bottom[2 * x + 1];
                    const std::uint32_t rb = (c0 & 0xFF00FFu) + (c1 & 0xFF00FFu) + (c2 & 0xFF00FFu) + (c3 & 0xFF00FFu);
                    const std::uint32_t g = (c0 & 0xFF00u) + (c1 & 0xFF00u) + (c2 & 0xFF00u) + (c3 & 0xFF00u);
                    pixel[x] = 0xFF000000u | (((rb + 0x20002u) >> 2) & 0xFF00FFu) | (((g + 0x200u) >> 2) & 0xFF00u);
                }
                continue;
            }
            for (int x = 0; x < options.width; ++x) {
                unsigned r = 0, g = 0, bl = 0;
                for (int sy = 0; sy < ss; ++sy)
                    for (int sx = 0; sx < ss; ++sx) {
                        Rgb c = b.colour[b.At(x * ss + sx, y * ss + sy)];
                        r += (c >> 16) & 0xFF, g += (c >> 8) & 0xFF, bl += c & 0xFF;
                    }
                pixel[x] = 0xFF000000u | ((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | ((bl + n / 2) / n);
            }
        }
    }
    if (!options.label.empty()) Caption(out.image, options.label);
    return out;
}

bool ParseRenderOption(const std::string &text, RenderOptions &options) {
    std::size_t eq = text.find('=');
    if (eq == std::string::npos) return false;
    const std::string key = text.substr(0, eq), value = text.substr(eq + 1);
    if (key == "label") {
        if (value.empty()) return false;
        options.label = value;
        std::replace(options.label.begin(), options.label.end(), '_', ' ');
        return true;
    }
    char *end = nullptr;
    double v = std::strtod(value.c_str(), &end);
    if (value.empty() || *end || !std::isfinite(v)) return false;
    if (key == "exposure" && v >= 0.1 && v <= 10) options.exposure = v;
    else if (key == "rocket" && v >= 1 && v <= 200) options.rocketHeight = v;
    else return false;
    return true;
}

}  // namespace pictures
