#pragma once

#include <windows.h>

// Gives the window a double-buffered RGBA pixel format of 24 colour bits, creates an OpenGL
// context for it and makes that current on the calling thread. No result is examined: when a
// step fails the later ones still run, and the frames then show nothing.
void setupGLContext(HWND window, HDC &deviceContext, HGLRC &glContext);
