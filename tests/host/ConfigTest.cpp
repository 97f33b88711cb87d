// Config files and paths: item look-up rules, value parsers, path roots, the
// case-insensitive resolution and the refusal of paths leading outside the tree.
#include "files/Files.h"
#include "Host.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Runs the host's config and path code at two levels. The tests of items, parsers and paths call
// the host functions directly, with in-memory lines or literal names in tables of cases, and print
// the input of a row that fails. The OapiFiles tests go through a live host on HOST_TEST_ROOT.
// Those that write there close the handle before reading the text back, and delete their file at
// the end. The last test needs no files and checks AnimState alone.
host::File Lines(std::vector<std::string> lines) {
    host::File f;
    f.lines = std::move(lines);
    return f;
}

TEST(ConfigItems, KeyRules) {
    // The order of these lines is part of the test: "Size" stands ahead of "size", so 5.0 and not
    // 99 must come back, and "After" has a good value that is out of reach behind END_PARSE.
    host::File f = Lines({
        "; === class file ===",
        "Mass = 5000; empty mass [kg]",
        "MassX = 1",
        "  Long Key Name   =   a value = with more  ",
        "Empty =",
        "Size = 5.0",
        "size = 99",
        "MeshName = Box\r\t",
        "Blank = \r \r",
        "BEGIN_ATTACHMENT",
        "P 0 0 0  0 -1 0  0 0 1  XS",
        "END_ATTACHMENT",
        "Inside = 3",
        "END_PARSE\r\t",
        "After = 4",
    });
    struct Case {
        const char *key;
        bool found;
        const char *value;
    } cases[] = {
        {"mass", true, "5000"},                     // whole key, no case; comment cut
        {"MassX", true, "1"},
        {"Mas", false, ""},                         // no prefix match
        {"long key name", true, "a value = with more"},  // inner blanks and '=' kept
        {"Empty", false, ""},                       // no value counts as absent
        {"Size", true, "5.0"},                      // the first match wins
        {"MeshName", true, "Box"},                  // CRs and blanks at the end go in any mix
        {"Blank", false, ""},                       // ... even all of the value
        {"Inside", true, "3"},                      // blocks are not skipped
        {"After", false, ""},                       // END_PARSE ends the search
    };
    for (const Case &c : cases) {
        // A preset that no line holds, so a failed look-up is also seen to leave the caller's
        // string alone.
        std::string v = "unchanged";
        EXPECT_EQ(host::FindItem(&f, c.key, v), c.found) << c.key;
        EXPECT_EQ(v, c.found ? c.value : "unchanged") << c.key;
    }
    // A line of 512 bytes or more stops the search as the host's buffer does.
    host::File g = Lines({"A = 1", std::string(600, 'x'), "B = 2"});
    std::string v;
    EXPECT_TRUE(host::FindItem(&g, "A", v));
    // "B = 2" is well formed, so the miss shows that the search ends at the 600-character line
    // instead of skipping it.
    EXPECT_FALSE(host::FindItem(&g, "B", v));
}

