// Class and configuration files: the input is the class file of a vessel
// class "Fuzz" and, after a NUL byte, the family's project file; a scenario
// with a vessel of that class beside a pad's towers then makes the round trip.
#include "FuzzRoot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string classFile, projectFile;
    fuzz::Split(fuzz::Text(data, size), classFile, projectFile);
    fuzz::WriteFile("Config/Fuzz.cfg", classFile);
    fuzz::WriteFile("Config/Vessels/Zelmar/ZELMAR project.cfg", projectFile);
    fuzz::RoundTrip(
        "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 60754.7083333333\nEND_ENVIRONMENT\n\nBEGIN_SHIPS\n"
        "F1:Fuzz\n  STATUS Landed Earth\n  POS -80.6000000 28.6000000\n  HEADING 10.00\nEND\n"
        "Pad1:Zelmar\\ZelmarGRVKtower1\n  STATUS Landed Earth\n  POS -80.6041000 28.6082000\n  HEADING 90.00\nEND\n"
        "END_SHIPS\n");
    return 0;
}
