/*
 * Parses the text of a mesh into MeshData and writes MeshData back in a form the parser accepts.
 * LoadMeshFile opens a file and hands it to ParseMesh, which pulls one line at a time through
 * LineReader in a strict sequence: header, groups, materials, textures. The position in the stream
 * is the parser's state, so each section must consume exactly its own lines for the next to start
 * in the right place. ReadNumbers turns the text of a line into doubles, and WholeNumber or an
 * explicit range test stands between those doubles and integer casts. WriteMesh mirrors the
 * sequence and uses Num so that finite values survive a round trip.
 */
#include "world/Mesh.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <strings.h>

namespace host {
namespace world {

// Each item is tried with from_chars first and handed to strtod from the same starting point if
// that gives nothing. Items need no blank between them: "1-2" yields 1 and -2. Entries of out past
// the returned count are left untouched, so callers must check the count before using them.
int ReadNumbers(const char *text, double *out, int max) {
    const char *stop = text + std::strlen(text);
    int n = 0;
    while (n < max) {
        // std::from_chars reads the plain decimal forms (and inf) as strtod
        // does, several times faster; it skips no blanks and takes no '+'.
        // strtod is left the rest: hexadecimal, a second sign, NaN (whose
        // payload from_chars drops), values out of range, and text that is no
        // number.
        const char *p = text;
        while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
        const char *q = p + (*p == '+');
        // Looks past one minus sign just to classify the number; parsing still starts at q. For
        // "-0x1A" digits points at "0x1A", which sends the item to strtod, whereas from_chars
        // would stop after the "0" and return -0.
        const char *digits = q + (*q == '-');
        // OR-ing with 0x20 folds ASCII letters to lower case. digits[1] is read only once
        // digits[0] is known to be '0', so the test cannot run past the terminator.
        bool plain = !(q != p && *q == '-') && !(digits[0] == '0' && (digits[1] | 0x20) == 'x') &&
                     (digits[0] | 0x20) != 'n';
        double v = 0.0;
        const char *end = nullptr;
        if (plain) {
            std::from_chars_result r = std::from_chars(q, stop, v);
            if (r.ec == std::errc()) end = r.ptr;
        }
        if (!end) {
            char *e = nullptr;
            v = std::strtod(text, &e);
            end = e;
        }
        // strtod sets its end pointer to the start when it converts nothing, which is how blank
        // remainders and words end the loop.
        if (end == text) break;
        out[n++] = v;
        text = end;
    }
    return n;
}

namespace {

// Matches a prefix, not a whole word, so "GROUPSX 3" passes for "GROUPS" too. Where one keyword
// begins another, the order of the tests matters.
bool StartsNoCase(const std::string &line, const char *prefix) {
    size_t n = std::strlen(prefix);
    return line.size() >= n && strncasecmp(line.c_str(), prefix, n) == 0;
}

bool StartsWith(const std::string &line, const char *prefix) {
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}


// A count or index read as a number: at least 0 and at most max (NaN is
// neither), taken whole. False for any other value, which must not be cast.
bool WholeNumber(double v, double max, long &out) {
    // Written as a negated range so that NaN, which fails both comparisons, is rejected. The
    // fraction is cut off: 2.7 gives 2, while -0.5 is refused rather than becoming 0.
    if (!(v >= 0 && v <= max)) return false;
    out = static_cast<long>(v);
    return true;
}

// The most items of a list read ahead from its count: a count is only the
// file's word for it, the items themselves are read one line at a time.
const long RESERVE_LIMIT = 65536;
// The largest 32-bit signed value, which a long can hold on any platform.
const double COUNT_MAX = 2147483647.0;

// A line kept as text and written back (a directive, a material name),
// without the further '\r' a line may end in: written before an LF it would
// read back as another text.
std::string TextOf(std::string line) {
    while (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Reads numbered lines of a stream, with trailing '\r' removed.
class LineReader {
public:
    explicit LineReader(std::istream &in) : in_(in) {}
    bool Next(std::string &line) {
        // A failed read leaves number_ alone, so after the end of input Number() still names the
        // last line that was read.
        if (!std::getline(in_, line)) return false;
        ++number_;
        // Removes a single '\r'; "a\r\r" comes out as "a\r", and TextOf strips the rest for text
        // that is kept.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }
    int Number() const { return number_; }

private:
    std::istream &in_;
    int number_ = 0;
};

// Returns false in every case so that callers can report and leave in one statement; a null error
// just discards the message.
bool Fail(std::string *error, int line, const std::string &what) {
    if (error) {
        std::ostringstream s;
        s << "line " << line << ": " << what;
        *error = s.str();
    }
    return false;
}

// The first word after a keyword of length n.
std::string WordAfter(const std::string &line, size_t n) {
    // substr throws when its start lies beyond the end, hence the clamp. With nothing after the
    // keyword the result is empty, and "LABEL left wing" gives "left".
    std::istringstream s(line.substr(std::min(n, line.size())));
    std::string w;
    s >> w;
    return w;
}

// A non-null power marks the specular line, where a fifth number is optional; the other colours
// pass null and ignore anything after four.
bool ReadColour(LineReader &r, std::array<double, 4> &c, double *power, std::string *error) {
    std::string line;
    // The missing line was not counted, so one is added to name the line where the colour should
    // have been.
    if (!r.Next(line)) return Fail(error, r.Number() + 1, "material colour missing");
    double v[5];
    int n = ReadNumbers(line.c_str(), v, power ? 5 : 4);
    if (n < 4) return Fail(error, r.Number(), "material colour needs 4 numbers");
    for (int i = 0; i < 4; ++i) c[i] = v[i];
    if (power) *power = n > 4 ? v[4] : 0.0;
    return true;
}

// The shortest decimal spelling that reads back as the same double.
std::string Num(double v) {
    char buf[40];
    // 17 significant digits are enough to restore any finite double, so the loop ends with an
    // exact spelling at the latest there. 0.1 is settled at 6 digits, 1/3 needs 16. NaN never
    // equals itself and simply runs through to the last precision.
    for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

}  // namespace

// The comparison is case-sensitive, and an empty label finds the first group without one.
int MeshData::FindGroup(const std::string &label) const {
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].label == label) return static_cast<int>(i);
    return -1;
}

bool ParseMesh(std::istream &in, MeshData &out, std::string *error) {
    out = MeshData();
    LineReader r(in);
    std::string line;
    if (!r.Next(line) || line != "MSHX1") return Fail(error, 1, "first line is not MSHX1");

    // -1 means no GROUPS line was seen, which differs from a valid count of 0.
    long ngroups = -1;
    while (r.Next(line)) {
        if (StartsNoCase(line, "STATICMESH")) {
            out.staticMesh = true;
        } else if (StartsNoCase(line, "GROUPS")) {
            double v;
            if (ReadNumbers(line.c_str() + 6, &v, 1) != 1 || !WholeNumber(v, COUNT_MAX, ngroups))
                return Fail(error, r.Number(), "bad GROUPS line");
            // From here on lines belong to groups, so a later STATICMESH line no longer sets the
            // flag; it matches the STATIC prefix and is kept as a group directive.
            break;
        }
    }
    if (ngroups < 0) return Fail(error, r.Number(), "no GROUPS line");

    unsigned material = 0, texture = 0;
    for (long g = 0; g < ngroups; ++g) {
        MeshGroup grp;
        grp.material = material;
        grp.texture = texture;
        bool noNormal = false;
        long nv = -1, nt = -1;
        bool dropped = false;
        while (true) {
            if (!r.Next(line)) return Fail(error, r.Number(), "file ends before GEOM of group " + std::to_string(g));
            if (StartsNoCase(line, "GEOM")) {
                double v[2];
                // Missing, negative or NaN counts drop just this group, while counts that are too
                // large fail the whole mesh below. The comparisons are negated to catch NaN.
                if (ReadNumbers(line.c_str() + 4, v, 2) != 2 || !(v[0] >= 0) || !(v[1] >= 0)) {
                    dropped = true;
                } else if (v[0] > 65535) {
                    return Fail(error, r.Number(), "more than 65535 vertices in a group");
                } else if (!WholeNumber(v[1], COUNT_MAX, nt)) {
                    return Fail(error, r.Number(), "more triangles than a group can hold");
                } else {
                    nv = static_cast<long>(v[0]);
                }
                break;
            }
            if (StartsNoCase(line, "MATERIAL")) {
                double v;
                long index;
                if (ReadNumbers(line.c_str() + 8, &v, 1) == 1 && WholeNumber(v, 4294967295.0, index))
                    grp.material = static_cast<unsigned>(index);
            } else if (StartsNoCase(line, "TEXTURE")) {
                double v;
                long index;
                if (ReadNumbers(line.c_str() + 7, &v, 1) == 1 && WholeNumber(v, 4294967295.0, index))
                    grp.texture = static_cast<unsigned>(index);
            } else if (StartsNoCase(line, "LABEL")) {
                grp.label = WordAfter(line, 5);
            } else if (StartsNoCase(line, "NONORMAL")) {
                // Not stored among the directives: WriteMesh decides afresh from the data whether
                // the line is needed.
                noNormal = true;
            } else if (StartsNoCase(line, "ZBIAS") || StartsNoCase(line, "TEXWRAP") || StartsNoCase(line, "FLAG") ||
                       StartsNoCase(line, "FLIP") || StartsNoCase(line, "STATIC") || StartsNoCase(line, "DYNAMIC")) {
                grp.directives.push_back(TextOf(line));
            }
        }
        // Carried over before the dropped test, so a group that is dropped still passes its
        // material and texture on to the next.
        material = grp.material;
        texture = grp.texture;
        if (dropped) {
            out.dropped.push_back("line " + std::to_string(r.Number()) + ": group " + std::to_string(g) +
                                  " dropped: \"" + TextOf(line) + "\" gives no vertex and triangle counts");
            // The data lines of the dropped group stay unread; the next group's directive loop
            // skips them because numbers match no keyword.
            continue;
        }
        if (nv > 65535) return Fail(error, r.Number(), "more than 65535 vertices in a group");

        // These stay true only while every vertex line supplies the data; one short line discards
        // the normals or texture coordinates of the whole group.
        bool allNormals = !noNormal, allUV = true;
        grp.vertices.reserve(nv);
        std::vector<VECTOR3> normals;
        std::vector<std::array<double, 2>> uv;
        for (long i = 0; i < nv; ++i) {
            if (!r.Next(line)) return Fail(error, r.Number(), "file ends inside the vertices of group " + std::to_string(g));
            double v[8];
            // Without NONORMAL, numbers four to six are a normal, so a line of five gives neither
            // normal nor texture coordinates, and a line of seven gives a normal alone.
            int n = ReadNumbers(line.c_str(), v, noNormal ? 5 : 8);
            if (n < 3) return Fail(error, r.Number(), "vertex needs 3 numbers");
            for (int k = 0; k < n; ++k)
                if (!std::isfinite(v[k])) return Fail(error, r.Number(), "vertex with a number that is not finite");
            grp.vertices.push_back(_V(v[0], v[1], v[2]));
            if (noNormal) {
                if (n >= 5) uv.push_back({v[3], v[4]});
                else allUV = false;
            } else {
                if (n >= 6) normals.push_back(_V(v[3], v[4], v[5]));
                else allNormals = false;
                if (n >= 8) uv.push_back({v[6], v[7]});
                else allUV = false;
            }
        }
        // Stored all or nothing, which keeps the array either empty or parallel to vertices.
        if (allNormals && nv > 0) grp.normals = std::move(normals);
        if (allUV && nv > 0) grp.texcoords = std::move(uv);
        // Capped because nt may be as high as 2147483647, about 25 GB at 12 bytes a triangle, even
        // in a tiny file. The vector grows past the cap if the lines really come.
        grp.triangles.reserve(std::min(nt, RESERVE_LIMIT));
        for (long i = 0; i < nt; ++i) {
            if (!r.Next(line)) return Fail(error, r.Number(), "file ends inside the triangles of group " + std::to_string(g));
            double v[3];
            if (ReadNumbers(line.c_str(), v, 3) != 3) return Fail(error, r.Number(), "triangle needs 3 indices");
            std::array<unsigned, 3> t;
            for (int k = 0; k < 3; ++k) {
                // Checked as a double before the cast. With nv = 4, 3.7 is accepted as index 3,
                // while 4, -1 and NaN are refused.
                if (!(v[k] >= 0 && v[k] < nv)) return Fail(error, r.Number(), "triangle index out of range");
                t[k] = static_cast<unsigned>(v[k]);
            }
            grp.triangles.push_back(t);
        }
        out.groups.push_back(std::move(grp));
    }

    // Ending right after the groups is valid and leaves the materials and textures empty.
    if (!r.Next(line)) return true;
    if (StartsWith(line, "MATERIALS")) {
        double v;
        long m;
        if (ReadNumbers(line.c_str() + 9, &v, 1) != 1 || !WholeNumber(v, COUNT_MAX, m))
            return Fail(error, r.Number(), "bad MATERIALS line");
        // All m names come first, then all m blocks, so two passes are needed. The names are not
        // compared with those inside the blocks.
        for (long i = 0; i < m; ++i) {
            if (!r.Next(line)) return Fail(error, r.Number(), "file ends inside the material names");
            out.materialNames.push_back(TextOf(line));
        }
        for (long i = 0; i < m; ++i) {
            MeshMaterial mat;
            if (!r.Next(line) || !StartsNoCase(line, "MATERIAL"))
                return Fail(error, r.Number(), "MATERIAL block expected");
            mat.name = WordAfter(line, 8);
            // Short-circuit evaluation keeps the four reads in file order and stops at the first
            // failure, whose message ReadColour has already set.
            if (!ReadColour(r, mat.diffuse, nullptr, error) || !ReadColour(r, mat.ambient, nullptr, error) ||
                !ReadColour(r, mat.specular, &mat.power, error) || !ReadColour(r, mat.emissive, nullptr, error))
                return false;
            out.materials.push_back(mat);
        }
    }
    // The texture list is looked for on the line after the material section,
    // or after the line that failed to open one.
    if (!r.Next(line)) return true;
    if (StartsWith(line, "TEXTURES")) {
        double v;
        long t;
        if (ReadNumbers(line.c_str() + 8, &v, 1) != 1 || !WholeNumber(v, COUNT_MAX, t))
            return Fail(error, r.Number(), "bad TEXTURES line");
        for (long i = 0; i < t; ++i) {
            if (!r.Next(line)) return Fail(error, r.Number(), "file ends inside the texture list");
            std::istringstream s(line);
            MeshTexture tex;
            std::string flag;
            // Splits on blanks, so a path ends at its first space. An empty line still counts as
            // one texture, which keeps later 1-based texture numbers in step.
            s >> tex.path >> flag;
            tex.dynamic = (flag == "D" || flag == "d");
            out.textures.push_back(tex);
        }
    }
    return true;
}

bool LoadMeshFile(const std::string &path, MeshData &out, std::string *error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    if (!ParseMesh(in, out, error)) {
        if (error) *error = path + ": " + *error;
        return false;
    }
    return true;
}

void WriteMesh(std::ostream &out, const MeshData &mesh) {
    out << "MSHX1\n";
    if (mesh.staticMesh) out << "STATICMESH\n";
    out << "GROUPS " << mesh.groups.size() << "\n";
    for (const MeshGroup &g : mesh.groups) {
        if (!g.label.empty()) out << "LABEL " << g.label << "\n";
        // Written for every group, even when 0, because a missing line would make the reader
        // inherit the previous group's value.
        out << "MATERIAL " << g.material << "\n";
        out << "TEXTURE " << g.texture << "\n";
        for (const std::string &d : g.directives) out << d << "\n";
        // The sizes must match before g.normals[i] is indexed alongside the vertices; a partial
        // array is left out altogether.
        bool withNormals = g.normals.size() == g.vertices.size() && !g.vertices.empty();
        bool withUV = g.texcoords.size() == g.vertices.size() && !g.vertices.empty();
        // Without this line the reader would take "x y z u v" for a vertex with an incomplete
        // normal and lose the texture coordinates.
        if (withUV && !withNormals) out << "NONORMAL\n";
        out << "GEOM " << g.vertices.size() << " " << g.triangles.size() << "\n";
        for (size_t i = 0; i < g.vertices.size(); ++i) {
            const VECTOR3 &v = g.vertices[i];
            out << Num(v.x) << " " << Num(v.y) << " " << Num(v.z);
            if (withNormals) {
                const VECTOR3 &n = g.normals[i];
                out << " " << Num(n.x) << " " << Num(n.y) << " " << Num(n.z);
            }
            if (withUV) out << " " << Num(g.texcoords[i][0]) << " " << Num(g.texcoords[i][1]);
            out << "\n";
        }
        for (const auto &t : g.triangles) out << t[0] << " " << t[1] << " " << t[2] << "\n";
    }
    // Needed even for 0 materials: the reader consumes the line after the groups looking for this
    // section, and would otherwise swallow the TEXTURES line.
    out << "MATERIALS " << mesh.materials.size() << "\n";
    for (size_t i = 0; i < mesh.materials.size(); ++i)
        out << (i < mesh.materialNames.size() ? mesh.materialNames[i] : mesh.materials[i].name) << "\n";
    // Leaves the line open so that the specular power can follow on it.
    auto colour = [&out](const std::array<double, 4> &c) {
        out << Num(c[0]) << " " << Num(c[1]) << " " << Num(c[2]) << " " << Num(c[3]);
    };
    for (const MeshMaterial &m : mesh.materials) {
        out << "MATERIAL " << m.name << "\n";
        colour(m.diffuse);
        out << "\n";
        colour(m.ambient);
        out << "\n";
        colour(m.specular);
        if (m.power != 0.0) out << " " << Num(m.power);
        out << "\n";
        colour(m.emissive);
        out << "\n";
    }
    if (!mesh.textures.empty()) {
        out << "TEXTURES " << mesh.textures.size() << "\n";
        for (const MeshTexture &t : mesh.textures) out << t.path << (t.dynamic ? " D" : "") << "\n";
    }
}

}  // namespace world
}  // namespace host
