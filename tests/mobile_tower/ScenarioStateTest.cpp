// The mobile tower's scenario lines: text as written, reading back, keyword
// matching, partial lines and values too large for the line.
#include "mobile_tower/ScenarioState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Checks the scenario text of a mobile tower in both directions. A test sets the fields of a
// Tower, has Written produce the text for one keyword, then puts the keyword back in front and
// hands the line to ReadStateLine on a second Tower. The state member refers to the rail and
// platforms beside it, so what a read stores through it shows up in those two members. The
// table-driven test skips the writing and feeds hand-made lines to a tower preset with known
// values.
struct Tower {
    RailDrive rail;
    Platforms platforms;
    TowerState state{rail, platforms};
};

// Gives the text without its keyword, so callers add "PLATFORMS " or "CURSTATE " before reading it
// back. An unknown keyword fails the test but still returns an empty string, and the caller runs
// on.
std::string Written(const Tower &t, const char *keyword) {
    for (const StateKeyword &k : STATE_KEYWORDS) {
        if (std::strcmp(k.keyword, keyword) == 0) {
            char text[STATE_LINE_SIZE];
            // With no zero byte left in the buffer, the end that strlen finds has to be one that
            // write put there.
            std::memset(text, 'X', sizeof text);
            k.write(t.state, text, sizeof text);
            EXPECT_LT(std::strlen(text), sizeof text);
            return text;
        }
    }
    ADD_FAILURE() << "no keyword " << keyword;
    return "";
}

TEST(ScenarioState, KeywordsInWritingOrder) {
    // Has to be an ASSERT: with fewer entries, the indexing below would run past the table.
    ASSERT_EQ(STATE_KEYWORD_COUNT, 2);
    EXPECT_STREQ(STATE_KEYWORDS[0].keyword, "PLATFORMS");
    EXPECT_STREQ(STATE_KEYWORDS[1].keyword, "CURSTATE");
}

// The two towers of the worked examples: the text they write, and what a
// fresh tower reads back from it.
TEST(ScenarioState, WorkedExamplesWriteAndReadBack) {
    Tower resting;
    resting.platforms.platformState = PLATFORM_OPEN;
    resting.platforms.platformPos = 1.0;
    resting.rail.railTarget = resting.rail.railPos = resting.rail.reportedPos = 300.0;
    EXPECT_EQ(Written(resting, "PLATFORMS"), "1 1.0000");
    EXPECT_EQ(Written(resting, "CURSTATE"), "300.00 300.00 300.00 0.00");

    Tower moving;
    moving.platforms.platformState = PLATFORM_CLOSING;
    moving.platforms.platformPos = 0.5;
    moving.rail.railTarget = 410.0;
    // The third decimal is there to be lost: 350.123 is written as 350.12, and that is what the
    // second tower resumes from.
    moving.rail.railPos = moving.rail.reportedPos = 350.123;
    moving.rail.railSpeed = 1.75;
    const std::string platforms = Written(moving, "PLATFORMS");
    const std::string curstate = Written(moving, "CURSTATE");
    EXPECT_EQ(platforms, "2 0.5000");
    EXPECT_EQ(curstate, "410.00 350.12 350.12 1.75");

    Tower back;
    EXPECT_TRUE(ReadStateLine(("PLATFORMS " + platforms).c_str(), back.state));
    EXPECT_TRUE(ReadStateLine(("CURSTATE " + curstate).c_str(), back.state));
    EXPECT_EQ(back.platforms.platformState, PLATFORM_CLOSING);
    EXPECT_EQ(back.platforms.platformPos, 0.5);
    EXPECT_EQ(back.rail.railTarget, 410.0);
    EXPECT_EQ(back.rail.railPos, 350.12);  // resumes at 2 decimals
    EXPECT_EQ(back.rail.reportedPos, 350.12);
    EXPECT_EQ(back.rail.railSpeed, 1.75);
}

// How a line is read: which lines are ours, and what partial lines leave.
struct ReadCase {
    // Becomes the test's name through the generator at the end of the suite, so it must be unique
    // and hold only letters and digits.
    const char *name;
    const char *line;
    // The expected return value. It tells whether the keyword matched, not whether a value was
    // read: "PLATFORMS" alone gives true.
    bool ours;
    int state;
    double pos;
    double target, railPos, reported, speed;
};

