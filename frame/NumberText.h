// Numbers in scenario text, read and written the same way on every C library.
//
// glibc's and msvcrt.dll's number scanning differ: msvcrt reads neither
// "inf" nor "nan" (it stops at the letter), nor hexadecimal ("0x1p3"), and
// its printf spells infinity "1.#INF" and gives exponents three digits. The
// modules read and write scenario numbers through these functions only.
#ifndef ZELMAR_NUMBERTEXT_H
#define ZELMAR_NUMBERTEXT_H

#include <cstddef>

// Reads one number as the C standard's strtod reads one (what glibc's scanf
// "%lf" takes): leading white space; an optional sign; then "inf",
// "infinity", "nan" or "nan(chars)" in any letter case, a hexadecimal number
// ("0x" digits, an optional point, an optional binary exponent "p" [sign]
// digits) or a decimal one (digits, an optional point, an optional exponent
// "e" [sign] digits, at least one digit before the exponent). A number too
// large for a double reads as infinity, one too small as zero, both with the
// sign read. On success stores the value, moves text past the number and
// answers true; otherwise leaves both alone and answers false.
bool ReadNumber(const char *&text, double &value);

// Reads one integer as scanf "%d" does: white space, an optional sign,
// decimal digits. A value outside int's range, which the C libraries turn
// into different numbers, is no integer: text moves past its digits and the
// answer is false.
bool ReadInteger(const char *&text, int &value);

// Writes value with decimals digits after the point, as glibc's printf
// "%.*f" does (a value halfway between two texts takes the even one, where
// msvcrt.dll rounds away from zero), when that text has at most 16 digits
// and fits size; otherwise answers false: the caller writes the value
// exactly instead. (Past 17 significant digits msvcrt.dll prints zeros.)
bool WriteFixed(char *buffer, std::size_t size, double value, int decimals);

// Writes value exactly, as printf "%.17g" does with a two-digit exponent at
// least ("1e+20", "1.5e-300"), or "inf", "-inf", "nan" (reading any of them
// back gives the value). At most 24 characters; false when size is smaller.
bool WriteExact(char *buffer, std::size_t size, double value);

#endif
