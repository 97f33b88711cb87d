// The SDK's module glue, linked into every module as the static library
// Orbitersdk: the library's load and unload hooks (the Windows DllMain) and
// the module's API version.
//
// On load it hands the host the module's instance handle (its load base, as
// a Windows HINSTANCE is) through InitLib, which logs the module and calls its
// InitModule; it then finds the module's own exit function, ExitModule or else
// opcDLLExit, and calls it with the instance when the library is unloaded.
#include <OrbiterAPI.h>

#include <dlfcn.h>

// Exported by the host with C++ linkage.
int Date2Int(char *date);
void InitLib(HINSTANCE hModule);

namespace {

typedef void (*ExitFunc)(HINSTANCE);

HINSTANCE g_instance = 0;
ExitFunc g_exit = 0;

// The module's own export sym, not one of a library it links.
void *OwnSymbol(void *self, const char *sym) {
    void *p = dlsym(self, sym);
    Dl_info at;
    if (p && dladdr(p, &at) && at.dli_fbase == reinterpret_cast<void *>(g_instance)) return p;
    return 0;
}

__attribute__((constructor)) void ModuleAttach() {
    Dl_info info;
    if (!dladdr(reinterpret_cast<void *>(&ModuleAttach), &info)) return;
    g_instance = reinterpret_cast<HINSTANCE>(info.dli_fbase);
    InitLib(g_instance);
    if (void *self = dlopen(info.dli_fname, RTLD_NOLOAD | RTLD_LAZY)) {
        void *p = OwnSymbol(self, "ExitModule");
        if (!p) p = OwnSymbol(self, "opcDLLExit");
        g_exit = reinterpret_cast<ExitFunc>(p);
        dlclose(self);
    }
}

__attribute__((destructor)) void ModuleDetach() {
    if (g_exit) g_exit(g_instance);
}

}  // namespace

void dummy() {}

int oapiGetModuleVersion() {
    static int version = 0;
    if (!version) {
        static char date[] = "Aug 28 2016";
        version = Date2Int(date);
    }
    return version;
}

DLLCLBK int GetModuleVersion() { return oapiGetModuleVersion(); }
