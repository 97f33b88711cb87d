// Real scenario files saved by the simulator load, save and load again with
// every block and every vessel line kept (numbers compared as numbers):
// - as plain vessels (no class files: every line is written back as read);
// - with every class mapped to a module that uses the default parser and the
//   default save lines, so that the host's own reading and writing of the
//   status lines is what the file goes through.
#include "files/Files.h"
#include "Host.h"
#include "scenario/Scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> Tokens(const std::string &line) {
    std::vector<std::string> t;
    std::string cur;
    for (char c : host::CleanLine(host::StripCR(line))) {
        if (c == ' ' || c == '\t' || c == ':' || c == ',') {
            if (!cur.empty()) t.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) t.push_back(cur);
    return t;
}

bool Number(const std::string &s, double &d) {
    char *end;
    d = std::strtod(s.c_str(), &end);
    return !s.empty() && *end == 0;
}

// Same words, and numbers equal to within one unit of the last decimal either was written with.
bool SameLine(const std::string &a, const std::string &b) {
    std::vector<std::string> ta = Tokens(a), tb = Tokens(b);
    if (ta.size() != tb.size()) return false;
    for (size_t i = 0; i < ta.size(); ++i) {
        double x, y;
        if (Number(ta[i], x) && Number(tb[i], y)) {
            auto decimals = [](const std::string &s) {
                size_t p = s.find('.');
                return p == std::string::npos ? 0 : (int)(s.size() - p - 1);
            };
            int d = std::min(decimals(ta[i]), decimals(tb[i]));
            if (std::fabs(x - y) > 1.01 * std::pow(10.0, -d) + 1e-9 * std::fabs(x)) return false;
        } else if (!host::IEquals(ta[i], tb[i])) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> Meaningful(const std::vector<std::string> &lines) {
    std::vector<std::string> out;
    for (const std::string &l : lines)
        if (!host::CleanLine(host::StripCR(l)).empty()) out.push_back(l);
    return out;
}

const host::ScnBlock *FindBlock(const host::ScnDoc &d, const std::string &header) {
    for (const host::ScnBlock &b : d.blocks)
        if (host::CleanLine(b.header) == host::CleanLine(header)) return &b;
    return nullptr;
}

const host::ScnVessel *FindShip(const host::ScnDoc &d, const std::string &name) {
    for (const host::ScnVessel &v : d.ships)
        if (v.name == name) return &v;
    return nullptr;
}

// Every block of a is in b with the same lines; the date and the focus are the host's to rewrite.
void ExpectSameBlocks(const host::ScnDoc &a, const host::ScnDoc &b) {
    for (const host::ScnBlock &ba : a.blocks) {
        const host::ScnBlock *bb = FindBlock(b, ba.header);
        ASSERT_NE(bb, nullptr) << "block lost: " << ba.header;
        std::vector<std::string> la = Meaningful(ba.lines), lb = Meaningful(bb->lines);
        ASSERT_EQ(la.size(), lb.size()) << ba.header;
        for (size_t i = 0; i < la.size(); ++i) {
            if (ba.name == "ENVIRONMENT" && host::IStartsWith(host::CleanLine(la[i]), "Date")) {
                double m;
                if (host::EnvironmentMjd(ba, m)) {
                    EXPECT_TRUE(SameLine(la[i], lb[i])) << la[i] << " | " << lb[i];
                }
                continue;
            }
            EXPECT_TRUE(SameLine(la[i], lb[i])) << ba.header << ": " << la[i] << " | " << lb[i];
        }
    }
}

std::vector<std::string> Fixtures() {
    std::vector<std::string> names;
    for (auto &e : fs::directory_iterator(HOST_FIXTURES))
        if (e.path().extension() == ".scn") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string SaveAfterLoad(const std::string &root, const std::string &path, std::vector<std::string> *log = nullptr) {
    hostsim::Host h(root);
    h.LoadScenario(path);
    if (log) *log = h.LogLines();
    return h.ScenarioText();
}

class FixtureRoundTrip : public ::testing::TestWithParam<std::string> {
protected:
    std::string Path() const { return std::string(HOST_FIXTURES) + "/" + GetParam(); }
    std::string Temp(const std::string &tag) const {
        std::string name = GetParam();
        for (char &c : name)
            if (c == ' ') c = '_';
        return (fs::temp_directory_path() / ("hostrt_" + tag + "_" + std::to_string(getpid()) + "_" + name)).string();
    }
};

TEST_P(FixtureRoundTrip, PlainVesselsKeepEveryLine) {
    std::string original = ReadFile(Path());
    std::string saved = SaveAfterLoad(HOST_TEST_ROOT, Path());
    host::ScnDoc a = host::ParseScenarioText(original, "original"), b = host::ParseScenarioText(saved, "saved");
    ExpectSameBlocks(a, b);
    ASSERT_EQ(a.ships.size(), b.ships.size());
    for (size_t i = 0; i < a.ships.size(); ++i) {
        EXPECT_EQ(a.ships[i].name, b.ships[i].name);
        EXPECT_EQ(a.ships[i].className, b.ships[i].className);
        std::vector<std::string> la = Meaningful(a.ships[i].body), lb = Meaningful(b.ships[i].body);
        ASSERT_EQ(la.size(), lb.size()) << a.ships[i].name;
        for (size_t k = 0; k < la.size(); ++k) EXPECT_TRUE(SameLine(la[k], lb[k])) << la[k] << " | " << lb[k];
    }
    // Loading what was saved and saving again changes nothing.
    std::string tmp = Temp("plain");
    { std::ofstream(tmp) << saved; }
    std::string again = SaveAfterLoad(HOST_TEST_ROOT, tmp);
    std::remove(tmp.c_str());
    host::ScnDoc c = host::ParseScenarioText(again, "again");
    ExpectSameBlocks(b, c);
    ASSERT_EQ(b.ships.size(), c.ships.size());
    for (size_t i = 0; i < b.ships.size(); ++i) EXPECT_EQ(Meaningful(b.ships[i].body), Meaningful(c.ships[i].body));
}

// The keywords whose lines a module vessel gets rewritten from the host's state.
bool PoseKeyword(const std::string &k) {
    static const std::set<std::string> pose = {"POS", "HEADING", "ALT", "AROT", "VROT"};
    return pose.count(k) != 0;
}

TEST_P(FixtureRoundTrip, DefaultParserAndWriterKeepEveryLine) {
    // A copy of the test tree in which every class of the file has a class file
    // naming the test module (which passes every line to the default parser).
    fs::path root = Temp("tree");
    fs::remove_all(root);
    // Only the parts it needs: other tests write scratch files elsewhere in the tree meanwhile.
    fs::create_directories(root);
    for (const char *dir : {"Config", "Modules", "Meshes"})
        fs::copy(fs::path(HOST_TEST_ROOT) / dir, root / dir, fs::copy_options::recursive);
    fs::create_directories(root / "Scenarios");
    std::string original = ReadFile(Path());
    host::ScnDoc a = host::ParseScenarioText(original, "original");
    for (const host::ScnVessel &v : a.ships) {
        std::string rel;
        ASSERT_TRUE(host::SafeRelativePath(v.className, true, rel, nullptr));
        fs::path cfg = root / "Config" / "Vessels" / (rel + ".cfg");
        fs::create_directories(cfg.parent_path());
        std::ofstream(cfg) << "ClassName = " << v.className << "\nModule = HostTest/HostTestModule\n";
    }
    std::vector<std::string> log;
    std::string saved = SaveAfterLoad(root.string(), Path(), &log);
    // Every class is installed here, so no real body line may pass for a vessel header.
    for (const std::string &l : log) EXPECT_EQ(l.find("looks like the header of a vessel"), std::string::npos) << l;
    host::ScnDoc b = host::ParseScenarioText(saved, "saved");
    ExpectSameBlocks(a, b);
    ASSERT_EQ(a.ships.size(), b.ships.size());
    for (const host::ScnVessel &va : a.ships) {
        const host::ScnVessel *vb = FindShip(b, va.name);
        ASSERT_NE(vb, nullptr) << va.name;
        std::vector<std::string> lb = Meaningful(vb->body);
        bool attached = false;
        for (const std::string &l : lb)
            if (host::IStartsWith(host::CleanLine(l), "ATTACHED")) attached = true;
        bool hasArot = false;
        for (const std::string &l : va.body) hasArot |= host::IStartsWith(host::CleanLine(l), "AROT");
        for (const std::string &l : Meaningful(va.body)) {
            std::vector<std::string> t = Tokens(l);
            std::string key = t.empty() ? "" : t[0];
            // A child stands where its parent puts it; a vessel without AROT is put down on
            // its touchdown points (its ALT then comes from them).
            if (PoseKeyword(key) && (attached || (!hasArot && key != "POS" && key != "HEADING"))) continue;
            bool found = false;
            for (const std::string &m : lb) found |= SameLine(l, m);
            EXPECT_TRUE(found) << va.name << ": line lost or changed: " << l << "\nsaved:\n" << saved;
        }
    }
    // And the saved file comes back the same.
    fs::path tmp = root / "Scenarios" / "saved.scn";
    { std::ofstream(tmp) << saved; }
    std::string again = SaveAfterLoad(root.string(), tmp.string());
    host::ScnDoc c = host::ParseScenarioText(again, "again");
    ASSERT_EQ(b.ships.size(), c.ships.size());
    for (size_t i = 0; i < b.ships.size(); ++i) {
        std::vector<std::string> lb = Meaningful(b.ships[i].body), lc = Meaningful(c.ships[i].body);
        ASSERT_EQ(lb.size(), lc.size()) << b.ships[i].name;
        for (size_t k = 0; k < lb.size(); ++k) EXPECT_TRUE(SameLine(lb[k], lc[k])) << lb[k] << " | " << lc[k];
    }
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(SimulatorFiles, FixtureRoundTrip, ::testing::ValuesIn(Fixtures()),
                         [](const ::testing::TestParamInfo<std::string> &i) {
                             std::string n;
                             for (char c : i.param)
                                 if (std::isalnum((unsigned char)c)) n += c;
                             return n;
                         });

}  // namespace
