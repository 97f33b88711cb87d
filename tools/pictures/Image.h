// Pictures as the tools make them: an opaque RGB raster, and PNG files written
// with zlib and read through cairo.
#ifndef ZELMAR_PICTURES_IMAGE_H
#define ZELMAR_PICTURES_IMAGE_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace pictures {

// A file that cannot be written or read, a picture that cannot be made.
struct PictureError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// 0xRRGGBB, alpha always full (cairo's ARGB32 layout on this machine's byte order).
using Rgb = std::uint32_t;

inline Rgb MakeRgb(double r, double g, double b) {
    auto c = [](double v) {
        v = !(v > 0) ? 0 : v > 1 ? 1 : v;  // NaN is 0: converting it would be undefined
        return static_cast<std::uint32_t>(v * 255.0 + 0.5);
    };
    return 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
}

struct Image {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;  // row by row, top row first

    Image() = default;
    Image(int w, int h, Rgb fill = 0xFF000000u)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    Rgb &At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The text as valid UTF-8: each byte that does not belong to a well-formed
// sequence (the simulator's files are in the ANSI code page: a vessel named
// "Pad\xe9") becomes U+FFFD, as the trace and the JSON listings show it.
// Everything the pictures hand to cairo or write into a page goes through it.
std::string ValidUtf8(const std::string &text);

// PNG files. Throw PictureError naming the file.
void WritePng(const Image &image, const std::string &path);
Image ReadPng(const std::string &path);
// The PNG file's bytes (for a page that embeds the picture): 8-bit RGB,
// rows unfiltered, deflated by zlib's fast deflate searching far.
std::string EncodePng(const Image &image);
// The same picture as cairo encodes it (libpng trying every filter on every
// row): what EncodePng is measured against.
std::string EncodePngThroughCairo(const Image &image);
// A cairo image surface (ARGB32 or RGB24) copied into an Image.
Image FromSurface(cairo_surface_t *surface);

// "data:image/png;base64,..." for an HTML page.
std::string DataUri(const std::string &mimeType, const std::string &bytes);

}  // namespace pictures

#endif
