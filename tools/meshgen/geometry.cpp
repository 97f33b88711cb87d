#include "geometry.h"

#include <cmath>

namespace meshgen {

namespace {

double Round(double x) {
    double r = std::round(x * 1e4) / 1e4;
    return r == 0.0 ? 0.0 : r;  // no "-0"
}

VECTOR3 Round(const VECTOR3 &v) { return _V(Round(v.x), Round(v.y), Round(v.z)); }

}  // namespace

Box AxisBox(const VECTOR3 &lo, const VECTOR3 &hi) {
    Box b;
    b.centre = (lo + hi) * 0.5;
    b.u = _V(1, 0, 0);
    b.v = _V(0, 1, 0);
    b.half = _V(std::fabs(hi.x - lo.x) / 2, std::fabs(hi.y - lo.y) / 2, std::fabs(hi.z - lo.z) / 2);
    return b;
}

Box Beam(const VECTOR3 &a, const VECTOR3 &b, double width) {
    Box box;
    VECTOR3 d = b - a;
    double len = length(d);
    box.centre = (a + b) * 0.5;
    box.u = d / len;
    VECTOR3 side = crossp(box.u, _V(0, 1, 0));
    if (length(side) < 1e-6) side = _V(1, 0, 0);
    box.v = unit(side);
    box.half = _V(len / 2, width / 2, width / 2);
    return box;
}

host::world::MeshGroup BoxGroup(const std::string &label, unsigned material, const Box &box) {
    host::world::MeshGroup g;
    g.label = label;
    g.material = material;
    VECTOR3 w = crossp(box.u, box.v);
    VECTOR3 axes[3] = {box.u * box.half.x, box.v * box.half.y, w * box.half.z};
    VECTOR3 dirs[3] = {box.u, box.v, w};
    // For each face: the outward axis and two in-face axes s, t with
    // crossp(s, t) along the outward normal; triangles (0, 1, 2) and
    // (1, 3, 2) of the corners F-s-t, F+s-t, F-s+t, F+s+t then face outward.
    for (int k = 0; k < 3; ++k) {
        int i = (k + 1) % 3, j = (k + 2) % 3;  // crossp(dir i, dir j) = dir k
        for (int sign = 1; sign >= -1; sign -= 2) {
            VECTOR3 n = dirs[k] * sign;
            VECTOR3 f = box.centre + axes[k] * sign;
            VECTOR3 s = sign > 0 ? axes[i] : axes[j];
            VECTOR3 t = sign > 0 ? axes[j] : axes[i];
            unsigned base = static_cast<unsigned>(g.vertices.size());
            VECTOR3 corners[4] = {f - s - t, f + s - t, f - s + t, f + s + t};
            for (const VECTOR3 &c : corners) {
                g.vertices.push_back(Round(c));
                g.normals.push_back(Round(n));
            }
            g.triangles.push_back({base, base + 1, base + 2});
            g.triangles.push_back({base + 1, base + 3, base + 2});
        }
    }
    return g;
}

}  // namespace meshgen
