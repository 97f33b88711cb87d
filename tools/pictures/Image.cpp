#include "Image.h"

#include <cairo.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace pictures {

namespace {

struct SurfaceDeleter {
    void operator()(cairo_surface_t *s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// A cairo surface over a copy of the image (cairo wants its own stride).
Surface ToSurface(const Image &image) {
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) throw PictureError("cannot make a picture surface");
    cairo_surface_flush(s.get());
    unsigned char *data = cairo_image_surface_get_data(s.get());
    int stride = cairo_image_surface_get_stride(s.get());
    for (int y = 0; y < image.height; ++y)
        std::memcpy(data + static_cast<std::size_t>(y) * stride, &image.pixels[static_cast<std::size_t>(y) * image.width],
                    static_cast<std::size_t>(image.width) * 4);
    cairo_surface_mark_dirty(s.get());
    return s;
}

cairo_status_t Append(void *closure, const unsigned char *data, unsigned int length) {
    static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

namespace {

void PutBig32(std::string &out, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
    out.append(b, 4);
}

// A chunk: length, type, data, and the CRC of type and data.
void PutChunk(std::string &out, const char type[4], const unsigned char *data, std::size_t size) {
    PutBig32(out, static_cast<std::uint32_t>(size));
    const std::size_t at = out.size();
    out.append(type, 4);
    out.append(reinterpret_cast<const char *>(data), size);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef *>(out.data() + at), static_cast<uInt>(size + 4));
    PutBig32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

// 8-bit RGB, each row without a filter (filter type 0) and the whole
// deflated by zlib's fast deflate. A renderer's picture has long runs of one
// colour, which deflate takes as well from the plain rows as from filtered
// ones; trying each of the five filters on every row, as libpng's default
// does, costs more than the deflate itself and makes the file larger.
std::string EncodePng(const Image &image) {
    if (image.width <= 0 || image.height <= 0) throw PictureError("cannot encode an empty PNG picture");
    const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(image.width);
    std::vector<unsigned char> raw(rowBytes * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        unsigned char *row = &raw[rowBytes * static_cast<std::size_t>(y)];
        *row++ = 0;
        const Rgb *px = &image.pixels[static_cast<std::size_t>(y) * image.width];
        for (int x = 0; x < image.width; ++x) {
            *row++ = static_cast<unsigned char>(px[x] >> 16);
            *row++ = static_cast<unsigned char>(px[x] >> 8);
            *row++ = static_cast<unsigned char>(px[x]);
        }
    }
    // zlib's fast deflate (level 3: each match taken as found, no lazy
    // second look) tuned to search further (chains of 256) and to take
    // whole 258-byte matches: a render's runs of one colour are found as
    // well as by the lazy levels at a third of their time; the file is some
    // 25 % larger than level 6's and still smaller than libpng's default.
    z_stream z{};
    if (deflateInit2(&z, 3, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw PictureError("cannot encode a PNG picture");
    deflateTune(&z, 8, 16, 258, 256);
    std::vector<unsigned char> idat(deflateBound(&z, static_cast<uLong>(raw.size())));
    z.next_in = raw.data();
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = idat.data();
    z.avail_out = static_cast<uInt>(idat.size());
    const int done = deflate(&z, Z_FINISH);
    const std::size_t packed = z.total_out;
    deflateEnd(&z);
    if (done != Z_STREAM_END) throw PictureError("cannot encode a PNG picture");

    std::string out("\x89PNG\r\n\x1a\n", 8);
    unsigned char ihdr[13];
    const std::uint32_t dims[2] = {static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height)};
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 4; ++i) ihdr[4 * k + i] = static_cast<unsigned char>(dims[k] >> (24 - 8 * i));
    ihdr[8] = 8;   // bits per channel
    ihdr[9] = 2;   // RGB
    ihdr[10] = 0;  // deflate
    ihdr[11] = 0;  // the adaptive filter method (each row names its filter)
    ihdr[12] = 0;  // not interlaced
    PutChunk(out, "IHDR", ihdr, sizeof ihdr);
    PutChunk(out, "IDAT", idat.data(), packed);
    PutChunk(out, "IEND", nullptr, 0);
    return out;
}

void WritePng(const Image &image, const std::string &path) {
    const std::string bytes = EncodePng(image);
    std::FILE *f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    int err = errno;
    if (f && std::fclose(f) != 0 && ok) ok = false, err = errno;
    if (!ok) throw PictureError(path + ": cannot be written: " + std::strerror(err));
}

std::string EncodePngThroughCairo(const Image &image) {
    Surface s = ToSurface(image);
    std::string bytes;
    if (cairo_surface_write_to_png_stream(s.get(), Append, &bytes) != CAIRO_STATUS_SUCCESS)
        throw PictureError("cannot encode a PNG picture");
    return bytes;
}

Image FromSurface(cairo_surface_t *surface) {
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char *data = cairo_image_surface_get_data(surface);
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const std::uint32_t *>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < w; ++x) image.At(x, y) = row[x] | 0xFF000000u;
    }
    return image;
}

Image ReadPng(const std::string &path) {
    Surface s(cairo_image_surface_create_from_png(path.c_str()));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) throw PictureError("cannot read PNG '" + path + "'");
    return FromSurface(s.get());
}

std::string ValidUtf8(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        unsigned char c = s[i];
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = len > 0 && i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k) ok = (s[i + k] & 0xC0) == 0x80;
        if (ok && len > 1) {
            // No overlong forms, no surrogates, nothing past U+10FFFF.
            unsigned cp = c & (0xFF >> (len + 1));
            for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
            static const unsigned kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= kLeast[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        }
        if (ok) {
            out.append(text, i, len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

std::string DataUri(const std::string &mimeType, const std::string &bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out = "data:" + mimeType + ";base64,";
    out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace pictures
