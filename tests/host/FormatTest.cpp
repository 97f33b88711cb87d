// Scenario text as the host reads and writes it: the float format, the line
// cleaner, the block and ship-list structure, and the default line parser.
#include "files/Files.h"
#include "Host.h"
#include "world/Internal.h"
#include "scenario/Scenario.h"
#include "trace/trace.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <vector>

namespace {

struct FloatCase {
    double value;
    const char *text;
};

TEST(ScenarioFloatFormat, MatchesThe2024Writer) {
    const FloatCase cases[] = {
        {10, "10.0"},       {0.5, "0.5"},           {1.0 / 3.0, "0.333333"},
        {-2.5, "-2.5"},     {0, "0.0"},             {1e-7, "0.0"},
        {-1e-7, "-0.0"},    {1234567, "1234567.0"}, {1e20, "100000000000000000000.0"},
        {0.0000006, "0.000001"}, {-300, "-300.0"},
    };
    for (const FloatCase &c : cases) EXPECT_EQ(host::FormatFloat2024(c.value), c.text) << c.value;
}

// Fixed is written with std::to_chars: it must give what "%.*f" gives, on
// halfway cases, signs of zero, the smallest and largest values, and a spread
// of ordinary ones at every precision a save uses and more.
TEST(FixedFormat, WritesWhatPrintfWrites) {
    std::vector<double> values = {0.0,     -0.0,    0.5,      1.5,      2.5,     -2.5,   0.125,  0.375,
                                  1.0005,  -1.0005, 0.045,    1e-7,     -1e-7,   1e22,   1e300,  -1e300,
                                  5e-324,  2.2250738585072014e-308, 1.7976931348623157e308, 28.6082,
                                  -80.6041, 90.0,   123456.78949999999, 0.1 + 0.2};
    std::mt19937_64 rng(11);
    for (int i = 0; i < 2000; ++i) {
        double mag = std::pow(10.0, std::uniform_real_distribution<double>(-8, 12)(rng));
        values.push_back(std::uniform_real_distribution<double>(-mag, mag)(rng));
    }
    char want[512];
    for (double v : values)
        for (int n = 0; n <= 10; ++n) {
            std::snprintf(want, sizeof want, "%.*f", n, v);
            ASSERT_EQ(host::Fixed(v, n), want) << v << " with " << n << " decimals";
        }
}

// The pose lines drop the sign of a value that rounds to zero, and only then.
TEST(FixedFormat, PoseLinesWriteNoSignedZero) {
    struct Case {
        double value;
        int decimals;
        const char *text;
    } cases[] = {{-1e-12, 3, "0.000"}, {-0.0, 2, "0.00"},     {-0.0004, 3, "0.000"}, {-0.0006, 3, "-0.001"},
                 {-0.4, 0, "0"},       {-12.5, 1, "-12.5"}, {1e-12, 3, "0.000"}};
    for (const Case &c : cases) EXPECT_EQ(host::FixedPose(c.value, c.decimals), c.text) << c.value;
    EXPECT_EQ(host::Fixed(-1e-12, 3), "-0.000");
}

TEST(ConfigFloatFormat, IsSixSignificantDigits) {
    EXPECT_EQ(host::FormatFloatCfg(0.1), "0.1");
    EXPECT_EQ(host::FormatFloatCfg(1e6), "1e+06");
    EXPECT_EQ(host::FormatFloatCfg(1234.5678), "1234.57");
}

TEST(LineCleaner, CutsCommentThenTrims) {
    const std::pair<const char *, const char *> cases[] = {
        {"  POS 1 2 ; comment", "POS 1 2"}, {"\tEND\t", "END"},       {";only a comment", ""},
        {"a;b;c", "a"},                     {"  x  y  ", "x  y"},      {"", ""},
        {"Mass = 5000; empty mass [kg]", "Mass = 5000"},
    };
    for (auto &c : cases) EXPECT_EQ(host::CleanLine(c.first), c.second) << c.first;
    // The cleaner keeps a '\r': only the line end's is gone by then (LineAsRead).
    EXPECT_EQ(host::CleanLine("END\r"), "END\r");
    EXPECT_EQ(host::CleanLine(host::StripCR("END\r")), "END");
}

// What every reader takes a line of a file to say, as the simulator reads it
// on Windows: text mode takes off the '\r' right before the LF and no other,
// the line ends at a NUL byte, then the cleaner. Written back after two blanks
// (WriteLine) and read again, every text says the same.
TEST(LineText, IsTheCleanedLineWithoutTheCrOfItsLineEnd) {
    const std::pair<std::string, std::string> cases[] = {
        {"END\r", "END"},                  // a CRLF line end
        {"END\r\t", "END\r"},              // a '\r' before a tab is no line end: no END
        {"END\r \r", "END\r"},             // only the last '\r' goes with the line end
        {"END\r\r", "END\r"},
        {"  LIGHTS 0\r\t", "LIGHTS 0\r"},
        {"POS 1 2 \r; c\r", "POS 1 2 \r"},  // cut at ';', and the '\r' is no blank
        {"\r\t \r", "\r"},
        {"\r", ""},
        {"\r\r", "\r"},
        {"\rEND", "\rEND"},
        {"A\rB\r\t", "A\rB\r"},
        {"\t END_SHIPS \r", "END_SHIPS"},
        {"\t END_SHIPS \r\r", "END_SHIPS \r"},
        {std::string("eND\0x\r", 6), "eND"},    // the C code sees the line up to its NUL
        {std::string("x\r\0y\r", 5), "x\r"},  // ... after text mode took the line end
        {"x", "x"},
    };
    for (auto &c : cases) {
        const std::string text = host::LineText(host::LineAsRead(c.first));
        EXPECT_EQ(text, c.second) << c.first;
        std::string written;
        host::WriteLine(written, "  " + text);
        ASSERT_EQ(written.back(), '\n') << c.first;
        ASSERT_EQ(written.find('\n'), written.size() - 1) << c.first;
        EXPECT_EQ(host::LineText(host::LineAsRead(written.substr(0, written.size() - 1))), c.second) << c.first;
    }
    // Only a line that ends in '\r' gets the blank that keeps it.
    const std::pair<std::string, std::string> writes[] = {
        {"  END\r", "  END\r \n"}, {"  x", "  x\n"}, {"", "\n"}, {"\r", "\r \n"}, {"a\rb", "a\rb\n"}};
    for (auto &w : writes) {
        std::string out = ">";
        host::WriteLine(out, w.first);
        EXPECT_EQ(out, ">" + w.second) << w.first;
    }
}

const char *kTwoShips =
    "BEGIN_DESC\n"
    "free text; kept\n"
    "END_DESC\n"
    "BEGIN_ENVIRONMENT\n"
    "  System Sol\n"
    "  Date MJD 51983.5\n"
    "END_ENVIRONMENT\n"
    "BEGIN_SHIPS\n"
    "A:Folder\\Class\n"
    "  STATUS Landed Earth\n"
    "END\n"
    "Mir\n"
    "  STATUS Orbiting Earth ; comment\n"
    "end\n"
    "END_SHIPS\n"
    "\n"
    "BEGIN_ExtMFD\n"
    "  LINE 1\n"
    "END\n";

TEST(ScenarioText, ReadsBlocksShipsAndClasses) {
    for (bool crlf : {false, true}) {
        std::string text = kTwoShips;
        if (crlf) {
            std::string t;
            for (char c : text) t += c == '\n' ? std::string("\r\n") : std::string(1, c);
            text = t;
        }
        host::ScnDoc doc = host::ParseScenarioText(text, "two.scn");
        ASSERT_EQ(doc.ships.size(), 2u) << crlf;
        EXPECT_EQ(doc.ships[0].name, "A");
        EXPECT_EQ(doc.ships[0].className, "Folder\\Class");
        EXPECT_EQ(doc.ships[1].name, "Mir");
        EXPECT_EQ(doc.ships[1].className, "Mir");  // a soliton's class is its name
        ASSERT_EQ(doc.ships[1].body.size(), 1u);
        EXPECT_EQ(doc.ships[1].body[0], "  STATUS Orbiting Earth ; comment");
        ASSERT_EQ(doc.blocks.size(), 3u);
        EXPECT_EQ(doc.blocks[0].name, "DESC");
        EXPECT_EQ(doc.blocks[0].lines[0], "free text; kept");
        EXPECT_EQ(doc.blocks[2].name, "EXTMFD");
        EXPECT_EQ(doc.blocks[2].lines[0], "  LINE 1");
        double mjd = 0;
        EXPECT_TRUE(host::EnvironmentMjd(doc.blocks[1], mjd));
        EXPECT_DOUBLE_EQ(mjd, 51983.5);
    }
}

// A block is found by the start of its header line, as the simulator finds
// it: a '\r' after the name that is no line end hides nothing.
TEST(ScenarioText, FindsABlockByTheNameBeforeACarriageReturn) {
    struct Case {
        const char *text;
        const char *block;  // the block's name, or "" for the ship list
    } cases[] = {
        {"BEGIN_SHIPS\r\r\nA:B\nEND\nEND_SHIPS\n", ""},
        {"BEGIN_SHIPS\r\t\nA:B\nEND\nEND_SHIPS\n", ""},
        {"BEGIN_ExtMFD\r\r\n  X 1\nEND\n", "EXTMFD"},
        {"BEGIN_MFD Left\r\r\n  TYPE Orbit\nEND_MFD\n", "MFD"},
    };
    for (const Case &c : cases) {
        host::ScnDoc doc = host::ParseScenarioText(c.text, "x.scn");
        if (!*c.block) {
            EXPECT_TRUE(doc.hasShips) << c.text;
            ASSERT_EQ(doc.ships.size(), 1u) << c.text;
            EXPECT_EQ(doc.ships[0].className, "B") << c.text;
            continue;
        }
        ASSERT_EQ(doc.blocks.size(), 1u) << c.text;
        EXPECT_EQ(doc.blocks[0].name, c.block) << c.text;
        ASSERT_EQ(doc.blocks[0].lines.size(), 1u) << c.text;
    }
}

TEST(ScenarioText, SplitsTheHeaderAtTheFirstColon) {
    host::ScnDoc doc = host::ParseScenarioText("BEGIN_SHIPS\nA:B:C\nEND\nEND_SHIPS\n", "x.scn");
    ASSERT_EQ(doc.ships.size(), 1u);
    EXPECT_EQ(doc.ships[0].name, "A");
    EXPECT_EQ(doc.ships[0].className, "B:C");
}

TEST(ScenarioText, EnvironmentDateForms) {
    struct Case {
        const char *line;
        bool ok;
        double mjd;
    } cases[] = {{"  Date MJD 51544.5", true, 51544.5},
                 {"  Date JD 2451545.0", true, 51544.5},
                 {"  Date JE 2001.0", true, 51544.5 + 365.25},
                 {"  Date MJD ;", false, 0}};
    for (const Case &c : cases) {
        host::ScnBlock b;
        b.name = "ENVIRONMENT";
        b.lines = {"  System Sol", c.line};
        double mjd = 0;
        EXPECT_EQ(host::EnvironmentMjd(b, mjd), c.ok) << c.line;
        if (c.ok) {
            EXPECT_NEAR(mjd, c.mjd, 1e-9) << c.line;
        }
    }
}

TEST(ScenarioText, StructureErrorsNameFileAndLine) {
    std::string longName(300, 'x');
    struct Case {
        std::string text, where;
    } cases[] = {
        {"BEGIN_SHIPS\nA:B\n  STATUS Landed Earth\nB:C\nEND\nEND_SHIPS\n", "bad.scn:2:"},  // no END before END_SHIPS...
        {"BEGIN_SHIPS\nA:B\n  STATUS Landed Earth\nEND_SHIPS\n", "bad.scn:2:"},
        {"BEGIN_SHIPS\nA:B\n  STATUS Landed Earth\n", "bad.scn:2:"},
        {"BEGIN_SHIPS\n" + longName + ":B\nEND\nEND_SHIPS\n", "bad.scn:2:"},
        {"BEGIN_SHIPS\nA:B\nEND\n", "bad.scn:1:"},
        {"BEGIN_CAMERA\n  MODE Extern\nBEGIN_SHIPS\nEND_SHIPS\n", "bad.scn:1:"},
    };
    // The first case is well-formed as text (B:C is a line of A); it shows that a
    // missing END swallows the next vessel, as on the host, and is caught at END_SHIPS
    // only when no END follows at all.
    EXPECT_NO_THROW(host::ParseScenarioText(cases[0].text, "bad.scn"));
    for (size_t i = 1; i < sizeof cases / sizeof cases[0]; ++i) {
        try {
            host::ParseScenarioText(cases[i].text, "bad.scn");
            ADD_FAILURE() << "no error for case " << i;
        } catch (const hostsim::Error &e) {
            EXPECT_EQ(std::string(e.what()).rfind(cases[i].where, 0), 0u) << e.what();
        }
    }
}

// ---------------------------------------------------------------------------
// The default parser

VESSELSTATUS2 Fresh() {
    VESSELSTATUS2 st;
    std::memset(&st, 0, sizeof st);
    st.version = 2;
    return st;
}

TEST(DefaultParser, FillsTheStatusRecord) {
    Vessel v;
    VESSELSTATUS2 st = Fresh();
    for (const char *l : {"STATUS Landed Earth", "POS -80.5 28.25", "HEADING 90", "ALT 12.5", "XPDR 466"})
        host::DefaultParseLine(&v, l, &st);
    EXPECT_EQ(st.status, 1);
    EXPECT_EQ(st.arot.x, 10.0);  // "no orientation given"
    EXPECT_EQ(st.rbody, host::EarthHandle());
    EXPECT_DOUBLE_EQ(st.surf_lng, -80.5 * RAD);
    EXPECT_DOUBLE_EQ(st.surf_lat, 28.25 * RAD);
    EXPECT_DOUBLE_EQ(st.surf_hdg, 90 * RAD);
    EXPECT_DOUBLE_EQ(st.vrot.x, 12.5);  // ALT is the height, in vrot.x, not converted
    EXPECT_EQ(st.xpdr, 466u);
    EXPECT_EQ(v.kept[host::SLOT_XPDR], std::vector<std::string>{"XPDR 466"});
    EXPECT_TRUE(v.extra.empty());

    VESSELSTATUS2 o = Fresh();
    for (const char *l : {"STATUS Orbiting Moon", "RPOS 1 2 3", "AROT 90 0 -45", "VROT 0 0 10"})
        host::DefaultParseLine(&v, l, &o);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(v.place.body, "Moon");
    EXPECT_EQ(o.rpos.z, 3.0);
    EXPECT_NEAR(o.arot.x, PI05, 1e-12);
    EXPECT_NEAR(o.arot.z, -PI / 4, 1e-12);
    EXPECT_NEAR(o.vrot.z, 10 * RAD, 1e-12);
}

TEST(DefaultParser, StatusAfterArotResetsTheMarker) {
    Vessel v;
    VESSELSTATUS2 st = Fresh();
    host::DefaultParseLine(&v, "AROT 1 2 3", &st);
    EXPECT_NEAR(st.arot.x, RAD, 1e-12);
    host::DefaultParseLine(&v, "STATUS Landed Earth", &st);
    EXPECT_EQ(st.arot.x, 10.0);
}

TEST(DefaultParser, AttachedIsHeldUntilAllVesselsExist) {
    Vessel v;
    VESSELSTATUS2 st = Fresh();
    host::DefaultParseLine(&v, "ATTACHED 1:3,SH-03", &st);
    EXPECT_TRUE(v.attachPending);
    EXPECT_EQ(v.attachC, 1);
    EXPECT_EQ(v.attachP, 3);
    EXPECT_EQ(v.attachParent, "SH-03");
}

// Arguments written in braces are the array of them with every compiler: one
// JSON element is wrapped, not copied (clang once copied it), and no
// arguments are an empty array.
TEST(TraceRecord, BracedArgumentsAreAlwaysAnArray) {
    std::ostringstream out;
    host::trace::SetStream(&out);
    const nlohmann::json ref = 3, vec = nlohmann::json::array({1, 2, 3}), obj = {{"status", 1}};
    HOST_TRACE("One", "V", {ref});
    HOST_TRACE("Vector", "V", {vec}, true);
    HOST_TRACE("Object", "V", {obj});
    HOST_TRACE("Two", "V", {ref, "x"});
    HOST_TRACE("None", "V", {});
    HOST_TRACE("Given", "V", nlohmann::json::array({vec}));
    host::trace::SetStream(nullptr);
    std::vector<nlohmann::json> args;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) args.push_back(nlohmann::json::parse(line)["args"]);
    EXPECT_EQ(args, (std::vector<nlohmann::json>{nlohmann::json::parse("[3]"), nlohmann::json::parse("[[1,2,3]]"),
                                                   nlohmann::json::parse(R"([{"status":1}])"),
                                                   nlohmann::json::parse(R"([3,"x"])"), nlohmann::json::array(),
                                                   nlohmann::json::parse("[[1,2,3]]")}));
}

