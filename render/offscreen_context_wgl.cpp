// Offscreen context on WGL: the back buffer of a hidden window whose client area has the requested
// size. The window is never shown, so the buffer is never presented and nothing reaches the screen.
// (Wine's pbuffers on Xvfb end the program with an X error, hence no WGL_ARB_pbuffer here.)
#include "offscreen_context.h"

#include <windows.h>
#include <GL/gl.h>

namespace {

const wchar_t windowClassName[] = L"OrreryOffscreenContext";

LRESULT CALLBACK offscreenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

struct OffscreenContext::Impl
{
    int width = 0;
    int height = 0;
    std::string error;

    HWND window = nullptr;
    HDC dc = nullptr;
    HGLRC context = nullptr;

    bool create();
};

bool OffscreenContext::Impl::create()
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass = {};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = offscreenWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = windowClassName;
    if (!RegisterClassW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        error = "cannot register the window class of the hidden window";
        return false;
    }

    RECT frame = { 0, 0, width, height };
    AdjustWindowRect(&frame, WS_POPUP, FALSE);
    window = CreateWindowExW(0, windowClassName, L"", WS_POPUP, 0, 0, frame.right - frame.left,
                             frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (!window) {
        error = "cannot create the hidden window (no display?)";
        return false;
    }
    dc = GetDC(window);

    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof(format);
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cAlphaBits = 8;
    format.iLayerType = PFD_MAIN_PLANE;
    int index = ChoosePixelFormat(dc, &format);
    if (index == 0 || !SetPixelFormat(dc, index, &format)) {
        error = "no RGBA pixel format for OpenGL on the hidden window";
        return false;
    }
    context = wglCreateContext(dc);
    if (!context || !wglMakeCurrent(dc, context)) {
        error = "cannot create or make current an OpenGL context on the hidden window";
        return false;
    }
    return true;
}

OffscreenContext::OffscreenContext(int width, int height) : impl(new Impl)
{
    impl->width = width;
    impl->height = height;
    if (width < 1 || height < 1) {
        impl->error = "the colour buffer needs at least one pixel";
        return;
    }
    impl->create();
}

OffscreenContext::~OffscreenContext()
{
    wglMakeCurrent(nullptr, nullptr);
    if (impl->context)
        wglDeleteContext(impl->context);
    if (impl->window) {
        ReleaseDC(impl->window, impl->dc);
        DestroyWindow(impl->window);
    }
}

bool OffscreenContext::isValid() const
{
    return impl->error.empty();
}

const std::string &OffscreenContext::error() const
{
    return impl->error;
}

int OffscreenContext::width() const
{
    return impl->width;
}

int OffscreenContext::height() const
{
    return impl->height;
}

std::vector<std::uint8_t> OffscreenContext::readPixels() const
{
    std::vector<std::uint8_t> pixels(static_cast<size_t>(impl->width) * impl->height * 4);
    if (!isValid())
        return pixels;
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, impl->width, impl->height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
