// A module's resources, as the stand-in finds them: the binary resource file
// (the 32-bit ".res" format a resource compiler writes) that the build embeds
// in each module as its ELF section ".rsrc", the way a PE carries its
// resource section.
#ifndef ZELMAR_HOST_WIN32_RESOURCES_H
#define ZELMAR_HOST_WIN32_RESOURCES_H

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace win32 {

const WORD RT_DIALOG_ID = 5;
const WORD RT_VERSION_ID = 16;

// A resource type or name: an ordinal, or a text (kept upper-case, as the
// resource compiler stores and Windows compares them).
struct ResourceId {
    bool isText = false;
    WORD ordinal = 0;
    std::u16string text;

    static ResourceId Ordinal(WORD id) {
        ResourceId r;
        r.ordinal = id;
        return r;
    }
    bool operator==(const ResourceId &o) const {
        return isText == o.isText && (isText ? text == o.text : ordinal == o.ordinal);
    }
};

struct Resource {
    ResourceId type;
    ResourceId name;
    WORD language = 0;
    std::vector<std::uint8_t> data;
};

// All resources of one file, in file order.
struct ResourceSet {
    std::vector<Resource> entries;
    // The first resource of that type and name (any language), or null.
    // Here, for both platforms' readers.
    const Resource *Find(WORD type, WORD name) const {
        for (const Resource &r : entries)
            if (!r.type.isText && r.type.ordinal == type && !r.name.isText && r.name.ordinal == name) return &r;
        return nullptr;
    }
};

// Parses a .res image. Throws std::runtime_error on a malformed one.
ResourceSet ParseResFile(const std::uint8_t *data, std::size_t size);

// The contents of the named section of an ELF file; false when the file
// cannot be read, is not ELF or has no such section.
bool ReadElfSection(const std::string &path, const char *section, std::vector<std::uint8_t> &out);

// The resources embedded in the file at path (cached per path and
// modification time). Null when the file has no (valid) resource section.
std::shared_ptr<const ResourceSet> ResourcesOfFile(const std::string &path);

// The file of a loaded module: HINSTANCE is the module's load base address
// (null: the running program). Empty when no loaded object contains it.
std::string ModulePath(HINSTANCE module);

// ResourcesOfFile(ModulePath(module)).
std::shared_ptr<const ResourceSet> ResourcesOfModule(HINSTANCE module);

// A name for trace records: the module file's base name, or null.
std::string ModuleTraceName(HINSTANCE module);

}  // namespace win32

#endif
