#ifndef ORRERY_LINUX_SAVER_FRAME_H
#define ORRERY_LINUX_SAVER_FRAME_H

#include "frame_clock.h"

#include <memory>

class FrameRateMeter;
class Scene;

// What a saver window does with its world on a tick of the frame clock, whichever windowing
// system shows it. All of it needs the window's GL context current.
namespace SaverFrame {

// The frame's two steps and its drawing, then --fps's overlay over it when meter is set.
void draw(Scene &scene, FrameRateMeter *meter);

// The same two steps without drawing, for a window the compositor does not show: the world keeps
// the saver's time.
void skip(Scene &scene);

// A world keeps the size it was built with (its idle satellites wait beyond those edges), so a new
// size takes a new world; the context stays, so the old circle list goes first.
void rebuild(std::unique_ptr<Scene> &scene, int width, int height);

// poll's timeout until due, rounded up to whole milliseconds; 0 once due has passed.
int pollTimeout(FrameClock::Clock::time_point due, FrameClock::Clock::time_point now);

} // namespace SaverFrame

#endif
