// The arguments of `family NAME CALL ARGS...`: which of the ten family
// operations to call and with what.
//
//   Command CODE                 CommandPairA A B           CommandVector CODE X Y Z
//   CommandPairB A B             CommandEx SMOOTH CODE      CommandValue CODE VALUE
//   QueryInt CODE                QueryReal CODE             QueryVector CODE
//   CloseControls
//
// Whole numbers are 32-bit; CommandEx's CODE also takes 0 to 4294967295 (it is
// unsigned; a negative one is passed as its unsigned value, as a C caller's
// conversion would). X, Y, Z and VALUE are decimal numbers; "nan" and "inf"
// are accepted there, so that a vessel's handling of them can be tried.
#ifndef ZELMAR_HOSTSIM_FAMILY_CALL_H
#define ZELMAR_HOSTSIM_FAMILY_CALL_H

#include <optional>
#include <string>
#include <vector>

namespace hostsim {

struct FamilyCall {
    enum class Op {
        Command, CommandPairA, CommandVector, CommandPairB, CommandEx,
        CommandValue, QueryInt, QueryReal, QueryVector, CloseControls,
    };
    Op op = Op::Command;
    int a = 0;           // the code, SMOOTH, or A
    int b = 0;           // B
    unsigned code = 0;   // CommandEx's CODE
    double value = 0.0;  // CommandValue's VALUE
    double vector[3] = {0.0, 0.0, 0.0};

    bool IsQuery() const { return op == Op::QueryInt || op == Op::QueryReal || op == Op::QueryVector; }
};

const char *FamilyOpName(FamilyCall::Op op);

// words: CALL then its arguments. On a fault, returns nothing and sets *fault.
std::optional<FamilyCall> ParseFamilyCall(const std::vector<std::string> &words, std::string *fault);

}  // namespace hostsim

#endif