// The record as the json library writes it, the way the trace was first made:
// a tree of the record dumped with the same settings.
std::string JsonRecord(double t, const char *call, const char *vessel, const nlohmann::json &args,
                       const nlohmann::json *ret) {
    nlohmann::json rec = {{"t", t},
                          {"vessel", vessel ? nlohmann::json(vessel) : nlohmann::json(nullptr)},
                          {"call", call},
                          {"args", args}};
    if (ret) rec["ret"] = *ret;
    return rec.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Each value made from the same C++ value as a trace argument and as a json:
// the written record is the json library's, byte for byte.
template <class T>
void ExpectSameRecord(const T &x, double t = 1.5) {
    const nlohmann::json j(x);
    const host::trace::Value v(x);
    EXPECT_EQ(host::trace::RecordText(t, "Call", "V", {v, 1}, &v),
              JsonRecord(t, "Call", "V", nlohmann::json::array({j, 1}), &j));
}

TEST(TraceRecord, WrittenAsTheJsonLibraryWritesIt) {
    const double doubles[] = {0.0, -0.0, 1.0, -2.0, 0.1, 1.0 / 3, 2.0 / 3, 1e15, 1e16, 1e17, 123456789012345678.0,
                              1e-4, 1e-5, 1e-7, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, -1.5e300,
                              300.0, 61395.7308470370, 0.017453292519943295, 1e21, 1e-300, std::nan(""), HUGE_VAL,
                              -HUGE_VAL};
    for (double d : doubles) {
        SCOPED_TRACE(d);
        ExpectSameRecord(d);
        ExpectSameRecord(static_cast<float>(d));
        ExpectSameRecord(0.0, d);  // the time stamp
    }
    // Doubles of every exponent and digit count: random bit patterns.
    std::mt19937_64 bits(20260);
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t b = bits();
        double d;
        std::memcpy(&d, &b, sizeof d);
        ExpectSameRecord(d);
    }
    ExpectSameRecord(0);
    ExpectSameRecord(-1);
    ExpectSameRecord(static_cast<long long>(INT64_MIN));
    ExpectSameRecord(static_cast<unsigned long long>(UINT64_MAX));
    ExpectSameRecord(static_cast<unsigned>(4000000000u));
    ExpectSameRecord(static_cast<DWORD>(7));
    ExpectSameRecord(true);
    ExpectSameRecord(false);
    ExpectSameRecord(nullptr);
    const char *texts[] = {"", "Pad39A_t2", "say \"hi\"", "back\\slash", "tab\tline\nfeed\rcr\bbs\fff",
                           "\x01\x1f\x7f end", "Zelmar\\ZelmarGRVKtower1", "\xc3\xbc ok", "\xe9t\xe9 latin1",
                           "cut \xc3", "\xc3(", "\xf0\x9f\x9a\x80 rocket", "\xed\xa0\x80 surrogate", "mix \"\xff\n\x02",
                           "\xf4\x90\x80\x80 past U+10FFFF", "\xe2\x82", "a\xc0\xaf"};
    for (const char *s : texts) {
        SCOPED_TRACE(s);
        ExpectSameRecord(s);
        ExpectSameRecord(std::string(s));
    }
    // Lists, vectors, a json object and a null text in their places.
    const VECTOR3 p = {0.1, -0.0, 300.0};
    const nlohmann::json status = {{"status", 1}, {"rpos", {1.0, 2.5, -3.0}}, {"name", "x\xff"}};
    EXPECT_EQ(host::trace::RecordText(213.6, "SetAttachmentParams", nullptr,
                                      {"TWR2", host::trace::Vec(p), {1, 2.0, "three"}, status,
                                       host::trace::Text(nullptr)},
                                      nullptr),
              JsonRecord(213.6, "SetAttachmentParams", nullptr,
                         nlohmann::json::array({"TWR2", nlohmann::json::array({p.x, p.y, p.z}),
                                                nlohmann::json::array({1, 2.0, "three"}), status, nullptr}),
                         nullptr));
}

