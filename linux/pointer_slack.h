#ifndef ORRERY_LINUX_POINTER_SLACK_H
#define ORRERY_LINUX_POINTER_SLACK_H

// Pointer travel, in pixels (Manhattan), that the saver tolerates before it ends, on X11 and on
// Wayland alike.
constexpr int PointerSlack = 4;

#endif
