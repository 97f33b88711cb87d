// Modules as the host loads them: class file -> module, dlopen once per
// module with reference counting, the SDK glue's InitModule/ExitModule, the
// vessel life cycle and its callback order, interfaces and stale handles.
#include "Host.h"
#include "session/context.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

const char *kPair = HOST_TEST_ROOT "/Scenarios/HostTest/Pair.scn";

// The test module's own log lines, from index from on.
std::vector<std::string> Notes(const hostsim::Host &h, size_t from = 0) {
    std::vector<std::string> out;
    const auto &log = h.LogLines();
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].rfind("hosttest: ", 0) == 0) out.push_back(log[i].substr(10));
    return out;
}

bool LogHas(const hostsim::Host &h, const std::string &a, const std::string &b) {
    for (const std::string &l : h.LogLines())
        if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
    return false;
}

VESSELSTATUS2 Landed(double lngDeg, double latDeg, double hdgDeg) {
    VESSELSTATUS2 st;
    std::memset(&st, 0, sizeof st);
    st.version = 2;
    st.status = 1;
    st.arot.x = 10;
    st.surf_lng = lngDeg * RAD;
    st.surf_lat = latDeg * RAD;
    st.surf_hdg = hdgDeg * RAD;
    return st;
}

TEST(Modules, ScenarioLifeCycleInOrder) {
    hostsim::Host h(HOST_TEST_ROOT);
    h.LoadScenario(kPair);
    std::vector<std::string> expected = {
        "InitModule",
        "ovcInit",
        "Child clbkSetClassCaps tag 7",  // the class file is the one handed over
        "Child clbkLoadStateEx",
        "ovcInit",
        "Parent clbkSetClassCaps tag 7",
        "Parent clbkLoadStateEx",
        "Child clbkPostCreation",  // only once all scenario vessels exist
        "Parent clbkPostCreation",
        "Parent clbkFocusChanged gets new Parent old null",
    };
    EXPECT_EQ(Notes(h), expected);
    size_t mark = h.LogLines().size();
    h.Step(0.5);
    EXPECT_EQ(Notes(h, mark), (std::vector<std::string>{"Child clbkPreStep", "Parent clbkPreStep",
                                                        "Child clbkPostStep", "Parent clbkPostStep"}));
    EXPECT_DOUBLE_EQ(h.SimTime(), 0.5);
    EXPECT_NEAR(h.Mjd(), 52929.813622 + 0.5 / 86400, 1e-9);

    // The attachment named the parent in another letter case, before it existed.
    EXPECT_EQ(h.Describe("Child")["parent"], "Parent");
    // Plain vessels and refusals, each with its warning.
    EXPECT_EQ(h.VesselNames(),
              (std::vector<std::string>{"Child", "Parent", "Inert", "Escape", "Missing", "Outside"}));
    EXPECT_EQ(h.Interface(h.FindVessel("Inert")), nullptr);
    EXPECT_TRUE(LogHas(h, "Inert", "names no module"));
    EXPECT_TRUE(LogHas(h, "Escape", "refused"));
    EXPECT_TRUE(LogHas(h, "Missing", "not found"));
    EXPECT_TRUE(LogHas(h, "vessel Outside: class \"HostTest\\..\\..\\Fallback\": refused", "outside the install tree"));
    EXPECT_EQ(h.ClassConfigPath("Outside"), "");
    EXPECT_EQ(h.Describe("inert")["size"], 3.5);  // the class file's generic key
    EXPECT_EQ(h.LoadedModules().size(), 1u);
    EXPECT_EQ(h.ModulePath("child"), h.ModulePath("Parent"));
    EXPECT_EQ(h.ClassConfigPath("Child"), std::string(HOST_TEST_ROOT) + "/Config/Vessels/HostTest/Probe.cfg");
}

