// The call trace: one JSON object per line for every host call that module
// code makes (vessel methods, oapi functions, the stand-in's Win32 calls):
//   {"t": <sim time>, "vessel": <name or null>, "call": "<API name>",
//    "args": [...], "ret": <result, where the call returns one>}
// Arguments keep the API's order; vectors are [x, y, z], vessel handles the
// vessel's name, attachment handles their id, texts strings.
//
// Off by default. Every call site tests On() before it builds anything, so a
// run without a trace pays one branch per call.
#ifndef ZELMAR_HOST_TRACE_H
#define ZELMAR_HOST_TRACE_H

#include <OrbiterAPI.h>

#include <nlohmann/json.hpp>
#include <initializer_list>
#include <iosfwd>
#include <utility>

namespace host {
namespace trace {

extern std::ostream *g_out;

inline bool On() { return g_out != nullptr; }

// Starts (stream) or stops (null) recording. The stream must outlive the recording.
void SetStream(std::ostream *out);
// The simulation time stamped on each record.
void SetTime(double simt);

void Emit(const char *call, const char *vessel, nlohmann::json args);
void Emit(const char *call, const char *vessel, nlohmann::json args, nlohmann::json ret);
// Arguments written in braces ({a, b}, {ref}, {}) are always the array of
// them. Taken as one json, a single json element would be copied, not
// wrapped, by some compilers (clang), and {} would be an object.
inline void Emit(const char *call, const char *vessel, std::initializer_list<nlohmann::json> args) {
    Emit(call, vessel, nlohmann::json(nlohmann::json::array_t(args)));
}
inline void Emit(const char *call, const char *vessel, std::initializer_list<nlohmann::json> args,
                 nlohmann::json ret) {
    Emit(call, vessel, nlohmann::json(nlohmann::json::array_t(args)), std::move(ret));
}

// While alive, nothing is recorded: for the host's and the tools' own calls
// through the API (a tool looking a vessel up, the host logging a module).
class Pause {
public:
    Pause() : kept(g_out) { g_out = nullptr; }
    ~Pause() { g_out = kept; }
    Pause(const Pause &) = delete;
    Pause &operator=(const Pause &) = delete;

private:
    std::ostream *kept;
};

inline nlohmann::json Vec(const VECTOR3 &v) { return nlohmann::json::array({v.x, v.y, v.z}); }
// A text argument that may be null.
inline nlohmann::json Text(const char *s) { return s ? nlohmann::json(s) : nlohmann::json(nullptr); }

}  // namespace trace
}  // namespace host

// HOST_TRACE(call, vessel, args[, ret]): record a call when tracing is on.
// The record is made in a function of its own, out of the call's way: with
// the trace off a traced call pays one load and one branch, and no stack
// frame for the record's temporaries.
#define HOST_TRACE(...)                                                                    \
    do {                                                                                   \
        if (__builtin_expect(::host::trace::On(), 0))                                      \
            [&]() __attribute__((noinline, cold)) { ::host::trace::Emit(__VA_ARGS__); }(); \
    } while (0)

#endif
