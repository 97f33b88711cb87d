// The pictures a run can leave besides its commands' files:
//   --timeline FILE.csv  the towers' values after every step (see
//                        tools/pictures/Timeline.h for the columns)
//   --plot FILE          the timeline plotted, PNG or SVG by the file's ending
//   --report FILE.html   one page: the summary, the plot, renders of the first
//                        main tower (with what hangs from it) at the start and
//                        at the end, its control dialog as it last stood open
#ifndef ZELMAR_HOSTSIM_PICTURE_OUTPUTS_H
#define ZELMAR_HOSTSIM_PICTURE_OUTPUTS_H

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace win32 {
struct Window;
}

namespace hostsim {

class Session;
struct Plan;

enum class PlotKind { None, Png, Svg };

// By the file's ending, in any letter case.
inline PlotKind PlotFileKind(const std::string &path) {
    auto ends = [&](const std::string &suffix) {
        if (path.size() < suffix.size()) return false;
        for (std::size_t i = 0; i < suffix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(path[path.size() - suffix.size() + i])) != suffix[i])
                return false;
        return true;
    };
    return ends(".png") ? PlotKind::Png : ends(".svg") ? PlotKind::Svg : PlotKind::None;
}

// The check of a command's trailing "--png FILE" at args[at] (none is fine).
std::optional<std::string> CheckPictureOption(const std::vector<std::string> &args, std::size_t at);
// The FILE of a checked "--png FILE" at args[at], or none.
inline std::vector<std::string> PictureOptionFile(const std::vector<std::string> &args, std::size_t at) {
    if (args.size() == at + 2) return {args[at + 1]};
    return {};
}

// Writes the picture of a dialog or editor page window as PNG (staged:
// written when the run succeeds).
void WriteDialogPicture(Session &session, win32::Window *window, const std::string &file);

// Starts what the plan asks for on the session (called once the scenario is
// loaded, before the first command); the files are written by Session::Finish.
void StartPictureOutputs(Session &session, const Plan &plan);

}  // namespace hostsim

#endif
