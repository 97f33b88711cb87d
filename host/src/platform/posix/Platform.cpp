// The platform room of the Linux host library: dlopen, stat, /proc.
#include "platform/Platform.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Wraps the dynamic linker and the file system calls for the host. LoadModuleLibrary and
// LibraryOfInstance each take a counted reference on success, which FreeModuleLibrary or
// ReleaseInstance must give back once.
const char *const kModuleSuffix = ".so";

void *LoadModuleLibrary(const std::string &path, std::string *why) {
    // RTLD_NOW makes an unresolved function fail the load here, not at its first call.
    void *dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl && why) *why = dlerror();
    return dl;
}

void *ModuleExport(void *library, const char *name) {
    void *p = dlsym(library, name);
    if (!p) return nullptr;
    // dlsym also finds the exports of the libraries the module links: only
    // one inside the module's own object counts.
    struct link_map *map = nullptr;
    Dl_info at, own;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map) return nullptr;
    // l_ld points at the module's own dynamic section, so dladdr on it yields the module's load
    // base to compare with.
    if (!dladdr(p, &at) || !dladdr(map->l_ld, &own)) return nullptr;
    return at.dli_fbase == own.dli_fbase ? p : nullptr;
}

void FreeModuleLibrary(void *library) {
    if (library) dlclose(library);
}

void *LibraryOfInstance(const void *instance, std::string *file) {
    Dl_info info;
    if (!dladdr(instance, &info) || !info.dli_fname) return nullptr;
    if (file) *file = info.dli_fname;
    // RTLD_NOLOAD loads nothing: it adds a reference to a library already present, else gives
    // null, with file already set.
    return dlopen(info.dli_fname, RTLD_NOLOAD | RTLD_LAZY);
}

void PrepareModule(void *) {}

void ReleaseInstance(void *library) {
    if (library) dlclose(library);
}

std::string ProgramFile() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return std::string();
    // readlink writes no terminating zero, so the length comes from n.
    return std::string(buf, static_cast<std::size_t>(n));
}

bool StatPath(const std::string &path, Stamp &out) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    out.device = st.st_dev;
    out.node = st.st_ino;
    out.size = st.st_size;
    // 5 s and 20 ns become 5000000020.
    out.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    out.regular = S_ISREG(st.st_mode);
    out.directory = S_ISDIR(st.st_mode);
    return true;
}

}  // namespace platform
