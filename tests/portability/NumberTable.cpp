/*
 * Feeds fixed lists of texts and doubles through the number and scenario readers and writers, and
 * prints one line for each result. The lists run in a fixed order, with the mobile tower's lines
 * last, and the number of lines printed is returned. Each reader gets a variable with a known
 * starting value, so the output also shows what a text left unchanged. Doubles go through
 * PrintBits, which does not depend on how printf rounds them.
 */
#include "tests/portability/NumberTable.h"

#include "frame/NumberText.h"
#include "main_tower/ScenarioValues.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

}  // namespace

// The bits of a double, which name every value (and NaN's sign) exactly.
void PrintBits(const char *name, double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    // Printed as two 32-bit halves because unsigned long has 32 bits on Windows and 64 on Linux;
    // %08lx fits both. 1.0 prints as 3ff0000000000000.
    std::printf(" %s=%08lx%08lx", name, static_cast<unsigned long>(bits >> 32),
                static_cast<unsigned long>(bits & 0xFFFFFFFFu));
}

namespace {

const char *const kNumbers[] = {
    "inf", "-inf", "INFINITY", "infx", "nan", "-nan", "NaN(12)", "nan(", "0x1p3", "0x1.8p-1", "0X.8P1", "0x",
    "0x1p", "0x1.0000000000001p-1075", "0x1.fffffffffffff8p1023", "1e400", "-1e400", "1e-400", "4.9e-324",
    "2.4703282292062328e-324", "2.4703282292062327e-324", "1.7976931348623157e308", "1.7976931348623159e308",
    "2.2250738585072011e-308", "0.1", "123456789012345678901234567890", "9007199254740993", "1e", "1e+", ".5",
    "-.5e1", "+0", "-0", "1,5", "  7", "x", "", ".", "-", ".e1", "0.000000000000000000000000000001e30", "1e-5",
    "0x123456789abcdef0123p0"};

const char *const kIntegers[] = {"12", "-3x", "2147483647", "2147483648", "-2147483648", "-2147483649",
                                 "+5", "x", "1.5", "0x10", ""};

// 0.125, 0.375, -0.125 and 99.875 are exact in binary and lie halfway at two decimals, so they
// show how ties are rounded.
const double kWritten[] = {0.00004, 0.00005, 0.075, 123.45675, -0.0, 1e13, 9.99e12, 1e20, 1e300, -1.5e-300,
                           4.9e-324, 1.7976931348623157e308, 0.125, 0.375, -0.125, 99.875, 0.00125, 9.995, 9999.99995};

const char *const kPlatform1[] = {"3 0.5 0.00004", "3 0.5 0.00005", "0 1e300 0.075", "3 0.5 1e300",
                                  "3 -nan 0.9",    "3 inf 0.9",     "3 0x1p-1 0x1p-4", "1 1e13 1",
                                  "99999999999 0.5 0.1", "3 0.12346 0.07512", "2 .5 -0.1", "1", "",
                                  "1.5 2"};
const char *const kPlatform2[] = {"2 inf", "3 -0.25", "0 0x1.8p-1", "1 nan(7)", "3 1e-400"};
const char *const kElevation[] = {"inf", "nan", "-Infinity", "0x1.4p3", "17.25", "1e400", "abc", "-0"};
const char *const kLights[] = {"7", "0", "-99999999999", "0x10", "on"};

}  // namespace

int PrintNumberTable() {
    int lines = 0;
    char text[400];
    for (const char *t : kNumbers) {
        const char *at = t;
        // None of the texts spells -7, so this value in the output means that the reader left v
        // alone.
        double v = -7.0;
        bool ok = ReadNumber(at, v);
        // The reader moves at past what it took, so the difference is the count of characters
        // used. The cast is needed as %d takes an int and a pointer difference may be wider.
        std::printf("number \"%s\" ok=%d used=%d", t, ok ? 1 : 0, static_cast<int>(at - t));
        PrintBits("value", v);
        WriteExact(text, sizeof text, v);
        std::printf(" exact=\"%s\"\n", text);
        ++lines;
    }
    for (const char *t : kIntegers) {
        const char *at = t;
        int v = -7;
        bool ok = ReadInteger(at, v);
        std::printf("integer \"%s\" ok=%d used=%d value=%d\n", t, ok ? 1 : 0, static_cast<int>(at - t), v);
        ++lines;
    }
    for (double d : kWritten) {
        // Two lines for each value, at 2 and then 4 decimals.
        for (int decimals = 2; decimals <= 4; decimals += 2) {
            bool fixed = WriteFixed(text, sizeof text, d, decimals);
            std::printf("write %d", decimals);
            PrintBits("value", d);
            // After a refusal the buffer's content is not printed; fixed=0 with an empty text
            // stands for it.
            std::printf(" fixed=%d \"%s\"", fixed ? 1 : 0, fixed ? text : "");
            WriteExact(text, sizeof text, d);
            std::printf(" exact=\"%s\"\n", text);
            ++lines;
        }
    }
    struct {
        const char *name;
        const char *const *texts;
        std::size_t count;
        // Passed to both the reader and the writer, so a text is written back in the form it was
        // read in.
        bool withRate;
    } platforms[] = {{"PLATFORM1", kPlatform1, sizeof kPlatform1 / sizeof *kPlatform1, true},
                     {"PLATFORM2", kPlatform2, sizeof kPlatform2 / sizeof *kPlatform2, false}};
    for (const auto &kind : platforms)
        for (std::size_t i = 0; i < kind.count; ++i) {
            // The same start for each text: members that a short text such as "1" or "" does not
            // set print with these values.
            PlatformDrive p = {0, 0.0, 0.075};
            ReadPlatformValues(kind.texts[i], kind.withRate, p);
            WritePlatformValues(p, kind.withRate, text, sizeof text);
            std::printf("%s \"%s\" state=%d", kind.name, kind.texts[i], p.state);
            PrintBits("pos", p.pos);
            // Printed for PLATFORM2 as well, where the texts carry no rate, so that any change to
            // the speed would be seen.
            PrintBits("rate", p.speed);
            std::printf(" saved=\"%s\"\n", text);
            ++lines;
        }
    for (const char *t : kElevation) {
        // Not zero, so that a text read as zero, such as "-0", can be told from one that changed
        // nothing.
        double metres = 6.0;
        ReadElevationValue(t, metres);
        std::printf("G_ELEVATION \"%s\"", t);
        PrintBits("metres", metres);
        std::printf("\n");
        ++lines;
    }
    for (const char *t : kLights) {
        int lights = 1;
        ReadLightsValue(t, lights);
        std::printf("LIGHTS \"%s\" switch=%d\n", t, lights);
        ++lines;
    }
    // The mobile lines are printed while this sum is worked out, hence after all the others.
    return lines + PrintMobileTable();
}