TEST(Modules, SavedLinesOfModuleAndPlainVessels) {
    hostsim::Host h(HOST_TEST_ROOT);
    h.LoadScenario(kPair);
    std::string text = h.ScenarioText();
    // The child writes the attachment; the module's own key follows the default lines.
    EXPECT_NE(text.find("Child:HostTest\\Probe\n  STATUS Landed Earth\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  ATTACHED 0:0,Parent\n  TESTKEY child data\nEND\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  POS -105.1786000 39.7424760\n  HEADING 30.00\n  ALT 2.000\n"), std::string::npos) << text;
    // An unknown line given to the default parser comes after the default lines, before the module's.
    EXPECT_NE(text.find("  GEAR 1 1.0000\n  TESTKEY parent data\n"), std::string::npos) << text;
    // A plain vessel is written back as read.
    EXPECT_NE(text.find("Inert:HostTest\\Inert\n  STATUS Landed Earth\n  POS -105.1786 39.742476\n  HEADING 0.00\nEND\n"),
              std::string::npos);
    EXPECT_NE(text.find("BEGIN_FOCUS\n  Ship Parent\nEND_FOCUS\n"), std::string::npos);
    EXPECT_NE(text.find("  Date MJD 52929.8136220000\n"), std::string::npos);
}

TEST(Modules, ReferenceCountedLoadAndExit) {
    hostsim::Host h(HOST_TEST_ROOT);
    h.LoadScenario(kPair);
    size_t mark = h.LogLines().size();
    ASSERT_TRUE(h.DeleteVessel("child"));
    EXPECT_EQ(Notes(h, mark), std::vector<std::string>{"Child ovcExit"});
    EXPECT_EQ(h.LoadedModules().size(), 1u);  // Parent still uses it
    mark = h.LogLines().size();
    ASSERT_TRUE(h.DeleteVessel("Parent"));
    EXPECT_EQ(Notes(h, mark), (std::vector<std::string>{"Parent ovcExit", "ExitModule"}));
    EXPECT_TRUE(h.LoadedModules().empty());
    EXPECT_FALSE(h.DeleteVessel("Parent"));

    // A new vessel of the class loads the module again: its glue runs InitModule again.
    mark = h.LogLines().size();
    OBJHANDLE n = h.CreateVessel("Fresh", "\\HostTest\\Probe", Landed(10, 20, 0));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(Notes(h, mark), (std::vector<std::string>{"InitModule", "ovcInit", "Fresh clbkSetClassCaps tag 7",
                                                        "Fresh clbkSetStateEx", "Fresh clbkPostCreation"}));
    // Creation refusals: taken name (any case), unknown class, class out of the tree.
    EXPECT_EQ(h.CreateVessel("FRESH", "HostTest\\Probe", Landed(0, 0, 0)), nullptr);
    EXPECT_EQ(h.CreateVessel("Other", "HostTest\\Nope", Landed(0, 0, 0)), nullptr);
    EXPECT_EQ(h.CreateVessel("Other", "..\\Config\\Fallback", Landed(0, 0, 0)), nullptr);
    // A Module key with a leading separator is under Modules as well: the same library, shared.
    OBJHANDLE r = h.CreateVessel("Rooted", "HostTest\\Rooted", Landed(0, 0, 0));
    ASSERT_NE(r, nullptr);
    EXPECT_NE(h.Interface(r), nullptr);
    EXPECT_EQ(h.ModulePath("Rooted"), h.ModulePath("Fresh"));
    EXPECT_EQ(h.LoadedModules().size(), 1u);
    EXPECT_EQ(h.VesselNames(),
              (std::vector<std::string>{"Inert", "Escape", "Missing", "Outside", "Fresh", "Rooted"}));
}

