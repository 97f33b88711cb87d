#include "trace/trace.h"

#include <ostream>

namespace host {
namespace trace {

std::ostream *g_out = nullptr;
static double g_time = 0.0;

void SetStream(std::ostream *out) { g_out = out; }
void SetTime(double simt) { g_time = simt; }

static void Write(nlohmann::json &rec) {
    if (!g_out) return;
    // Non-finite numbers have no JSON spelling; dump() writes them as null.
    *g_out << rec.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

void Emit(const char *call, const char *vessel, nlohmann::json args) {
    nlohmann::json rec = {{"t", g_time}, {"vessel", Text(vessel)}, {"call", call}, {"args", std::move(args)}};
    Write(rec);
}

void Emit(const char *call, const char *vessel, nlohmann::json args, nlohmann::json ret) {
    nlohmann::json rec = {{"t", g_time},
                          {"vessel", Text(vessel)},
                          {"call", call},
                          {"args", std::move(args)},
                          {"ret", std::move(ret)}};
    Write(rec);
}

}  // namespace trace
}  // namespace host
