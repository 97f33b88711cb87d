// Formatting into a fixed buffer, the same on every C library.
#ifndef ZELMAR_TEXTFORMAT_H
#define ZELMAR_TEXTFORMAT_H

#include <cstddef>

// As snprintf, but a text too long for the buffer is cut to size - 1
// characters and always terminated, and the answer is whether the whole text
// fitted. (msvcrt.dll's snprintf, which is _snprintf, leaves a cut text
// unterminated and returns -1, or the size when the text fills the buffer
// exactly, where glibc terminates and returns the full length.) size 0
// writes nothing and answers false.
bool FormatText(char *buffer, std::size_t size, const char *format, ...)
#if defined(__GNUC__) || defined(__clang__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// FormatText's last step: given what vsnprintf returned for buffer and size,
// terminates a cut text and answers whether the text fitted.
bool FinishFormattedText(char *buffer, std::size_t size, int written);

#endif
