#include "frame/NumberText.h"

#include "frame/TextFormat.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    c = Lower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The letters of word (lower case) begin p, in any case.
bool Word(const char *p, const char *word) {
    for (; *word; ++p, ++word)
        if (Lower(*p) != *word) return false;
    return true;
}

// An exponent's digits, saturating far beyond any double's range.
const char *ExponentDigits(const char *p, std::int64_t &e) {
    e = 0;
    for (; IsDigit(*p); ++p)
        if (e < 1000000000) e = e * 10 + (*p - '0');
    return p;
}

double FromBits(std::uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
// Spelt out: msvcrt.dll has no nan(), and its HUGE_VAL is a data import
// (functions, not constants: a module has no static initialisers).
double Infinity() { return FromBits(0x7FF0000000000000ULL); }
double NaN() { return FromBits(0x7FF8000000000000ULL); }

const double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
const std::uint64_t kTwo53 = 9007199254740992ULL;

// Digits (significant: no leading zero, n of them; those past kKeptDigits
// summed up in sticky) times ten to exp10, correctly rounded.
const std::size_t kKeptDigits = 800;  // more than any double's exact decimal needs
double DecimalValue(const char *digits, std::size_t n, bool sticky, std::int64_t exp10) {
    if (static_cast<std::int64_t>(n) - 1 + exp10 >= 309) return Infinity();  // at least 1e309
    if (static_cast<std::int64_t>(n) + exp10 <= -324) return 0.0;          // below half the least subnormal
    if (n <= 19 && !sticky) {
        std::uint64_t m = 0;
        for (std::size_t i = 0; i < n; ++i) m = m * 10 + static_cast<unsigned>(digits[i] - '0');
        // Exact operands, one rounding: the correctly rounded value (SSE2
        // arithmetic; no extended precision in between).
        if (m <= kTwo53) {
            if (exp10 >= 0 && exp10 <= 22) return static_cast<double>(m) * kPowersOfTen[exp10];
            if (exp10 < 0 && exp10 >= -22) return static_cast<double>(m) / kPowersOfTen[-exp10];
            if (exp10 > 22 && exp10 <= 22 + 15) {
                std::uint64_t scaled = m;
                for (std::int64_t k = 22; k < exp10 && scaled <= kTwo53; ++k) scaled *= 10;
                if (scaled <= kTwo53) return static_cast<double>(scaled) * 1e22;
            }
        }
    }
    // The rest as a plain text of digits and exponent (no point, no letters
    // but 'e': what every strtod reads alike).
    char text[kKeptDigits + 32];
    std::memcpy(text, digits, n);
    std::size_t len = n;
    if (sticky) {  // a last digit of 1 stands for the nonzero ones dropped
        text[len++] = '1';
        --exp10;
    }
    // Within (-1124, 309) here: the early answers above took the rest.
    FormatText(text + len, sizeof text - len, "e%d", static_cast<int>(exp10));
    return std::strtod(text, 0);
}

// 0x-digits (from p, past the "0x"), correctly rounded; 0 when there is no
// hexadecimal digit.
const char *HexNumber(const char *p, double &value) {
    std::uint64_t m = 0;
    bool sticky = false, any = false, point = false;
    std::int64_t exp2 = 0;
    for (;; ++p) {
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        int d = HexDigit(*p);
        if (d < 0) break;
        any = true;
        if (m >> 60) {  // 64 bits held: the rest only decides the rounding
            sticky |= d != 0;
            if (!point) exp2 += 4;
        } else {
            m = m * 16 + static_cast<unsigned>(d);
            if (point) exp2 -= 4;
        }
    }
    if (!any) return 0;
    if (Lower(*p) == 'p') {
        const char *q = p + 1;
        bool negative = *q == '-';
        if (*q == '+' || *q == '-') ++q;
        if (IsDigit(*q)) {
            std::int64_t e;
            p = ExponentDigits(q, e);
            exp2 += negative ? -e : e;
        }
    }
    if (m == 0) {
        value = 0.0;
        return p;
    }
    // m * 2^exp2: keep as many bits as the double has at that magnitude.
    int top = 63;
    while (!(m >> top)) --top;
    std::int64_t magnitude = exp2 + top;  // the value is in [2^magnitude, 2^(magnitude+1))
    if (magnitude > 1023) {
        value = Infinity();
        return p;
    }
    std::int64_t keep = magnitude >= -1022 ? 53 : 53 - (-1022 - magnitude);
    if (keep < 0) keep = 0;
    std::int64_t drop = top + 1 - keep;
    if (drop > 0) {
        // Rounded to nearest, ties to even; sticky stands for nonzero digits
        // below m's last bit.
        std::uint64_t kept = 0;
        bool up = false;
        if (drop < 64) {
            std::uint64_t rest = m & ((std::uint64_t(1) << drop) - 1), half = std::uint64_t(1) << (drop - 1);
            kept = m >> drop;
            up = rest > half || (rest == half && (sticky || (kept & 1)));
        } else if (drop == 64) {
            up = m > (std::uint64_t(1) << 63) || (m == (std::uint64_t(1) << 63) && sticky);
        }  // further down the value is below half the least bit
        m = kept + (up ? 1 : 0);
        exp2 += drop;
    }
    value = std::ldexp(static_cast<double>(m), static_cast<int>(exp2));
    return p;
}

// value * 10^decimals lies exactly halfway between two integers: with
// value = M * 2^E (M odd) the product is M * 5^decimals * 2^(E + decimals),
// an odd number times 2^(E + decimals).
bool IsTie(double value, int decimals) {
    if (value == 0.0) return false;
    int e;
    double f = std::frexp(std::fabs(value), &e);
    std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(f, 53));
    std::int64_t exp2 = e - 53;
    while (!(m & 1)) {
        m >>= 1;
        ++exp2;
    }
    return exp2 + decimals == -1;
}

}  // namespace

