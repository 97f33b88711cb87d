// Class descriptions (the ".describe" file beside a class file, words.h): the
// input is a description and, after a NUL byte, lines to put in its words:
// events as the watch writes them ("animation 0 at 1", "lights 0-5 on",
// "attachment TWR2 at (0, 0, 300)") and saved state lines ("PLATFORM1 2
// 0.5", "CURSTATE 300 10 10 1.75"). A description that does not read must
// say why (std::runtime_error); one that reads puts every line in words.
#include "words.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    const std::size_t nul = text.find('\0');
    const std::string description = text.substr(0, nul);
    const std::string lines = nul == std::string::npos ? std::string() : text.substr(nul + 1);
    hostsim::ClassWords words;
    try {
        words = hostsim::ParseClassWords(description);
    } catch (const std::runtime_error &) {
        return 0;
    }
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        hostsim::Event event;
        event.t = 0;
        event.vessel = "F1";
        event.what = line;
        hostsim::Reword(event, &words);
        for (const auto &state : words.states)
            if (line.compare(0, state.keyword.size(), state.keyword) == 0)
                hostsim::StateInWords(words, state, line.substr(state.keyword.size()));
        std::size_t blank = line.find(' ');
        if (blank != std::string::npos) {
            char *end = nullptr;
            double at = std::strtod(line.c_str() + blank, &end);
            words.RailPlace(line.substr(0, blank), at);
        }
    }
    return 0;
}
