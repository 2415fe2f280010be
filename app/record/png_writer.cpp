/*
 * Encodes and decodes 24-bit RGB pictures as PNG through libpng. writePng encodes into an open
 * stdio file, catching libpng errors with setjmp and a handler that records the message before
 * jumping back. writePngFile wraps it with a ".partial" name that is renamed into place, and
 * readPng decodes any PNG to packed RGB with libpng's simplified API.
 */
#include "app/record/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/files.h"

namespace app {

namespace {

// libpng reports errors by longjmp; the message is kept here first.
struct PngErrorState {
    std::string message;
};

// Stores libpng's text, then jumps back to the setjmp in writePng instead of returning, as libpng
// requires of an error handler.
void onPngError(png_structp png, png_const_charp message) {
    if (auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png))) state->message = message;
    png_longjmp(png, 1);
}

// Warnings are dropped instead of being printed by libpng's default handler.
void onPngWarning(png_structp, png_const_charp) {}

}  // namespace

bool writePng(std::FILE* file, const std::uint8_t* rgb, int width, int height, int level, std::string& error) {
    PngErrorState state;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onPngError, onPngWarning);
    if (!png) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return false;
    }
    // Nothing with a destructor lives between here and the calls that may jump back.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = state.message.empty() ? "cannot encode the picture" : state.message;
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, level);
    // At levels up to 2, only the SUB filter is used, which skips the per-row filter search when
    // speed is asked for.
    if (level <= 2) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushing brings out write errors still held in stdio's buffer; the file stays open for the
    // caller to close.
    if (std::fflush(file) != 0 || std::ferror(file)) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool writePngFile(const std::filesystem::path& path, const std::uint8_t* rgb, int width, int height, int level,
                  std::string& error) {
    std::filesystem::path temp = path;
    // "a.png" is written as "a.png.partial" and renamed only after a successful close, so a failed
    // write never leaves a truncated a.png.
    temp += ".partial";
    std::FILE* file = platform::openFile(temp, "wb");
    if (!file) {
        error = temp.string() + ": " + std::strerror(errno);
        return false;
    }
    std::string cause;
    bool ok = writePng(file, rgb, width, height, level, cause);
    if (std::fclose(file) != 0 && ok) ok = false, cause = std::strerror(errno);
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(temp, path, ec);
        if (ec) ok = false, cause = ec.message();
    }
    if (!ok) {
        std::filesystem::remove(temp, ec);
        error = path.string() + ": " + cause;
    }
    return ok;
}

bool readPng(const std::filesystem::path& path, RgbImage& image, std::string& error) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    // The simplified API needs the struct zeroed and its version set before the first call.
    img.version = PNG_IMAGE_VERSION;
    std::FILE* file = platform::openFile(path, "rb");
    if (!file) {
        error = path.string() + ": " + std::strerror(errno);
        return false;
    }
    const bool begun = png_image_begin_read_from_stdio(&img, file) != 0;
    if (!begun) {
        std::fclose(file);
        error = path.string() + ": " + img.message;
        return false;
    }
    // Set after the header is read, so libpng converts any source type to 8-bit RGB;
    // PNG_IMAGE_SIZE then gives width x height x 3 bytes, and row stride 0 means packed rows.
    img.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(img.width);
    image.height = static_cast<int>(img.height);
    image.rgb.assign(PNG_IMAGE_SIZE(img), 0);
    const bool read = png_image_finish_read(&img, nullptr, image.rgb.data(), 0, nullptr) != 0;
    std::fclose(file);
    if (!read) {
        error = path.string() + ": " + img.message;
        png_image_free(&img);
        return false;
    }
    return true;
}

}  // namespace app
