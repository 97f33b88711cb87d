// Mesh files: the simulator's own fixtures, malformed input, and the two
// generated tower meshes.
#include "world/Mesh.h"

#include "rigs.h"

#include "main_tower/NightLights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace {

using namespace host::world;

std::string Fixture(const std::string &name) { return std::string(ZELMAR_SOURCE_DIR) + "/tests/world/fixtures/" + name; }
std::string Generated(const std::string &name) { return std::string(ZELMAR_ROOT) + "/Meshes/Zelmar/" + name; }

std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Parse(const std::string &text, MeshData &m, std::string *err = nullptr) {
    std::istringstream in(text);
    return ParseMesh(in, m, err);
}

void ExpectSameMesh(const MeshData &a, const MeshData &b) {
    ASSERT_EQ(a.groups.size(), b.groups.size());
    for (size_t i = 0; i < a.groups.size(); ++i) {
        const MeshGroup &x = a.groups[i], &y = b.groups[i];
        EXPECT_EQ(x.label, y.label);
        EXPECT_EQ(x.material, y.material);
        EXPECT_EQ(x.texture, y.texture);
        EXPECT_EQ(x.directives, y.directives);
        ASSERT_EQ(x.vertices.size(), y.vertices.size());
        ASSERT_EQ(x.normals.size(), y.normals.size());
        ASSERT_EQ(x.texcoords.size(), y.texcoords.size());
        for (size_t v = 0; v < x.vertices.size(); ++v) {
            EXPECT_DOUBLE_EQ(x.vertices[v].x, y.vertices[v].x);
            EXPECT_DOUBLE_EQ(x.vertices[v].y, y.vertices[v].y);
            EXPECT_DOUBLE_EQ(x.vertices[v].z, y.vertices[v].z);
        }
        for (size_t v = 0; v < x.normals.size(); ++v) EXPECT_DOUBLE_EQ(x.normals[v].y, y.normals[v].y);
        for (size_t v = 0; v < x.texcoords.size(); ++v) EXPECT_DOUBLE_EQ(x.texcoords[v][1], y.texcoords[v][1]);
        EXPECT_EQ(x.triangles, y.triangles);
    }
    EXPECT_EQ(a.materialNames, b.materialNames);
    ASSERT_EQ(a.materials.size(), b.materials.size());
    for (size_t i = 0; i < a.materials.size(); ++i) {
        EXPECT_EQ(a.materials[i].name, b.materials[i].name);
        EXPECT_EQ(a.materials[i].specular, b.materials[i].specular);
        EXPECT_EQ(a.materials[i].power, b.materials[i].power);
    }
    ASSERT_EQ(a.textures.size(), b.textures.size());
    for (size_t i = 0; i < a.textures.size(); ++i) EXPECT_EQ(a.textures[i].path, b.textures[i].path);
}

struct FixtureCase {
    const char *file;
    std::vector<std::string> labels;            // per group, "" = none
    std::vector<std::array<unsigned, 4>> sizes; // material, texture, vertices, triangles
    size_t materials, textures;
};

class Fixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(Fixtures, ReadAsTheSimulatorReadsThem) {
    const FixtureCase &c = GetParam();
    MeshData m;
    std::string err;
    ASSERT_TRUE(LoadMeshFile(Fixture(c.file), m, &err)) << err;
    ASSERT_EQ(m.groups.size(), c.labels.size());
    for (size_t i = 0; i < m.groups.size(); ++i) {
        EXPECT_EQ(m.groups[i].label, c.labels[i]) << c.file << " group " << i;
        EXPECT_EQ(m.groups[i].material, c.sizes[i][0]) << c.file << " group " << i;
        EXPECT_EQ(m.groups[i].texture, c.sizes[i][1]) << c.file << " group " << i;
        EXPECT_EQ(m.groups[i].vertices.size(), c.sizes[i][2]) << c.file << " group " << i;
        EXPECT_EQ(m.groups[i].triangles.size(), c.sizes[i][3]) << c.file << " group " << i;
    }
    EXPECT_EQ(m.materials.size(), c.materials);
    EXPECT_EQ(m.textures.size(), c.textures);