class ReadLines : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadLines, ReadWhatIsThereAndKeepTheRest) {
    const ReadCase &c = GetParam();
    Tower t;  // starts from sentinel values, to see what a line leaves alone
    // The rail presets all differ, so a number stored in the wrong field shows as well as one
    // wrongly overwritten.
    t.platforms.platformState = 9;
    t.platforms.platformPos = 0.25;
    t.rail.railTarget = 1;
    t.rail.railPos = 2;
    t.rail.reportedPos = 3;
    t.rail.railSpeed = 4;
    EXPECT_EQ(ReadStateLine(c.line, t.state), c.ours);
    EXPECT_EQ(t.platforms.platformState, c.state);
    EXPECT_EQ(t.platforms.platformPos, c.pos);
    EXPECT_EQ(t.rail.railTarget, c.target);
    EXPECT_EQ(t.rail.railPos, c.railPos);
    EXPECT_EQ(t.rail.reportedPos, c.reported);
    EXPECT_EQ(t.rail.railSpeed, c.speed);
}

// Unreadable text and non-finite numbers act differently. In "300 abc 5 6" reading ends at abc, so
// only the target changes and 2, 3, 4 stay. In "300 nan 0 0" the nan is passed over, its field
// keeps 2, and both zeros still land. Finite values are taken unclamped, such as -1 and 7.5.
INSTANTIATE_TEST_SUITE_P(
    ScenarioState, ReadLines,
    ::testing::Values(
        ReadCase{"Platforms", "PLATFORMS 3 0.7", true, 3, 0.7, 1, 2, 3, 4},
        ReadCase{"LowerCaseKeyword", "platforms 1 1.0", true, 1, 1.0, 1, 2, 3, 4},
        ReadCase{"MixedCaseCurstate", "CurState 410 350.12 350.12 1.75", true, 9, 0.25, 410, 350.12, 350.12, 1.75},
        ReadCase{"AnyWhiteSpace", "CURSTATE\t10   20\t30 0.5", true, 9, 0.25, 10, 20, 30, 0.5},
        ReadCase{"StateOnly", "PLATFORMS 2", true, 2, 0.25, 1, 2, 3, 4},
        ReadCase{"StopsAtUnreadable", "CURSTATE 300 abc 5 6", true, 9, 0.25, 300, 2, 3, 4},
        ReadCase{"NothingToRead", "PLATFORMS", true, 9, 0.25, 1, 2, 3, 4},
        ReadCase{"NegativeAndOutOfRange", "PLATFORMS -1 7.5", true, -1, 7.5, 1, 2, 3, 4},
        ReadCase{"PositionNotANumber", "PLATFORMS 3 nan", true, 3, 0.25, 1, 2, 3, 4},
        ReadCase{"RailNotANumber", "CURSTATE 300 nan 0 0", true, 9, 0.25, 300, 2, 0, 0},
        ReadCase{"RailInfinite", "CURSTATE inf 5 -inf infinity", true, 9, 0.25, 1, 5, 3, 4},
        ReadCase{"RailAllCorrupt", "CURSTATE nan NAN -nan nan(1)", true, 9, 0.25, 1, 2, 3, 4},
        // Only at the start of a line; other lines go to the host.
        ReadCase{"NotAtStart", "  PLATFORMS 1 1", false, 9, 0.25, 1, 2, 3, 4},
        ReadCase{"OtherKeyword", "STATUS Landed Earth", false, 9, 0.25, 1, 2, 3, 4},
        ReadCase{"ShorterThanKeyword", "PLAT", false, 9, 0.25, 1, 2, 3, 4},
        ReadCase{"Empty", "", false, 9, 0.25, 1, 2, 3, 4}),
    [](const ::testing::TestParamInfo<ReadCase> &i) { return std::string(i.param.name); });

// Values whose fixed-point text would not fit 256 characters: the text fits,
// and reads back to the very values.
TEST(ScenarioState, HugeValuesFitTheLineAndReadBackExactly) {
    const double huge = std::numeric_limits<double>::max();
    Tower t;
    // The lowest int, built by subtraction because 2147483648 does not fit an int literal.
    t.platforms.platformState = -2147483647 - 1;
    t.platforms.platformPos = -huge;
    t.rail.railTarget = huge;
    t.rail.railPos = -1e250;
    t.rail.reportedPos = 1e300;
    // An ordinary value after three huge ones, to show that it keeps its place and value on the
    // same line.
    t.rail.railSpeed = 1.75;
    const std::string platforms = Written(t, "PLATFORMS");
    const std::string curstate = Written(t, "CURSTATE");

    Tower back;
    ASSERT_TRUE(ReadStateLine(("PLATFORMS " + platforms).c_str(), back.state));
    ASSERT_TRUE(ReadStateLine(("CURSTATE " + curstate).c_str(), back.state));
    EXPECT_EQ(back.platforms.platformState, t.platforms.platformState);
    // Compared exactly: a huge value must not be rounded on the way, unlike 350.123 above.
    EXPECT_EQ(back.platforms.platformPos, -huge);
    EXPECT_EQ(back.rail.railTarget, huge);
    EXPECT_EQ(back.rail.railPos, -1e250);
    EXPECT_EQ(back.rail.reportedPos, 1e300);
    EXPECT_EQ(back.rail.railSpeed, 1.75);
}

}  // namespace
