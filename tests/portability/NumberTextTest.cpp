// The scenario number reader and writer against glibc, whose strtod and
// printf are the reference: the same values, the same characters used, the
// same text, where msvcrt.dll (windows/tests/number_table_check.sh) differs.
#include "frame/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// Stricter than ==, which takes 0.0 and -0.0 as equal. It also finds two NaNs different when their
// payloads differ, so callers treat NaN apart.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Reads text with both and expects one answer: the value (NaN's sign too)
// and the characters used; strtod's "nothing read" is a refusal.
void ExpectAsStrtod(const std::string &text) {
    const char *at = text.c_str();
    // A marker for the refusal branch below, which expects a refused text to leave both v and at
    // as they were.
    double v = -7.0;
    bool ok = ReadNumber(at, v);
    char *end;
    double want = std::strtod(text.c_str(), &end);
    // strtod sets end to the start of the text when it can read nothing. Overflow is no refusal:
    // "1e400" moves end and gives infinity, so ReadNumber must accept it too.
    EXPECT_EQ(ok, end != text.c_str()) << '"' << text << '"';
    if (!ok) {
        EXPECT_EQ(at, text.c_str()) << '"' << text << '"';
        EXPECT_EQ(v, -7.0) << '"' << text << '"';
        return;
    }
    EXPECT_EQ(at - text.c_str(), end - text.c_str()) << '"' << text << '"';
    // For NaN only the sign has to agree, as the payload bits may differ, for instance after
    // "nan(a_b)". Every other value must match bit for bit.
    EXPECT_TRUE(SameBits(v, want) || (std::isnan(v) && std::isnan(want) && std::signbit(v) == std::signbit(want)))
        << '"' << text << "\": " << v << " against " << want;
}

TEST(NumberText, ReadsWhatStrtodReads) {
    // Several texts sit on or beside a rounding tie. 0x1p-1075 is half the smallest double and
    // goes to the even side, zero, while 0x1.0000000000001p-1075 lies just above and rounds up.
    // 9007199254740993 is 2^53 + 1, halfway between two doubles, and reads as ...992; with a 1 far
    // behind the point it must read as ...994.
    const char *texts[] = {
        // letters
        "inf", "-inf", "+INF", "Infinity", "-infinity2", "infx", "in", "nan", "-nan", "NaN(12)", "nan(a_b)",
        "nan(", "nan()", "nan(1 2)",
        // hexadecimal
        "0x1p3", "0x1.8p-1", "0X.8P1", "0x", "0x.", "0xg", "0x1p", "0x1p+", "0x1.0000000000001p-1075",
        "0x1p-1075", "0x1.8p-1074", "0x1.fffffffffffff8p1023", "0x1.fffffffffffff7ffp1023", "-0x0p0",
        "0x123456789abcdef0123p0", "0x0.0000000000000000000000000001p100", "0x1p99999999999",
        // decimal: ranges, ties, long mantissas, odd forms
        "1e400", "-1e400", "1e-400", "4.9e-324", "2.4703282292062328e-324", "2.4703282292062327e-324",
        "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308",
        "2.2250738585072011e-308", "2.2250738585072014e-308", "0.1", "123456789012345678901234567890",
        "9007199254740993", "9007199254740993.0000000000000000000000001", "1e23", "8.5e37", "1e-5",
        "0.000000000000000000000000000001e30", "1e", "1e+", "1ex", ".5", "-.5e1", "5.", "+0", "-0", "1,5",
        "  7", "\t-2", "x", "", ".", "-", "+", ".e1", "e5", "1e99999999999999999999", "1e-99999999999999999",
        "00000000000000000000000000000000000001", "0.00000000000000000000000000000000000000000001"};
    for (const char *t : texts) ExpectAsStrtod(t);
    // A long mantissa, past what the reader keeps digit by digit.
    ExpectAsStrtod("0." + std::string(900, '3'));
    // The value is 1: the 850 zeros and the exponent cancel. A reader that stops storing digits
    // must still count them, or the scale comes out wrong.
    ExpectAsStrtod("1" + std::string(850, '0') + "e-850");
    // 2^-1075 written out in full, an exact tie between zero and the smallest double, which goes
    // to zero. The next text adds a single 1 after more zeros, which must tip it up to the
    // smallest double. Digits that are dropped therefore still have to count as "not zero".
    ExpectAsStrtod("2.4703282292062327208828439643411068618252990130716238221279284125033775363510437593264991818081799618989828234772285886546332835517796989819938739800539093906315035659515570226392290858392449105184435931802849936536152500319370457678249219365623669863658480757001585769269903706311928279558551332927834338409351978015531246597263579574622766465272827220056374006485499977096599470454020828166226237857393450736339007967761930577506740176324673600968951340535537458516661134223766678604162159680461914467291840300530057530849048765391711386591646239524912623653881879636239373280423891018672348497668235089863388587925628302755995657524455507255189313690836254779186948667994968324049705821028513185451396213837722826145437693412532098591327667236328125e-324");
    ExpectAsStrtod("2.4703282292062327208828439643411068618252990130716238221279284125033775363510437593264991818081799618989828234772285886546332835517796989819938739800539093906315035659515570226392290858392449105184435931802849936536152500319370457678249219365623669863658480757001585769269903706311928279558551332927834338409351978015531246597263579574622766465272827220056374006485499977096599470454020828166226237857393450736339007967761930577506740176324673600968951340535537458516661134223766678604162159680461914467291840300530057530849048765391711386591646239524912623653881879636239373280423891018672348497668235089863388587925628302755995657524455507255189313690836254779186948667994968324049705821028513185451396213837722826145437693412532098591327667236328125000000001e-324");
}

