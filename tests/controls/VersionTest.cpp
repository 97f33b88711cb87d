// The version calls over a module's embedded version block, and the module's
// reader on top of them.
#include "frame/VersionInfo.h"
#include "TestModules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(VersionCalls, ModuleFileNameOfALoadedModule) {
    HINSTANCE m = LoadTestModule("controls_resources");
    char path[MAX_PATH];
    // The returned count leaves out the terminator, which is why it is compared with strlen.
    DWORD n = GetModuleFileNameA(m, path, MAX_PATH);
    EXPECT_EQ(std::string(path), TestModulePath("controls_resources"));
    EXPECT_EQ(n, std::strlen(path));
    // A short buffer gets the path cut, terminated, and its own size back.
    char small[8];
    // Eight bytes hold seven characters and the terminator, yet the call returns 8 and not 7. A
    // return equal to the buffer size is therefore the sign of a cut path.
    EXPECT_EQ(GetModuleFileNameA(m, small, sizeof small), sizeof small);
    EXPECT_EQ(std::string(small), std::string(path, 7));
}

TEST(VersionCalls, QueriesOnTheEmbeddedBlock) {
    std::string path = TestModulePath("controls_resources");
    // Starts at a non-zero value, so the zero expected below must have been written by the size
    // call.
    DWORD handle = 123;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), handle, size, block.data()));

    LPVOID value = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &len));
    ASSERT_EQ(len, sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO fixed;
    // Copied out instead of read through a cast pointer, so the check does not depend on how the
    // structure is aligned inside the byte block.
    std::memcpy(&fixed, value, sizeof fixed);
    EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
    // The major number sits in the high word and the minor in the low one: 0x00050001 is 5.1, and
    // the zero LS half completes 5.1.0.0.
    EXPECT_EQ(fixed.dwFileVersionMS, 0x00050001u);
    EXPECT_EQ(fixed.dwFileVersionLS, 0u);
    EXPECT_EQ(fixed.dwProductVersionMS, 0x00050001u);

    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &len));
    ASSERT_EQ(len, 4u);
    DWORD translation;
    std::memcpy(&translation, value, 4);
    EXPECT_EQ(translation, 0x04B00000u);  // language 0x0000, code page 0x04B0

    // The table key is eight hex digits, language first and then code page, so 0x0000 and 0x04B0
    // give 000004b0. The mixed spellings show that lookup ignores case in block, table and string
    // names; 000004e4 differs only in its code page and must miss.
    struct {
        const char *path;
        const char *text;  // null: not found
    } cases[] = {
        {"\\StringFileInfo\\000004b0\\ProductVersion", "5.1.0.0"},
        {"\\StringFileInfo\\000004B0\\FileVersion", "5.1.0.0"},
        {"\\stringfileinfo\\000004b0\\productversion", "5.1.0.0"},
        {"\\StringFileInfo\\000004b0\\CompanyName", "Zelmar"},
        {"\\StringFileInfo\\000004e4\\ProductVersion", nullptr},
        {"\\StringFileInfo\\000004b0\\NoSuchName", nullptr},
        {"\\NoSuchBlock", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // Cleared for each case, so a pointer left by the previous lookup cannot pass for this
        // one's result.
        value = nullptr;
        BOOL found = VerQueryValueA(block.data(), c.path, &value, &len);
        if (!c.text) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_STREQ(static_cast<const char *>(value), c.text);
        EXPECT_EQ(len, std::strlen(c.text) + 1);
    }
}

TEST(VersionCalls, FilesWithoutABlock) {
    for (std::string path : {TestModulePath("controls_bare"), std::string("/nonexistent/module.so"),
                             std::string(ZELMAR_SOURCE_DIR) + "/README.md"}) {
        SCOPED_TRACE(path);
        DWORD handle = 7;
        // A bare module, a missing path and a file that is no module must all look the same to the
        // caller: size 0, and the read refused as well.
        EXPECT_EQ(GetFileVersionInfoSizeA(path.c_str(), &handle), 0u);
        BYTE buf[64];
        EXPECT_FALSE(GetFileVersionInfoA(path.c_str(), 0, sizeof buf, buf));
    }
}

