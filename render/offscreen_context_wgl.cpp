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

struct OffscreenContext::Platform
{
    HWND window = nullptr;
    HDC dc = nullptr;
    HGLRC context = nullptr;
};

void OffscreenContext::create()
{
    platform = new Platform;

    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass = {};
    // The window keeps one private device context for its whole life, so the pixel format and the
    // OpenGL context stay tied to the same dc.
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = offscreenWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = windowClassName;
    // The class stays registered after destroy(), so a second context in the process finds it
    // already there, which counts as success.
    if (!RegisterClassW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        failure = "cannot register the window class of the hidden window";
        return;
    }

    // Converts the wanted client size into an outer window size. The differences right - left and
    // bottom - top are used because a frame would move the left and top edges below 0.
    RECT frame = { 0, 0, bufferWidth, bufferHeight };
    AdjustWindowRect(&frame, WS_POPUP, FALSE);
    platform->window = CreateWindowExW(0, windowClassName, L"", WS_POPUP, 0, 0, frame.right - frame.left,
                                       frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (!platform->window) {
        failure = "cannot create the hidden window (no display?)";
        return;
    }
    platform->dc = GetDC(platform->window);

    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof(format);
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cAlphaBits = 8;
    format.iLayerType = PFD_MAIN_PLANE;
    // ChoosePixelFormat returns the nearest format, not necessarily an exact one, and 0 on
    // failure. The format must be set before wglCreateContext, and a window accepts it only once.
    int index = ChoosePixelFormat(platform->dc, &format);
    if (index == 0 || !SetPixelFormat(platform->dc, index, &format)) {
        failure = "no RGBA pixel format for OpenGL on the hidden window";
        return;
    }
    platform->context = wglCreateContext(platform->dc);
    if (!platform->context || !wglMakeCurrent(platform->dc, platform->context)) {
        failure = "cannot create or make current an OpenGL context on the hidden window";
        return;
    }
}

// Undoes create() in reverse and copes with one that stopped halfway: the context is released,
// then deleted, and only then do its dc and window go.
void OffscreenContext::destroy()
{
    if (!platform)
        return;
    wglMakeCurrent(nullptr, nullptr);
    if (platform->context)
        wglDeleteContext(platform->context);
    if (platform->window) {
        // dc is fetched only once the window exists, so the window check covers both.
        ReleaseDC(platform->window, platform->dc);
        DestroyWindow(platform->window);
    }
    delete platform;
    platform = nullptr;
}