    // Written back and read again, nothing is lost.
    std::ostringstream out;
    WriteMesh(out, m);
    MeshData again;
    ASSERT_TRUE(Parse(out.str(), again, &err)) << err;
    ExpectSameMesh(m, again);

    // The same file with the other line ends reads the same.
    std::string text = ReadFile(Fixture(c.file)), other;
    bool crlf = text.find("\r\n") != std::string::npos;
    for (char ch : text) {
        if (ch == '\r') continue;
        if (ch == '\n' && !crlf) other += '\r';
        other += ch;
    }
    MeshData flipped;
    ASSERT_TRUE(Parse(other, flipped, &err)) << err;
    ExpectSameMesh(m, flipped);
}

INSTANTIATE_TEST_SUITE_P(
    Simulator, Fixtures,
    ::testing::Values(
        FixtureCase{"quadcopter.msh",
                    {"Fuselage", "RotorSupports", "LandingStruts", "CameraGimbal", "CameraLens", "RotorFR", "RotorFL",
                     "RotorBR", "RotorBL"},
                    {{{1, 0, 48, 28}}, {{1, 0, 24, 8}}, {{1, 0, 80, 56}}, {{1, 0, 64, 60}}, {{1, 0, 96, 96}},
                     {{2, 0, 34, 32}}, {{2, 0, 34, 32}}, {{2, 0, 34, 32}}, {{2, 0, 34, 32}}},
                    2, 0},
        // Unlabelled groups inheriting material and texture from the one before.
        FixtureCase{"ShuttlePB.msh",
                    {"", "", "", "", "", "", ""},
                    {{{1, 0, 56, 52}}, {{1, 1, 16, 28}}, {{1, 2, 6, 6}}, {{1, 2, 6, 6}}, {{2, 0, 8, 10}},
                     {{2, 0, 24, 24}}, {{2, 0, 24, 34}}},
                    2, 2},
        // Stored with CRLF line ends.
        FixtureCase{"D3D9Arrow.msh", {"Arrow"}, {{{1, 0, 50, 78}}}, 1, 0}),
    [](const ::testing::TestParamInfo<FixtureCase> &i) {
        std::string n = i.param.file;
        return n.substr(0, n.find('.'));
    });

TEST(MeshFixtures, DetailsSurviveReading) {
    MeshData arrow, pb, quad;
    ASSERT_TRUE(LoadMeshFile(Fixture("D3D9Arrow.msh"), arrow, nullptr));
    ASSERT_TRUE(LoadMeshFile(Fixture("ShuttlePB.msh"), pb, nullptr));
    ASSERT_TRUE(LoadMeshFile(Fixture("quadcopter.msh"), quad, nullptr));
    // The CRLF file really has CRLF in the repository.
    ASSERT_NE(ReadFile(Fixture("D3D9Arrow.msh")).find("\r\n"), std::string::npos);
    EXPECT_EQ(arrow.groups[0].normals.size(), 50u);
    EXPECT_EQ(arrow.groups[0].texcoords.size(), 50u);
    EXPECT_EQ(arrow.materials[0].name, "mat1");
    EXPECT_EQ(arrow.materials[0].power, 20.0);
    EXPECT_EQ(arrow.materials[0].ambient[0], 0.3);
    EXPECT_TRUE(pb.groups[0].normals.size() == 56u);
    EXPECT_TRUE(pb.groups[0].texcoords.empty());
    EXPECT_EQ(pb.textures[1].path, "shuttlepbwing.dds");
    EXPECT_EQ(pb.groups[1].directives, std::vector<std::string>{"TEXWRAP V"});
    EXPECT_EQ(quad.groups[5].directives, std::vector<std::string>{"FLAG 1"});
    EXPECT_EQ(quad.materials[1].name, "SpinningRotor");
    EXPECT_EQ(quad.FindGroup("RotorBL"), 8);
    EXPECT_EQ(quad.FindGroup("NoSuchGroup"), -1);
}

