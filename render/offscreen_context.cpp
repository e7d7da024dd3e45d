// What every windowing system's offscreen context shares: the size, the failure, the read-back.
#include "offscreen_context.h"

#include "gl.h"

OffscreenContext::OffscreenContext(int width, int height) : bufferWidth(width), bufferHeight(height)
{
    // Returning before create() leaves platform null, which destroy() accepts.
    if (width < 1 || height < 1) {
        failure = "the colour buffer needs at least one pixel";
        return;
    }
    create();
}

OffscreenContext::~OffscreenContext()
{
    destroy();
}

bool OffscreenContext::isValid() const
{
    return failure.empty();
}

const std::string &OffscreenContext::error() const
{
    return failure;
}

int OffscreenContext::width() const
{
    return bufferWidth;
}

int OffscreenContext::height() const
{
    return bufferHeight;
}

std::vector<std::uint8_t> OffscreenContext::readPixels() const
{
    // The cast makes the product size_t arithmetic rather than int: 1920 x 1080 x 4 gives 8294400
    // bytes. An invalid context returns this buffer still filled with zeros.
    std::vector<std::uint8_t> pixels(static_cast<size_t>(bufferWidth) * bufferHeight * 4);
    if (!isValid())
        return pixels;
    glFinish();
    // Rows are packed without padding; the setting stays in the context afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, bufferWidth, bufferHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
