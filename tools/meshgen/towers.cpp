#include "towers.h"

#include "geometry.h"

#include "main_tower/NightLights.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

namespace meshgen {

using host::world::MeshData;
using host::world::MeshGroup;
using host::world::MeshMaterial;

namespace {

enum Material : unsigned { STEEL = 1, DECK = 2, RAIL = 3, CONCRETE = 4 };

void AddMaterials(MeshData &m) {
    struct Spec {
        const char *name;
        double r, g, b;
    } specs[] = {{"Steel", 0.55, 0.56, 0.58}, {"Deck", 0.32, 0.33, 0.35},
                 {"Rail", 0.9, 0.72, 0.1},    {"Concrete", 0.7, 0.69, 0.66}};
    for (const Spec &s : specs) {
        MeshMaterial mat;
        mat.name = s.name;
        mat.diffuse = {s.r, s.g, s.b, 1};
        mat.ambient = {s.r, s.g, s.b, 1};
        mat.specular = {0.1, 0.1, 0.1, 1};
        mat.emissive = {0, 0, 0, 1};
        m.materialNames.push_back(s.name);
        m.materials.push_back(mat);
    }
}

std::string Label(const char *fmt, int a, int b = 0, int c = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

// A run of stair steps winding up around a vertical axis: count steps from
// height y0 to y1 ("up" is the axis given by upAxis: 1 = y, 2 = z).
std::vector<MeshGroup> SpiralStair(const char *prefix, int count, double cx, double cz, double radius, double y0,
                                   double y1, int upAxis) {
    std::vector<MeshGroup> steps;
    double rise = (y1 - y0) / count;
    for (int k = 0; k < count; ++k) {
        double a = k * 0.45;
        double h = y0 + rise * (k + 0.5);
        double c = std::cos(a), s = std::sin(a);
        VECTOR3 centre, along;
        if (upAxis == 1) {
            centre = _V(cx + c * radius * 0.5, h, cz + s * radius * 0.5);
            along = _V(c, 0, s);
        } else {
            centre = _V(cx + c * radius * 0.5, cz + s * radius * 0.5, h);
            along = _V(c, s, 0);
        }
        Box b;
        b.centre = centre;
        b.u = along;
        b.v = upAxis == 1 ? _V(0, 1, 0) : _V(0, 0, 1);
        b.half = _V(radius * 0.5, 0.04, 0.3);
        steps.push_back(BoxGroup(std::string(prefix) + Label("_%03d", k), STEEL, b));
    }
    return steps;
}

// ---------------------------------------------------------------------------
// Main tower

struct Hinge {
    double x, z;
};
const Hinge kHinge12 = {-11.535, -6.631};
const Hinge kHinge3 = {-17.471, -19.161};

// Core lattice of the main tower.
const double kCoreX0 = -30, kCoreX1 = -18, kCoreZ0 = -22, kCoreZ1 = -6;
const double kPad = -6, kTop = 70;
const int kLevels = 19;  // segments of 4 m

double LevelY(int k) { return kPad + (kTop - kPad) * k / kLevels; }

std::vector<MeshGroup> MainStructure() {
    std::vector<MeshGroup> s;
    const double xs[2] = {kCoreX0, kCoreX1}, zs[2] = {kCoreZ0, kCoreZ1};
    const double xm = (kCoreX0 + kCoreX1) / 2, zm = (kCoreZ0 + kCoreZ1) / 2;
    // Corners in order around the core, and the mid-face points between them.
    const double cx[4] = {xs[0], xs[1], xs[1], xs[0]}, cz[4] = {zs[0], zs[0], zs[1], zs[1]};
    const double mx[4] = {xm, xs[1], xm, xs[0]}, mz[4] = {zs[0], zm, zs[1], zm};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < kLevels; ++k)
            s.push_back(BoxGroup(Label("Column_%d_%02d", c, k), STEEL,
                                 Beam(_V(cx[c], LevelY(k), cz[c]), _V(cx[c], LevelY(k + 1), cz[c]), 0.6)));
    for (int f = 0; f < 4; ++f)
        for (int k = 0; k < kLevels; ++k)
            s.push_back(BoxGroup(Label("MidColumn_%d_%02d", f, k), STEEL,
                                 Beam(_V(mx[f], LevelY(k), mz[f]), _V(mx[f], LevelY(k + 1), mz[f]), 0.4)));
    for (int k = 1; k <= kLevels; ++k)
        for (int f = 0; f < 4; ++f) {
            int n = (f + 1) % 4;
            double y = LevelY(k);
            s.push_back(BoxGroup(Label("Girder_%02d_%d_%d", k, f, 0), STEEL,
                                 Beam(_V(cx[f], y, cz[f]), _V(mx[f], y, mz[f]), 0.35)));
            s.push_back(BoxGroup(Label("Girder_%02d_%d_%d", k, f, 1), STEEL,
                                 Beam(_V(mx[f], y, mz[f]), _V(cx[n], y, cz[n]), 0.35)));
        }
    for (int k = 0; k < kLevels; ++k)
        for (int f = 0; f < 4; ++f) {
            int n = (f + 1) % 4;
            double y0 = LevelY(k), y1 = LevelY(k + 1);
            s.push_back(BoxGroup(Label("Brace_%02d_%d_%d", k, f, 0), STEEL,
                                 Beam(_V(cx[f], y0, cz[f]), _V(mx[f], y1, mz[f]), 0.2)));
            s.push_back(BoxGroup(Label("Brace_%02d_%d_%d", k, f, 1), STEEL,
                                 Beam(_V(mx[f], y1, mz[f]), _V(cx[n], y0, cz[n]), 0.2)));
        }
    // The hinge masts of the platforms, tied to the core at every level.
    for (int k = 0; k < kLevels; ++k) {
        s.push_back(BoxGroup(Label("HingeMastA_%02d", k), STEEL,
                             Beam(_V(kHinge12.x, LevelY(k), kHinge12.z), _V(kHinge12.x, LevelY(k + 1), kHinge12.z), 0.5)));
        s.push_back(BoxGroup(Label("HingeArmA_%02d", k), STEEL,
                             Beam(_V(kHinge12.x, LevelY(k + 1), kHinge12.z), _V(kCoreX1, LevelY(k + 1), kCoreZ1), 0.3)));
        s.push_back(BoxGroup(Label("HingeMastB_%02d", k), STEEL,
                             Beam(_V(kHinge3.x, LevelY(k), kHinge3.z), _V(kHinge3.x, LevelY(k + 1), kHinge3.z), 0.5)));
    }
    // The rails of the mobile tower, under its bogies along the frame's z axis.
    for (int r = 0; r < 2; ++r) {
        double x = r == 0 ? -18.0 : 18.0;
        s.push_back(BoxGroup(r == 0 ? "TrackL" : "TrackR", STEEL, AxisBox(_V(x - 0.4, kPad, -22), _V(x + 0.4, kPad + 0.3, 425))));
    }
    return s;
}

// A platform: tiles of deck with a rail on either side, reaching from the
// hinge toward the centre line (0, 0) and ending short of it; the deck's
// edge runs through the hinge line.
std::vector<MeshGroup> Platform(int number, const Hinge &h, double y, int tiles) {
    std::vector<MeshGroup> g;
    VECTOR3 hinge = _V(h.x, y, h.z);
    VECTOR3 d = unit(_V(-h.x, 0, -h.z));
    VECTOR3 side = crossp(d, _V(0, 1, 0));  // horizontal, across the deck
    const double width = 2.4, thick = 0.2;
    double len = length(_V(h.x, 0, h.z)) - 2.5;
    double tl = len / tiles;
    for (int k = 0; k < tiles; ++k) {
        VECTOR3 mid = hinge + d * (tl * (k + 0.5)) + side * (width / 2);
        Box deck;
        deck.centre = mid - _V(0, thick / 2, 0);
        deck.u = d;
        deck.v = _V(0, 1, 0);
        deck.half = _V(tl / 2, thick / 2, width / 2);
        g.push_back(BoxGroup(Label("Platform%d_Deck_%02d", number, k), DECK, deck));
        for (int r = 0; r < 2; ++r) {
            Box rail;
            double off = r == 0 ? 0.05 : width - 0.05;
            rail.centre = hinge + d * (tl * (k + 0.5)) + side * off + _V(0, 0.55, 0);
            rail.u = d;
            rail.v = _V(0, 1, 0);
            rail.half = _V(tl / 2, 0.5, 0.04);
            g.push_back(BoxGroup(Label(r == 0 ? "Platform%d_RailL_%02d" : "Platform%d_RailR_%02d", number, k), RAIL,
                                 rail));
        }
    }
    return g;
}

// The masts that carry the six floodlights: for each light a footing, a
// mast from the ground up to just below the lamp, set back from it against
// its beam so that the lamp sits on the mast's front, and a cross-arm under
// the lamp. The lamps' places are the module's light table.
std::vector<MeshGroup> FloodlightMasts() {
    std::vector<MeshGroup> g;
    for (int i = 0; i < NIGHT_LIGHT_COUNT; ++i) {
        const VECTOR3 lamp = NIGHT_LIGHTS[i].pos;
        VECTOR3 back = _V(-NIGHT_LIGHTS[i].dir.x, 0, -NIGHT_LIGHTS[i].dir.z);
        back = unit(back);
        const VECTOR3 foot = _V(lamp.x, kPad, lamp.z) + back * 0.9;
        const VECTOR3 top = _V(foot.x, lamp.y - 0.5, foot.z);
        const VECTOR3 across = crossp(back, _V(0, 1, 0));
        g.push_back(BoxGroup(Label("FloodMast%d_Footing", i + 1), CONCRETE,
                             AxisBox(_V(foot.x - 1.6, kPad, foot.z - 1.6), _V(foot.x + 1.6, kPad + 0.8, foot.z + 1.6))));
        g.push_back(BoxGroup(Label("FloodMast%d_Mast", i + 1), STEEL, Beam(_V(foot.x, kPad + 0.8, foot.z), top, 0.9)));
        g.push_back(BoxGroup(Label("FloodMast%d_Arm", i + 1), STEEL,
                             Beam(top - across * 2.2 - back * 0.3, top + across * 2.2 - back * 0.3, 0.4)));
    }
    return g;
}

// ---------------------------------------------------------------------------
// Mobile tower (z up)

const double kMx = 10.0, kMy = 9.5, kMBase = -4.0, kMTop = 60.0;
const int kMLevels = 16;

double MLevelZ(int k) { return kMBase + (kMTop - kMBase) * k / kMLevels; }

std::vector<MeshGroup> MobileStructure() {
    std::vector<MeshGroup> s;
    const double cx[4] = {-kMx, kMx, kMx, -kMx}, cy[4] = {-kMy, -kMy, kMy, kMy};
    for (int c = 0; c < 4; ++c) {
        double bx = c == 0 || c == 3 ? -18 : 18, by = c < 2 ? -18 : 18;
        s.push_back(BoxGroup(Label("Bogie_%d", c), STEEL, AxisBox(_V(bx - 2, by - 2, -6), _V(bx + 2, by + 2, -4))));
        s.push_back(BoxGroup(Label("Leg_%d", c), STEEL, Beam(_V(bx, by, -4), _V(cx[c], cy[c], 6), 0.8)));
    }
    for (int c = 0; c < 4; ++c) {
        int n = (c + 1) % 4;
        double ax = c == 0 || c == 3 ? -18 : 18, ay = c < 2 ? -18 : 18;
        double bx = n == 0 || n == 3 ? -18 : 18, by = n < 2 ? -18 : 18;
        s.push_back(BoxGroup(Label("BaseBeam_%d", c), STEEL, Beam(_V(ax, ay, -4.5), _V(bx, by, -4.5), 1.0)));
    }
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < kMLevels; ++k)
            s.push_back(BoxGroup(Label("Column_%d_%02d", c, k), STEEL,
                                 Beam(_V(cx[c], cy[c], MLevelZ(k)), _V(cx[c], cy[c], MLevelZ(k + 1)), 0.6)));
    for (int k = 1; k <= kMLevels; ++k)
        for (int f = 0; f < 4; ++f) {
            int n = (f + 1) % 4;
            double z = MLevelZ(k);
            s.push_back(BoxGroup(Label("Girder_%02d_%d", k, f), STEEL,
                                 Beam(_V(cx[f], cy[f], z), _V(cx[n], cy[n], z), 0.35)));
        }
    // Braces on the two side walls and the back wall; the front (toward
    // negative y) stays open for the rocket.
    const int braced[3] = {1, 2, 3};
    for (int k = 0; k < kMLevels; ++k)
        for (int f : braced) {
            int n = (f + 1) % 4;
            bool up = k % 2 == 0;
            s.push_back(BoxGroup(Label("Brace_%02d_%d", k, f), STEEL,
                                 Beam(_V(cx[f], cy[f], MLevelZ(up ? k : k + 1)),
                                      _V(cx[n], cy[n], MLevelZ(up ? k + 1 : k)), 0.2)));
        }
    for (int r = 0; r < 4; ++r)
        s.push_back(BoxGroup(Label("Roof_%d", r), STEEL,
                             AxisBox(_V(-kMx, -kMy + r * kMy / 2, kMTop), _V(kMx, -kMy + (r + 1) * kMy / 2, kMTop + 0.3))));
    return s;
}

struct RigRow {
    int group;
    double x, y, z;  // reference point
    int kind;        // 0 simple flap, 1 chain root, 2 chain middle, 3 chain end
    int side;        // -1 left (negative x), +1 right
};

// The groups the platform rig turns, with their hinge reference points.
std::vector<RigRow> RigRows() {
    std::vector<RigRow> rows = {
        {46, -2.18, 0, 57.177, 0, -1},  {179, 2.18, 0, 57.177, 0, 1}, {57, -5.229, 0, 52.154, 0, -1},
        {190, 5.229, 0, 52.154, 0, 1},  {56, -5.228, 0, 46.185, 0, -1}, {189, 5.228, 0, 46.185, 0, 1},
        {133, -6.937, 0, 40.222, 0, -1}, {266, 6.937, 0, 40.222, 0, 1}, {96, -7.92, 0, 37.236, 0, -1},
        {229, 7.92, 0, 37.236, 0, 1},
    };
    struct Level {
        double z, zMid, xRoot;
        int left[3], right[3];  // root, middle, end
    } levels[] = {
        {31.277, 31.203, 9.044, {338, 337, 336}, {458, 457, 456}},
        {25.306, 25.231, 9.044, {326, 325, 324}, {443, 442, 441}},
        {19.352, 19.28, 9.044, {329, 328, 327}, {446, 445, 444}},
        {14.834, 14.762, 9.544, {274, 273, 272}, {449, 448, 447}},
        {10.394, 10.323, 9.544, {332, 331, 330}, {452, 451, 450}},
        {7.416, 7.344, 9.544, {335, 334, 333}, {455, 454, 453}},
    };
    for (const Level &l : levels)
        for (int side = -1; side <= 1; side += 2) {
            const int *g = side < 0 ? l.left : l.right;
            rows.push_back({g[0], side * l.xRoot, 0, l.z, 1, side});
            rows.push_back({g[1], side * 5.618, 0, l.zMid, 2, side});
            rows.push_back({g[2], 0, -5.677, l.z, 3, side});
        }
    return rows;
}

MeshGroup RigDeck(const RigRow &r) {
    const double t = 0.07;
    double side = r.side;
    Box b;
    const char *kind = "";
    switch (r.kind) {
    case 0:  // from the hinge toward the centre line
        b = AxisBox(_V(r.x, -3.0, r.z - 0.15), _V(side * 0.6, 3.0, r.z));
        kind = "Flap";
        break;
    case 1:  // from the wall hinge to the middle hinge
        b = AxisBox(_V(r.x, -5.677, r.z - t), _V(side * 5.618, 4.0, r.z));
        kind = "Root";
        break;
    case 2:
        b = AxisBox(_V(r.x, -5.677, r.z - t), _V(side * 1.2, 4.0, r.z));
        kind = "Fold";
        break;
    default:  // end leaf beyond its hinge line, which runs along x
        b = AxisBox(_V(side * 5.618, r.y - 3.0, r.z - t), _V(side * 1.2, r.y, r.z));
        kind = "Leaf";
        break;
    }
    char label[48];
    std::snprintf(label, sizeof label, "Rig%d_%s_%s", r.group, kind, side < 0 ? "L" : "R");
    return BoxGroup(label, DECK, b);
}

}  // namespace

