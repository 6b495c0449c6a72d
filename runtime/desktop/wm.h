// What the desktop around the window can do for it.
#pragma once

#include <SDL_video.h>

namespace desktop {

// False on an X server without a window manager: there SDL reports a full
// screen window that never happened (nobody resizes it), and the picture
// would be drawn for a size the window does not have. Elsewhere true.
bool canGoFullscreen(SDL_Window* window);

// Replaces Xlib's fatal handlers, which print several lines and exit() while
// the sound worker still runs: an X server that goes away, or a request it
// refuses (our window destroyed under us), ends the game with one line on
// standard error and status 1. Call before SDL connects; without X, nothing.
void endOnDisplayLoss();

}  // namespace desktop
