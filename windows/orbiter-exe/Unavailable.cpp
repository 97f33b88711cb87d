// hostsim's picture outputs in the Orbiter.exe build: the pictures are drawn
// with cairo from the stand-in's windows, which this build does not have.
#include "picture_outputs.h"
#include "options.h"
#include "session.h"

#include "Host.h"

namespace hostsim {

std::optional<std::string> CheckPictureOption(const std::vector<std::string> &args, std::size_t at) {
    if (args.size() <= at) return std::nullopt;
    return std::string("--png: pictures are not in the Windows build of hostsim");
}

void WriteDialogPicture(Session &, win32::Window *, const std::string &) {
    throw Error("pictures are not in the Windows build of hostsim");
}

void StartPictureOutputs(Session &, const Plan &plan) {
    if (!plan.report.empty() || !plan.plots.empty() || !plan.timeline.empty())
        throw Error("--timeline, --plot and --report are not in the Windows build of hostsim");
}

}  // namespace hostsim
