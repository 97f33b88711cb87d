// Plots of a timeline (Timeline.h), drawn with cairo: one panel for the
// mobile towers on the rails (position and target in metres, speed in metres
// per second on the right-hand axis), one for the platforms (0 closed .. 1
// open), one for the Sun's elevation and the floodlights; the events of
// FindEvents marked across the panels and labelled in their own.
#ifndef ZELMAR_PICTURES_PLOT_H
#define ZELMAR_PICTURES_PLOT_H

#include "Image.h"
#include "Timeline.h"

#include <string>
#include <vector>

namespace pictures {

struct PlotOptions {
    int width = 1200, height = 900;  // pixels (PNG) or points (SVG)
    std::string title;               // default: none
};

// Where the plot puts its words, in pixels from the picture's top left.
struct PlotBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::string text;
};
struct PlotLayout {
    struct Panel {
        PlotBox frame;                     // the plotting area
        PlotBox title;
        std::vector<PlotBox> legend;       // one per series: its line sample and text
        std::vector<PlotBox> eventLabels;  // the labels drawn (the text runs down)
    };
    std::vector<Panel> panels;
};
// The layout PlotImage draws with these options.
PlotLayout LayoutOfPlot(const Timeline &timeline, const PlotOptions &options = {});

// A PNG file, or an SVG file when svg is set. Throws PictureError.
void WritePlot(const Timeline &timeline, const std::string &path, bool svg, const PlotOptions &options = {});
Image PlotImage(const Timeline &timeline, const PlotOptions &options = {});

}  // namespace pictures

#endif
