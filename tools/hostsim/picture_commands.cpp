// Pictures of the run: renders of a vessel with everything attached to it,
// plots of timelines, dialogs as pictures, and the run's outputs --timeline,
// --plot and --report (picture_outputs.h).
#include "options.h"
#include "picture_outputs.h"
#include "registry.h"
#include "session.h"
#include "words.h"

#include "DialogPicture.h"
#include "Plot.h"
#include "Render.h"
#include "Report.h"
#include "Timeline.h"

#include "trace/trace.h"
#include "ui/HostUi.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>

namespace hostsim {

namespace {

// The scene is gathered from the host on each call, so the picture shows the vessel as it stands
// at that moment. The render command and the report's start and end figures share this path.
pictures::Rendering RenderVessel(Session &s, const std::string &vessel, const pictures::View &view,
                                 const pictures::RenderOptions &options) {
    pictures::Scene scene = pictures::GatherScene(s.host(), vessel);
    return pictures::Render(scene, view, options);
}

// Returns the message for the first fault, or nothing when the words are good. NAME and FILE are
// args[0] and args[1]; the optional words begin at index 2. One loop settles whether each word can
// be read at all, a second settles order and number. RenderCommand relies on both having passed.
std::optional<std::string> CheckRender(const std::vector<std::string> &args) {
    if (auto fault = CheckOutputPath(args[1])) return fault;
    for (std::size_t i = 2; i < args.size(); ++i) {
        bool view = pictures::View::Parse(args[i]).has_value();
        bool size = pictures::ParseSize(args[i]).has_value();
        // Receives the parsed value and is dropped; here only the success of the parse counts.
        pictures::RenderOptions scratch;
        // An equals sign decides which message the user sees: a word with one was meant as an
        // option, a word without one as a view or a size.
        if (!view && !size && args[i].find('=') != std::string::npos && !pictures::ParseRenderOption(args[i], scratch))
            return "'" + args[i] + "' is not an option exposure=E (0.1 to 10), rocket=H (1 to 200 m) or label=TEXT";
        if (!view && !size && args[i].find('=') == std::string::npos)
            return "'" + args[i] + "' is neither a view (side, front, top, iso, X,Y,Z:DX,DY,DZ) nor a size WxH";
    }
    int views = 0, sizes = 0;
    // Option words parse as neither view nor size and are passed over, so they may stand anywhere:
    // "top exposure=2 800x600" passes, while "800x600 top" is refused for its order.
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (pictures::View::Parse(args[i])) {
            if (sizes) return std::string("the view comes before the size (usage: render NAME FILE [VIEW] [WxH])");
            ++views;
        } else if (pictures::ParseSize(args[i])) {
            ++sizes;
        }
    }
    if (views > 1 || sizes > 1) return std::string("one view and one size at most (usage: render NAME FILE [VIEW] [WxH])");
    return std::nullopt;
}

// Tries each word as view, size and option in the same order as CheckRender, so both read a word
// alike. What is not given keeps the default of View or RenderOptions.
void RenderCommand(Session &s, const Invocation &c) {
    s.Vessel(c.Arg(0));
    pictures::View view;
    pictures::RenderOptions options;
    for (std::size_t i = 2; i < c.args.size(); ++i) {
        if (auto v = pictures::View::Parse(c.Arg(i))) view = *v;
        else if (auto size = pictures::ParseSize(c.Arg(i))) options.width = size->first, options.height = size->second;
        else pictures::ParseRenderOption(c.Arg(i), options);
    }
    // Drawn when the command runs, not when the run ends. The lambda refers to this local image,
    // so it must be called before WriteOutput returns.
    pictures::Image image = RenderVessel(s, c.Arg(0), view, options).image;
    s.WriteOutput(c.Arg(1), [&image](const std::string &temp) { pictures::WritePng(image, temp); });
}

// Serves both the plot command and --plot. Anything that is not SVG is written as PNG, so the
// ending must have been checked before. The ending's letter case does not matter: "RUN.SVG" gives
// SVG.
void WritePlotFile(Session &s, const pictures::Timeline &timeline, const std::string &file) {
    const bool svg = PlotFileKind(file) == PlotKind::Svg;
    s.WriteOutput(file, [&timeline, svg](const std::string &temp) { pictures::WritePlot(timeline, temp, svg); });
}

// The ending is judged before the path. The CSV itself is not looked at here; it is read when the
// command runs.
std::optional<std::string> CheckPlot(const std::vector<std::string> &args) {
    if (PlotFileKind(args[1]) == PlotKind::None) return "'" + args[1] + "' ends neither in .png nor in .svg";
    return CheckOutputPath(args[1]);
}

// The first main tower, else the first vessel: what the report shows.
std::string ReportVessel(Host &host) {
    // Lives until the function returns, covering all the queries below. The parameter is also
    // called host, but a name before :: is looked up only among namespaces and types.
    host::trace::Pause untraced;
    std::vector<std::string> names = host.VesselNames();
    for (const auto &name : names)
        if (pictures::ClassName(host.Describe(name).value("class", std::string())) == "ZelmarGRVKtower1")
            return name;
    // An empty name means there is no vessel to show; the callers then leave out the renders and
    // the dialog.
    return names.empty() ? std::string() : names.front();
}

// What the run's picture outputs keep between the start and Finish().
struct RunPictures {
    std::unique_ptr<pictures::TimelineRecorder> recorder;
    // Kept as a name, not a pointer, because the vessel can be deleted during the run. Empty when
    // no report is wanted or the scenario has no vessel.
    std::string vessel;
    pictures::ReportFigure start;
    // Unset until the dialog is first seen open; closing the dialog does not clear it.
    std::optional<pictures::DialogLayout> dialogLayout;
    // The simulation time of dialogLayout, meaningful only when that is set.
    double dialogTime = 0.0;
};

// The size of the vessel renders. The report's plot shares the width but sets its own height.
constexpr int kReportWidth = 1000, kReportHeight = 640;

// The vessel must exist when this is called. The PNG is encoded in memory and travels inside the
// figure, so no picture file is made beside the page.
pictures::ReportFigure RenderFigure(Session &s, RunPictures &r, const std::string &id, const std::string &heading) {
    pictures::RenderOptions options;
    options.width = kReportWidth;
    options.height = kReportHeight;
    pictures::ReportFigure f;
    f.id = id;
    f.heading = heading;
    // Built whole: a long vessel name is not cut (nor a character of it split).
    f.caption = r.vessel + " and what hangs from it at t = " + Rounded(s.host().SimTime(), 2) +
                " s, seen from above front right.";
    // The default View must stay the one the caption describes in words, "from above front right".
    f.png = pictures::EncodePng(RenderVessel(s, r.vessel, pictures::View(), options).image);
    f.width = options.width;
    f.height = options.height;
    return f;
}

// Notes the control dialog's layout when it is open: the report shows it as
// it last stood open (a layout is a few dozen controls, cheap to keep).
void NoteDialog(Session &s, RunPictures &r) {
    win32::Window *w = r.vessel.empty() ? nullptr : hostui::DialogOf(r.vessel);
    // Leaving the old layout and time untouched is what keeps the dialog as it last stood open.
    if (!w) return;
    r.dialogLayout = pictures::LayoutOf(w);
    r.dialogTime = s.host().SimTime();
}

// The caller must have checked that dialogLayout is set. Drawing waits until here, so a step costs
// only a layout and not a picture.
pictures::ReportFigure DialogFigure(const RunPictures &r) {
    pictures::Image image = pictures::DrawDialog(*r.dialogLayout);
    pictures::ReportFigure f;
    f.id = "dialog";
    f.heading = "Control dialog";
    f.caption = r.vessel + "'s control dialog as it last stood open, at t = " + Rounded(r.dialogTime, 2) + " s.";
    f.png = pictures::EncodePng(image);
    f.width = image.width;
    f.height = image.height;
    return f;
}

// Binary mode keeps line ends as they are in the text on every platform.
void WriteText(const std::string &path, const std::string &text) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Saved at once, since fclose may change errno.
    int err = errno;
    // Buffered data may reach the disk only at fclose, so a full disk can show up here. The file
    // is closed even after a failed write, but then the first error is the one reported.
    if (f && std::fclose(f) != 0 && ok) ok = false, err = errno;
    if (!ok) throw RunError(path + ": cannot be written: " + std::strerror(err));
}

