// meshgen OUTDIR: writes ZelmarGRVK_tower_1.msh and ZelmarGRVK_tower_2.msh
// into OUTDIR (created if missing).
#include "towers.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

bool Write(const std::filesystem::path &path, const host::world::MeshData &mesh) {
    // Binary mode keeps line ends as written on every platform.
    std::ofstream out(path, std::ios::binary);
    host::world::WriteMesh(out, mesh);
    // Closing flushes, so the test below also sees a late write error, as well as a failed open.
    out.close();
    if (!out) {
        std::cerr << "meshgen: cannot write " << path.string() << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: meshgen OUTDIR\n";
        return 2;
    }
    std::filesystem::path dir(argv[1]);
    std::error_code ec;
    // A directory that already exists is not an error here.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::cerr << "meshgen: cannot create " << dir.string() << ": " << ec.message() << "\n";
        return 1;
    }
    try {
        // If the first file fails, the second tower is not built. The builders throw
        // std::logic_error when a structure exceeds its fixed group count.
        bool ok = Write(dir / "ZelmarGRVK_tower_1.msh", meshgen::BuildMainTower()) &&
                  Write(dir / "ZelmarGRVK_tower_2.msh", meshgen::BuildMobileTower());
        return ok ? 0 : 1;
    } catch (const std::exception &e) {
        std::cerr << "meshgen: " << e.what() << "\n";
        return 1;
    }
}
