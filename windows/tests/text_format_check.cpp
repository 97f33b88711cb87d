// FormatText on msvcrt.dll (run under Wine by CTest): the cases of
// tests/portability/TextFormatTest.cpp, on the C library whose snprintf
// leaves a cut text unterminated.
#include "frame/TextFormat.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

namespace {

int Run() {
    struct Case {
        size_t size;
        double value;
        const char *text;
        bool fits;
    } cases[] = {{5, 6.0, "6.0", true}, {5, 99.5, "99.5", true}, {5, 100.0, "100.", false},
                 {5, -10.0, "-10.", false}, {5, 1e300, "1000", false}, {1, 6.0, "", false}};
    int failures = 0;
    for (const Case &c : cases) {
        char buffer[16];
        memset(buffer, '#', sizeof buffer);
        bool fits = FormatText(buffer, c.size, "%3.1f", c.value);
        bool guard = true;
        for (size_t i = c.size; i < sizeof buffer; ++i) guard = guard && buffer[i] == '#';
        bool ok = fits == c.fits && guard && memchr(buffer, '\0', c.size) && !strcmp(buffer, c.text);
        printf("%s %g in %u bytes: \"%.*s\"\n", ok ? "ok" : "FAIL", c.value, unsigned(c.size), int(c.size), buffer);
        failures += !ok;
    }
    // What the plain call does here, for the record.
    char raw[8];
    memset(raw, '#', sizeof raw);
    int n = snprintf(raw, 5, "%3.1f", 100.0);
    printf("plain snprintf of 100.0 in 5 bytes returns %d, %s\n", n,
           memchr(raw, '\0', 5) ? "terminated" : "unterminated");
    return failures;
}

}  // namespace

extern "C" void CheckEntry() {
    int failures = Run();
    fflush(0);
    ExitProcess(failures ? 1 : 0);
}