// A value the scan reads but that is no finite number leaves the status
// record alone; the line is kept and written back as read.
TEST(DefaultParser, RefusesValuesThatAreNotFinite) {
    struct Case {
        const char *line;
        host::Slot slot;
    } cases[] = {
        {"POS -80.6041 1e999", host::SLOT_POS}, {"POS nan 28.6", host::SLOT_POS},
        {"HEADING inf", host::SLOT_HEADING},    {"ALT -inf", host::SLOT_ALT},
        {"AROT nan 0 0", host::SLOT_AROT},      {"VROT 0 0 1e400", host::SLOT_VROT},
        {"RPOS 1 2 inf", host::SLOT_RPOS},      {"RVEL nan 0 0", host::SLOT_RVEL},
    };
    for (const Case &c : cases) {
        Vessel v;
        VESSELSTATUS2 st = Fresh();
        host::DefaultParseLine(&v, "STATUS Landed Earth", &st);
        const VESSELSTATUS2 before = st;
        host::DefaultParseLine(&v, c.line, &st);
        EXPECT_EQ(std::memcmp(&st, &before, sizeof st), 0) << c.line;
        EXPECT_EQ(v.kept[c.slot], std::vector<std::string>{c.line}) << c.line;
    }
}

// Keywords match by prefix, without case, in the host's order: a custom key that
// begins with one of them is eaten by it and never reaches the module's extras.
TEST(DefaultParser, PrefixPitfalls) {
    struct Case {
        const char *line;
        host::Slot slot;  // where it ends up, or SLOT_COUNT for "an extra line"
    } cases[] = {
        {"POSITION 1 2", host::SLOT_POS},     {"IDSx 5", host::SLOT_IDS},
        {"BASEANGLE 5", host::SLOT_BASE},     {"status2 on", host::SLOT_STATUS},
        {"prplevel 0:1.0", host::SLOT_PRPLEVEL}, {"FUEL 0.5", host::SLOT_PRPLEVEL},
        {"ENGINE_MAIN 1", host::SLOT_THLEVEL}, {"ELEMENTS 1 2 3 4 5 6 7", host::SLOT_ELEMENTS},
        {"GEAR 1 1.0000", host::SLOT_COUNT},  {"PSNGR 2 3 4", host::SLOT_COUNT},
        {"ZALT 3", host::SLOT_COUNT},
    };
    for (const Case &c : cases) {
        Vessel v;
        VESSELSTATUS2 st = Fresh();
        host::DefaultParseLine(&v, c.line, &st);
        if (c.slot == host::SLOT_COUNT) {
            EXPECT_EQ(v.extra, std::vector<std::string>{c.line}) << c.line;
        } else {
            EXPECT_TRUE(v.extra.empty()) << c.line;
            EXPECT_EQ(v.kept[c.slot], std::vector<std::string>{c.line}) << c.line;
        }
    }
    // None of them is lost when the default lines are written again.
    for (const char *status : {"STATUS Landed Earth", "STATUS Orbiting Earth"}) {
        Vessel v;
        VESSELSTATUS2 st = Fresh();
        host::DefaultParseLine(&v, status, &st);
        for (const Case &c : cases) host::DefaultParseLine(&v, c.line, &st);
        host::File f;
        host::DefaultSaveLines(&v, &f);
        for (const Case &c : cases)
            EXPECT_NE(f.out.find(std::string("  ") + c.line + "\n"), std::string::npos) << status << ": " << c.line;
    }
    // A prefix that does read as numbers changes the record: "ALT2 7" sets the height 2.
    Vessel v;
    VESSELSTATUS2 st = Fresh();
    host::DefaultParseLine(&v, "ALT2 7", &st);
    EXPECT_EQ(st.vrot.x, 2.0);
}

}  // namespace
