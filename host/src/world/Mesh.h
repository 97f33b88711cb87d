// The simulator's mesh file format (.msh, "MSHX1"): reading and writing.
//
// Read as the simulator's core loader reads (CRLF or LF, a trailing '\r' is
// removed from every line first):
// - line 1 must be exactly "MSHX1";
// - lines are skipped up to one that starts with "GROUPS" (no case); a line
//   starting with "STATICMESH" before it marks the mesh static;
// - each group: directive lines in any order, matched by prefix without case
//   (MATERIAL m, TEXTURE t, LABEL name, ZBIAS n, TEXWRAP, NONORMAL, FLAG hex,
//   FLIP, STATIC, DYNAMIC; anything else is skipped), then "GEOM nv nt",
//   nv vertex lines "x y z [nx ny nz] [u v]" (with NONORMAL: "x y z [u v]")
//   and nt triangle lines of three 0-based indices. MATERIAL and TEXTURE,
//   when absent, are inherited from the previous group (first group: 0).
//   A group whose GEOM line cannot be read is dropped (later groups shift
//   down);
// - the line after the last group is consumed; if it starts with
//   "MATERIALS m" (case-sensitive) m name lines and m five-line material
//   blocks follow ("MATERIAL name", diffuse, ambient, specular [power],
//   emissive, each "r g b a"); then a line "TEXTURES t" followed by t lines
//   "path [D]".
// Errors (the mesh is unusable): no "MSHX1" first line, no GROUPS line, the
// file ending inside a group or inside the material/texture lists, a vertex or
// triangle line with too few numbers, a vertex number that is not finite (NaN
// or infinite: no place to draw or animate), a triangle index >= nv, more than
// 65535 vertices in a group, a material block that is malformed.
#ifndef ZELMAR_HOST_WORLD_MESH_H
#define ZELMAR_HOST_WORLD_MESH_H

#include <OrbiterAPI.h>

#include <array>
#include <iosfwd>
#include <string>
#include <vector>

namespace host {
namespace world {

struct MeshGroup {
    std::string label;       // "" when the group has no LABEL line
    unsigned material = 0;   // 1-based index into MeshData::materials; 0 = default
    unsigned texture = 0;    // 1-based index into MeshData::textures; 0 = none
    std::vector<VECTOR3> vertices;
    std::vector<std::array<unsigned, 3>> triangles;  // 0-based vertex indices
    // Per-vertex data when the file gives it: empty, or one entry per vertex.
    std::vector<VECTOR3> normals;
    std::vector<std::array<double, 2>> texcoords;
    // Other directive lines (ZBIAS, TEXWRAP, FLAG, FLIP, STATIC, DYNAMIC) as
    // read, without the trailing '\r'; written back before GEOM.
    std::vector<std::string> directives;
};

struct MeshMaterial {
    std::string name;
    std::array<double, 4> diffuse{}, ambient{}, specular{}, emissive{};
    double power = 0.0;      // specular power; 0 when the line gives none
};

struct MeshTexture {
    std::string path;        // relative to Textures/, as written ("0" = none)
    bool dynamic = false;    // the "D" flag
};

struct MeshData {
    bool staticMesh = false;
    std::vector<MeshGroup> groups;
    std::vector<std::string> materialNames;   // the name lines of the MATERIALS list
    std::vector<MeshMaterial> materials;
    std::vector<MeshTexture> textures;
    // Why each group the reader dropped was dropped, naming its line (not
    // written back: the groups are gone).
    std::vector<std::string> dropped;

    // Index of the first group labelled label, or -1.
    int FindGroup(const std::string &label) const;
};

// Reads a mesh from in into out (replacing its content). On failure returns
// false, leaves out unspecified and, if error is given, sets it to a message
// naming the line number.
bool ParseMesh(std::istream &in, MeshData &out, std::string *error);

// Up to max numbers read from text, as a C scanf("%lf%lf...") would (the
// same values as strtod reads, bit for bit): stops at the first item that is
// not a number. Returns how many were read.
int ReadNumbers(const char *text, double *out, int max);

// ParseMesh on the file at path; a file that cannot be opened is an error.
bool LoadMeshFile(const std::string &path, MeshData &out, std::string *error);

// Writes mesh in the format above with LF line ends, loadable by the real
// simulator: per group LABEL (if any), MATERIAL, TEXTURE, the other
// directives, NONORMAL when texture coordinates come without normals, GEOM
// and the data; then "MATERIALS m" with its names and blocks (always, also
// for m = 0) and, when there are textures, "TEXTURES t" and the paths.
// Numbers are written in the shortest form that reads back to the same value.
void WriteMesh(std::ostream &out, const MeshData &mesh);

}  // namespace world
}  // namespace host

#endif