// Random doubles over the whole range, written as the modules and as other
// programs write them: every text reads back as strtod reads it.
TEST(NumberText, ReadsRandomValuesAsStrtod) {
    // A fixed seed, so each run tests the same values and a failure can be repeated.
    std::mt19937_64 random(20261221);
    char text[64];
    for (int i = 0; i < 20000; ++i) {
        // Random bits rather than a random real number spread the exponents evenly over the range,
        // so very small and very large values come up alike.
        std::uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        // An exponent field of all ones gives infinity or NaN, which the fixed texts above cover.
        if (!std::isfinite(d)) continue;
        // %.16g and %.3e may not name d exactly. That does no harm, as the text is compared with
        // strtod's reading of it and not with d.
        for (const char *format : {"%.17g", "%.16g", "%.25e", "%a", "%.3e"}) {
            std::snprintf(text, sizeof text, format, d);
            ExpectAsStrtod(text);
        }
    }
}

TEST(NumberText, ExactTextReadsBackToTheValue) {
    const double values[] = {0.0, -0.0, 0.075, 4e-5, 1e300, -1.5e-300, 4.9e-324, 1.7976931348623157e308,
                             1e20, 123456789.125, std::nan(""), -INFINITY, INFINITY};
    char text[32];
    for (double d : values) {
        ASSERT_TRUE(WriteExact(text, sizeof text, d));
        const char *at = text;
        double back;
        // ASSERT stops the test here on a refusal, so back is never used without a value.
        ASSERT_TRUE(ReadNumber(at, back)) << text;
        // The whole text must be taken; a reader that stopped early could still return a close
        // value.
        EXPECT_EQ(*at, '\0') << text;
        EXPECT_TRUE(SameBits(back, d) || (std::isnan(back) && std::isnan(d))) << text;
        // Older Microsoft runtimes print infinity and NaN with a '#', as in 1.#INF, which the
        // writer must not pass on.
        EXPECT_EQ(std::strchr(text, '#'), nullptr) << text;
    }
    // Four bytes cannot hold this value, and the writer must report that instead of passing off a
    // cut number as whole.
    EXPECT_FALSE(WriteExact(text, 4, 1.5e-300)) << "cut";
}

// Where the fixed text is taken it is printf's; past 16 digits it is refused;
// halfway values take the even text, as glibc does.
TEST(NumberText, FixedTextIsGlibcsPrintfWithinSixteenDigits) {
    // The limit counts digits before and after the point: 9.99e11 at 4 decimals has 12 + 4 = 16
    // and is taken, 1e12 has 13 + 4 = 17 and is refused. Ties go to the even digit: 0.125 gives
    // 0.12, 0.375 gives 0.38, 2.5 gives 2 and 3.5 gives 4.
    struct Case {
        double value;
        int decimals;
        bool fixed;
    } cases[] = {{0.075, 4, true},   {0.00004, 4, true}, {-0.0, 4, true},     {123.45675, 2, true},
                 {9.99e11, 4, true}, {1e12, 4, false},   {9.99e13, 2, true},  {1e14, 2, false},
                 {0.125, 2, true},   {0.375, 2, true},   {-0.125, 2, true},   {2.5, 0, true},
                 {3.5, 0, true},     {-9.5, 0, true},    {9.995, 2, true},    {0.5, 0, true},
                 {99.875, 2, true},  {-99.5, 0, true},
                 {1e300, 4, false},  {NAN, 4, false},    {INFINITY, 2, false}};
    for (const Case &c : cases) {
        // want is large because printf's text is made for refused cases too: 1e300 at 4 decimals
        // takes 301 + 1 + 4 characters and the closing null.
        char text[64], want[400];
        EXPECT_EQ(WriteFixed(text, sizeof text, c.value, c.decimals), c.fixed) << c.value;
        std::snprintf(want, sizeof want, "%.*f", c.decimals, c.value);
        if (c.fixed) EXPECT_STREQ(text, want);
    }
    // "0.0750" needs seven bytes with its null.
    char small[4];
    EXPECT_FALSE(WriteFixed(small, sizeof small, 0.075, 4)) << "does not fit";
}

TEST(NumberText, IntegersAsScanfWithinIntsRange) {
    struct Case {
        const char *text;
        bool ok;
        // Not used when ok is false; the test then expects v to keep its -7.
        int value;
        // Characters passed over, leading blanks and sign included. A number out of range is
        // refused but still passed over, so 2147483648 gives 10, whereas "x" and a lone "-" give
        // 0. "0x10" stops after its 0, as only decimal digits are read.
        int used;
    } cases[] = {{"12", true, 12, 2},          {" -3x", true, -3, 3},          {"2147483647", true, 2147483647, 10},
                 {"2147483648", false, 0, 10}, {"-2147483648", true, -2147483647 - 1, 11},
                 {"-2147483649", false, 0, 11}, {"+5", true, 5, 2},            {"1.5", true, 1, 1},
                 {"0x10", true, 0, 1},          {"x", false, 0, 0},            {"-", false, 0, 0}};
    for (const Case &c : cases) {
        const char *at = c.text;
        int v = -7;
        EXPECT_EQ(ReadInteger(at, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -7) << c.text;
        EXPECT_EQ(at - c.text, c.used) << c.text;
    }
}

}  // namespace