const char *kQuad =
    "MSHX1\nGROUPS 1\nLABEL Deck\nMATERIAL 0\nTEXTURE 0\nGEOM 4 2\n"
    "-1 0 -1  0 1 0\n1 0 -1  0 1 0\n-1 0 1  0 1 0\n1 0 1  0 1 0\n0 2 1\n1 2 3\n";

TEST(ParseMesh, MinimalMeshAndItsVariants) {
    MeshData m;
    ASSERT_TRUE(Parse(kQuad, m));
    ASSERT_EQ(m.groups.size(), 1u);
    EXPECT_EQ(m.groups[0].label, "Deck");
    EXPECT_EQ(m.groups[0].triangles[0], (std::array<unsigned, 3>{0, 2, 1}));
    EXPECT_TRUE(m.materials.empty());

    // Lines before GROUPS are skipped; STATICMESH marks the mesh static; the
    // directives match without case.
    ASSERT_TRUE(Parse("MSHX1\nSTATICMESH\nsome note\ngroups 1\nlabel A\nnonormal\ngeom 3 1\n0 0 0 0.5 0.5\n1 0 0 1 0\n0 0 1 "
                      "0 1\n0 1 2\n",
                      m));
    EXPECT_TRUE(m.staticMesh);
    EXPECT_EQ(m.groups[0].label, "A");
    EXPECT_TRUE(m.groups[0].normals.empty());
    ASSERT_EQ(m.groups[0].texcoords.size(), 3u);
    EXPECT_EQ(m.groups[0].texcoords[0][1], 0.5);
    std::ostringstream out;
    WriteMesh(out, m);
    EXPECT_NE(out.str().find("NONORMAL\nGEOM 3 1\n"), std::string::npos);

    // A GEOM line that cannot be read drops its group; the next one moves down.
    ASSERT_TRUE(Parse("MSHX1\nGROUPS 2\nLABEL Bad\nGEOM x\nLABEL Good\nGEOM 3 1\n0 0 0\n1 0 0\n0 0 1\n0 1 2\n", m));
    ASSERT_EQ(m.groups.size(), 1u);
    EXPECT_EQ(m.groups[0].label, "Good");

    // Without a MATERIALS line the line after the groups is consumed and the
    // texture list is lost.
    ASSERT_TRUE(Parse(std::string(kQuad) + "TEXTURES 1\ndeck.dds\n", m));
    EXPECT_TRUE(m.textures.empty());
    ASSERT_TRUE(Parse(std::string(kQuad) + "MATERIALS 0\nTEXTURES 1\ndeck.dds D\n", m));
    ASSERT_EQ(m.textures.size(), 1u);
    EXPECT_EQ(m.textures[0].path, "deck.dds");
    EXPECT_TRUE(m.textures[0].dynamic);
    // "materials" in lower case does not open the section.
    ASSERT_TRUE(Parse(std::string(kQuad) + "materials 1\nM\nMATERIAL M\n1 1 1 1\n1 1 1 1\n1 1 1 1\n0 0 0 1\n", m));
    EXPECT_TRUE(m.materials.empty());
}

