// The report page of a run: one self-contained HTML file (pictures embedded
// as data: URIs), readable without scripts.
#ifndef ZELMAR_PICTURES_REPORT_H
#define ZELMAR_PICTURES_REPORT_H

#include <string>
#include <vector>

namespace pictures {

struct ReportFigure {
    std::string id;       // the <img> element's id
    std::string heading;
    std::string caption;
    std::string png;      // the PNG file's bytes; empty: no picture, the caption says why
    int width = 0, height = 0;
};

struct Report {
    std::string title;
    std::string scenario;
    std::string summary;  // preformatted text
    std::vector<ReportFigure> figures;
};

std::string ReportPage(const Report &report);
// Text made safe for HTML (and valid UTF-8, see ValidUtf8).
std::string Escape(const std::string &text);

}  // namespace pictures

#endif
