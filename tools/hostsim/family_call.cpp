/*
 * Turns the words of a family command, from CALL onward, into a FamilyCall. One table gives each
 * operation its name, argument letters and usage text, and the parser follows it: it finds the
 * row, compares the word count with the letters, converts each word by its letter into a list of
 * whole numbers or of reals, and last moves the lists into the fields the operation uses. Faults
 * come back as text beside an empty result.
 */
#include "family_call.h"

#include "registry.h"

#include <climits>
#include <cstdlib>

namespace hostsim {

namespace {

using Op = FamilyCall::Op;

struct OpInfo {
    Op op;
    const char *name;
    const char *params;  // one letter per argument: i int, u unsigned code, r real
    const char *usage;
};

// A row's letters must fit the switch in ParseFamilyCall, which indexes the converted lists
// unchecked. An operation with no case of its own goes to the default there, which reads ints[0]
// and so needs an i or u.
const OpInfo kOps[] = {
    {Op::Command, "Command", "i", "Command CODE"},
    {Op::CommandPairA, "CommandPairA", "ii", "CommandPairA A B"},
    {Op::CommandVector, "CommandVector", "irrr", "CommandVector CODE X Y Z"},
    {Op::CommandPairB, "CommandPairB", "ii", "CommandPairB A B"},
    {Op::CommandEx, "CommandEx", "iu", "CommandEx SMOOTH CODE"},
    {Op::CommandValue, "CommandValue", "ir", "CommandValue CODE VALUE"},
    {Op::QueryInt, "QueryInt", "i", "QueryInt CODE"},
    {Op::QueryReal, "QueryReal", "i", "QueryReal CODE"},
    {Op::QueryVector, "QueryVector", "i", "QueryVector CODE"},
    {Op::CloseControls, "CloseControls", "", "CloseControls"},
};

// strtod must use up the whole text: "1.5x" stops at the x and gives nothing. Empty text is turned
// away first, since strtod would stop at its terminator and 0 would pass as a number.
std::optional<double> AnyNumber(const std::string &text) {
    if (text.empty()) return std::nullopt;
    char *end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (*end != '\0') return std::nullopt;
    return v;
}

}  // namespace

const char *FamilyOpName(Op op) {
    for (const auto &info : kOps)
        if (info.op == op) return info.name;
    return "?";
}

std::optional<FamilyCall> ParseFamilyCall(const std::vector<std::string> &words, std::string *fault) {
    auto fail = [&](const std::string &what) -> std::optional<FamilyCall> {
        *fault = what;
        return std::nullopt;
    };
    if (words.empty()) return fail("missing CALL");
    const OpInfo *info = nullptr;
    for (const auto &candidate : kOps)
        if (words[0] == candidate.name) info = &candidate;
    if (!info) {
        std::string names;
        for (const auto &candidate : kOps) names += std::string(names.empty() ? "" : ", ") + candidate.name;
        return fail("unknown family operation '" + words[0] + "' (one of " + names + ")");
    }
    const std::string params = info->params;
    if (words.size() - 1 != params.size())
        return fail(std::string(info->name) + " takes " + std::to_string(params.size()) +
                    " argument" + (params.size() == 1 ? "" : "s") + " (usage: family NAME " + info->usage + ")");

    FamilyCall call;
    call.op = info->op;
    std::vector<long long> ints;
    std::vector<double> reals;
    for (size_t i = 0; i < params.size(); ++i) {
        const std::string &w = words[i + 1];
        if (params[i] == 'r') {
            auto v = AnyNumber(w);
            if (!v) return fail(std::string(info->name) + ": '" + w + "' is not a number");
            reals.push_back(*v);
        } else {
            auto v = ParseInteger(w);
            // Both ranges fit in long long, so the bounds are tested before anything is narrowed.
            // For u the lower bound stays INT_MIN: -1 passes here and the cast to unsigned makes
            // it 4294967295.
            long long lo = INT_MIN, hi = params[i] == 'u' ? (long long)UINT_MAX : (long long)INT_MAX;
            if (!v || *v < lo || *v > hi)
                return fail(std::string(info->name) + ": '" + w + "' is not a 32-bit whole number");
            ints.push_back(*v);
        }
    }
    // The two lists keep word order separately: CommandVector 5 1 2 3 leaves ints {5} and reals
    // {1, 2, 3}.
    switch (call.op) {
    case Op::CommandPairA:
    case Op::CommandPairB:
        call.a = static_cast<int>(ints[0]);
        call.b = static_cast<int>(ints[1]);
        break;
    case Op::CommandVector:
        call.a = static_cast<int>(ints[0]);
        for (int k = 0; k < 3; ++k) call.vector[k] = reals[k];
        break;
    case Op::CommandEx:
        call.a = static_cast<int>(ints[0]);
        call.code = static_cast<unsigned>(ints[1]);
        break;
    case Op::CommandValue:
        call.a = static_cast<int>(ints[0]);
        call.value = reals[0];
        break;
    case Op::CloseControls:
        break;
    default:
        call.a = static_cast<int>(ints[0]);
        break;
    }
    return call;
}

}  // namespace hostsim
