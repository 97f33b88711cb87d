// The platform room of the Windows build (Orbiter.exe): LoadLibraryA,
// GetProcAddress, the file attributes of the Win32 API.
#include "platform/Platform.h"
#include "platform/windows/WinUi.h"

#include <windows.h>

#include <string>

namespace platform {

namespace {

// Gives paths the forward slashes used outside this file; LoadModuleLibrary turns them back for
// Windows.
std::string Slashes(std::string s) {
    for (char &c : s)
        if (c == '\\') c = '/';
    return s;
}

std::string LastError() {
    char buf[256] = "";
    // Read before anything else, as a later Win32 call may overwrite the thread's error code.
    DWORD e = GetLastError();
    // No arguments are passed for placeholders such as %1 in the system's texts, so inserts have
    // to be ignored.
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, e, 0, buf, sizeof buf, nullptr);
    // System messages end in a line break, which is trimmed to keep the reason on one line. If
    // there is no text for code 126, the result is just "error 126".
    std::string s = buf;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return "error " + std::to_string(e) + (s.empty() ? std::string() : ": " + s);
}

}  // namespace

const char *const kModuleSuffix = ".dll";

void *LoadModuleLibrary(const std::string &path, std::string *why) {
    std::string p = path;
    for (char &c : p)
        if (c == '/') c = '\\';
    HMODULE m = LoadLibraryA(p.c_str());
    // Must come before TraceWindowCalls, whose own Win32 calls could replace the error code.
    if (!m && why) *why = LastError();
    hostui::TraceWindowCalls(m);
    return reinterpret_cast<void *>(m);
}

// A PE's exports are its own: GetProcAddress never looks into the DLLs it imports.
void *ModuleExport(void *library, const char *name) {
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void FreeModuleLibrary(void *library) {
    if (library) FreeLibrary(static_cast<HMODULE>(library));
}

void *LibraryOfInstance(const void *instance, std::string *file) {
    HMODULE m = nullptr;
    // The flag makes the second argument an address inside the module instead of a name. The call
    // also adds a reference to the module, which ReleaseInstance gives back.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, static_cast<LPCSTR>(instance), &m) || !m)
        return nullptr;
    char buf[MAX_PATH * 4] = "";
    DWORD n = GetModuleFileNameA(m, buf, sizeof buf);
    if (file) *file = Slashes(std::string(buf, n));
    return reinterpret_cast<void *>(m);
}

void PrepareModule(void *library) { hostui::TraceWindowCalls(static_cast<HMODULE>(library)); }

void ReleaseInstance(void *library) {
    if (library) FreeLibrary(static_cast<HMODULE>(library));
}

std::string ProgramFile() {
    char buf[MAX_PATH * 4] = "";
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    return Slashes(std::string(buf, n));
}

bool StatPath(const std::string &path, Stamp &out) {
    WIN32_FILE_ATTRIBUTE_DATA d;
    // On failure out is left untouched.
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &d)) return false;
    // The attribute data holds no volume or file number, so these two cannot tell files apart.
    out.device = 0;
    out.node = 0;
    // Widened before the shift, which a 32-bit value would not survive: a high part of 1 and a low
    // part of 0 make 4294967296 bytes.
    out.size = (static_cast<long long>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
    // 100 ns ticks.
    out.modifiedNs =
        ((static_cast<long long>(d.ftLastWriteTime.dwHighDateTime) << 32) | d.ftLastWriteTime.dwLowDateTime) * 100;
    out.directory = (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    out.regular = !out.directory;
    return true;
}

}  // namespace platform
