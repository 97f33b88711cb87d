/*
 * Loads a test module with dlopen and finds its base address by asking dladdr which object holds
 * the marker symbol; a failed load or a missing marker throws.
 */
#include "TestModules.h"

#include <dlfcn.h>

#include <stdexcept>

std::string TestModulePath(const std::string &name) { return std::string(CONTROLS_MODULE_DIR) + "/" + name + ".so"; }

HINSTANCE LoadTestModule(const std::string &name) {
    std::string path = TestModulePath(name);
    void *dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) throw std::runtime_error(dlerror());
    void *marker = dlsym(dl, "controls_module_marker");
    Dl_info info;
    if (!marker || !dladdr(marker, &info)) throw std::runtime_error("no marker in " + path);
    return static_cast<HINSTANCE>(info.dli_fbase);
}
