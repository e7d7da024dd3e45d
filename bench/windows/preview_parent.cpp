// For measuring the saver's preview under Wine: a top-level window whose client area is the
// size of the display settings' little monitor, with the saver started in it as a preview.
//   preview_parent SAVER [WxH]      runs SAVER /p HWND in a WxH client area (default 312x213)
//                                    until the saver ends or this process is killed
//   preview_parent --pixel-format   prints the pixel format chosen for the saver's request
#include "wgl_context.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int describeChosenFormat()
{
    HWND window = CreateWindowExA(0, "STATIC", "probe", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    // The saver's own set-up, so that what is printed is what the saver gets.
    HDC dc = nullptr;
    HGLRC context = nullptr;
    setupGLContext(window, dc, context);
    int format = GetPixelFormat(dc);
    PIXELFORMATDESCRIPTOR chosen = {};
    int count = DescribePixelFormat(dc, format, sizeof chosen, &chosen);
    std::printf("format %d of %d: flags 0x%lx colour %d alpha %d depth %d stencil %d accum %d aux %d\n", format,
                count, static_cast<unsigned long>(chosen.dwFlags), chosen.cColorBits, chosen.cAlphaBits,
                chosen.cDepthBits, chosen.cStencilBits, chosen.cAccumBits, chosen.cAuxBuffers);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    ReleaseDC(window, dc);
    DestroyWindow(window);
    return format > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--pixel-format") == 0)
        return describeChosenFormat();
    if (argc < 2) {
        std::fprintf(stderr, "usage: preview_parent SAVER [WxH] | --pixel-format\n");
        return 2;
    }
    int width = 312, height = 213;
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2)
        return 2;

    RECT frame = {0, 0, width, height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND parent = CreateWindowExA(0, "STATIC", "Preview parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                                  100, 100, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    std::string commandLine = "\"" + std::string(argv[1]) + "\" /p " +
                              std::to_string(static_cast<unsigned>(reinterpret_cast<UINT_PTR>(parent)));
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(argv[1], &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "preview_parent: cannot start %s\n", argv[1]);
        return 1;
    }
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        if (MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0)
            break;
    }
    return 0;
}
