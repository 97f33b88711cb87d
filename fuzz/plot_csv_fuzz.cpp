// Timeline CSV files as `plot` reads them: a file that reads is plotted (a
// small picture: the plot's work is bounded by its size, whatever the
// values), its events are found, and it is written and read again to the
// same table. A file that does not read must say why (std::runtime_error).
#include "Plot.h"
#include "Timeline.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

[[noreturn]] void Fail(const char *what, const std::string &text) {
    std::fprintf(stderr, "%s\n--- csv:\n%s\n", what, text.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::istringstream in(text);
    pictures::Timeline t;
    try {
        t = pictures::ReadCsv(in, "fuzz.csv");
    } catch (const std::runtime_error &) {
        return 0;
    }
    pictures::FindEvents(t);
    pictures::PlotOptions options;
    options.width = 240;
    options.height = 180;
    options.title = t.columns.size() > 1 ? t.columns[1] : "";
    try {
        pictures::PlotImage(t, options);
    } catch (const pictures::PictureError &e) {
        Fail(e.what(), text);  // any table that reads can be plotted
    }
    std::ostringstream out;
    pictures::WriteCsv(t, out);
    std::istringstream again(out.str());
    pictures::Timeline back;
    try {
        back = pictures::ReadCsv(again, "written.csv");
    } catch (const std::runtime_error &e) {
        Fail(e.what(), out.str());
    }
    if (back.columns != t.columns || back.rows.size() != t.rows.size()) Fail("written CSV reads back otherwise", out.str());
    for (std::size_t i = 0; i < t.rows.size(); ++i)
        for (std::size_t k = 0; k < t.rows[i].size(); ++k)
            if (!Same(t.rows[i][k], back.rows[i][k])) Fail("a value reads back otherwise", out.str());
    return 0;
}