TEST(VersionCalls, LstrcpynCutsAndTerminates) {
    // The limit includes the terminator: 8 just fits the seven characters, 4 leaves "5.1", and 1
    // leaves room for the terminator alone.
    struct {
        int max;
        const char *expect;
    } cases[] = {{64, "5.1.0.0"}, {8, "5.1.0.0"}, {4, "5.1"}, {1, ""}};
    for (const auto &c : cases) {
        char out[64];
        // The filler makes a missing terminator visible, as an 'x' would then follow the copied
        // text.
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(lstrcpynA(out, "5.1.0.0", c.max), out);
        EXPECT_STREQ(out, c.expect) << c.max;
    }
}

TEST(VersionInfoReader, ReadsTheProductVersionOfAModuleWithTheBlock) {
    VersionInfoReader reader;
    char text[64];
    EXPECT_FALSE(reader.GetString("ProductVersion", text, sizeof text));  // never loaded
    ASSERT_TRUE(reader.Load(LoadTestModule("controls_resources")));
    EXPECT_EQ(reader.FixedInfo().dwSignature, VS_FFI_SIGNATURE);
    ASSERT_TRUE(reader.GetString("ProductVersion", text, sizeof text));
    EXPECT_STREQ(text, "5.1.0.0");
    EXPECT_FALSE(reader.GetString("Missing", text, sizeof text));
    char cut[4];
    // A value too long for the buffer is still a success: three characters and the terminator are
    // stored.
    ASSERT_TRUE(reader.GetString("ProductVersion", cut, sizeof cut));
    EXPECT_STREQ(cut, "5.1");
    reader.Release();
    EXPECT_FALSE(reader.GetString("ProductVersion", text, sizeof text));
}

TEST(VersionInfoReader, WithoutTranslationListUsesTheDefault) {
    VersionInfoReader reader;
    ASSERT_TRUE(reader.Load(LoadTestModule("controls_default_translation")));
    char text[64];
    // The caller passes only the string's name, so the reader itself has to settle on the language
    // and code page to look under.
    ASSERT_TRUE(reader.GetString("ProductVersion", text, sizeof text));
    EXPECT_STREQ(text, "2.3.4.5");
}

TEST(VersionInfoReader, ModuleWithoutBlockGivesFalseAndNoStrings) {
    VersionInfoReader reader;
    EXPECT_FALSE(reader.Load(LoadTestModule("controls_bare")));
    char text[64] = "unchanged";
    EXPECT_FALSE(reader.GetString("ProductVersion", text, sizeof text));
    EXPECT_STREQ(text, "unchanged");
    // A reload over a loaded reader starts afresh.
    ASSERT_TRUE(reader.Load(LoadTestModule("controls_resources")));
    EXPECT_FALSE(reader.Load(LoadTestModule("controls_bare")));
    // The failed load must also wipe the fixed info of the module loaded before it.
    EXPECT_EQ(reader.FixedInfo().dwSignature, 0u);
}

TEST(ParseVersion, Cases) {
    // Dots, commas and spaces separate, and a run of them counts as one. Fewer than four fields
    // give false, but those found are kept and the rest become 0; a fifth is ignored. Numbers wrap
    // to 16 bits: 70000 - 65536 = 4464, and -1 becomes 65535.
    struct {
        const char *text;
        bool ok;
        WORD parts[4];
    } cases[] = {
        {"5.1.0.0", true, {5, 1, 0, 0}},
        {"5,1,0,0", true, {5, 1, 0, 0}},
        {"5..1", false, {5, 1, 0, 0}},
        {"", false, {0, 0, 0, 0}},
        {"1.2.3.4.5", true, {1, 2, 3, 4}},
        {"70000.1.2.3", true, {4464, 1, 2, 3}},
        {" 7, 8.,9 ,10", true, {7, 8, 9, 10}},
        {"-1.x.3.4", true, {65535, 0, 3, 4}},
        {"...", false, {0, 0, 0, 0}},
        {"3", false, {3, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        char buf[64];
        std::strcpy(buf, c.text);
        // No case expects 99, so every output must have been written, even when parsing fails.
        WORD a = 99, b = 99, r = 99, d = 99;
        EXPECT_EQ(ParseVersion(buf, a, b, r, d), c.ok);
        EXPECT_EQ((std::vector<WORD>{a, b, r, d}), (std::vector<WORD>(c.parts, c.parts + 4)));
    }
}

}  // namespace
