#include "frame/TextFormat.h"

#include <cstdarg>
#include <cstdio>

bool FormatText(char *buffer, std::size_t size, const char *format, ...) {
    if (size == 0) return false;
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    return FinishFormattedText(buffer, size, written);
}

bool FinishFormattedText(char *buffer, std::size_t size, int written) {
    if (size == 0) return false;
    if (written >= 0 && static_cast<std::size_t>(written) < size) return true;
    // Cut (both libraries) or an encoding error: whatever was written, the
    // last byte ends the text.
    buffer[size - 1] = '\0';
    return false;
}
