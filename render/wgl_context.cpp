/*
 * Prepares a window for OpenGL in a fixed order: device context, pixel format, rendering context,
 * then current.
 */
#include "wgl_context.h"

#include <cstring>

static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the pixel format request is the 40-byte record");

void setupGLContext(HWND window, HDC &deviceContext, HGLRC &glContext)
{
    // Only what the drawing needs: no alpha, depth, stencil, accumulation or auxiliary buffers.
    PIXELFORMATDESCRIPTOR request;
    std::memset(&request, 0, sizeof request);
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = 24;

    deviceContext = GetDC(window);
    int format = ChoosePixelFormat(deviceContext, &request);
    SetPixelFormat(deviceContext, format, &request);
    // The pixel format must already be set here, because wglCreateContext fails on a device
    // context that has none.
    glContext = wglCreateContext(deviceContext);
    wglMakeCurrent(deviceContext, glContext);
}
