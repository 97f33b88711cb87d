// Rotation components and chains, on the rigs of the two towers and their
// generated meshes.
#include "world/Animation.h"
#include "world/Mesh.h"

#include "rigs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace {

using namespace host::world;

const double kDeg = 180.0 / 3.14159265358979323846;

void ExpectVecNear(const VECTOR3 &a, const VECTOR3 &b, double tol, const std::string &what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

const MeshData &Mesh(const char *name) {
    static std::map<std::string, MeshData> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        MeshData m;
        std::string err;
        std::string path = std::string(ZELMAR_ROOT) + "/Meshes/Zelmar/" + name + ".msh";
        EXPECT_TRUE(LoadMeshFile(path, m, &err)) << err;
        it = cache.emplace(name, std::move(m)).first;
    }
    return it->second;
}

struct FractionCase {
    double state, s0, s1, expected;
};

TEST(ComponentFraction, ClampsAndScales) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const FractionCase cases[] = {
        {0.5, 0, 1, 0.5},   {0, 0, 1, 0},        {1, 0, 1, 1},      {-0.3, 0, 1, 0},   {1.7, 0, 1, 1},
        {0.6, 0.5, 1, 0.2}, {0.5, 0.5, 1, 0},    {0.875, 0.75, 1, 0.5}, {0.25, 0, 0.5, 0.5}, {0.7, 0, 0.5, 1},
        {0.5, 0.5, 0.5, 0}, {0.51, 0.5, 0.5, 1}, {nan, 0, 1, 0},
    };
    for (const FractionCase &c : cases)
        EXPECT_DOUBLE_EQ(ComponentFraction(c.state, c.s0, c.s1), c.expected)
            << "state " << c.state << " range " << c.s0 << ".." << c.s1;
}

// The main tower's platforms: a component of range 0..1 turns its groups by
// the state's share of its angle about the vertical hinge.
TEST(MainTowerPlatforms, TurnByTheStatesShareAboutTheHinge) {
    const MeshData &mesh = Mesh("ZelmarGRVK_tower_1");
    std::vector<RotationComponent> comps;
    for (const rigs::Platform &p : rigs::MainPlatforms()) {
        RotationComponent c;
        for (unsigned g = p.first; g <= p.last; ++g) c.groups.push_back(g);
        c.ref = p.ref;
        c.axis = _V(0, 1, 0);
        c.angle = static_cast<float>(p.degrees * 0.017453292519943295);
        comps.push_back(c);
    }
    for (double state : {0.0, 0.5, 1.0, 1.4}) {
        std::vector<ComponentPose> poses = EvaluateRotations(comps, state);
        for (size_t i = 0; i < comps.size(); ++i) {
            double share = std::min(state, 1.0);
            double a = rigs::MainPlatforms()[i].degrees * share;
            EXPECT_NEAR(poses[i].angle * kDeg, a, 1e-5) << "platform " << i + 1 << " state " << state;
            ExpectVecNear(poses[i].refMoved, comps[i].ref, 1e-12);
            double c = std::cos(a / kDeg), s = std::sin(a / kDeg);
            const VECTOR3 h = comps[i].ref;
            for (unsigned g : comps[i].groups) {
                ASSERT_LT(g, mesh.groups.size());
                for (const VECTOR3 &p : mesh.groups[g].vertices) {
                    // rotm((0,1,0), a): x' = c x + s z, z' = -s x + c z about the hinge.
                    VECTOR3 d = p - h;
                    VECTOR3 want = h + _V(c * d.x + s * d.z, d.y, -s * d.x + c * d.z);
                    ExpectVecNear(ApplyPose(poses[i], p), want, 1e-6);
                }
            }
        }
    }
    // Half way: platforms 1 and 2 through 46.25 degrees.
    std::vector<ComponentPose> half = EvaluateRotations(comps, 0.5);
    EXPECT_NEAR(half[0].angle * kDeg, 46.25, 1e-5);
    EXPECT_NEAR(half[1].angle * kDeg, 46.25, 1e-5);
    ExpectVecNear(half[0].axis, _V(0, 1, 0), 1e-12);
}

// The share of its own turn each mobile rig row has made at a state, by the
// stage the row belongs to (rows 1-10 whole range; chain roots 0.75..1,
// middles 0.5..1, ends 0..0.5).
double StageShare(const rigs::Row &r, double s) {
    auto clamp = [](double v) { return std::max(0.0, std::min(1.0, v)); };
    if (r.s0 == 0.0 && r.s1 == 1.0) return clamp(s);
    if (r.s0 == 0.75) return clamp((s - 0.75) / 0.25);
    if (r.s0 == 0.5) return clamp((s - 0.5) / 0.5);
    return clamp(s / 0.5);
}

