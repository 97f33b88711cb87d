// Reading a module's own version resource.
#ifndef ZELMAR_VERSIONINFO_H
#define ZELMAR_VERSIONINFO_H

#include <windows.h>

// A short-lived reader of the version resource of a loaded module.
class VersionInfoReader {
public:
    VersionInfoReader();
    ~VersionInfoReader();
    VersionInfoReader(const VersionInfoReader &) = delete;
    VersionInfoReader &operator=(const VersionInfoReader &) = delete;

    // Loads the version resource of the module; true when its fixed file
    // information carries the standard signature. The string translation is
    // the resource's first, or language 0x0000 / code page 0x04E4 without one.
    bool Load(HINSTANCE module);
    // Copies string entry name (e.g. "ProductVersion") into out, at most
    // max - 1 characters and a terminating zero. False if nothing is loaded
    // or the entry is missing.
    bool GetString(const char *name, char *out, int max) const;
    // Releases the resource data.
    void Release();

    const VS_FIXEDFILEINFO &FixedInfo() const { return fixedInfo; }

private:
    VS_FIXEDFILEINFO fixedInfo;
    BYTE *data;
    WORD language;
    WORD codePage;
};

// Parses "a.b.c.d" (any run of '.' and ',' separates) into four 16-bit
// numbers; all four start at 0. True only when four numbers were found.
// The text is split in place.
bool ParseVersion(char *text, WORD &major, WORD &minor, WORD &release, WORD &build);

#endif
