/*
 * Builds a run's report as one HTML string, from the title down through the summary to the figures
 * in their stored order. ReportPage passes each text field through Escape before joining it to the
 * markup, while picture bytes go through DataUri, so the page needs no other file beside it.
 */
#include "Report.h"

#include "Image.h"

namespace pictures {

// Works in one pass over the characters, so the ampersand of an entity just written is never
// escaped again: a<b&c becomes a&lt;b&amp;c. Single quotes pass unchanged, which is why attributes
// built from the result must use double quotes.
std::string Escape(const std::string &text) {
    std::string out;
    // The page says it is UTF-8: names from the ANSI code page are made so.
    for (char c : ValidUtf8(text)) switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    return out;
}

std::string ReportPage(const Report &r) {
    std::string page;
    page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    page += "<title>" + Escape(r.title) + "</title>\n";
    page += "<style>\n"
            "body { font-family: sans-serif; margin: 2em auto; max-width: 1240px; color: #222; }\n"
            "h1 { font-size: 1.5em; } h2 { font-size: 1.15em; margin-top: 1.6em; }\n"
            "pre { background: #f4f4f0; padding: 0.8em; overflow-x: auto; font-size: 0.9em; }\n"
            "figure { margin: 0 0 1.2em 0; } figcaption { color: #555; font-size: 0.9em; }\n"
            "img { max-width: 100%; height: auto; border: 1px solid #ccc; }\n"
            "</style>\n</head>\n<body>\n";
    page += "<h1>" + Escape(r.title) + "</h1>\n";
    if (!r.scenario.empty()) page += "<p>Scenario <code>" + Escape(r.scenario) + "</code></p>\n";
    page += "<h2>Summary</h2>\n<pre id=\"summary\">" + Escape(r.summary) + "</pre>\n";
    for (const ReportFigure &f : r.figures) {
        page += "<h2>" + Escape(f.heading) + "</h2>\n<figure>\n";
        // Either branch writes the figure's id, so a lookup by id finds an element with or without
        // a picture.
        if (f.png.empty()) {
            // Nothing to show (what it would show is gone): the caption says why.
            page += "<p id=\"" + Escape(f.id) + "\">(no picture)</p>\n";
        } else {
            page += "<img id=\"" + Escape(f.id) + "\" alt=\"" + Escape(f.heading) + "\"";
            // A size left at its default of 0 is omitted, as written out it would ask for an empty
            // image.
            if (f.width > 0 && f.height > 0)
                page += " width=\"" + std::to_string(f.width) + "\" height=\"" + std::to_string(f.height) + "\"";
            page += " src=\"" + DataUri("image/png", f.png) + "\">\n";
        }
        if (!f.caption.empty()) page += "<figcaption>" + Escape(f.caption) + "</figcaption>\n";
        page += "</figure>\n";
    }
    page += "</body>\n</html>\n";
    return page;
}

}  // namespace pictures