bool ReadNumber(const char *&text, double &value) {
    const char *p = text;
    while (IsSpace(*p)) ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    double v;
    if (Word(p, "inf")) {
        p += Word(p, "infinity") ? 8 : 3;
        v = Infinity();
    } else if (Word(p, "nan")) {
        p += 3;
        if (*p == '(') {  // "nan(chars)": letters, digits and '_' up to a ')'
            const char *q = p + 1;
            while (IsDigit(*q) || (Lower(*q) >= 'a' && Lower(*q) <= 'z') || *q == '_') ++q;
            if (*q == ')') p = q + 1;
        }
        v = NaN();
    } else if (*p == '0' && Lower(p[1]) == 'x' && HexNumber(p + 2, v)) {
        p = HexNumber(p + 2, v);
    } else {
        char digits[kKeptDigits];
        std::size_t n = 0;
        bool sticky = false, point = false, any = false;
        std::int64_t exp10 = 0;
        for (;; ++p) {
            if (*p == '.' && !point) {
                point = true;
                continue;
            }
            if (!IsDigit(*p)) break;
            any = true;
            if (n == 0 && *p == '0') {  // a leading zero
                if (point) --exp10;
                continue;
            }
            if (n < kKeptDigits) {
                digits[n++] = *p;
                if (point) --exp10;
            } else {
                sticky |= *p != '0';
                if (!point) ++exp10;
            }
        }
        if (!any) return false;
        if (Lower(*p) == 'e') {
            const char *q = p + 1;
            bool negativeExp = *q == '-';
            if (*q == '+' || *q == '-') ++q;
            if (IsDigit(*q)) {
                std::int64_t e;
                p = ExponentDigits(q, e);
                exp10 += negativeExp ? -e : e;
            }
        }
        v = n == 0 ? 0.0 : DecimalValue(digits, n, sticky, exp10);
    }
    value = negative ? -v : v;
    text = p;
    return true;
}

bool ReadInteger(const char *&text, int &value) {
    const char *p = text;
    while (IsSpace(*p)) ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    if (!IsDigit(*p)) return false;
    std::int64_t v = 0;
    bool inRange = true;
    for (; IsDigit(*p); ++p) {
        v = v * 10 + (*p - '0');
        if (v > 2147483648LL) {
            inRange = false;
            v = 2147483648LL;
        }
    }
    if (negative) v = -v;
    text = p;
    if (!inRange || v > 2147483647LL) return false;
    value = static_cast<int>(v);
    return true;
}

bool WriteFixed(char *buffer, std::size_t size, double value, int decimals) {
    if (!std::isfinite(value) || decimals < 0 || decimals > 15) return false;
    // With at most 16 digits before the rounding and one past it, both C
    // libraries print the value's exact digits.
    if (std::fabs(value) >= kPowersOfTen[16 - decimals]) return false;
    if (!IsTie(value, decimals)) return FormatText(buffer, size, "%.*f", decimals, value);
    // Halfway between two texts: glibc takes the even one, msvcrt.dll the
    // one away from zero. Even here: the exact text one place longer ends
    // in the 5, which goes; an odd last digit is then rounded up.
    char text[40];
    if (!FormatText(text, sizeof text, "%.*f", decimals + 1, value)) return false;
    std::size_t len = std::strlen(text) - 1;
    if (len > 0 && text[len - 1] == '.') --len;
    text[len] = '\0';
    if ((text[len - 1] - '0') % 2 == 1) {
        std::size_t i = len;
        for (; i > 0; --i) {
            char &c = text[i - 1];
            if (c == '.') continue;
            if (c < '0' || c > '9') break;  // the sign: a carry out of every digit
            if (c != '9') {
                ++c;
                break;
            }
            c = '0';
        }
        if (i == 0 || text[i - 1] == '-') {  // 9.95 -> 10.0: a new first digit
            std::size_t at = i == 0 ? 0 : i;
            std::memmove(text + at + 1, text + at, len - at + 1);
            text[at] = '1';
        }
    }
    return FormatText(buffer, size, "%s", text);
}

bool WriteExact(char *buffer, std::size_t size, double value) {
    if (std::isnan(value)) return FormatText(buffer, size, "nan");
    if (std::isinf(value)) return FormatText(buffer, size, value < 0 ? "-inf" : "inf");
    char text[40];
    if (!FormatText(text, sizeof text, "%.17g", value)) return false;
    // The exponent with its leading zeros dropped down to two digits.
    if (char *e = std::strchr(text, 'e')) {
        char *digits = e + 2;  // past the sign, which both libraries write
        char *first = digits;
        while (*first == '0' && std::strlen(first) > 2) ++first;
        std::memmove(digits, first, std::strlen(first) + 1);
    }
    return FormatText(buffer, size, "%s", text);
}
