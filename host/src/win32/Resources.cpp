/*
 * Turns a module handle into the parsed resources embedded in its file. ModulePath maps the handle
 * to a path, ReadElfSection copies the raw ".rsrc" bytes out of that file, and ParseResFile splits
 * them into entries. ResourcesOfFile joins the last two steps and keeps the outcome in a
 * process-wide cache under a mutex, handing out shared read-only sets. The parser reports
 * malformed input by throwing; ResourcesOfFile turns that into null.
 */
#include "win32/Resources.h"

#include <dlfcn.h>
#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>

namespace win32 {

namespace {

// A little-endian cursor over a borrowed buffer, which must outlive it. Reads check the bounds
// first and throw, so pos moves only past bytes that exist; Align4 and direct assignments to pos
// are unchecked until the next Need.
struct Reader {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t pos;

    void Need(std::size_t n) const {
        // The second test catches a sum that wraps around, which the first alone would take for a
        // small offset.
        if (pos + n > size || pos + n < pos) throw std::runtime_error("resource file truncated");
    }
    WORD Word() {
        Need(2);
        WORD w = static_cast<WORD>(data[pos] | (data[pos + 1] << 8));
        pos += 2;
        return w;
    }
    DWORD Dword() {
        Need(4);
        DWORD d = static_cast<DWORD>(data[pos]) | (static_cast<DWORD>(data[pos + 1]) << 8) |
                  (static_cast<DWORD>(data[pos + 2]) << 16) | (static_cast<DWORD>(data[pos + 3]) << 24);
        pos += 4;
        return d;
    }
    // Rounds up relative to the start of the image: 69 becomes 72, 72 stays.
    void Align4() { pos = (pos + 3) & ~static_cast<std::size_t>(3); }
    ResourceId Id() {
        ResourceId id;
        WORD first = Word();
        // 0xFFFF announces an ordinal in the next word; any other value is already the first
        // character of a zero-terminated text, so a leading 0 gives an empty text.
        if (first == 0xFFFF) {
            id.ordinal = Word();
            return id;
        }
        id.isText = true;
        for (WORD c = first; c != 0; c = Word())
            id.text.push_back(static_cast<char16_t>(c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c));
        return id;
    }
};

}  // namespace

ResourceSet ParseResFile(const std::uint8_t *data, std::size_t size) {
    ResourceSet set;
    Reader r{data, size, 0};
    // Fewer than 8 bytes left cannot hold the two size fields, so such a tail is ignored. This
    // also ends the loop when the last Align4 steps past the end.
    while (r.pos + 8 <= size) {
        std::size_t start = r.pos;
        DWORD dataSize = r.Dword();
        DWORD headerSize = r.Dword();
        if (headerSize < 16) throw std::runtime_error("bad resource header");
        Resource res;
        res.type = r.Id();
        res.name = r.Id();
        r.Align4();
        r.Dword();  // data version
        r.Word();   // memory flags
        res.language = r.Word();
        // Skips the header fields not read here; headerSize counts from the entry's start, size
        // fields included.
        r.pos = start + headerSize;
        r.Need(dataSize);
        res.data.assign(data + r.pos, data + r.pos + dataSize);
        r.pos += dataSize;
        r.Align4();
        // The file starts with an empty entry that only marks the format.
        if (!(dataSize == 0 && !res.type.isText && res.type.ordinal == 0)) set.entries.push_back(std::move(res));
    }
    return set;
}

namespace {

// The file's bytes go straight into the header structs, so one body serves both ELF classes. On
// false, out may already have been resized and its contents mean nothing.
template <class Ehdr, class Shdr>
bool ReadSection(std::ifstream &in, const char *section, std::vector<std::uint8_t> &out) {
    Ehdr eh;
    in.seekg(0);
    if (!in.read(reinterpret_cast<char *>(&eh), sizeof(eh))) return false;
    // The entry size must match Shdr because the table is read below as one packed array.
    if (eh.e_shoff == 0 || eh.e_shentsize != sizeof(Shdr) || eh.e_shstrndx >= eh.e_shnum) return false;
    std::vector<Shdr> sh(eh.e_shnum);
    in.seekg(static_cast<std::streamoff>(eh.e_shoff));
    if (!in.read(reinterpret_cast<char *>(sh.data()), static_cast<std::streamsize>(sh.size() * sizeof(Shdr))))
        return false;
    const Shdr &strtab = sh[eh.e_shstrndx];
    // The extra zero byte ends the last name even if the table itself does not, so strcmp stays
    // inside the vector.
    std::vector<char> names(strtab.sh_size + 1, '\0');
    in.seekg(static_cast<std::streamoff>(strtab.sh_offset));
    if (!in.read(names.data(), static_cast<std::streamsize>(strtab.sh_size))) return false;
    for (const Shdr &s : sh) {
        if (s.sh_name >= strtab.sh_size || std::strcmp(&names[s.sh_name], section) != 0) continue;
        // A NOBITS section takes up no space in the file, so there is nothing to read.
        if (s.sh_type == SHT_NOBITS) return false;
        out.resize(s.sh_size);
        in.seekg(static_cast<std::streamoff>(s.sh_offset));
        return static_cast<bool>(in.read(reinterpret_cast<char *>(out.data()), static_cast<std::streamsize>(s.sh_size)));
    }
    return false;
}

}  // namespace

bool ReadElfSection(const std::string &path, const char *section, std::vector<std::uint8_t> &out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    unsigned char ident[EI_NIDENT];
    if (!in.read(reinterpret_cast<char *>(ident), EI_NIDENT)) return false;
    if (std::memcmp(ident, ELFMAG, SELFMAG) != 0 || ident[EI_DATA] != ELFDATA2LSB) return false;
    if (ident[EI_CLASS] == ELFCLASS64) return ReadSection<Elf64_Ehdr, Elf64_Shdr>(in, section, out);
    if (ident[EI_CLASS] == ELFCLASS32) return ReadSection<Elf32_Ehdr, Elf32_Shdr>(in, section, out);
    return false;
}

std::shared_ptr<const ResourceSet> ResourcesOfFile(const std::string &path) {
    struct Cached {
        long long mtime;
        long long size;
        std::shared_ptr<const ResourceSet> set;
    };
    static std::mutex mutex;
    static std::map<std::string, Cached> cache;

    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return nullptr;
    long long mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    // Held through reading and parsing, so concurrent callers do not parse the same file twice.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(path);
    if (it != cache.end() && it->second.mtime == mtime && it->second.size == st.st_size) return it->second.set;

    std::shared_ptr<const ResourceSet> set;
    std::vector<std::uint8_t> bytes;
    if (ReadElfSection(path, ".rsrc", bytes)) {
        try {
            set = std::make_shared<ResourceSet>(ParseResFile(bytes.data(), bytes.size()));
        } catch (const std::exception &) {
            set = nullptr;
        }
    }
    // Failures are cached as null too, until the file's time or size changes. Replacing an entry
    // leaves sets that callers still hold intact.
    cache[path] = Cached{mtime, static_cast<long long>(st.st_size), set};
    return set;
}

std::string ModulePath(HINSTANCE module) {
    if (!module) {
        char buf[4096];
        // readlink adds no terminator; the returned length bounds the string.
        ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
        if (n <= 0) return std::string();
        return std::string(buf, static_cast<std::size_t>(n));
    }
    Dl_info info;
    if (::dladdr(reinterpret_cast<void *>(module), &info) == 0 || !info.dli_fname) return std::string();
    std::string path = info.dli_fname;
    // The main program's object has an empty name.
    if (path.empty()) return ModulePath(nullptr);
    return path;
}

std::shared_ptr<const ResourceSet> ResourcesOfModule(HINSTANCE module) { return ResourcesOfFile(ModulePath(module)); }

std::string ModuleTraceName(HINSTANCE module) {
    std::string path = ModulePath(module);
    std::size_t slash = path.find_last_of('/');
    // "/a/b.so" gives "b.so"; a path without a slash, or an empty one, is returned unchanged.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace win32