TEST(ParseMesh, MalformedFilesAreRejected) {
    const std::string body = "GROUPS 1\nGEOM 3 1\n0 0 0\n1 0 0\n0 0 1\n0 1 2\n";
    const char *bad[] = {
        "",
        "mshx1\nGROUPS 0\n",                                     // the header is case-sensitive
        "MSHX1 \nGROUPS 0\n",                                    // and byte-exact
        "MSHX1\nno groups here\n",
        "MSHX1\nGROUPS 2\nGEOM 3 1\n0 0 0\n1 0 0\n0 0 1\n0 1 2\n",  // a group missing
        "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n1 0 0\n",             // vertices cut short
        "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n1 0 0\n0 0\n0 1 2\n",  // a vertex with two numbers
        "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n1 0 0\n0 0 1\n0 1 3\n",  // index out of range
        "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n1 0 0\n0 0 1\n0 1\n",    // two indices
        "MSHX1\nGROUPS 1\nGEOM 70000 0\n",                       // too many vertices
        // Counts and indices beyond what the reader may take (no cast, no reservation).
        "MSHX1\nGROUPS 1\nGEOM 3 1e18\n0 0 0\n1 0 0\n0 0 1\n0 1 2\n",
        "MSHX1\nGROUPS 1\nGEOM 3 1000000000\n0 0 0\n1 0 0\n0 0 1\n0 1 2\n",  // ends inside the triangles
        "MSHX1\nGROUPS 1\nGEOM 1e300 1\n",
        "MSHX1\nGROUPS 1e18\nGEOM 3 1\n0 0 0\n1 0 0\n0 0 1\n0 1 2\n",
        "MSHX1\nGROUPS nan\n",
        "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n1 0 0\n0 0 1\n0 nan 2\n",
        "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n1 0 0\n0 0 1\n0 1 inf\n",
        "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n1 0 0\n0 0 1\n0 1 2\nMATERIALS 1e300\nM\n",
        "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n1 0 0\n0 0 1\n0 1 2\nMATERIALS 0\nTEXTURES 1e19\nt\n",
        "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n1 0 0\n0 0 1\n0 1 2\nMATERIALS 1\nM\nMATERIAL M\n1 1 1\n",
    };
    for (const char *text : bad) {
        MeshData m;
        std::string err;
        EXPECT_FALSE(Parse(text, m, &err)) << text;
        EXPECT_FALSE(err.empty()) << text;
    }
    MeshData m;
    std::string err;
    EXPECT_TRUE(Parse("MSHX1\r\n" + body, m, &err)) << err;
    // A MATERIAL or TEXTURE index that is no count is skipped, as an unreadable one.
    ASSERT_TRUE(Parse("MSHX1\nGROUPS 1\nMATERIAL 1e300\nTEXTURE nan\nGEOM 3 1\n0 0 0\n1 0 0\n0 0 1\n0 1 2\n", m,
                      &err))
        << err;
    EXPECT_EQ(m.groups[0].material, 0u);
    EXPECT_EQ(m.groups[0].texture, 0u);
    // A group whose GEOM counts are not numbers is dropped, as an unreadable one.
    ASSERT_TRUE(Parse("MSHX1\nGROUPS 2\nGEOM nan 1\nLABEL B\nGEOM 3 1\n0 0 0\n1 0 0\n0 0 1\n0 1 2\n", m, &err))
        << err;
    ASSERT_EQ(m.groups.size(), 1u);
    EXPECT_EQ(m.groups[0].label, "B");
    EXPECT_FALSE(LoadMeshFile(Fixture("no_such.msh"), m, &err));
    EXPECT_NE(err.find("no_such.msh"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The generated tower meshes


class GeneratedMeshes : public ::testing::TestWithParam<const char *> {};

TEST_P(GeneratedMeshes, AreWellFormedSolids) {
    std::string path = Generated(GetParam());
    MeshData m;
    std::string err;
    ASSERT_TRUE(LoadMeshFile(path, m, &err)) << err;
    EXPECT_LT(ReadFile(path).size(), 4u << 20);
    std::set<std::string> labels;
    for (size_t i = 0; i < m.groups.size(); ++i) {
        const MeshGroup &g = m.groups[i];
        EXPECT_FALSE(g.label.empty()) << "group " << i;
        EXPECT_EQ(g.label.find_first_of(" \t"), std::string::npos);
        EXPECT_TRUE(labels.insert(g.label).second) << "label used twice: " << g.label;
        EXPECT_GE(g.material, 1u);
        EXPECT_LE(g.material, m.materials.size());
        ASSERT_FALSE(g.triangles.empty()) << g.label;
        ASSERT_EQ(g.normals.size(), g.vertices.size());
        // Every triangle faces outward: clockwise seen from outside, which for
        // the format's vertex order means crossp(b - a, c - a) along the normal.
        for (const auto &t : g.triangles) {
            const VECTOR3 &a = g.vertices[t[0]], &b = g.vertices[t[1]], &c = g.vertices[t[2]];
            EXPECT_GT(dotp(crossp(b - a, c - a), g.normals[t[0]]), 0.0) << g.label;
        }
    }
    // The file the generator wrote is the file the writer makes of it.
    std::ostringstream again;
    WriteMesh(again, m);
    EXPECT_EQ(again.str(), ReadFile(path));
}

INSTANTIATE_TEST_SUITE_P(Towers, GeneratedMeshes,
                         ::testing::Values("ZelmarGRVK_tower_1.msh", "ZelmarGRVK_tower_2.msh"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             return std::string(i.param).substr(11, 7);
                         });

double Bound(const MeshData &m, size_t from, size_t to, int axis, bool max) {
    double b = max ? -1e30 : 1e30;
    for (size_t g = from; g < to; ++g)
        for (const VECTOR3 &v : m.groups[g].vertices) b = max ? std::max(b, v.data[axis]) : std::min(b, v.data[axis]);
    return b;
}

TEST(GeneratedMainTower, StructureAndPlatformsAtTheirNumbers) {
    MeshData m;
    ASSERT_TRUE(LoadMeshFile(Generated("ZelmarGRVK_tower_1.msh"), m, nullptr));
    // The platforms' numbers are fixed; what was added later (the
    // floodlights' masts) comes after them.
    ASSERT_GT(m.groups.size(), 953u);
    // A 70 m tower standing on the pad 6 m below the frame.
    EXPECT_NEAR(Bound(m, 1, 821, 1, false), -6.0, 0.5);
    EXPECT_NEAR(Bound(m, 1, 821, 1, true), 70.0, 0.5);
    for (size_t g = 0; g < 821; ++g) EXPECT_EQ(m.groups[g].label.rfind("Platform", 0), std::string::npos);
    int n = 1;
    for (const rigs::Platform &p : rigs::MainPlatforms()) {
        std::string prefix = "Platform" + std::to_string(n++) + "_";
        double nearest = 1e30;
        for (unsigned g = p.first; g <= p.last; ++g) {
            EXPECT_EQ(m.groups[g].label.rfind(prefix, 0), 0u) << g << " " << m.groups[g].label;
            for (const VECTOR3 &v : m.groups[g].vertices)
                nearest = std::min(nearest, std::hypot(v.x - p.ref.x, v.z - p.ref.z));
        }
        // The deck reaches the vertical hinge line.
        EXPECT_LT(nearest, 0.01) << prefix;
    }
}

TEST(GeneratedMainTower, EveryFloodlightStandsOnAMastFromTheGround) {
    MeshData m;
    ASSERT_TRUE(LoadMeshFile(Generated("ZelmarGRVK_tower_1.msh"), m, nullptr));
    ASSERT_EQ(m.groups.size(), 953u + 3u * NIGHT_LIGHT_COUNT);
    for (int i = 0; i < NIGHT_LIGHT_COUNT; ++i) {
        const VECTOR3 lamp = NIGHT_LIGHTS[i].pos;
        const size_t first = 953 + 3 * i;
        for (size_t g = first; g < first + 3; ++g)
            EXPECT_EQ(m.groups[g].label.rfind("FloodMast" + std::to_string(i + 1) + "_", 0), 0u) << m.groups[g].label;
        // From the ground up to just below the lamp, within 2 m of it
        // across, and never over it (the lamp's light is not hidden).
        EXPECT_NEAR(Bound(m, first, first + 3, 1, false), -6.0, 1e-9) << i;
        const double top = Bound(m, first, first + 3, 1, true);
        EXPECT_LT(top, lamp.y) << i;
        EXPECT_GT(top, lamp.y - 1.5) << i;
        double nearest = 1e30;
        for (size_t g = first; g < first + 3; ++g)
            for (const VECTOR3 &v : m.groups[g].vertices) nearest = std::min(nearest, std::hypot(v.x - lamp.x, v.z - lamp.z));
        EXPECT_LT(nearest, 2.0) << i;
    }
}

TEST(GeneratedMobileTower, RigGroupsAreDecksOnTheirHinges) {
    MeshData m;
    ASSERT_TRUE(LoadMeshFile(Generated("ZelmarGRVK_tower_2.msh"), m, nullptr));
    ASSERT_GE(m.groups.size(), 459u);
    std::set<unsigned> rig;
    for (const rigs::Row &r : rigs::MobileRows()) {
        ASSERT_LT(r.group, m.groups.size());
        rig.insert(r.group);
        const MeshGroup &g = m.groups[r.group];
        EXPECT_EQ(g.label.rfind("Rig" + std::to_string(r.group) + "_", 0), 0u) << g.label;
        // One edge lies on the hinge line (through ref along axis).
        double nearest = 1e30;
        for (const VECTOR3 &v : g.vertices) nearest = std::min(nearest, length(crossp(v - r.ref, r.axis)));
        EXPECT_LT(nearest, 0.01) << g.label;
        // A deck: thin along the vertical (z) axis.
        EXPECT_LT(Bound(m, r.group, r.group + 1, 2, true) - Bound(m, r.group, r.group + 1, 2, false), 0.2) << g.label;
    }
    EXPECT_EQ(rig.size(), 46u);
    for (size_t g = 0; g < m.groups.size(); ++g) {
        if (!rig.count(static_cast<unsigned>(g))) {
            EXPECT_EQ(m.groups[g].label.rfind("Rig", 0), std::string::npos);
        }
    }
    // Standing on the ground plane z = -6.
    EXPECT_NEAR(Bound(m, 0, m.groups.size(), 2, false), -6.0, 1e-9);
}

}  // namespace

// The mesh reader's numbers come from std::from_chars where strtod is not
// needed; they must be what strtod reads, bit for bit, on every line of every
// shipped mesh and on the forms where the two readers differ.
namespace {

int StrtodNumbers(const char *text, double *out, int max) {
    int n = 0;
    while (n < max) {
        char *end = nullptr;
        double v = std::strtod(text, &end);
        if (end == text) break;
        out[n++] = v;
        text = end;
    }
    return n;
}

void ExpectSameNumbers(const std::string &line, const std::string &where) {
    double a[12], b[12];
    int na = ReadNumbers(line.c_str(), a, 12), nb = StrtodNumbers(line.c_str(), b, 12);
    ASSERT_EQ(na, nb) << where << ": " << line;
    for (int i = 0; i < na; ++i)
        EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof(double)), 0) << where << ": " << line << " [" << i << "] " << a[i]
                                                                 << " vs " << b[i];
}

}  // namespace

