/*
 * Reads a module's version resource through the Windows version API and turns version text into
 * numbers. Load puts the resource block into memory the reader owns and takes the fixed
 * information and the string table's language and code page from it. GetString looks entries up in
 * that block, so it needs a Load first; ParseVersion works without a reader.
 */
#include "VersionInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const WORD DEFAULT_LANGUAGE = 0x0000;
const WORD DEFAULT_CODE_PAGE = 0x04E4;

}  // namespace

VersionInfoReader::VersionInfoReader()
    : data(0), language(DEFAULT_LANGUAGE), codePage(DEFAULT_CODE_PAGE) {
    std::memset(&fixedInfo, 0, sizeof(fixedInfo));
}

VersionInfoReader::~VersionInfoReader() { Release(); }

bool VersionInfoReader::Load(HINSTANCE module) {
    language = DEFAULT_LANGUAGE;
    codePage = DEFAULT_CODE_PAGE;
    std::memset(&fixedInfo, 0, sizeof(fixedInfo));

    char path[MAX_PATH];
    // A path that fills the buffer is cut, and before Windows Vista also
    // left without its terminator: no file to read.
    DWORD pathLength = GetModuleFileNameA(module, path, MAX_PATH);
    if (pathLength == 0 || pathLength >= MAX_PATH) return false;

    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0) return false;

    Release();
    data = new BYTE[size];
    if (!GetFileVersionInfoA(path, handle, size, data)) {
        Release();
        return false;
    }

    LPVOID value = 0;
    UINT length = 0;
    // The block stays loaded when this fails, so GetString can still find strings after Load
    // returned false.
    if (!VerQueryValueA(data, "\\", &value, &length) || !value) return false;
    // value points into data; the copy keeps FixedInfo usable after Release.
    std::memcpy(&fixedInfo, value, sizeof(fixedInfo));

    // The first translation names the string table; without one the
    // defaults above are used.
    if (VerQueryValueA(data, "\\VarFileInfo\\Translation", &value, &length) && value && length >= 4) {
        DWORD translation;
        std::memcpy(&translation, value, sizeof(translation));
        language = LOWORD(translation);
        codePage = HIWORD(translation);
    }
    return fixedInfo.dwSignature == VS_FFI_SIGNATURE;
}

bool VersionInfoReader::GetString(const char *name, char *out, int max) const {
    if (!data) return false;
    char path[256];
    // With the default language and code page, ProductVersion is looked up as
    // \StringFileInfo\000004e4\ProductVersion.
    int written = std::snprintf(path, sizeof(path), "\\StringFileInfo\\%04x%04x\\%s", (unsigned)language,
                                (unsigned)codePage, name);
    if (written <= 0) return false;

    LPVOID value = 0;
    UINT length = 0;
    if (!VerQueryValueA(data, path, &value, &length) || !value) return false;
    lstrcpynA(out, static_cast<const char *>(value), max);
    return true;
}

void VersionInfoReader::Release() {
    // delete[] accepts null, and clearing data lets the destructor follow an explicit Release.
    delete[] data;
    data = 0;
}

bool ParseVersion(char *text, WORD &major, WORD &minor, WORD &release, WORD &build) {
    major = minor = release = build = 0;
    WORD *parts[4] = {&major, &minor, &release, &build};
    for (int i = 0; i < 4; ++i) {
        // strtok gets the text once, then null to go on from where it stopped. "1.2" sets major 1
        // and minor 2, then returns false with release and build still 0; a fifth number is not
        // looked at.
        char *token = std::strtok(i == 0 ? text : 0, ".,");
        if (!token) return false;
        *parts[i] = static_cast<WORD>(std::atoi(token));
    }
    return true;
}
