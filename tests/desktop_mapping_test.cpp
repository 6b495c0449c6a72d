// The window's geometry and keyboard: where the letterboxed stage lies, how
// a pointer position maps back to stage pixels, and the key codes.
#include <gtest/gtest.h>

#include <string>

#include <SDL_keyboard.h>

#include "runtime/desktop/keys.h"
#include "runtime/desktop/viewport.h"
#include "runtime/value.h"

namespace {

TEST(DesktopViewport, StageKeepsItsAspectOnWholePixels) {
  struct Case {
    int w, h;
    double x, y, scale;
  } cases[] = {
      {550, 450, 0, 0, 1},
      {1100, 900, 0, 0, 2},
      {1000, 450, 225, 0, 1},     // bars left and right
      {550, 900, 0, 225, 1},      // bars above and below
      {1920, 1080, 300, 0, 2.4},  // full HD
      {551, 450, 0, 0, 1},        // half a pixel of bar rounds down, not to 0.5
      {1000, 1000, 0, 90, 1000.0 / 550},
      {275, 225, 0, 0, 0.5},
  };
  for (auto& c : cases) {
    desktop::Viewport v = desktop::fitStage(c.w, c.h);
    EXPECT_DOUBLE_EQ(v.x, c.x) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(v.y, c.y) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(v.scale, c.scale) << c.w << "x" << c.h;
  }
  EXPECT_EQ(desktop::fitStage(0, 450).scale, 0);
  EXPECT_EQ(desktop::fitStage(550, -1).scale, 0);
}

TEST(DesktopViewport, PointerMapsBackToStagePixels) {
  struct Case {
    const char* what;
    double wx, wy;
    int winW, winH, drawW, drawH;
    double sx, sy;
  } cases[] = {
      {"same size, corner", 0, 0, 550, 450, 550, 450, 0, 0},
      {"same size, centre", 275, 225, 550, 450, 550, 450, 275, 225},
      {"doubled", 550, 450, 1100, 900, 1100, 900, 275, 225},
      {"pillarbox, stage corner", 225, 0, 1000, 450, 1000, 450, 0, 0},
      {"pillarbox, far corner", 775, 450, 1000, 450, 1000, 450, 550, 450},
      {"pillarbox, over the left bar", 100, 100, 1000, 450, 1000, 450, -125, 100},
      {"letterbox, stage top", 275, 225, 550, 900, 550, 900, 275, 0},
      {"letterbox, under the stage", 275, 800, 550, 900, 550, 900, 275, 575},
      {"full HD", 540, 540, 1920, 1080, 1920, 1080, 100, 225},
      // High-density display: the window reports points, the drawable has
      // twice the pixels; the stage still maps one to one in points.
      {"high density", 275, 225, 550, 450, 1100, 900, 275, 225},
      {"high density, fractional", 10.5, 20.25, 550, 450, 1100, 900, 10.5, 20.25},
      {"high density with bars", 75, 0, 700, 450, 1400, 900, 0, 0},
      // Odd scales give twentieths of a pixel, which read back exactly.
      {"odd scale", 333, 333, 1000, 1000, 1000, 1000, 183.15, 133.65},
      {"odd scale, rounded", 1, 1, 1000, 1000, 1000, 1000, 0.55, -48.95},
  };
  for (auto& c : cases) {
    auto p = desktop::stageFromWindow(c.wx, c.wy, c.winW, c.winH, c.drawW, c.drawH);
    ASSERT_TRUE(p) << c.what;
    EXPECT_DOUBLE_EQ(p->x, c.sx) << c.what;
    EXPECT_DOUBLE_EQ(p->y, c.sy) << c.what;
    // What a recording writes is what a replay reads.
    EXPECT_EQ(std::stod(rt::formatNumber(p->x)), p->x) << c.what;
  }
}

TEST(DesktopViewport, NoPointerWhileTheWindowHasNoArea) {
  EXPECT_FALSE(desktop::stageFromWindow(10, 10, 0, 0, 0, 0));
  EXPECT_FALSE(desktop::stageFromWindow(10, 10, 550, 450, 0, 0));
  EXPECT_FALSE(desktop::stageFromWindow(10, 10, 0, 450, 550, 450));
}

TEST(DesktopKeys, RuntimeCodes) {
  struct Case {
    SDL_Keycode key;
    int code;
  } cases[] = {
      {SDLK_LEFT, 37},   {SDLK_UP, 38},       {SDLK_RIGHT, 39},    {SDLK_DOWN, 40},   {SDLK_SPACE, 32},
      {SDLK_a, 65},      {SDLK_q, 81},        {SDLK_z, 90},        {SDLK_0, 48},      {SDLK_9, 57},
      {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27},   {SDLK_LSHIFT, 16}, {SDLK_RSHIFT, 16},
      {SDLK_RCTRL, 17},  {SDLK_KP_5, 101},    {SDLK_F1, 112},      {SDLK_F12, 123},   {SDLK_DELETE, 46},
      {SDLK_UNKNOWN, 0}, {SDLK_MENU, 0},      {SDLK_AUDIOPLAY, 0},
  };
  for (auto& c : cases) EXPECT_EQ(desktop::runtimeKeyCode(c.key), c.code) << SDL_GetKeyName(c.key);
}

}  // namespace
