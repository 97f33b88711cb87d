// Runs a fuzz target's entry point on every file named (folders are
// walked), as libFuzzer would on its corpus, so that seeds and regression
// inputs run in every build. Exits 1 if a file cannot be read; a report ends
// the process as it would end the fuzzer. Targets that keep what an input
// made (fuzz::Output, FuzzRoot) run each input on a new host, then on the
// host kept from the inputs before it (reset after each session, as the
// fuzzer runs them), and on it once more at once; the three runs must make
// the same: what the process keeps between inputs (the kept host, its tree,
// kept meshes, loaded modules) does not change a verdict. Exits 2 when it
// does.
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
struct Mode {
    bool reuse = true;
    bool record = false;
};
__attribute__((weak)) Mode &RunMode();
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
    std::vector<std::string> inputs;
    std::vector<const fs::path *> names;
    for (const fs::path &f : files) {
        std::ifstream in(f, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", f.string().c_str());
            bad = 1;
            continue;
        }
        inputs.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        names.push_back(&f);
    }
    auto run = [&](const std::string &data) {
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(data.data()), data.size());
    };
    if (!&fuzz::Output || !&fuzz::RunMode) {
        for (const std::string &data : inputs) run(data);
    } else {
        auto output = [&](const std::string &data, bool reuse) {
            fuzz::RunMode().record = true;
            fuzz::RunMode().reuse = reuse;
            fuzz::Output().clear();
            run(data);
            return fuzz::Output();
        };
        auto differ = [&](size_t i, const char *what, const std::string &made, const std::string &fresh) {
            if (made == fresh) return;
            std::fprintf(stderr, "%s: run %s, it makes another output than on a new host\n--- on a new host:\n%s\n--- %s:\n%s\n",
                         names[i]->string().c_str(), what, fresh.c_str(), what, made.c_str());
            bad = 2;
        };
        // First the kept host, through every input in turn (each input
        // twice), then each input on a new host of its own.
        std::vector<std::string> kept, again;
        for (const std::string &data : inputs) {
            kept.push_back(output(data, true));
            again.push_back(output(data, true));
        }
        for (size_t i = 0; i < inputs.size(); ++i) {
            const std::string fresh = output(inputs[i], false);
            differ(i, "on the host kept from the inputs before it", kept[i], fresh);
            differ(i, "once more on the kept host at once", again[i], fresh);
        }
    }
    std::printf("%zu inputs replayed\n", files.size());
    return bad;
}