TEST(Modules, GlueReportsTheSdkVersionOnce) {
    std::stringstream trace;
    hostsim::Host h(HOST_TEST_ROOT);
    h.SetTraceStream(&trace);
    h.LoadScenario(kPair);
    void *dl = dlopen(h.ModulePath("Parent").c_str(), RTLD_NOLOAD | RTLD_LAZY);
    ASSERT_NE(dl, nullptr);
    auto version = reinterpret_cast<int (*)()>(dlsym(dl, "GetModuleVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), 160828);
    EXPECT_EQ(version(), 160828);
    dlclose(dl);
    h.SetTraceStream(nullptr);
    std::string t = trace.str();
    size_t count = 0;
    for (size_t p = t.find("\"Date2Int\""); p != std::string::npos; p = t.find("\"Date2Int\"", p + 1)) ++count;
    // Its one Date2Int ran for the host's load line, untraced; later calls make none.
    EXPECT_EQ(count, 0u) << t;
    // The load line names the build of ModuleDate and the glue's API date.
    EXPECT_TRUE(LogHas(h, "HostTestModule.so", "[Build 210102, API 160828]"));
}

TEST(Modules, LegacyHookNamesAndAModuleThatMakesNoVessel) {
    hostsim::Host h(HOST_TEST_ROOT);
    OBJHANDLE v = h.CreateVessel("Old", "HostTest\\Legacy", Landed(0, 0, 0));
    ASSERT_NE(v, nullptr);  // kept as a plain vessel
    EXPECT_EQ(h.Interface(v), nullptr);
    // Loaded, asked, and let go again at once, since no vessel holds it.
    EXPECT_EQ(Notes(h), (std::vector<std::string>{"legacy opcDLLInit", "legacy ovcInit", "legacy opcDLLExit"}));
    EXPECT_TRUE(h.LoadedModules().empty());
    EXPECT_TRUE(LogHas(h, "vessel Old", "ovcInit returned null"));
    EXPECT_TRUE(LogHas(h, "HostTestLegacy.so", "[Build 100305, API 160828]"));
}

TEST(Modules, DateNumbers) {
    char a[] = "Aug 28 2016", b[] = "Jan 02 2021", c[] = "Dec 31 1999", bad[] = "Foo 1 2000";
    EXPECT_EQ(Date2Int(a), 160828);
    EXPECT_EQ(Date2Int(b), 210102);
    EXPECT_EQ(Date2Int(c), 991231);
    EXPECT_EQ(Date2Int(bad), 0);
}

TEST(Modules, InterfacesAndStaleHandles) {
    hostsim::Host h(HOST_TEST_ROOT);
    h.LoadScenario(kPair);
    OBJHANDLE hp = h.FindVessel("PARENT");
    VESSEL *iface = h.Interface(hp);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(oapiGetVesselInterface(hp), iface);  // the very object ovcInit returned
    EXPECT_EQ(iface->GetHandle(), hp);
    EXPECT_EQ(iface->Version(), 3);
    EXPECT_EQ(VESSEL(hp).Version(), 0);
    char lower[] = "parent";
    EXPECT_EQ(oapiGetVesselByName(lower), hp);
    EXPECT_EQ(oapiGetVesselInterface(h.FindVessel("Inert")), nullptr);  // plain vessel

    VESSEL wrapper(hp);
    ASSERT_TRUE(h.DeleteVessel("Parent"));
    EXPECT_FALSE(oapiIsVessel(hp));
    EXPECT_EQ(oapiGetVesselInterface(hp), nullptr);
    // A VESSEL made on the old handle is safe to call and sees nothing.
    EXPECT_STREQ(wrapper.GetName(), "");
    EXPECT_EQ(wrapper.GetAttachmentHandle(false, 0), nullptr);
    wrapper.SetSize(5);
    // A new vessel of the same name gets a new handle.
    OBJHANDLE again = h.CreateVessel("Parent", "HostTest\\Probe", Landed(0, 0, 0));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, hp);
    EXPECT_FALSE(oapiIsVessel(hp));
    EXPECT_FALSE(oapiIsVessel(reinterpret_cast<OBJHANDLE>(0x12345)));
    EXPECT_FALSE(oapiIsVessel(nullptr));
}

// Vessels, attachment points and animation components share one counter of
// handles: a handle of one kind is never taken for another, and a handle
// whose object went away names nothing, not even after new objects are made.
TEST(Modules, HandlesOfOneKindAreNeverTakenForAnother) {
    hostsim::Host h(HOST_TEST_ROOT);
    h.LoadScenario(kPair);
    OBJHANDLE hp = h.FindVessel("PARENT"), hc = h.FindVessel("Child");
    VESSEL *parent = h.Interface(hp);
    ASSERT_NE(parent, nullptr);
    ATTACHMENTHANDLE down = parent->GetAttachmentHandle(false, 0);
    ASSERT_NE(down, nullptr);
    ASSERT_EQ(parent->GetAttachmentStatus(down), hc);
    EXPECT_FALSE(oapiIsVessel(reinterpret_cast<OBJHANDLE>(down)));
    EXPECT_EQ(oapiGetVesselInterface(reinterpret_cast<OBJHANDLE>(down)), nullptr);
    EXPECT_EQ(parent->GetAttachmentStatus(reinterpret_cast<ATTACHMENTHANDLE>(hp)), nullptr);
    EXPECT_EQ(parent->GetAttachmentStatus(reinterpret_cast<ATTACHMENTHANDLE>(hc)), nullptr);
    EXPECT_EQ(parent->GetAttachmentStatus(reinterpret_cast<ATTACHMENTHANDLE>(std::uintptr_t{1})), nullptr);
    EXPECT_EQ(parent->GetAttachmentStatus(reinterpret_cast<ATTACHMENTHANDLE>(~std::uintptr_t{0})), nullptr);
    // The bodies' handles are no vessels'.
    char sun[] = "Sun";
    EXPECT_FALSE(oapiIsVessel(oapiGetObjectByName(sun)));

    ASSERT_TRUE(parent->DelAttachment(down));
    EXPECT_EQ(parent->GetAttachmentStatus(down), nullptr);
    EXPECT_FALSE(parent->DelAttachment(down));
    ATTACHMENTHANDLE fresh = parent->CreateAttachment(false, _V(0, 0, 0), _V(0, -1, 0), _V(0, 0, 1), "NEW");
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, down);
    EXPECT_EQ(parent->GetAttachmentStatus(down), nullptr);
    EXPECT_TRUE(parent->AttachChild(hc, fresh, h.Interface(hc)->GetAttachmentHandle(true, 0)));
    EXPECT_EQ(parent->GetAttachmentStatus(fresh), hc);
    EXPECT_EQ(parent->GetAttachmentStatus(down), nullptr);
}