TEST(MobileTowerRig, ChainsUnfoldInStagesRidingOnTheirParents) {
    const std::vector<rigs::Row> rows = rigs::MobileRows();
    const std::vector<RotationComponent> comps = rigs::MobileComponents();
    for (double state : {0.0, 0.25, 0.5, 0.6, 0.75, 0.9, 1.0}) {
        std::vector<ComponentPose> poses = EvaluateRotations(comps, state);
        for (size_t i = 0; i < rows.size(); ++i) {
            const rigs::Row &r = rows[i];
            std::string what = "row " + std::to_string(i + 1) + " state " + std::to_string(state);
            // Relative to its parent, a row has turned its own share about its own axis.
            MATRIX3 rel = poses[i].rot;
            VECTOR3 refNow = r.ref;
            if (r.parentRow) {
                const ComponentPose &pp = poses[r.parentRow - 1];
                MATRIX3 pt = _M(pp.rot.m11, pp.rot.m21, pp.rot.m31, pp.rot.m12, pp.rot.m22, pp.rot.m32, pp.rot.m13,
                                pp.rot.m23, pp.rot.m33);
                rel = mul(pt, poses[i].rot);
                refNow = ApplyPose(pp, r.ref);  // its hinge is carried by the parent
            }
            VECTOR3 axis;
            double angle;
            AxisAngle(rel, axis, angle, &r.axis);
            EXPECT_NEAR(angle * kDeg, r.degrees * StageShare(r, state), 1e-4) << what;
            if (angle > 1e-6 && std::fabs(angle - 3.14159265358979) > 1e-3)
                ExpectVecNear(axis, r.axis, 1e-6, what);
            ExpectVecNear(poses[i].refMoved, refNow, 1e-9, what);
        }
    }
    // Until 0.5 the middle rows and the roots stand still.
    for (double state : {0.0, 0.3, 0.5}) {
        std::vector<ComponentPose> poses = EvaluateRotations(comps, state);
        for (size_t i = 10; i < rows.size(); ++i) {
            if (rows[i].s0 == 0.0) continue;
            EXPECT_NEAR(poses[i].angle, 0.0, 1e-12) << "row " << i + 1 << " state " << state;
            ExpectVecNear(poses[i].refMoved, rows[i].ref, 1e-12);
        }
    }
}

// An independent way to the same vertices, as the simulator animates:
// each component in turn rotates its own groups and all its descendants'
// groups, and the descendants' reference points and axes, about its current
// reference point and axis.
std::map<unsigned, std::vector<VECTOR3>> AnimateStepwise(const std::vector<rigs::Row> &rows, const MeshData &mesh,
                                                         double state) {
    std::map<unsigned, std::vector<VECTOR3>> verts;
    std::vector<VECTOR3> refs, axes;
    for (const rigs::Row &r : rows) {
        verts[r.group] = mesh.groups.at(r.group).vertices;
        refs.push_back(r.ref);
        axes.push_back(r.axis);
    }
    auto isDescendant = [&rows](size_t d, size_t a) {  // d below a (or equal)
        for (int k = static_cast<int>(d); k >= 0; k = rows[k].parentRow - 1)
            if (static_cast<size_t>(k) == a) return true;
        return false;
    };
    for (size_t a = 0; a < rows.size(); ++a) {
        double angle = static_cast<float>(rows[a].degrees * 0.017453292519943295) * StageShare(rows[a], state);
        MATRIX3 R = rotm(axes[a], angle);
        VECTOR3 c = refs[a];
        for (size_t d = 0; d < rows.size(); ++d) {
            if (!isDescendant(d, a)) continue;
            for (VECTOR3 &p : verts[rows[d].group]) p = mul(R, p - c) + c;
            if (d != a) {
                refs[d] = mul(R, refs[d] - c) + c;
                axes[d] = mul(R, axes[d]);
            }
        }
    }
    return verts;
}

TEST(MobileTowerRig, GeneratedMeshMovesAsTheStepwiseAnimation) {
    const MeshData &mesh = Mesh("ZelmarGRVK_tower_2");
    const std::vector<rigs::Row> rows = rigs::MobileRows();
    const std::vector<RotationComponent> comps = rigs::MobileComponents();
    for (double state : {0.1, 0.5, 0.6, 0.8, 0.95, 1.0}) {
        std::vector<ComponentPose> poses = EvaluateRotations(comps, state);
        auto want = AnimateStepwise(rows, mesh, state);
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::vector<VECTOR3> &src = mesh.groups.at(rows[i].group).vertices;
            const std::vector<VECTOR3> &dst = want[rows[i].group];
            for (size_t v = 0; v < src.size(); ++v)
                ExpectVecNear(ApplyPose(poses[i], src[v]), dst[v], 1e-9,
                              "row " + std::to_string(i + 1) + " state " + std::to_string(state));
        }
    }
}

TEST(EvaluateRotations, BadParentsAndAxesAreHarmless) {
    RotationComponent a;
    a.ref = _V(1, 0, 0);
    a.axis = _V(0, 0, 0);  // no axis: no turn
    a.angle = 1.0;
    RotationComponent b;
    b.ref = _V(0, 0, 0);
    b.axis = _V(0, 2, 0);  // not unit: normalised
    b.angle = 1.0;
    b.parent = 5;          // out of range: none
    RotationComponent c = b;
    c.parent = 2;          // itself: none
    std::vector<ComponentPose> p = EvaluateRotations({a, b, c}, 1.0);
    EXPECT_NEAR(p[0].angle, 0.0, 1e-15);
    EXPECT_NEAR(p[1].angle, 1.0, 1e-12);
    ExpectVecNear(p[1].axis, _V(0, 1, 0), 1e-12);
    EXPECT_NEAR(p[2].angle, 1.0, 1e-12);
    // A state that is not a number leaves everything as modelled.
    std::vector<ComponentPose> q = EvaluateRotations({b}, std::numeric_limits<double>::quiet_NaN());
    EXPECT_NEAR(q[0].angle, 0.0, 1e-15);
}

TEST(AxisAngle, RecoversRotationsIncludingHalfTurns) {
    const VECTOR3 axes[] = {_V(1, 0, 0), _V(0, -1, 0), unit(_V(1, 2, -3))};
    for (const VECTOR3 &ax : axes)
        for (double a : {0.001, 0.5, 2.0, 3.1, 3.14159265358979}) {
            VECTOR3 axis;
            double angle;
            AxisAngle(rotm(ax, a), axis, angle, &ax);
            EXPECT_NEAR(angle, a, 1e-7);
            ExpectVecNear(axis, ax, 1e-6);
        }
}

}  // namespace
