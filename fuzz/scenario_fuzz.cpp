// A whole scenario file: read, stepped, written, read back and written again.
#include "FuzzRoot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::RoundTrip(fuzz::Text(data, size));
    return 0;
}