TEST(ConfigItems, ValueParsers) {
    // A number at the start is enough and the rest is dropped: "3.7" gives 3, and "0x1F" gives 0
    // because decimal reading stops at the x. Rows with ok false carry -1, the value the loop
    // presets.
    struct IntCase {
        const char *text;
        bool ok;
        int value;
    } ints[] = {{"abc", false, -1}, {"TRUE", false, -1}, {"12abc", true, 12}, {"3.7", true, 3},
                {"0x1F", true, 0},  {"+7", true, 7},     {"1 2", true, 1},    {"-4", true, -4}};
    for (const IntCase &c : ints) {
        int i = -1;
        EXPECT_EQ(host::ParseIntItem(c.text, i), c.ok) << c.text;
        EXPECT_EQ(i, c.value) << c.text;
    }
    double d = -1;
    EXPECT_TRUE(host::ParseFloatItem("1e6", d));
    EXPECT_EQ(d, 1e6);
    EXPECT_TRUE(host::ParseFloatItem(".5 m", d));
    EXPECT_EQ(d, 0.5);
    // Set back from 0.5, so that the refused "x" can be seen to leave the variable untouched.
    d = -1;
    EXPECT_FALSE(host::ParseFloatItem("x", d));
    EXPECT_EQ(d, -1);

    // Words count by how they begin, so "TrueColor" is true, while digits and "yes" are refused.
    // The refused rows expect true merely because b is preset to true.
    struct BoolCase {
        const char *text;
        bool ok, value;
    } bools[] = {{"true", true, true}, {"FALSE", true, false}, {"TrueColor", true, true},
                 {"1", false, true},   {"0", false, true},     {"yes", false, true}};
    for (const BoolCase &c : bools) {
        bool b = true;
        EXPECT_EQ(host::ParseBoolItem(c.text, b), c.ok) << c.text;
        EXPECT_EQ(b, c.value) << c.text;
    }
    // Two numbers are too few for a vector. The 9 still in x afterwards shows that a refused text
    // does not store its first number.
    VECTOR3 vec = _V(9, 9, 9);
    EXPECT_FALSE(host::ParseVecItem("1 2", vec));
    EXPECT_EQ(vec.x, 9);
    EXPECT_TRUE(host::ParseVecItem("-.715 .865 -2.5", vec));
    EXPECT_EQ(vec.z, -2.5);
}

TEST(Paths, RefusedNames) {
    // leadingOk decides whether a separator at the front is dropped or makes the name fail:
    // "\\Zelmar\\ZelmarGRVKtower2" passes with true, "\\Zelmar\\X" fails with false. Backslashes
    // come out as slashes, and empty or "." parts vanish. rel is compared just for accepted names.
    struct Case {
        const char *name;
        bool leadingOk;
        bool ok;
        const char *rel;
    } cases[] = {
        {"Zelmar\\ZelmarGRVKtower1", true, true, "Zelmar/ZelmarGRVKtower1"},
        {"\\Zelmar\\ZelmarGRVKtower2", true, true, "Zelmar/ZelmarGRVKtower2"},
        {"/Zelmar//./X", true, true, "Zelmar/X"},
        {"\\Zelmar\\X", false, false, ""},
        {"..\\..\\etc\\passwd", true, false, ""},
        {"Zelmar\\..\\..\\x", true, false, ""},
        {"C:\\Windows\\x", true, false, ""},
        {"", true, false, ""},
    };
    for (const Case &c : cases) {
        std::string rel, why;
        EXPECT_EQ(host::SafeRelativePath(c.name, c.leadingOk, rel, &why), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(rel, c.rel) << c.name;
        } else {
            // A refusal has to come with a reason, since callers may pass it on to the user's log.
            EXPECT_FALSE(why.empty()) << c.name;
        }
    }
}

TEST(Paths, ClassFileResolution) {
    const std::string root = HOST_TEST_ROOT;
    // Expected paths carry the spelling on disk, so "hosttest/PROBE" must come back as
    // HostTest/Probe.cfg. "Fallback" shows that a class file may also lie directly in Config.
    // Taken from Config, the parts of the last name would lead back to the existing
    // Config/Fallback.cfg, so its empty result is a refusal and not a missing file.
    struct Case {
        const char *cls;
        const char *file;  // relative to root, "" = none
    } cases[] = {
        {"HostTest\\Probe", "Config/Vessels/HostTest/Probe.cfg"},
        {"\\HostTest\\Probe", "Config/Vessels/HostTest/Probe.cfg"},
        {"hosttest/PROBE", "Config/Vessels/HostTest/Probe.cfg"},
        {"Fallback", "Config/Fallback.cfg"},
        {"HostTest\\NoSuchClass", ""},
        {"HostTest\\..\\..\\Config\\Fallback", ""},
    };
    for (const Case &c : cases) {
        std::string why;
        std::string p = host::ClassConfigFile(root, c.cls, &why);
        if (*c.file) {
            EXPECT_EQ(p, root + "/" + c.file) << c.cls;
        } else {
            EXPECT_EQ(p, "") << c.cls;
            EXPECT_FALSE(why.empty()) << c.cls;
        }
    }
}

