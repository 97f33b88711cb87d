// The version-information calls over a module's embedded VERSIONINFO block.
//
// The block is kept as the resource compiler wrote it (nodes of wLength,
// wValueLength, wType, a UTF-16 key, the value, the children, each aligned to
// 4 bytes). As on Windows, the ANSI calls need room for ANSI copies of the
// texts: GetFileVersionInfoSizeA asks for twice the block, and
// GetFileVersionInfoA puts the signature "FE2X" after the block and each text
// value, converted, at the block's end plus half the value's offset (so the
// copies never overlap).
#include "session/context.h"
#include "trace/trace.h"
#include "win32/Resources.h"

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

const char ANSI_SIGNATURE[4] = {'F', 'E', '2', 'X'};

std::size_t Align4(std::size_t n) { return (n + 3) & ~static_cast<std::size_t>(3); }

WORD Word(const BYTE *p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

// One node of the block.
struct Node {
    std::size_t offset;  // of the node in the block
    std::size_t length;  // wLength
    std::size_t valueLength;
    WORD type;  // 1: text, 0: binary
    std::u16string key;
    std::size_t valueOffset;
    std::size_t valueBytes;
    std::size_t childrenOffset;
};

bool ReadNode(const BYTE *block, std::size_t limit, std::size_t offset, Node &n) {
    if (offset + 6 > limit) return false;
    n.offset = offset;
    n.length = Word(block + offset);
    n.valueLength = Word(block + offset + 2);
    n.type = Word(block + offset + 4);
    if (n.length < 6 || offset + n.length > limit) return false;
    std::size_t end = offset + n.length;
    std::size_t p = offset + 6;
    n.key.clear();
    for (;;) {
        if (p + 2 > end) return false;
        WORD c = Word(block + p);
        p += 2;
        if (c == 0) break;
        n.key.push_back(static_cast<char16_t>(c));
    }
    n.valueOffset = Align4(p);
    n.valueBytes = n.type == 1 ? n.valueLength * 2 : n.valueLength;
    if (n.valueOffset + n.valueBytes > end) n.valueBytes = n.valueOffset < end ? end - n.valueOffset : 0;
    n.childrenOffset = Align4(n.valueOffset + n.valueBytes);
    return true;
}

char16_t Fold(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c; }

bool SameKey(const std::u16string &key, const std::string &name) {
    if (key.size() != name.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (Fold(key[i]) != Fold(static_cast<char16_t>(static_cast<unsigned char>(name[i])))) return false;
    return true;
}

std::size_t BlockSize(const BYTE *block) { return Word(block); }

// The version resource of a file, or null.
const win32::Resource *VersionResource(const char *file, std::shared_ptr<const win32::ResourceSet> &keep) {
    if (!file) return nullptr;
    keep = win32::ResourcesOfFile(file);
    if (!keep) return nullptr;
    return keep->Find(win32::RT_VERSION_ID, 1);
}

DWORD NeededSize(std::size_t raw) { return static_cast<DWORD>(Align4(raw) * 2 + sizeof(ANSI_SIGNATURE)); }

// Writes the ANSI copies of every text value under node into the block.
void WriteAnsiCopies(BYTE *block, std::size_t raw, const Node &node) {
    if (node.type == 1 && node.valueBytes > 0) {
        BYTE *out = block + Align4(raw) + sizeof(ANSI_SIGNATURE) + node.valueOffset / 2;
        std::size_t chars = node.valueBytes / 2;
        std::size_t i = 0;
        for (; i < chars; ++i) {
            WORD c = Word(block + node.valueOffset + 2 * i);
            if (c == 0) break;
            out[i] = static_cast<BYTE>(c < 256 ? c : '?');
        }
        out[i] = 0;
    }
    std::size_t end = node.offset + node.length;
    for (std::size_t c = node.childrenOffset; c < end;) {
        Node child;
        if (!ReadNode(block, end, c, child)) break;
        WriteAnsiCopies(block, raw, child);
        c = Align4(c + child.length);
    }
}

nlohmann::json HandleText(LPCVOID p) { return p ? nlohmann::json("block") : nlohmann::json(nullptr); }

// A file under the root as the trace names it: relative to the root, so
// that the traces of two install trees compare equal. Other paths as given.
std::string TracedPath(const char *path) {
    if (!path) return "";
    // Lexically: a tree of links stays the tree it was named as.
    std::error_code ec;
    std::filesystem::path root = std::filesystem::absolute(host::RootDir(), ec).lexically_normal();
    if (ec || host::RootDir().empty()) return path;
    std::filesystem::path file = std::filesystem::absolute(path, ec).lexically_normal();
    if (ec) return path;
    std::string r = root.string(), f = file.string();
    if (!r.empty() && r.back() != '/') r += '/';
    return f.compare(0, r.size(), r) == 0 ? f.substr(r.size()) : std::string(path);
}

nlohmann::json PathText(const char *path) { return path ? nlohmann::json(TracedPath(path)) : nlohmann::json(nullptr); }

}  // namespace

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    std::string path = win32::ModulePath(hModule);
    DWORD ret = 0;
    if (!path.empty() && lpFilename && nSize > 0) {
        if (path.size() >= nSize) {
            std::memcpy(lpFilename, path.data(), nSize - 1);
            lpFilename[nSize - 1] = '\0';
            ret = nSize;
        } else {
            std::memcpy(lpFilename, path.c_str(), path.size() + 1);
            ret = static_cast<DWORD>(path.size());
        }
    }
    // The path and its length as the trace shows the path (relative to the
    // root); the module gets the full path.
    std::string traced = ret ? TracedPath(lpFilename) : "";
    DWORD tracedRet = ret == 0 ? 0 : ret == nSize ? nSize : static_cast<DWORD>(traced.size());
    HOST_TRACE("GetModuleFileNameA", host::CurrentVesselName(),
               {win32::ModuleTraceName(hModule), ret ? nlohmann::json(traced) : nlohmann::json(nullptr), nSize},
               tracedRet);
    return ret;
}

DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle) {
    std::shared_ptr<const win32::ResourceSet> keep;
    const win32::Resource *res = VersionResource(lptstrFilename, keep);
    DWORD ret = 0;
    if (res && res->data.size() >= 6) ret = NeededSize(res->data.size());
    if (lpdwHandle) *lpdwHandle = 0;
    HOST_TRACE("GetFileVersionInfoSizeA", host::CurrentVesselName(),
               {PathText(lptstrFilename), 0}, ret);
    return ret;
}

BOOL WINAPI GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData) {
    std::shared_ptr<const win32::ResourceSet> keep;
    const win32::Resource *res = VersionResource(lptstrFilename, keep);
    BOOL ret = FALSE;
    if (res && lpData && res->data.size() >= 6 && dwLen > 0 && dwLen < res->data.size()) {
        // As Win32 does: a buffer shorter than the block gets what fits, and
        // the call succeeds (queries on such a cut block are the caller's
        // fault and read past it, there as here).
        std::memcpy(lpData, res->data.data(), dwLen);
        ret = TRUE;
    } else if (res && lpData && res->data.size() >= 6 && dwLen >= res->data.size()) {
        BYTE *block = static_cast<BYTE *>(lpData);
        std::size_t raw = res->data.size();
        std::memcpy(block, res->data.data(), raw);
        // The ANSI copies need the whole area; a shorter buffer gets the
        // block alone, whose texts the ANSI query then does not give.
        if (dwLen >= NeededSize(raw)) {
            std::memset(block + raw, 0, NeededSize(raw) - raw);
            std::memcpy(block + Align4(raw), ANSI_SIGNATURE, sizeof(ANSI_SIGNATURE));
            Node root;
            if (ReadNode(block, raw, 0, root)) WriteAnsiCopies(block, raw, root);
        }
        ret = TRUE;
    }
    HOST_TRACE("GetFileVersionInfoA", host::CurrentVesselName(),
               {PathText(lptstrFilename), dwHandle, dwLen, HandleText(lpData)}, ret);
    return ret;
}

BOOL WINAPI VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID *lplpBuffer, PUINT puLen) {
    BOOL ret = FALSE;
    UINT len = 0;
    void *found = nullptr;
    const BYTE *block = static_cast<const BYTE *>(pBlock);
    Node node;
    if (block && lpSubBlock && ReadNode(block, BlockSize(block), 0, node)) {
        std::size_t raw = BlockSize(block);
        bool ok = true;
        std::string path = lpSubBlock;
        std::size_t p = 0;
        while (ok && p < path.size()) {
            if (path[p] == '\\') {
                ++p;
                continue;
            }
            std::size_t q = path.find('\\', p);
            std::string part = path.substr(p, q == std::string::npos ? std::string::npos : q - p);
            p = q == std::string::npos ? path.size() : q;
            ok = false;
            std::size_t end = node.offset + node.length;
            for (std::size_t c = node.childrenOffset; c < end;) {
                Node child;
                if (!ReadNode(block, end, c, child)) break;
                if (SameKey(child.key, part)) {
                    node = child;
                    ok = true;
                    break;
                }
                c = Align4(c + child.length);
            }
        }
        if (ok) {
            if (node.type == 1) {
                if (std::memcmp(block + Align4(raw), ANSI_SIGNATURE, sizeof(ANSI_SIGNATURE)) == 0) {
                    char *text = const_cast<char *>(reinterpret_cast<const char *>(block)) + Align4(raw) +
                                 sizeof(ANSI_SIGNATURE) + node.valueOffset / 2;
                    if (node.valueBytes == 0) {
                        static char empty[1] = {0};
                        text = empty;
                    }
                    found = text;
                    len = static_cast<UINT>(std::strlen(text) + 1);
                    ret = TRUE;
                }
            } else if (node.valueBytes > 0) {
                found = const_cast<BYTE *>(block + node.valueOffset);
                len = static_cast<UINT>(node.valueBytes);
                ret = TRUE;
            }
        }
    }
    if (lplpBuffer) *lplpBuffer = ret ? found : nullptr;
    if (puLen) *puLen = len;
    HOST_TRACE("VerQueryValueA", host::CurrentVesselName(),
               {HandleText(pBlock), host::trace::Text(lpSubBlock).ToJson(),
                                      ret && node.type == 1 ? nlohmann::json(static_cast<const char *>(found))
                                                            : nlohmann::json(nullptr),
                                      len},
               ret);
    return ret;
}

LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) {
    if (lpString1 && lpString2 && iMaxLength > 0) {
        int i = 0;
        for (; i < iMaxLength - 1 && lpString2[i]; ++i) lpString1[i] = lpString2[i];
        lpString1[i] = '\0';
    }
    HOST_TRACE("lstrcpynA", host::CurrentVesselName(),
               {lpString1 && iMaxLength > 0 ? nlohmann::json(lpString1) : nlohmann::json(nullptr),
                                      host::trace::Text(lpString2).ToJson(), iMaxLength});
    return lpString1;
}