MeshData BuildMainTower() {
    MeshData m;
    AddMaterials(m);
    std::vector<MeshGroup> structure = MainStructure();
    structure.insert(structure.begin(),
                     BoxGroup("PadSlab", CONCRETE, AxisBox(_V(-34, kPad - 1.0, -26), _V(12, kPad, 12))));
    const size_t kStructure = 821;
    if (structure.size() > kStructure) throw std::logic_error("main tower structure has too many groups");
    // The stair inside the core takes the remaining structure numbers.
    int steps = static_cast<int>(kStructure - structure.size());
    for (MeshGroup &g : SpiralStair("Stair", steps, (kCoreX0 + kCoreX1) / 2, (kCoreZ0 + kCoreZ1) / 2, 4.0, kPad, kTop, 1))
        structure.push_back(std::move(g));
    m.groups = std::move(structure);
    for (MeshGroup &g : Platform(1, kHinge12, 61.5, 16)) m.groups.push_back(std::move(g));
    for (MeshGroup &g : Platform(2, kHinge12, 64.5, 17)) m.groups.push_back(std::move(g));
    for (MeshGroup &g : Platform(3, kHinge3, 67.5, 11)) m.groups.push_back(std::move(g));
    // Groups added since the platforms' numbers were fixed come after them,
    // so that every animated group keeps its number.
    for (MeshGroup &g : FloodlightMasts()) m.groups.push_back(std::move(g));
    return m;
}

MeshData BuildMobileTower() {
    MeshData m;
    AddMaterials(m);
    const size_t kGroups = 459;
    std::map<int, MeshGroup> rig;
    for (const RigRow &r : RigRows()) rig[r.group] = RigDeck(r);
    std::vector<MeshGroup> structure = MobileStructure();
    size_t needed = kGroups - rig.size();
    if (structure.size() > needed) throw std::logic_error("mobile tower structure has too many groups");
    int steps = static_cast<int>(needed - structure.size());
    for (MeshGroup &g : SpiralStair("Stair", steps, 0.0, kMy + 3.0, 3.0, kMBase, kMTop, 2)) structure.push_back(std::move(g));
    size_t next = 0;
    for (size_t i = 0; i < kGroups; ++i) {
        auto it = rig.find(static_cast<int>(i));
        if (it != rig.end()) m.groups.push_back(std::move(it->second));
        else m.groups.push_back(std::move(structure[next++]));
    }
    return m;
}

}  // namespace meshgen
