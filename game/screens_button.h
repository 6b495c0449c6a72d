// Pointer buttons of the menus and end screens, and the small sound helper
// they share. A button is a movie clip whose placement carries the press
// handler; its frame 1 is the idle look and its later frames the look under
// the pointer.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/clip.h"
#include "runtime/symbol.h"

namespace game {

// Linked sounds the screens use.
inline constexpr const char* kClickSound = "click";

// Starts a linked sound from a fresh sound object, as a one-shot effect.
// Returns the sound object (to keep in a variable) or null off the stage.
rt::Value startSound(const rt::Ref& any, const std::string& linkage, double offsetSeconds = 0, int loops = 1);

// A green menu bar, 106 x 36 with its top-left corner at the registration
// point; under the pointer it turns lighter and an arrow slides in on its
// right. Defines the symbol `name` and returns it.
const std::string& menuButton(rt::Library& lib, const std::string& name, const std::string& label);

// A bare text label whose box is its hit area. Under the pointer it shows
// its second colour, or, with `bar`, a highlight bar behind the label.
struct LabelLook {
  double width = 50, height = 20;
  double size = 13;
  uint32_t color = 0xf2e6b8;
  uint32_t hoverColor = 0xffa63d;
  bool bar = false;
};
const std::string& labelButton(rt::Library& lib, const std::string& name, const std::string& label,
                               const LabelLook& look);

// Handlers for a button placement: `press` acts on the pointer going down;
// entering shows the hover look and, with `click`, plays the click sound.
rt::Handlers buttonHandlers(rt::Script press, bool click = true);

// A placement at a fixed spot, for the screens' many still items.

}  // namespace game
