// The call trace: one JSON object per line for every host call that module
// code makes (vessel methods, oapi functions, the stand-in's Win32 calls):
//   {"args":[...],"call":"<API name>","ret":<result, where the call returns one>,
//    "t":<sim time>,"vessel":<name or null>}
// Arguments keep the API's order; vectors are [x, y, z], vessel handles the
// vessel's name, attachment handles their id, texts strings.
//
// The text is what nlohmann::json's dump() writes for the same record (keys in
// sorted order, numbers in its shortest form, non-finite numbers null, text
// that is not UTF-8 with U+FFFD in place of each bad sequence), but it is
// written straight into a buffer: an argument is a Value, a few words on the
// stack that point at what the call site holds, with no tree built or freed.
//
// Off by default. Every call site tests On() before it builds anything, so a
// run without a trace pays one branch per call.
#ifndef ZELMAR_HOST_TRACE_H
#define ZELMAR_HOST_TRACE_H

#include <OrbiterAPI.h>

#include <nlohmann/json.hpp>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <type_traits>

namespace host {
namespace trace {

extern std::ostream *g_out;
struct Writer;

inline bool On() { return g_out != nullptr; }

// Starts (stream) or stops (null) recording. The stream must outlive the recording.
void SetStream(std::ostream *out);
// The simulation time stamped on each record.
void SetTime(double simt);

// One value of a record. It refers to what it was made from (a text, a list,
// a json) and so lives only as long as the full expression that makes the
// record: build it in the call, never keep one.
class Value {
public:
    enum class Kind : unsigned char { Null, Bool, Int, Uint, Float, Str, Vec, List, Json };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : kind_(Kind::Bool) { u_.b = b; }
    template <class T, std::enable_if_t<std::is_integral<T>::value && !std::is_same<T, bool>::value, int> = 0>
    Value(T v) {
        if (std::is_signed<T>::value) {
            kind_ = Kind::Int;
            u_.i = static_cast<std::int64_t>(v);
        } else {
            kind_ = Kind::Uint;
            u_.u = static_cast<std::uint64_t>(v);
        }
    }
    // As json stores an enumeration: its underlying number, as a signed integer.
    template <class T, std::enable_if_t<std::is_enum<T>::value, int> = 0>
    Value(T v) : kind_(Kind::Int) {
        u_.i = static_cast<std::int64_t>(static_cast<std::underlying_type_t<T>>(v));
    }
    Value(float v) : kind_(Kind::Float) { u_.d[0] = v; }
    Value(double v) : kind_(Kind::Float) { u_.d[0] = v; }
    // A null pointer is null.
    Value(const char *s) {
        if (s) {
            kind_ = Kind::Str;
            u_.s = {s, std::strlen(s)};
        }
    }
    Value(const std::string &s) : kind_(Kind::Str) { u_.s = {s.data(), s.size()}; }
    Value(std::initializer_list<Value> list) : kind_(Kind::List) { u_.l = {list.begin(), list.size()}; }
    Value(const nlohmann::json &j) : kind_(Kind::Json) { u_.j = &j; }

    static Value Vector(const VECTOR3 &v) {
        Value r;
        r.kind_ = Kind::Vec;
        r.u_.d[0] = v.x, r.u_.d[1] = v.y, r.u_.d[2] = v.z;
        return r;
    }

    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::Null || (kind_ == Kind::Json && u_.j->is_null()); }
    // The same value as a json (for a record that keeps it, or a test).
    nlohmann::json ToJson() const;
    // Appends the value's JSON text.
    void AppendTo(std::string &out) const;

private:
    friend struct Writer;
    Kind kind_ = Kind::Null;
    union U {
        bool b;
        std::int64_t i;
        std::uint64_t u;
        double d[3];
        struct {
            const char *p;
            std::size_t n;
        } s;
        struct {
            const Value *p;
            std::size_t n;
        } l;
        const nlohmann::json *j;
    } u_{};
};

// The record's text without its line end: what Emit writes.
std::string RecordText(double t, const char *call, const char *vessel, const Value &args, const Value *ret);

void Emit(const char *call, const char *vessel, const Value &args);
void Emit(const char *call, const char *vessel, const Value &args, const Value &ret);
// Arguments written in braces ({a, b}, {ref}, {}) are always the array of them.
inline void Emit(const char *call, const char *vessel, std::initializer_list<Value> args) {
    Emit(call, vessel, Value(args));
}
inline void Emit(const char *call, const char *vessel, std::initializer_list<Value> args, const Value &ret) {
    Emit(call, vessel, Value(args), ret);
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

inline Value Vec(const VECTOR3 &v) { return Value::Vector(v); }
// The same as a json, for a value that is part of a json object.
inline nlohmann::json VecJson(const VECTOR3 &v) { return nlohmann::json::array({v.x, v.y, v.z}); }
// A text argument that may be null.
inline Value Text(const char *s) { return Value(s); }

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
