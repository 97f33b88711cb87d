// A module's resources in the Orbiter.exe build: read from the DLL itself
// with the Win32 resource API (the file loaded as data, its dialog
// templates and version block copied out), the same set the stand-in's
// ELF reader gives.
#include "win32/Resources.h"

#include <windows.h>

#include <map>
#include <mutex>

namespace win32 {

namespace {

struct Reading {
    HMODULE module;
    WORD type;
    ResourceSet *set;
};

// Windows calls this for each language of a resource. Returning TRUE keeps the enumeration going,
// so a resource that cannot be read is skipped and the rest still arrive.
BOOL CALLBACK TakeLanguage(HMODULE module, LPCSTR type, LPCSTR name, WORD language, LONG_PTR param) {
    ResourceSet *set = reinterpret_cast<ResourceSet *>(param);
    HRSRC info = FindResourceExA(module, type, name, language);
    HGLOBAL data = info ? LoadResource(module, info) : nullptr;
    const void *bytes = data ? LockResource(data) : nullptr;
    if (!bytes) return TRUE;
    Resource r;
    r.type = ResourceId::Ordinal(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(type)));
    // A name below 65536 is a number carried in the pointer and must not be read as text.
    if (IS_INTRESOURCE(name)) {
        r.name = ResourceId::Ordinal(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
    } else {
        r.name.isText = true;
        for (const char *c = name; *c; ++c) r.name.text.push_back(static_cast<char16_t>(*c));
    }
    r.language = language;
    const std::uint8_t *p = static_cast<const std::uint8_t *>(bytes);
    // The bytes are copied because they vanish when ResourcesOfFile frees the module.
    r.data.assign(p, p + SizeofResource(module, info));
    set->entries.push_back(std::move(r));
    return TRUE;
}

BOOL CALLBACK TakeName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param) {
    EnumResourceLanguagesA(module, type, name, TakeLanguage, param);
    return TRUE;
}

}  // namespace

std::shared_ptr<const ResourceSet> ResourcesOfFile(const std::string &path) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const ResourceSet>> cache;
    // Held while the file is read, so a second caller waits and then finds the cached set.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    std::shared_ptr<ResourceSet> set;
    // Mapped as data, the DLL runs no code and loads none of its imports.
    HMODULE m = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (m) {
        set = std::make_shared<ResourceSet>();
        for (WORD type : {RT_DIALOG_ID, RT_VERSION_ID})
            EnumResourceNamesA(m, MAKEINTRESOURCEA(type), TakeName, reinterpret_cast<LONG_PTR>(set.get()));
        FreeLibrary(m);
    }
    // A failed load is remembered too, as null; a file without dialogs or version block gives an
    // empty set instead.
    cache[path] = set;
    return set;
}

}  // namespace win32