// Each entry pairs a command with its check, which is why the run functions do not test their
// arguments again. The function at the end of an entry names the file the command writes, args[1]
// in both.
const Registration kCommands[] = {
    Registration{{"render",
                  {Param::Word("NAME"), Param::Word("FILE"), Param::Words("[VIEW] [WxH] [OPTION=VALUE]")},
                  "Draws the vessel and every vessel attached below it as PNG (written when\n"
                  "the run succeeds): meshes posed by their animations, lit by the Sun (a\n"
                  "fixed light at night), on the ground; floodlights as marks, lit ones\n"
                  "with their beams. VIEW: side, front, top, iso (default) or a camera\n"
                  "X,Y,Z:DX,DY,DZ in the vessel's frame; size default 1200x800. Options:\n"
                  "exposure=E brightens what is lit E times (0.1 to 10), rocket=H stands a\n"
                  "rocket-sized marker H m tall at the launch point (x = z = 0),\n"
                  "label=TEXT writes a caption (underscores become blanks).",
                  RenderCommand, CheckRender, "",
                  [](const std::vector<std::string> &a) { return std::vector<std::string>{a[1]}; }}},
    Registration{{"plot", {Param::Word("CSV"), Param::Word("FILE")},
                  "Plots a timeline CSV (as --timeline writes it) into FILE, PNG or SVG\n"
                  "by its ending (written when the run succeeds).",
                  [](Session &s, const Invocation &c) {
                      pictures::Timeline t;
                      // Only reading is inside the try: a reader's fault becomes a RunError with
                      // the same text, while faults from plotting pass through unchanged.
                      try {
                          t = pictures::ReadCsvFile(c.Arg(0));
                      } catch (const std::runtime_error &e) {
                          throw RunError(e.what());
                      }
                      WritePlotFile(s, t, c.Arg(1));
                  },
                  CheckPlot, "", [](const std::vector<std::string> &a) { return std::vector<std::string>{a[1]}; }}},
};

}  // namespace