TEST(Modules, DeletionFromModuleCodeWaitsForTheCallToEnd) {
    hostsim::Host h(HOST_TEST_ROOT);
    h.LoadScenario(kPair);
    OBJHANDLE c = h.FindVessel("Child");
    {
        host::VesselScope scope(h.FindVessel("Parent"));
        EXPECT_TRUE(oapiDeleteVessel(c));
        EXPECT_TRUE(oapiIsVessel(c));  // still there while the vessel's code runs
    }
    EXPECT_FALSE(oapiIsVessel(c));
    EXPECT_EQ(h.Describe("Parent")["attachments"][1]["attached"], nullptr);
}

TEST(Modules, FocusChangesTellBothVessels) {
    hostsim::Host h(HOST_TEST_ROOT);
    h.LoadScenario(kPair);
    size_t mark = h.LogLines().size();
    EXPECT_TRUE(h.SetFocus("child"));
    EXPECT_EQ(Notes(h, mark), (std::vector<std::string>{"Parent clbkFocusChanged loses new Child old Parent",
                                                        "Child clbkFocusChanged gets new Child old Parent"}));
    EXPECT_EQ(h.FocusName(), "Child");
    EXPECT_FALSE(h.SetFocus("Nobody"));
    // Deleting the focus vessel hands the focus on: to the vessel named by the
    // deleter if it can take it, else to the first that can.
    mark = h.LogLines().size();
    ASSERT_TRUE(h.DeleteVessel("Child"));
    EXPECT_EQ(Notes(h, mark), (std::vector<std::string>{"Child ovcExit", "Parent clbkFocusChanged gets new Parent old null"}));
    EXPECT_EQ(h.FocusName(), "Parent");
    EXPECT_TRUE(oapiDeleteVessel(h.FindVessel("Parent"), h.FindVessel("Missing")));
    EXPECT_EQ(h.FocusName(), "Missing");
}

