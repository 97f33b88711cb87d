// FormatText gives the same cut, terminated text on glibc and on msvcrt.dll.
// Here (glibc) the cutting path runs for real; the results msvcrt's
// _vsnprintf gives (no terminator, -1 or the size) are replayed on
// FinishFormattedText. windows/tests/text_format_check.cpp runs the same
// cases on msvcrt.dll under Wine.
#include "frame/TextFormat.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Guard bytes after the buffer catch a write past size.
struct Guarded {
    char bytes[16];
    Guarded() { std::memset(bytes, '#', sizeof bytes); }
    bool GuardIntact(std::size_t size) const {
        for (std::size_t i = size; i < sizeof bytes; ++i)
            if (bytes[i] != '#') return false;
        return true;
    }
};

struct FormatCase {
    const char *name;
    std::size_t size;
    double value;
    const char *text;
    bool fits;
};

class FormatTextTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTextTest, CutsToSizeAndTerminates) {
    const FormatCase &c = GetParam();
    Guarded buffer;
    EXPECT_EQ(FormatText(buffer.bytes, c.size, "%3.1f", c.value), c.fits);
    EXPECT_STREQ(buffer.bytes, c.text);
    EXPECT_TRUE(buffer.GuardIntact(c.size));
}

// The editor page's elevation box holds 4 characters in a buffer of 5.
INSTANTIATE_TEST_SUITE_P(Elevation, FormatTextTest,
                         ::testing::Values(FormatCase{"Fits", 5, 6.0, "6.0", true},
                                           FormatCase{"FillsBuffer", 5, 99.5, "99.5", true},
                                           FormatCase{"CutByOne", 5, 100.0, "100.", false},
                                           FormatCase{"NegativeCut", 5, -10.0, "-10.", false},
                                           FormatCase{"LongCut", 5, 1e300, "1000", false},
                                           FormatCase{"OneByte", 1, 6.0, "", false}),
                         [](const ::testing::TestParamInfo<FormatCase> &i) { return std::string(i.param.name); });

TEST(FormatTextTest, SizeZeroWritesNothing) {
    Guarded buffer;
    EXPECT_FALSE(FormatText(buffer.bytes, 0, "%d", 1));
    EXPECT_TRUE(buffer.GuardIntact(0));
}

// What msvcrt's _vsnprintf leaves: "100.0" written into 5 bytes with no
// terminator, returning -1 (text longer than the buffer) or 5 (exactly the
// buffer); glibc's result for the same call terminates and returns 5.
TEST(FormatTextTest, TerminatesTheUnterminatedResultsOfMsvcrt) {
    struct Result {
        const char *library;
        const char *bytes;
        int written;
    } results[] = {{"msvcrt, longer", "100.0", -1}, {"msvcrt, exact", "100.0", 5}, {"glibc", "100.", 5}};
    for (const Result &r : results) {
        Guarded buffer;
        std::memcpy(buffer.bytes, r.bytes, std::strlen(r.bytes) < 5 ? std::strlen(r.bytes) + 1 : 5);
        EXPECT_FALSE(FinishFormattedText(buffer.bytes, 5, r.written)) << r.library;
        EXPECT_STREQ(buffer.bytes, "100.") << r.library;
        EXPECT_TRUE(buffer.GuardIntact(5)) << r.library;
    }
    Guarded fitted;
    std::memcpy(fitted.bytes, "6.0", 4);
    EXPECT_TRUE(FinishFormattedText(fitted.bytes, 5, 3));
    EXPECT_STREQ(fitted.bytes, "6.0");
}

}  // namespace