// The layout is taken and drawn at the call, so what happens to the window afterwards does not
// change the picture.
void WriteDialogPicture(Session &s, win32::Window *window, const std::string &file) {
    pictures::Image image = pictures::DrawDialog(pictures::LayoutOf(window));
    s.WriteOutput(file, [&image](const std::string &temp) { pictures::WritePng(image, temp); });
}

// With at = 1, one argument passes, "X --png a.png" passes with its path checked, and "X --png"
// alone is told that a FILE is needed.
std::optional<std::string> CheckPictureOption(const std::vector<std::string> &args, std::size_t at) {
    if (args.size() <= at) return std::nullopt;
    if (args[at] != "--png") return "expected --png FILE, got '" + args[at] + "'";
    if (args.size() != at + 2) return std::string("--png needs one FILE");
    return CheckOutputPath(args[at + 1]);
}

void StartPictureOutputs(Session &s, const Plan &plan) {
    if (plan.timeline.empty() && plan.plots.empty() && plan.report.empty()) return;
    // Shared by the two callbacks below, which run after this function has returned.
    auto r = std::make_shared<RunPictures>();
    r->recorder = std::make_unique<pictures::TimelineRecorder>(s.host());
    if (!plan.report.empty()) {
        r->vessel = ReportVessel(s.host());
        // Rendered now, because the first step or command may already change the scene.
        if (!r->vessel.empty()) r->start = RenderFigure(s, *r, "render-start", "The pad at the start");
        // Catches a dialog that is open before the first step.
        NoteDialog(s, *r);
    }
    s.AfterEachStep([&s, r] {
        r->recorder->Sample();
        NoteDialog(s, *r);
    });
    // The plan is copied because the caller's may be gone by then; the session is held by
    // reference and must outlive its callbacks.
    s.AtFinish([&s, r, plan] {
        const pictures::Timeline &timeline = r->recorder->Data();
        if (!plan.timeline.empty()) {
            s.WriteOutput(plan.timeline, [&timeline](const std::string &temp) {
                // The CSV is built in memory first, so that WriteText can report a failed write
                // with its reason.
                std::ostringstream csv;
                pictures::WriteCsv(timeline, csv);
                WriteText(temp, csv.str());
            });
        }
        for (const auto &plot : plan.plots) WritePlotFile(s, timeline, plot);
        if (plan.report.empty()) return;
        // Staged before the summary is taken, which lists it among the written.
        s.StageOutput(plan.report);
        pictures::Report report;
        report.title = "Run of " + std::filesystem::path(plan.scenarioPath).filename().string();
        report.scenario = plan.scenarioPath;
        report.summary = s.Summary(true);
        pictures::PlotOptions po;
        po.width = kReportWidth;
        po.height = 760;
        po.title = "Timeline of " + std::filesystem::path(plan.scenarioPath).filename().string();
        pictures::Image plotImage = pictures::PlotImage(timeline, po);
        report.figures.push_back({"timeline", "Timeline",
                                  "The towers' values after every step, with the moments the run reached.",
                                  pictures::EncodePng(plotImage), plotImage.width, plotImage.height});
        if (!r->vessel.empty()) {
            report.figures.push_back(r->start);
            // The vessel may be gone (a delete command, a module deleting it):
            // the page then says so instead of failing the run.
            if (s.host().FindVessel(r->vessel)) {
                report.figures.push_back(RenderFigure(s, *r, "render-end", "The pad at the end"));
            } else {
                // Carries only a heading and a caption, with no picture data.
                pictures::ReportFigure gone;
                gone.id = "render-end";
                gone.heading = "The pad at the end";
                gone.caption = r->vessel + " is no longer there at t = " + Rounded(s.host().SimTime(), 2) +
                               " s: it was deleted during the run.";
                report.figures.push_back(gone);
            }
        }
        // Commands after the last step may have opened or changed the dialog, so it is noted once
        // more before its figure is drawn.
        NoteDialog(s, *r);
        if (r->dialogLayout) report.figures.push_back(DialogFigure(*r));
        s.WriteOutput(plan.report, [&report](const std::string &temp) { WriteText(temp, pictures::ReportPage(report)); });
    });
}

}  // namespace hostsim