// What one session makes: its log (the module's calls in order among the
// host's own lines), the module calls it traced (with their handles) and its
// save after two steps.
struct Made {
    std::vector<std::string> log;
    std::string trace, save;
    bool operator==(const Made &o) const { return log == o.log && trace == o.trace && save == o.save; }
};

std::ostream &operator<<(std::ostream &out, const Made &m) {
    for (const std::string &l : m.log) out << l << "\n";
    return out << "--- trace:\n" << m.trace << "--- save:\n" << m.save;
}

Made RunSession(hostsim::Host &h, const std::string &scenario) {
    std::stringstream trace;
    h.SetTraceStream(&trace);
    h.LoadScenario(scenario);
    h.Step(0.25);
    h.Step(1.0);
    Made m{h.LogLines(), "", h.ScenarioText()};
    h.SetTraceStream(nullptr);
    m.trace = trace.str();
    return m;
}

TEST(Modules, ResetStartsTheNextSessionAsANewHostWould) {
    const std::string root = HOST_TEST_ROOT;
    // Beside the pair: a class without a class file (with its hint), a
    // vessel made at run time by the test module and a vessel of the class
    // that another session found.
    const std::string other = root + "/Scenarios/HostTest/reset_other.scn";
    {
        std::ofstream(other) << "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 52930.5\nEND_ENVIRONMENT\n\n"
                                "BEGIN_SHIPS\nLone:HostTest\\Prob\n  STATUS Landed Earth\nEND\n"
                                "Solo:HostTest\\Probe\n  STATUS Landed Earth\n  POS 10 20\n  TESTKEY solo\nEND\n"
                                "END_SHIPS\n";
    }
    const std::string scenarios[] = {kPair, other};
    std::vector<Made> alone;
    for (const std::string &s : scenarios) {
        hostsim::Host h(root);
        alone.push_back(RunSession(h, s));
    }
    ASSERT_NE(alone[1].log, std::vector<std::string>{});
    // Each scenario after the other, and after itself, on one host reset in between.
    for (size_t before = 0; before < 2; ++before)
        for (size_t after = 0; after < 2; ++after) {
            hostsim::Host h(root);
            RunSession(h, scenarios[before]);
            h.Reset();
            EXPECT_TRUE(h.VesselNames().empty());
            EXPECT_TRUE(h.LogLines().empty());
            EXPECT_EQ(RunSession(h, scenarios[after]), alone[after]) << scenarios[after] << " after " << scenarios[before];
        }
    std::remove(other.c_str());
}

TEST(Modules, BadScenariosCreateNothing) {
    const std::string root = HOST_TEST_ROOT;
    struct Case {
        std::string text, message;
    } cases[] = {
        {"BEGIN_SHIPS\nA:HostTest\\Probe\n  STATUS Landed Earth\nEND_SHIPS\n", ":2: vessel \"A\" has no END"},
        {"BEGIN_SHIPS\nA:HostTest\\Probe\nEND\na:HostTest\\Probe\nEND\nEND_SHIPS\n", ":4: a second vessel named"},
        {"BEGIN_SHIPS\n" + std::string(300, 'L') + ":X\nEND\nEND_SHIPS\n", ":2: vessel header line longer"},
    };
    for (const Case &c : cases) {
        std::string path = root + "/Scenarios/HostTest/bad_case.scn";
        { std::ofstream(path) << c.text; }
        hostsim::Host h(root);
        try {
            h.LoadScenario(path);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const hostsim::Error &e) {
            EXPECT_NE(std::string(e.what()).find(path + c.message), std::string::npos) << e.what();
        }
        EXPECT_TRUE(h.VesselNames().empty());
        EXPECT_TRUE(Notes(h).empty());  // not even the module was loaded
        std::remove(path.c_str());
    }
    hostsim::Host h(root);
    EXPECT_THROW(h.LoadScenario("HostTest/NoSuchScenario"), hostsim::Error);
    h.LoadScenario("hosttest/pair");  // a name under Scenarios/, any case, ".scn" left out
    EXPECT_EQ(h.VesselNames().size(), 6u);
}

}  // namespace

