// The towers' scenario lines through the modules: the input gives the body
// lines of a main tower's block and, after a NUL byte, those of its mobile
// tower's block, between the host's own lines of a pad.
#include "FuzzRoot.h"

namespace {

const char HEAD[] =
    "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 60754.9652777778\nEND_ENVIRONMENT\n\n"
    "BEGIN_FOCUS\n  Ship Pad1\nEND_FOCUS\n\nBEGIN_SHIPS\n";
const char PAD[] = "  STATUS Landed Earth\n  POS -80.6041000 28.6082000\n  HEADING 90.00\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string main, mobile;
    fuzz::Split(fuzz::Text(data, size), main, mobile);
    if (!main.empty() && main.back() != '\n') main += '\n';
    if (!mobile.empty() && mobile.back() != '\n') mobile += '\n';
    fuzz::RoundTrip(std::string(HEAD) + "Pad1:Zelmar\\ZelmarGRVKtower1\n" + PAD + main + "END\n" +
                    "Pad1_t2:Zelmar\\ZelmarGRVKtower2\n" + PAD + mobile + "END\nEND_SHIPS\n");
    return 0;
}
