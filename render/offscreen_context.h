#ifndef ORRERY_OFFSCREEN_CONTEXT_H
#define ORRERY_OFFSCREEN_CONTEXT_H

#include <cstdint>
#include <string>
#include <vector>

// An RGBA OpenGL context with a width x height colour buffer and no window, current on the
// calling thread from construction to destruction. Used by the snapshot mode, the tests and
// the benchmarks. Each windowing system supplies create() and destroy() in a file of its own.
class OffscreenContext
{
public:
    OffscreenContext(int width, int height);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext &) = delete;
    OffscreenContext &operator=(const OffscreenContext &) = delete;

    // False when no context could be made; error() then says why.
    bool isValid() const;
    const std::string &error() const;

    int width() const;
    int height() const;

    // The colour buffer after glFinish, bottom row first, 4 bytes (RGBA) per pixel.
    std::vector<std::uint8_t> readPixels() const;

    struct Platform;  // the windowing system's handles

private:
    // Makes the context and makes it current; on failure sets `failure` and may leave
    // `platform` partly made, for destroy() to release.
    void create();
    void destroy();

    int bufferWidth;
    int bufferHeight;
    std::string failure;
    Platform *platform = nullptr;
};

#endif
