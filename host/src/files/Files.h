// Files as the host opens them: path roots, case-insensitive resolution inside
// the install tree, the line cleaner, config item look-up, and the one file
// object behind every FILEHANDLE.
#ifndef ZELMAR_HOST_FILES_H
#define ZELMAR_HOST_FILES_H

#include <OrbiterAPI.h>

#include <string>
#include <vector>

namespace host {

// Removes one trailing '\r' (a CRLF file read on Linux).
std::string StripCR(std::string s);
// A line of a file as the simulator reads it on Windows: its files are opened
// in text mode, which takes off the one '\r' standing right before the LF (the
// CRLF line end) and no other; the C code then sees the line up to its first
// NUL byte. Any other '\r' stays part of the line ("END\r\t" keeps its '\r').
std::string LineAsRead(std::string s);
// The host's line cleaner: cut at the first ';', strip trailing then leading
// blanks and tabs. Does not touch '\r' (LineAsRead took off the line end's).
std::string CleanLine(const std::string &raw);
// What a line (as read, LineAsRead) says to every reader of scenario and
// configuration files: the cleaner's text, a '\r' in it included. "Is this the
// block's end" compares it with the token, and a line kept for writing back
// is written as it (WriteLine). "END\r" is thus no END, as in the simulator.
std::string LineText(const std::string &raw);
// Appends a line and its LF so that the line reads back as it is: a line that
// ends in '\r' gets a blank after that '\r' (the cleaner strips the blank),
// since a reader takes a '\r' right before the LF for the line end.
void WriteLine(std::string &out, const std::string &line);
bool IEquals(const std::string &a, const std::string &b);
// The same for texts that end in a zero byte (no string is made; letters
// folded as ASCII, as std::tolower does in the C locale the host runs in).
inline bool IEqualsText(const char *a, const char *b) {
    for (;; ++a, ++b) {
        unsigned char x = (unsigned char)*a, y = (unsigned char)*b;
        if (x == y) {
            if (!x) return true;
            continue;
        }
        if (unsigned(x - 'A') < 26u) x += 'a' - 'A';
        if (unsigned(y - 'A') < 26u) y += 'a' - 'A';
        if (x != y) return false;
        if (!x) return true;
    }
}
bool IStartsWith(const std::string &s, const char *prefix);
std::string Lower(std::string s);

// A relative path inside the install tree made from a host-style name:
// backslashes become slashes, leading separators and "." parts are dropped.
// False (why set) when it would lead outside the tree: a ".." part, a drive
// letter, or (when allowLeadingSeparator is false) a leading separator.
bool SafeRelativePath(const std::string &name, bool allowLeadingSeparator, std::string &rel, std::string *why);

// Resolves a relative path under dir without regard to letter case (each part
// is taken as spelled if it exists, else the first entry that matches without
// case). Returns the full path of an existing entry, or "" if none. A path
// found once is found again without asking the file system, until
// ForgetFiles (the install tree is taken to hold still during a session).
std::string ResolveCase(const std::string &dir, const std::string &rel);
// As ResolveCase, for a file that may not exist yet: the folders are resolved
// (they must exist), the last part is matched if present, else kept as spelled.
std::string ResolveCaseForWrite(const std::string &dir, const std::string &rel);

// The resolved class file of a vessel class: Config/Vessels/<class>.cfg, else
// Config/<class>.cfg; "" if neither exists or the class is refused (why set).
std::string ClassConfigFile(const std::string &root, const std::string &className, std::string *why);

// The object behind a FILEHANDLE.
struct File {
    enum Kind { IN, OUT, SCENARIO_IN, SCENARIO_OUT } kind = IN;
    FileAccessMode mode = FILE_IN;
    std::string path;   // resolved path ("" for a missing input file)
    bool exists = false;
    std::vector<std::string> lines;  // input: the lines as read (LineAsRead)
    size_t next = 0;                 // scenario input: the next line
    std::vector<char> lineBuf;       // oapiReadScenario_nextline's buffer
    std::string out;                 // output text
    // Scenario output: only the module's own lines (VESSEL2's default save
    // writes nothing into it).
    bool moduleLinesOnly = false;
};

File *NewFile(File::Kind kind);
void FreeFile(File *f);
File *FileOf(FILEHANDLE h);  // null for anything that is not a live file

// Reads a file into f->lines; false if it cannot be read.
// Lines read last time are handed out again while stat() tells the same of
// the file (device, inode, size, modification time).
bool ReadLines(const std::string &path, std::vector<std::string> &lines);
// Forgets what ResolveCase, ClassConfigFile and ReadLines kept (a session
// starts or ends). keepTree: the next session runs over the same install
// tree, taken to hold still from one session to the next as within one: the
// paths and class files found stay found, the classes found without a class
// file (with the reason and hint given) stay missing, and a file's lines are
// kept while stat() tells the same of it.
void ForgetFiles(bool keepTree = false);
// Forgets the lines kept of one file: the host rewrote it in place (stat()
// might tell the same of it within the file system's clock tick).
void ForgetLines(const std::string &path);

// Config item look-up by the host's rules: value of the first line whose
// whole key matches without case; false when absent or the value is empty.
bool FindItem(const File *f, const char *item, std::string &value);

// Value parsers of oapiReadItem_*: false leaves the output unchanged.
bool ParseIntItem(const std::string &value, int &i);
bool ParseFloatItem(const std::string &value, double &d);
bool ParseBoolItem(const std::string &value, bool &b);
bool ParseVecItem(const std::string &value, VECTOR3 &v);

// The 2024 scenario float format: fixed 6 decimals, trailing zeros cut, a
// bare '.' gets one '0' back.
std::string FormatFloat2024(double d);
// The config writer's float format (6 significant digits, %g-like).
std::string FormatFloatCfg(double d);
// Fixed notation with n decimals, as printf's "%.*f" writes it.
std::string Fixed(double d, int n);
// Fixed for the lines of a vessel's place and motion: a value that rounds to
// zero is written without a sign, so that a pose worked out again after a
// reload saves back the same.
std::string FixedPose(double d, int n);

// The path a oapiOpenFile name maps to under root (the install tree), or ""
// when the name is refused (why set). forWrite: the file may not exist yet.
std::string MapPath(const std::string &root, const char *fname, PathRoot proot, bool forWrite, std::string *why);

}  // namespace host

#endif
