#include "animation_proc.h"

#include "default_saver_proc.h"
#include "gl.h"
#include "orbit_scene.h"
#include "wgl_context.h"

#include <direct.h>

#include <cstdlib>

Scene *activeScene = nullptr;
HDC deviceContext = nullptr;
HGLRC glContext = nullptr;
RECT clientRect = {0, 0, 0, 0};
int clientWidth = 0;
int clientHeight = 0;

namespace {

const UINT FramePeriod = 10;
const UINT DispatchPeriod = 100;

// The saver works from the system folder, as savers started by the desktop do. Without
// "SystemRoot" there is no such folder to go to, and the directory stays as it is.
void EnterSystemFolder()
{
    const char *systemRoot = std::getenv("SystemRoot");
    if (!systemRoot)
        return;
    _chdir(systemRoot);
    _chdir("SYSTEM32");
}

LRESULT StartAnimation(HWND window)
{
    GetClientRect(window, &clientRect);
    clientWidth = clientRect.right;
    clientHeight = clientRect.bottom;
    EnterSystemFolder();
    setupGLContext(window, deviceContext, glContext);
    // The scene compiles its circle display list, so the context must be current by now.
    activeScene = new OrbitScene(clientWidth, clientHeight);
    SetTimer(window, FrameTimer, FramePeriod, nullptr);
    SetTimer(window, DispatchTimer, DispatchPeriod, nullptr);
    return 0;
}

// The reverse of StartAnimation: no timer may reach a scene that is gone, and the scene goes
// while its context is still current.
LRESULT StopAnimation(HWND window)
{
    KillTimer(window, FrameTimer);
    KillTimer(window, DispatchTimer);
    if (activeScene) {
        delete activeScene;
        activeScene = nullptr;
    }
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(glContext);
    ReleaseDC(window, deviceContext);
    return 0;
}

// Draw begins with a step of its own, so each frame advances the world by two steps.
void ShowFrame()
{
    activeScene->step();
    activeScene->draw();
    SwapBuffers(deviceContext);
    glFlush();
}

} // namespace

LRESULT CALLBACK AnimationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return StartAnimation(window);
    case WM_DESTROY:
        return StopAnimation(window);
    case WM_TIMER:
        if (wParam == FrameTimer) {
            ShowFrame();
            return 0;
        }
        if (wParam == DispatchTimer)
            activeScene->dispatchTick();
        return DefaultSaverProc(window, message, wParam, lParam);
    default:
        return DefaultSaverProc(window, message, wParam, lParam);
    }
}
