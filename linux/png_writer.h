#ifndef ORRERY_LINUX_PNG_WRITER_H
#define ORRERY_LINUX_PNG_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

// Writes an 8-bit RGB PNG from an OpenGL read-back: width x height RGBA pixels, bottom row first,
// as glReadPixels gives them. Rows are flipped so the file's first row is the picture's top, and
// alpha is dropped: the saver's picture is opaque. False, with error set, when writing fails.
bool writePngFromGl(const std::string &path, int width, int height, const std::vector<std::uint8_t> &rgbaBottomUp,
                    std::string &error);

#endif
