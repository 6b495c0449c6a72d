// The window's own menus, drawn by the front end over the dimmed, frozen
// stage (the pause menu and the settings), and the focus ring it draws over
// the game's own buttons. Laid out in stage pixels, so they scale with the
// stage; none of it reaches the game.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "runtime/desktop/viewport.h"
#include "runtime/geometry.h"

namespace desktop {

struct MenuRow {
  std::string label;
  std::string value;  // shown on the right: a level, On or Off, a key
};

struct Menu {
  std::string title;
  std::vector<MenuRow> rows;
  int focus = 0;
  std::string hint;  // a line under the rows
  // The pointer, drawn by the menu as the game draws its own; negative
  // while it is off the stage.
  double pointerX = -1, pointerY = -1;

  // Where row i lies, in stage pixels.
  rt::Rect rowBox(int i) const;
  // The row under a stage point, or -1.
  int rowAt(double x, double y) const;
  // One step through the rows, wrapping round.
  void move(int step);
  void draw(cairo_t* cr, const Viewport& v) const;
};

// The game's buttons of the moment in reading order: rows top to bottom,
// each left to right.
void readingOrder(std::vector<rt::Rect>& boxes);

// The ring round a focused button, box in stage pixels.
void drawFocusRing(cairo_t* cr, const Viewport& v, const rt::Rect& box);
// The mark under a choice in force: a bar along the bottom of its box.
void drawChoiceMark(cairo_t* cr, const Viewport& v, const rt::Rect& box);

}  // namespace desktop