TEST(ReadNumbers, ReadsWhatStrtodReadsOnEveryShippedMesh) {
    std::vector<std::string> files = {Fixture("ShuttlePB.msh"), Fixture("D3D9Arrow.msh"), Fixture("quadcopter.msh"),
                                      Generated("ZelmarGRVK_tower_1.msh"), Generated("ZelmarGRVK_tower_2.msh"),
                                      std::string(ZELMAR_SOURCE_DIR) + "/tests/host/root/Meshes/HostTest/Hinge.msh"};
    for (const std::string &f : files) {
        std::istringstream in(ReadFile(f));
        ASSERT_TRUE(in.str().size() > 0) << f;
        std::string line;
        int lines = 0;
        while (std::getline(in, line)) {
            ExpectSameNumbers(line, f);
            // Past a keyword, as the reader skips it.
            size_t blank = line.find(' ');
            if (blank != std::string::npos) ExpectSameNumbers(line.substr(blank), f);
            ++lines;
        }
        EXPECT_GT(lines, 10) << f;
    }
}

TEST(ReadNumbers, ReadsWhatStrtodReadsWhereTheReadersDiffer) {
    const char *cases[] = {
        "1 2 3",         "  -0.5\t+0.25\r",  "+1 +-1",        "-+1",          "--1",         "1e5 1E-5 1e",
        "1.e3 .5 -.5",   "0x1p3 -0x10 0X1",  "inf -INF nan",  "infinity NaN(1)", "1e400 -1e400", "1e-320 4.9e-324",
        "12abc 3",       "",                 "   ",           "abc",          "1,2",         "0.1 0.2 0.30000000000000004",
        "1e+ 2e- 3e+4",  "\v\f7",            "00012 -000.0",  "+",            "-",           ".",
    };
    for (const char *c : cases) ExpectSameNumbers(c, "case");
}
