// The SDK's module glue for Windows, linked into every module as the static
// library Orbitersdk (the cross build's stand-in for the SDK's lib/Orbitersdk.lib).
//
// DllMain is the DLL's entry point, so no C runtime start-up runs: nothing
// here (nor in the modules) may need C++ static initialisation. On process
// attach it hands the simulator the module's instance through InitLib (which
// logs the module and calls its InitModule) and then finds the module's own
// exit function, ExitModule or else the legacy opcDLLExit, which it calls
// with the instance on detach.
#include <windows.h>

// Exported by Orbiter.exe with C++ linkage.
int Date2Int(char *date);
void InitLib(HINSTANCE hModule);

namespace {

typedef void (*ExitFunc)(HINSTANCE);

HINSTANCE g_instance = 0;
ExitFunc g_exit = 0;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID) {
    switch (fdwReason) {
    case DLL_PROCESS_ATTACH:
        g_instance = hinstDLL;
        InitLib(hinstDLL);
        g_exit = reinterpret_cast<ExitFunc>(GetProcAddress(hinstDLL, "ExitModule"));
        if (!g_exit) g_exit = reinterpret_cast<ExitFunc>(GetProcAddress(hinstDLL, "opcDLLExit"));
        break;
    case DLL_PROCESS_DETACH:
        if (g_exit) g_exit(g_instance);
        break;
    }
    return TRUE;
}

void dummy() {}

int oapiGetModuleVersion() {
    static int version = 0;
    if (!version) {
        static char date[] = "Aug 28 2016";
        version = Date2Int(date);
    }
    return version;
}

extern "C" __declspec(dllexport) int GetModuleVersion() { return oapiGetModuleVersion(); }