TEST(Paths, RootsAndExtensions) {
    const std::string root = HOST_TEST_ROOT;
    // proot picks the folder the name is joined to, and MESHES also adds ".msh", while the CONFIG
    // and ROOT names bring their own extension. A leading separator is accepted under CONFIG and
    // MESHES but refused under ROOT. An empty file column means that MapPath must return an empty
    // string.
    struct Case {
        const char *name;
        PathRoot proot;
        const char *file;
    } cases[] = {
        {"Vessels\\HostTest\\Probe.cfg", CONFIG, "Config/Vessels/HostTest/Probe.cfg"},
        {"vessels/hosttest/probe.CFG", CONFIG, "Config/Vessels/HostTest/Probe.cfg"},
        {"HostTest\\Hinge", MESHES, "Meshes/HostTest/Hinge.msh"},
        {"Config\\Fallback.cfg", ROOT, "Config/Fallback.cfg"},
        {"Fallback.cfg", CONFIG, "Config/Fallback.cfg"},
        {"..\\Fallback.cfg", CONFIG, ""},
        {"\\Fallback.cfg", CONFIG, "Config/Fallback.cfg"},  // joined to the root's folder
        {"/HostTest/Hinge", MESHES, "Meshes/HostTest/Hinge.msh"},
        {"\\..\\Fallback.cfg", CONFIG, ""},
        {"\\Config\\Fallback.cfg", ROOT, ""},  // absolute
        {"C:\\Fallback.cfg", CONFIG, ""},
    };
    for (const Case &c : cases) {
        std::string why;
        EXPECT_EQ(host::MapPath(root, c.name, c.proot, false, &why), *c.file ? root + "/" + c.file : "") << c.name;
    }
}

// The oapi file functions, through a running host.
class OapiFiles : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so every test body starts with its own host
    // already up, which the oapi calls rely on.
    OapiFiles() : h(HOST_TEST_ROOT) {}
    hostsim::Host h;
};

TEST_F(OapiFiles, OpenModesAndReads) {
    FILEHANDLE f = oapiOpenFile("Vessels\\HostTest\\Probe.cfg", FILE_IN, CONFIG);
    ASSERT_NE(f, nullptr);
    // A writable array and not a literal, because the item functions take the key as a plain char
    // pointer.
    char key[] = "TestTag";
    int tag = 0;
    EXPECT_TRUE(oapiReadItem_int(f, key, tag));
    EXPECT_EQ(tag, 7);
    EXPECT_TRUE(oapiReadItem_int(f, key, tag));  // every read rewinds
    char mod[] = "Module";
    // The call passes no size, so the buffer must be large enough for the value by itself.
    char buf[256];
    EXPECT_TRUE(oapiReadItem_string(f, mod, buf));
    EXPECT_STREQ(buf, "HostTest/HostTestModule");
    oapiCloseFile(f, FILE_IN);

    // A missing file: FILE_IN still gives a handle whose reads fail; ZEROONFAIL gives none.
    FILEHANDLE m = oapiOpenFile("Vessels\\Nothing.cfg", FILE_IN, CONFIG);
    ASSERT_NE(m, nullptr);
    // Changed from 7, so the check below shows that the failed read kept the caller's value.
    tag = 3;
    EXPECT_FALSE(oapiReadItem_int(m, key, tag));
    EXPECT_EQ(tag, 3);
    oapiCloseFile(m, FILE_IN);
    EXPECT_EQ(oapiOpenFile("Vessels\\Nothing.cfg", FILE_IN_ZEROONFAIL, CONFIG), nullptr);
    // A path out of the tree is refused (logged), never opened.
    EXPECT_EQ(oapiOpenFile("..\\..\\Probe.cfg", FILE_IN_ZEROONFAIL, CONFIG), nullptr);
    EXPECT_EQ(oapiOpenFile("../escape.cfg", FILE_OUT, ROOT), nullptr);
    // A handle that is no file reads nothing and does not crash.
    int x = 1;
    // The address is valid memory but was never handed out by oapiOpenFile. x doubles as the
    // output variable.
    EXPECT_FALSE(oapiReadItem_int(reinterpret_cast<FILEHANDLE>(&x), key, x));
}

