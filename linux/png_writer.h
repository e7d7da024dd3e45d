#ifndef ORRERY_LINUX_PNG_WRITER_H
#define ORRERY_LINUX_PNG_WRITER_H

#include "grey_image.h"

#include <string>

// Writes the picture as an 8-bit RGB PNG, top row first. False, with error set, when writing fails.
bool writePng(const std::string &path, const GreyImage &picture, std::string &error);

#endif
