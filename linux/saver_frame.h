#ifndef ORRERY_LINUX_SAVER_FRAME_H
#define ORRERY_LINUX_SAVER_FRAME_H

#include "frame_clock.h"

#include <memory>

class FrameRateMeter;
class Scene;
class ScenePicture;

// What a saver window does with its world on a tick of the frame clock, whichever windowing
// system shows it.
namespace SaverFrame {

// The frame's two steps, then the picture of the world as it stands, with --fps's text when meter
// is set.
void draw(Scene &scene, ScenePicture &picture, FrameRateMeter *meter);

// The same two steps without drawing, for a window the compositor does not show: the world keeps
// the saver's time.
void skip(Scene &scene);

// A world keeps the size it was built with (its idle satellites wait beyond those edges), so a new
// size takes a new world, and a new picture of that size.
void rebuild(std::unique_ptr<Scene> &scene, std::unique_ptr<ScenePicture> &picture, int width, int height);

// poll's timeout until due, rounded up to whole milliseconds; 0 once due has passed.
int pollTimeout(FrameClock::Clock::time_point due, FrameClock::Clock::time_point now);

} // namespace SaverFrame

#endif
