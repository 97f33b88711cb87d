// Runs a fuzz target's entry point once on every file named (folders are
// walked), as libFuzzer would on its corpus, so that seeds and regression
// inputs run in every build. Exits 1 if a file cannot be read; a report ends
// the process as it would end the fuzzer. Targets that keep what an input
// made (fuzz::Output, FuzzRoot) run each input twice in a row, and the
// second run must make the same as the first: what the process keeps
// between inputs does not change a verdict. Exits 2 when it does.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// Defined by the targets built with FuzzRoot; null in the others.
namespace fuzz {
__attribute__((weak)) std::string &Output();
}

namespace fs = std::filesystem;

int main(int argc, char **argv) {
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        fs::path p = argv[i];
        if (fs::is_directory(p)) {
            for (const auto &e : fs::recursive_directory_iterator(p))
                if (e.is_regular_file() && e.path().filename() != "README.md") files.push_back(e.path());
        } else {
            files.push_back(p);
        }
    }
    int bad = 0;
    for (const fs::path &f : files) {
        std::ifstream in(f, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", f.string().c_str());
            bad = 1;
            continue;
        }
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto run = [&] {
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(data.data()), data.size());
        };
        if (!&fuzz::Output) {
            run();
            continue;
        }
        fuzz::Output().clear();
        run();
        const std::string once = fuzz::Output();
        fuzz::Output().clear();
        run();
        if (fuzz::Output() != once) {
            std::fprintf(stderr, "%s: run again in the same process, it makes another output\n--- first run:\n%s\n--- second run:\n%s\n",
                         f.string().c_str(), once.c_str(), fuzz::Output().c_str());
            bad = 2;
        }
    }
    std::printf("%zu inputs replayed\n", files.size());
    return bad;
}
