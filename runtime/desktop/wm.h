// What the desktop around the window can do for it.
#pragma once

#include <SDL_video.h>

namespace desktop {

// False on an X server without a window manager: there SDL reports a full
// screen window that never happened (nobody resizes it), and the picture
// would be drawn for a size the window does not have. Elsewhere true.
bool canGoFullscreen(SDL_Window* window);

}  // namespace desktop
