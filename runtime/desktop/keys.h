// The runtime's key codes for the keys of a real keyboard.
#pragma once

#include <SDL_keycode.h>

namespace desktop {

// 37..40 the arrows (left, up, right, down), 32 space, 65..90 the letters,
// 48..57 the digits, 13 enter, 27 escape, and the other common keys by the
// same numbering. 0 for a key the game cannot name.
int runtimeKeyCode(SDL_Keycode key);

}  // namespace desktop
