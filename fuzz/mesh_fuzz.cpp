// Mesh files: a mesh that reads is written, read again and written again; the
// two writings are equal.
#include "world/Mesh.h"

#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
    host::world::MeshData mesh;
    std::string error;
    // Input that does not parse ends the run here: only a mesh that reads has a round trip to
    // check.
    if (!host::world::ParseMesh(in, mesh, &error)) return 0;
    std::ostringstream first;
    host::world::WriteMesh(first, mesh);
    std::istringstream again(first.str());
    host::world::MeshData back;
    // Text that WriteMesh made must parse, so a refusal here is a failure, unlike one of the raw
    // input.
    if (!host::world::ParseMesh(again, back, &error)) {
        std::fprintf(stderr, "a written mesh does not read: %s\n%s\n", error.c_str(), first.str().c_str());
        std::abort();
    }
    std::ostringstream second;
    host::world::WriteMesh(second, back);
    // The two written texts are compared, not the input with the first, so input laid out
    // differently from WriteMesh's output does not count as a difference.
    if (first.str() != second.str()) {
        std::fprintf(stderr, "a mesh does not write back the same\n--- first:\n%s\n--- second:\n%s\n",
                     first.str().c_str(), second.str().c_str());
        std::abort();
    }
    return 0;
}