namespace {

std::vector<nlohmann::json> Records(const std::string &text) {
    std::vector<nlohmann::json> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(Trace, RecordsModuleCallsOnlyInTheApiShape) {
    std::stringstream trace;
    hostsim::Host h(HOST_TEST_ROOT);
    h.LoadScenario(kPair);
    h.Step(0.25);
    h.SetTraceStream(&trace);
    // The host's own work leaves no record: a save shows only the module's own
    // writes, not the default lines its base call had the host write.
    h.ScenarioText();
    std::vector<nlohmann::json> saved = Records(trace.str());
    ASSERT_EQ(saved.size(), 2u) << trace.str();
    EXPECT_EQ(saved[0]["call"], "oapiWriteScenario_string");
    EXPECT_EQ(saved[0]["vessel"], "Child");
    EXPECT_EQ(saved[0]["args"], nlohmann::json::array({"Scenarios/HostTest/Pair.scn", "TESTKEY", "child data"}));
    trace.str("");
    h.Describe("Parent");
    h.Pose("Parent");
    h.SunElevationDeg(h.FindVessel("Parent"));
    EXPECT_EQ(trace.str(), "");

    OBJHANDLE hp = h.FindVessel("Parent");
    VESSEL *p = h.Interface(hp);
    {
        host::VesselScope scope(hp);  // as in a callback of Parent
        char name[] = "child";
        oapiGetVesselByName(name);
        VECTOR3 local;
        p->Global2Local(_V(1, 2, 3), local);
        VESSELSTATUS2 st;
        std::memset(&st, 0, sizeof st);
        st.version = 2;
        p->GetStatusEx(&st);
        p->GetAttachmentStatus(p->GetAttachmentHandle(false, 0));
    }
    oapiGetSimTime();  // outside any vessel's code
    h.SetTraceStream(nullptr);
    std::vector<nlohmann::json> r = Records(trace.str());
    ASSERT_EQ(r.size(), 6u) << trace.str();
    for (const auto &rec : r) EXPECT_DOUBLE_EQ(rec["t"].get<double>(), 0.25);
    EXPECT_EQ(r[0]["call"], "oapiGetVesselByName");
    EXPECT_EQ(r[0]["vessel"], "Parent");
    EXPECT_EQ(r[0]["args"], nlohmann::json::array({"child"}));
    EXPECT_EQ(r[0]["ret"], "Child");
    EXPECT_EQ(r[1]["call"], "Global2Local");
    EXPECT_EQ(r[1]["args"], nlohmann::json::array({nlohmann::json::array({1.0, 2.0, 3.0})}));
    EXPECT_EQ(r[1]["ret"].size(), 3u);  // the out-parameter as written
    EXPECT_EQ(r[2]["call"], "GetStatusEx");
    EXPECT_EQ(r[2]["ret"]["status"], 1);
    EXPECT_EQ(r[2]["ret"]["rbody"], "Earth");
    EXPECT_EQ(r[3]["call"], "GetAttachmentHandle");
    EXPECT_EQ(r[3]["args"], nlohmann::json::array({false, 0}));
    EXPECT_EQ(r[3]["ret"], "DOWN");  // attachment handles by id
    EXPECT_EQ(r[4]["call"], "GetAttachmentStatus");
    EXPECT_EQ(r[4]["args"], nlohmann::json::array({"DOWN"}));
    EXPECT_EQ(r[4]["ret"], "Child");  // vessel handles by name
    EXPECT_EQ(r[5]["call"], "oapiGetSimTime");
    EXPECT_TRUE(r[5]["vessel"].is_null());
}

}  // namespace
