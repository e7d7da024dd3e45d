#pragma once

#include <windows.h>

class Scene;

// Runs the animation in the saver window: OpenGL and the scene from WM_CREATE to WM_DESTROY,
// a frame on every FrameTimer, a dispatch on every DispatchTimer. Everything it does not
// consume, the dispatch timer included, goes on to DefaultSaverProc.
LRESULT CALLBACK AnimationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The window's timers.
enum : UINT_PTR {
    FrameTimer = 1,     // every 10 ms: two steps, draw, present
    DispatchTimer = 2,  // every 100 ms: the next satellite to the next body
};

// The animation's process-wide state; the program has one saver window.
extern Scene *activeScene;
extern HDC deviceContext;
extern HGLRC glContext;
extern RECT clientRect;
extern int clientWidth;
extern int clientHeight;
