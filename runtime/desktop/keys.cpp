/*
 * Translates an SDL key symbol into the game's own key number. Runs of consecutive symbols are
 * mapped by offset and the rest go through a switch. It keeps no state, so a key's press and its
 * release give the same number.
 */
#include "runtime/desktop/keys.h"

#include "runtime/keycodes.h"

namespace desktop {

namespace key = rt::key;

int runtimeKeyCode(SDL_Keycode k) {
  // Letters follow the keyboard layout, as SDL's key symbols do.
  if (k >= SDLK_a && k <= SDLK_z) return key::kLetterA + int(k - SDLK_a);
  // Only the main row's digits: 7 gives kDigit0 + 7, while keypad 7 gives 103 below, so the game
  // can tell them apart.
  if (k >= SDLK_0 && k <= SDLK_9) return key::kDigit0 + int(k - SDLK_0);
  // The offset needs both sides to be consecutive: F5 becomes kF1 + 4. F13 and up fall through to
  // 0.
  if (k >= SDLK_F1 && k <= SDLK_F12) return key::kF1 + int(k - SDLK_F1);
  switch (k) {
    case SDLK_LEFT: return key::kLeft;
    case SDLK_UP: return key::kUp;
    case SDLK_RIGHT: return key::kRight;
    case SDLK_DOWN: return key::kDown;
    case SDLK_SPACE: return key::kSpace;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return key::kEnter;
    case SDLK_ESCAPE: return key::kEscape;
    case SDLK_BACKSPACE: return key::kBackspace;
    case SDLK_TAB: return key::kTab;
    // Left and right modifiers share one code, so the side is lost.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return key::kShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return key::kControl;
    case SDLK_LALT:
    case SDLK_RALT: return key::kAlt;
    case SDLK_PAUSE: return key::kPause;
    case SDLK_CAPSLOCK: return key::kCapsLock;
    case SDLK_PAGEUP: return key::kPageUp;
    case SDLK_PAGEDOWN: return key::kPageDown;
    case SDLK_END: return key::kEnd;
    case SDLK_HOME: return key::kHome;
    case SDLK_INSERT: return key::kInsert;
    case SDLK_DELETE: return key::kDelete;
    case SDLK_KP_0: return 96;
    case SDLK_KP_1: return 97;
    case SDLK_KP_2: return 98;
    case SDLK_KP_3: return 99;
    case SDLK_KP_4: return 100;
    case SDLK_KP_5: return 101;
    case SDLK_KP_6: return 102;
    case SDLK_KP_7: return 103;
    case SDLK_KP_8: return 104;
    case SDLK_KP_9: return 105;
    case SDLK_KP_MULTIPLY: return 106;
    case SDLK_KP_PLUS: return 107;
    case SDLK_KP_MINUS: return 109;
    case SDLK_KP_PERIOD: return 110;
    case SDLK_KP_DIVIDE: return 111;
    // SDL names a key by its unshifted symbol, so a plus typed with Shift on a US layout arrives
    // as SDLK_EQUALS and gives 187.
    case SDLK_SEMICOLON: return 186;
    case SDLK_EQUALS: return 187;
    case SDLK_COMMA: return 188;
    case SDLK_MINUS: return 189;
    case SDLK_PERIOD: return 190;
    case SDLK_SLASH: return 191;
    case SDLK_BACKQUOTE: return 192;
    case SDLK_LEFTBRACKET: return 219;
    case SDLK_BACKSLASH: return 220;
    case SDLK_RIGHTBRACKET: return 221;
    case SDLK_QUOTE: return 222;
    default: return 0;
  }
}

}  // namespace desktop
