// What the stand-in host asks of the operating system. One room per platform
// implements it (posix/ for the Linux host library, windows/ for the
// Orbiter.exe build); nothing else in the host includes a system header for
// these.
#ifndef ZELMAR_HOST_PLATFORM_PLATFORM_H
#define ZELMAR_HOST_PLATFORM_PLATFORM_H

#include <string>

namespace platform {

// The file name ending of a vessel or editor module: ".so" or ".dll".
extern const char *const kModuleSuffix;

// Loads the module library at path (its exports kept to itself, so that two
// modules' SDK glue never binds to each other). Null when it cannot be
// loaded; why then says why.
void *LoadModuleLibrary(const std::string &path, std::string *why);
// The library's own export of that name, not one of a library it links; null
// when it has none.
void *ModuleExport(void *library, const char *name);
void FreeModuleLibrary(void *library);

// A module's instance as the SDK glue hands it to InitLib (the load base
// address on both platforms): the library it names (a reference that
// ReleaseInstance gives back) and its file, with '/' separators. Null and ""
// when no loaded module starts there.
void *LibraryOfInstance(const void *instance, std::string *file);

// Called as a module's own startup begins (InitLib, from the module's entry
// point, with its imports bound): the Windows build points the module's
// imports of the Win32 calls it traces at its tracing wrappers. Nothing
// elsewhere, where the stand-in's Win32 traces them itself.
void PrepareModule(void *library);
void ReleaseInstance(void *library);

// The running program's own file ('/' separators), "" when unknown.
std::string ProgramFile();

// What the file system tells of a path; a file read is read again when its
// stamp changes.
struct Stamp {
    unsigned long long device = 0, node = 0;
    long long size = 0, modifiedNs = 0;
    bool regular = false, directory = false;
    bool SameFile(const Stamp &o) const {
        return device == o.device && node == o.node && size == o.size && modifiedNs == o.modifiedNs;
    }
};
// False when nothing is at path.
bool StatPath(const std::string &path, Stamp &out);

}  // namespace platform

#endif