TEST_F(OapiFiles, WritersAndReadBack) {
    const char *name = "written_by_test.cfg";
    FILEHANDLE f = oapiOpenFile(name, FILE_OUT, ROOT);
    ASSERT_NE(f, nullptr);
    char k1[] = "Float", k2[] = "Flag", k3[] = "Vec", k4[] = "Count", k5[] = "Text", t[] = "two words";
    oapiWriteItem_float(f, k1, 1234.5678);
    oapiWriteItem_bool(f, k2, true);
    oapiWriteItem_vec(f, k3, _V(0.1, 1e6, -2));
    oapiWriteItem_int(f, k4, -3);
    oapiWriteItem_string(f, k5, t);
    // The text is read from disk next, so the handle must be closed first for all of it to be
    // there.
    oapiCloseFile(f, FILE_OUT);
    std::ifstream in(std::string(HOST_TEST_ROOT) + "/" + name);
    std::stringstream ss;
    ss << in.rdbuf();
    // Floats are written with six significant digits: 1234.5678 becomes 1234.57 and 1e6 becomes
    // 1e+06. Read back, such values match the originals only as far as those digits go.
    EXPECT_EQ(ss.str(), "Float = 1234.57\nFlag = TRUE\nVec = 0.1 1e+06 -2\nCount = -3\nText = two words\n");
    FILEHANDLE r = oapiOpenFile(name, FILE_IN, ROOT);
    bool b = false;
    VECTOR3 v;
    EXPECT_TRUE(oapiReadItem_bool(r, k2, b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(oapiReadItem_vec(r, k3, v));
    EXPECT_EQ(v.y, 1e6);
    oapiCloseFile(r, FILE_IN);
    std::remove((std::string(HOST_TEST_ROOT) + "/" + name).c_str());
}

// Files are read once while they stay as they are: a file the host writes
// again, or another writer changes, is read anew; one that appears is found.
TEST_F(OapiFiles, AFileReadAgainShowsWhatItHoldsNow) {
    // The process id keeps test runs going on at the same time in this tree from touching each
    // other's file.
    const std::string name = "rewritten_by_test_" + std::to_string(getpid()) + ".cfg";
    const std::string path = std::string(HOST_TEST_ROOT) + "/" + name;
    char key[] = "Count";
    // The result tells three cases apart: -2 when the file cannot be opened, -1 when it opens but
    // the item cannot be read, and otherwise the stored number.
    auto read = [&] {
        int n = -1;
        FILEHANDLE r = oapiOpenFile(name.c_str(), FILE_IN_ZEROONFAIL, ROOT);
        if (!r) return -2;
        oapiReadItem_int(r, key, n);
        oapiCloseFile(r, FILE_IN);
        return n;
    };
    // ASSERT_NE returns from the lambda and not from the test, and it compiles here because the
    // lambda returns void.
    auto write = [&](int n) {
        FILEHANDLE w = oapiOpenFile(name.c_str(), FILE_OUT, ROOT);
        ASSERT_NE(w, nullptr);
        oapiWriteItem_int(w, key, n);
        oapiCloseFile(w, FILE_OUT);
    };
    EXPECT_EQ(read(), -2) << "not there yet";
    write(1);
    EXPECT_EQ(read(), 1) << "made since the last look";
    write(2);  // the same size, at once: only the host knows it changed
    EXPECT_EQ(read(), 2);
    // Nothing was written since the last read, so this covers the unchanged file.
    EXPECT_EQ(read(), 2);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // next read. It is 12 bytes long against 10 for "Count = 2" and its newline.
    std::ofstream(path, std::ios::trunc) << "Count = 345\n";  // another writer, another size
    EXPECT_EQ(read(), 345);
    std::remove(path.c_str());
}

TEST_F(OapiFiles, AnimStateLinesRoundTrip) {
    const char *name = "anim_states_by_test.cfg";
    FILEHANDLE f = oapiOpenFile(name, FILE_OUT, ROOT);
    ASSERT_NE(f, nullptr);
    const AnimState states[] = {{AnimState::CLOSED, 0.0},
                                {AnimState::OPEN, 1.0},
                                {AnimState::OPENING, 0.25},
                                {AnimState::STOPPED, 0.123456}};
    char tag[] = "DOOR";
    for (const AnimState &s : states) WriteScenario_state(f, tag, s);
    oapiCloseFile(f, FILE_OUT);
    std::ifstream in(std::string(HOST_TEST_ROOT) + "/" + name);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // Removed before the checks, so a mismatch leaves no file in the tree.
    std::remove((std::string(HOST_TEST_ROOT) + "/" + name).c_str());
    // Each line is two blanks, the tag, the action's number and the position rounded to four
    // decimals, so 0.123456 shows as 0.1235.
    EXPECT_EQ(lines, (std::vector<std::string>{"  DOOR 0 0.0000", "  DOOR 1 1.0000", "  DOOR 3 0.2500",
                                               "  DOOR -1 0.1235"}));
    for (size_t i = 0; i < lines.size(); ++i) {
        // No saved state has this action or position, so a match afterwards proves that both were
        // set from the text.
        AnimState back{AnimState::CLOSING, 0.9};
        // Cuts off "  DOOR ", which is 2 + 4 + 1 = 7 characters; the last line leaves "-1 0.1235".
        // Another tag length needs another number here.
        std::string value = lines[i].substr(7);
        sscan_state(value.data(), back);
        EXPECT_EQ(back.action, states[i].action) << i;
        // Four decimals allow an error of half the last digit, 5e-5; 0.123456 against 0.1235 is
        // off by 4.4e-5.
        EXPECT_NEAR(back.pos, states[i].pos, 5e-5) << i;
    }
    // Text that is not an action and a position leaves the state alone.
    for (std::string bad : {"", "2", "x 0.5", "9 0.5", "-2 0.5", "1 nan"}) {
        // Set anew for each text, so one that was wrongly accepted cannot affect the next.
        AnimState s{AnimState::CLOSING, 0.5};
        sscan_state(bad.data(), s);
        EXPECT_EQ(s.action, AnimState::CLOSING) << bad;
        EXPECT_EQ(s.pos, 0.5) << bad;
    }
}

// The predicates as the simulator's header has them: a part stopped part-way
// (or at an end) is static but neither closed nor open.
TEST(AnimStatePredicates, FollowTheAction) {
    struct Case {
        AnimState::Action action;
        double pos;
        bool moving, isStatic, closed, open;
    };
    // STOPPED at 0.0 and CLOSED at 0.0 differ in Closed(), and STOPPED and OPEN at 1.0 differ in
    // Open(), so a predicate that looked at the position would fail here.
    const Case cases[] = {
        {AnimState::STOPPED, 0.0, false, true, false, false},
        {AnimState::STOPPED, 0.4, false, true, false, false},
        {AnimState::STOPPED, 1.0, false, true, false, false},
        {AnimState::CLOSED, 0.0, false, true, true, false},
        {AnimState::OPEN, 1.0, false, true, false, true},
        {AnimState::CLOSING, 0.5, true, false, false, false},
        {AnimState::OPENING, 0.5, true, false, false, false},
    };
    for (const Case &c : cases) {
        AnimState s{c.action, c.pos};
        EXPECT_EQ(s.Moving(), c.moving) << c.action << " " << c.pos;
        EXPECT_EQ(s.Static(), c.isStatic) << c.action << " " << c.pos;
        EXPECT_EQ(s.Closed(), c.closed) << c.action << " " << c.pos;
        EXPECT_EQ(s.Open(), c.open) << c.action << " " << c.pos;
    }
}

}  // namespace
