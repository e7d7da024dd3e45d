/*
 * Writes a grey picture to a file as an RGB PNG through libpng. writePng checks the picture,
 * builds the colour buffer and row pointers, opens the file, encodes, and flushes at the end to
 * catch late write errors.
 */
#include "png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// unique_ptr does not call its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser
{
    void operator()(std::FILE *file) const { std::fclose(file); }
};

} // namespace

bool writePng(const std::string &path, const GreyImage &picture, std::string &error)
{
    const int width = picture.width;
    const int height = picture.height;
    // The size must match exactly, as the row pointers below rely on it. The cast makes the
    // product a size_t, so it cannot overflow int.
    if (width <= 0 || height <= 0 || picture.pixels.size() != static_cast<size_t>(width) * height) {
        error = "no picture to write";
        return false;
    }

    // Each level as red, green and blue alike.
    std::vector<png_byte> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = picture.pixels[i];
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    // The rows point into rgb, which must not be resized before png_write_image has run.
    for (int row = 0; row < height; ++row)
        rows[row] = &rgb[static_cast<size_t>(row) * width * 3];

    // Opened only after the check above, because "wb" empties an existing file.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "libpng cannot start";
        return false;
    }
    // libpng reports its failures by longjmp; nothing with a destructor is created below this point.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "cannot write " + path + " (libpng failed)";
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);

    // stdio buffers its output, so a full disk may show only at this flush; FileCloser drops
    // fclose's result.
    if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
