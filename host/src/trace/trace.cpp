/*
 * Turns traced calls into JSON objects, one to a line, and writes them to the stream given to
 * SetStream, stamped with the time last given to SetTime. Emit passes through Write to
 * AppendRecord, which spells each part straight into a text buffer instead of building a json tree
 * first. RecordText shares that path but returns the text and needs no stream. The text follows
 * the spelling of nlohmann's dump(), and the cases that are hard to match are handed to that
 * library.
 */
#include "trace/trace.h"

#include <charconv>
#include <cmath>
#include <ostream>

namespace host {
namespace trace {

// Null means that tracing is off: Write then returns before it makes any text.
std::ostream *g_out = nullptr;
static double g_time = 0.0;

void SetStream(std::ostream *out) { g_out = out; }
void SetTime(double simt) { g_time = simt; }

namespace {

// The text of a record as it is made: appends without std::string's checks,
// into storage that is kept and only grows.
class Out {
public:
    // Writing starts after the text already in the store. While an Out lives, the store's size is
    // only the room available and n_ is the true length, so the store must not be read until the
    // destructor has cut it to n_.
    explicit Out(std::string &store) : s_(store), n_(store.size()) {}
    ~Out() { s_.resize(n_); }
    void Put(const char *p, std::size_t k) {
        // Growing to twice the need keeps resizes rare: with 10 characters held and 5 to add, the
        // store becomes 2 * 15 + 64 = 94 long. The resize may move the store, so p must not point
        // into it.
        if (n_ + k > s_.size()) s_.resize(2 * (n_ + k) + 64);
        std::memcpy(&s_[n_], p, k);
        n_ += k;
    }
    void Put(char c) {
        if (n_ + 1 > s_.size()) s_.resize(2 * n_ + 64);
        s_[n_++] = c;
    }
    // N counts the closing zero of the literal, which is left out: "null" has N = 5 and 4
    // characters are written.
    template <std::size_t N>
    void Lit(const char (&text)[N]) { Put(text, N - 1); }
    Out &operator+=(char c) { Put(c); return *this; }
    Out &operator+=(const char *text) { Put(text, std::strlen(text)); return *this; }
    Out &operator+=(const std::string &text) { Put(text.data(), text.size()); return *this; }
    // Drops what was written after n.
    std::size_t Size() const { return n_; }
    void Cut(std::size_t n) { n_ = n; }

private:
    std::string &s_;
    std::size_t n_;
};

// nlohmann::json's spelling of a double (its own shortest-digits writer, so
// that every number reads as dump() writes it); non-finite numbers are null.
void AppendDouble(Out &out, double v) {
    if (!std::isfinite(v)) {
        out.Lit("null");
        return;
    }
    char text[64];
    char *end;
    // A whole number below 10^15 is its digits and ".0" in that form (zero
    // keeps its sign: "-0.0"); most of a record's numbers are such.
    if (std::fabs(v) < 1e15 && v == static_cast<double>(static_cast<std::int64_t>(v))) {
        // The size test comes before the cast to an integer, which would be undefined for a double
        // out of its range. The sign is written by hand because an integer zero has none; -12.0
        // becomes '-', then "12", then ".0".
        char *p = text;
        if (std::signbit(v)) *p++ = '-';
        end = std::to_chars(p, text + sizeof text, static_cast<std::int64_t>(std::fabs(v))).ptr;
        *end++ = '.';
        *end++ = '0';
    } else {
        // This writer puts no closing zero after the digits, so the length is taken from the
        // returned end.
        end = nlohmann::detail::to_chars(text, text + sizeof text, v);
    }
    out.Put(text, static_cast<std::size_t>(end - text));
}

template <class T>
void AppendInteger(Out &out, T v) {
    // The longest 64-bit integers, signed or unsigned, take 20 characters.
    char text[24];
    auto r = std::to_chars(text, text + sizeof text, v);
    out.Put(text, static_cast<std::size_t>(r.ptr - text));
}

// A text as dump() writes it: quotes, backslash and control characters
// escaped; anything not plain ASCII goes through json itself, which also
// puts U+FFFD in place of bytes that are not UTF-8.
void AppendString(Out &out, const char *s, std::size_t n) {
    const std::size_t at = out.Size();
    out.Put('"');
    // Plain characters are not copied one by one: start marks the first one not yet written, and a
    // run goes out whole when an escape or the end is reached. For a"b, the quote at index 1
    // writes a and the escape, start becomes 2, and b follows after the loop.
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') continue;
        if (c >= 0x80) {
            std::string whole = nlohmann::json(std::string(s, n)).dump(-1, ' ', false,
                                                                        nlohmann::json::error_handler_t::replace);
            // The library's text brings its own quotes and covers the whole string, so the output
            // goes back to before the opening quote.
            out.Cut(at);  // what was written of it so far
            out.Put(whole.data(), whole.size());
            return;
        }
        out.Put(s + start, i - start);
        start = i + 1;
        switch (c) {
            case '"': out.Lit("\\\""); break;
            case '\\': out.Lit("\\\\"); break;
            case '\b': out.Lit("\\b"); break;
            case '\t': out.Lit("\\t"); break;
            case '\n': out.Lit("\\n"); break;
            case '\f': out.Lit("\\f"); break;
            case '\r': out.Lit("\\r"); break;
            default: {
                static const char hex[] = "0123456789abcdef";
                char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                out.Put(esc, 6);
            }
        }
    }
    out.Put(s + start, n - start);
    out.Put('"');
}

void AppendJson(Out &out, const nlohmann::json &j) {
    using T = nlohmann::json::value_t;
    switch (j.type()) {
        case T::null: out += "null"; return;
        case T::boolean: out += j.get<bool>() ? "true" : "false"; return;
        case T::number_integer: AppendInteger(out, j.get<std::int64_t>()); return;
        case T::number_unsigned: AppendInteger(out, j.get<std::uint64_t>()); return;
        case T::number_float: AppendDouble(out, j.get<double>()); return;
        case T::string: {
            const std::string &s = j.get_ref<const std::string &>();
            AppendString(out, s.data(), s.size());
            return;
        }
        case T::array: {
            out += '[';
            bool first = true;
            for (const auto &e : j) {
                if (!first) out += ',';
                first = false;
                AppendJson(out, e);
            }
            out += ']';
            return;
        }
        case T::object: {
            out += '{';
            bool first = true;
            for (const auto &[k, e] : j.items()) {
                if (!first) out += ',';
                first = false;
                AppendString(out, k.data(), k.size());
                out += ':';
                AppendJson(out, e);
            }
            out += '}';
            return;
        }
        default:
            // Binary and discarded values never reach a record; dump() knows them.
            out += j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

}  // namespace

struct Writer {
    static void Append(Out &out, const Value &v);
};

// The kind tells which member of the union holds the value. A single float shares the array d with
// the vector and sits in d[0]; a list calls this again for each element.
void Writer::Append(Out &out, const Value &v) {
    const auto &u_ = v.u_;
    switch (v.kind_) {
        case Value::Kind::Null: out += "null"; return;
        case Value::Kind::Bool: out += u_.b ? "true" : "false"; return;
        case Value::Kind::Int: AppendInteger(out, u_.i); return;
        case Value::Kind::Uint: AppendInteger(out, u_.u); return;
        case Value::Kind::Float: AppendDouble(out, u_.d[0]); return;
        case Value::Kind::Str: AppendString(out, u_.s.p, u_.s.n); return;
        case Value::Kind::Vec:
            out += '[';
            AppendDouble(out, u_.d[0]);
            out += ',';
            AppendDouble(out, u_.d[1]);
            out += ',';
            AppendDouble(out, u_.d[2]);
            out += ']';
            return;
        case Value::Kind::List:
            out += '[';
            for (std::size_t i = 0; i < u_.l.n; ++i) {
                if (i) out += ',';
                Append(out, u_.l.p[i]);
            }
            out += ']';
            return;
        case Value::Kind::Json: AppendJson(out, *u_.j); return;
    }
}

// The record is added to what the text already holds, and the text has its right length only once
// out is destroyed on return.
void Value::AppendTo(std::string &text) const {
    Out out(text);
    Writer::Append(out, *this);
}

nlohmann::json Value::ToJson() const {
    switch (kind_) {
        case Value::Kind::Null: return nullptr;
        case Value::Kind::Bool: return u_.b;
        case Value::Kind::Int: return u_.i;
        case Value::Kind::Uint: return u_.u;
        case Value::Kind::Float: return u_.d[0];
        case Value::Kind::Str: return std::string(u_.s.p, u_.s.n);
        case Value::Kind::Vec: return nlohmann::json::array({u_.d[0], u_.d[1], u_.d[2]});
        case Value::Kind::List: {
            // Starting from an explicit array makes an empty list come out as [] and not as null.
            nlohmann::json a = nlohmann::json::array();
            for (std::size_t i = 0; i < u_.l.n; ++i) a.push_back(u_.l.p[i].ToJson());
            return a;
        }
        case Value::Kind::Json: return *u_.j;
    }
    return nullptr;
}

namespace {

// The record's keys in the order json sorts them: args, call, ret, t, vessel.
void AppendRecord(std::string &text, double t, const char *call, const char *vessel, const Value &args,
                  const Value *ret) {
    // With a list of 1 and 2 as args and true as ret, the result is
    // {"args":[1,2],"call":"f","ret":true,"t":0.5,"vessel":null}.
    Out out(text);
    out += "{\"args\":";
    Writer::Append(out, args);
    out += ",\"call\":";
    AppendString(out, call, std::strlen(call));
    // A null pointer leaves the key out, which differs from a Value of kind Null, written as
    // "ret":null.
    if (ret) {
        out += ",\"ret\":";
        Writer::Append(out, *ret);
    }
    out += ",\"t\":";
    AppendDouble(out, t);
    out += ",\"vessel\":";
    if (vessel) AppendString(out, vessel, std::strlen(vessel));
    else out.Lit("null");
    out += '}';
}

void Write(const Value &args, const char *call, const char *vessel, const Value *ret) {
    if (!g_out) return;
    // One buffer for the session's records: no allocation once it has grown.
    static std::string line;
    // Out appends to what it finds, so without this the previous record would be written again.
    line.clear();
    AppendRecord(line, g_time, call, vessel, args, ret);
    // The Out inside AppendRecord is gone by now and has cut the line to its length, so the
    // newline lands right after the closing brace.
    line.push_back('\n');
    g_out->write(line.data(), static_cast<std::streamsize>(line.size()));
}

}  // namespace

// Takes the time from the caller and does not look at the one kept by SetTime.
std::string RecordText(double t, const char *call, const char *vessel, const Value &args, const Value *ret) {
    std::string out;
    AppendRecord(out, t, call, vessel, args, ret);
    return out;
}

void Emit(const char *call, const char *vessel, const Value &args) { Write(args, call, vessel, nullptr); }

void Emit(const char *call, const char *vessel, const Value &args, const Value &ret) {
    Write(args, call, vessel, &ret);
}

}  // namespace trace
}  // namespace host
