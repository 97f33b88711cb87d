// Readable names for the cases of parameterised suites (gtest allows only
// letters, digits and underscores): a description in CamelCase, "lower case
// keyword" -> "LowerCaseKeyword"; a number as "0_05", "Minus3".
#ifndef ZELMAR_TESTS_SUPPORT_CASENAME_H
#define ZELMAR_TESTS_SUPPORT_CASENAME_H

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

namespace testsupport {

inline std::string CaseName(const std::string &text) {
    std::string out;
    bool upper = true;
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (std::isalnum(c)) {
            out += upper ? static_cast<char>(std::toupper(c)) : ch;
            upper = false;
        } else {
            upper = true;
        }
    }
    return out.empty() ? "Unnamed" : out;
}

inline std::string NumberName(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", x < 0 ? -x : x);
    std::string out = x < 0 ? "Minus" : "";
    for (const char *p = text; *p; ++p) out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return out;
}

// The generator for a case type with a `what` description.
struct ByWhat {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &info) const {
        return CaseName(info.param.what);
    }
};

}  // namespace testsupport

#endif
