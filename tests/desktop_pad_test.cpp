// Gamepads, through SDL's virtual joystick: what each button and stick
// sends, the stick's hysteresis, and a pad pulled out mid-press.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/desktop/pad.h"

namespace {

using desktop::PadInput;
using desktop::Pads;

// Turns a batch of inputs into one string, each entry closed by ";", so a single comparison checks
// content, number and order; an empty string means nothing was sent. Codes appear only for keys,
// and an input's source is left out, so a test that needs the source must use drainRaw.
std::string describe(const std::vector<PadInput>& in) {
  std::string s;
  for (const PadInput& i : in) {
    switch (i.kind) {
      case PadInput::Key: s += (i.down ? "down " : "up ") + std::to_string(i.code); break;
      case PadInput::Button: s += i.down ? "press" : "release"; break;
      case PadInput::Pause: s += "pause"; break;
      case PadInput::Resume: s += "resume"; break;
    }
    s += ";";
  }
  return s;
}

// Gives each test its own SDL session with one virtual pad. A test sets the pad's state, then
// drains SDL's events through pads_ and checks the inputs that come out. As a member, pads_ is
// constructed before SDL_Init and destroyed after SDL_Quit, so neither its constructor nor its
// destructor runs with SDL up.
class Pad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index_, 0) << SDL_GetError();
    // Attaching only queues a device-added event; pads_ opens the pad when this drain hands it
    // over.
    drain();
    ASSERT_EQ(pads_.count(), 1u) << "the plugged-in pad was not opened";
    // SDL finds a joystick by instance id only once it is open, so this has to follow the drain.
    joy_ = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index_));
    ASSERT_NE(joy_, nullptr);
  }
  void TearDown() override { SDL_Quit(); }

  // Runs SDL's event queue through the pads; what they said.
  std::string drain() { return describe(drainRaw()); }
  std::vector<PadInput> drainRaw() {
    // A virtual pad's new state becomes events only at an update, so without this step the loop
    // below could find nothing.
    SDL_JoystickUpdate();
    SDL_PumpEvents();
    std::vector<PadInput> out;
    SDL_Event e;
    while (SDL_PollEvent(&e)) pads_.handle(e, out);
    return out;
  }
  std::string button(SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(joy_, b, down ? 1 : 0);
    return drain();
  }
  std::string axis(SDL_GameControllerAxis a, int v) {
    SDL_JoystickSetVirtualAxis(joy_, a, Sint16(v));
    return drain();
  }

  Pads pads_;
  int index_ = -1;
  SDL_Joystick* joy_ = nullptr;
};

TEST_F(Pad, ButtonsSendTheKeyboardsCodes) {
  struct Case {
    SDL_GameControllerButton button;
    const char* press;
    const char* release;
  } cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "down 37;", "up 37;"},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "down 39;", "up 39;"},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, "down 38;", "up 38;"},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "down 40;", "up 40;"},
      {SDL_CONTROLLER_BUTTON_A, "down 38;", "up 38;"},
      {SDL_CONTROLLER_BUTTON_B, "down 32;", "up 32;"},
      {SDL_CONTROLLER_BUTTON_X, "down 32;", "up 32;"},
      {SDL_CONTROLLER_BUTTON_START, "press;", "release;"},
      {SDL_CONTROLLER_BUTTON_BACK, "pause;", ""},
      {SDL_CONTROLLER_BUTTON_Y, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
    // Press and release need a drain each: set back before an update, the button would show no
    // change at all.
    EXPECT_EQ(button(c.button, true), c.press);
    EXPECT_EQ(button(c.button, false), c.release);
  }
  // While the game is paused Start resumes it rather than clicking.
  pads_.setPaused(true);
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_START, true), "resume;");
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_START, false), "");
}

// A and the D-pad's up send one code; the menus tell them apart by the
// button, which a stick has none of.
TEST_F(Pad, EachKeyTellsTheButtonItCameFrom) {
  // Both buttons give code 38, so only the source can tell them apart.
  for (SDL_GameControllerButton b : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_DPAD_UP}) {
    SCOPED_TRACE(SDL_GameControllerGetStringForButton(b));
    SDL_JoystickSetVirtualButton(joy_, b, 1);
    std::vector<PadInput> in = drainRaw();
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in[0].code, 38);
    EXPECT_EQ(in[0].source, int(b));
    // Lets go so that the next button starts from a pad at rest.
    button(b, false);
  }
  // SDL's vertical axis is negative upwards, so this is the stick pushed fully up.
  SDL_JoystickSetVirtualAxis(joy_, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  std::vector<PadInput> in = drainRaw();
  ASSERT_EQ(in.size(), 1u);
  EXPECT_EQ(in[0].code, 38);
  EXPECT_EQ(in[0].source, -1);
}

TEST_F(Pad, TheLeftStickPressesArrowsWithHysteresis) {
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTX, -Pads::kPress + 100), "") << "inside the press threshold";
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTX, -Pads::kPress - 100), "down 37;");
  // Between the thresholds nothing changes either way.
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTX, -(Pads::kPress + Pads::kRelease) / 2), "");
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTX, -Pads::kRelease + 100), "up 37;");
  // Straight across: the left arrow comes up before the right goes down.
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTX, -32768), "down 37;");
  // One jump of the axis yields two inputs in a single drain, and the string fixes their order.
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTX, 32767), "up 37;down 39;");
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTX, 0), "up 39;");
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTY, -32768), "down 38;");
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTY, 32767), "up 38;down 40;");
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTY, 0), "up 40;");
}

TEST_F(Pad, TheRightStickMovesThePointer) {
  // Starting from 1 shows that pointerStep writes zeros for a resting stick rather than leaving
  // the arguments alone.
  double dx = 1, dy = 1;
  pads_.pointerStep(dx, dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  axis(SDL_CONTROLLER_AXIS_RIGHTX, Pads::kPointerDead - 1);
  // Full tilt is tested as 32767 either way, and must give exactly kPointerSpeed with the axis's
  // sign.
  axis(SDL_CONTROLLER_AXIS_RIGHTY, -32767);
  pads_.pointerStep(dx, dy);
  EXPECT_EQ(dx, 0) << "inside the dead zone";
  EXPECT_DOUBLE_EQ(dy, -Pads::kPointerSpeed);
  // The right stick never presses a key.
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767), "");
  pads_.pointerStep(dx, dy);
  EXPECT_DOUBLE_EQ(dx, Pads::kPointerSpeed);
}

TEST_F(Pad, PullingItOutReleasesWhatItHeld) {
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_B, true), "down 32;");
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTX, 32767), "down 39;");
  ASSERT_EQ(SDL_JoystickDetachVirtual(index_), 0) << SDL_GetError();
  std::string out = drain();
  // Searched for separately, since the order of the two releases does not matter here.
  EXPECT_NE(out.find("up 32;"), std::string::npos) << out;
  EXPECT_NE(out.find("up 39;"), std::string::npos) << out;
  EXPECT_EQ(pads_.count(), 0u);
  // Plugged in again, it works as before.
  index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                     SDL_CONTROLLER_BUTTON_MAX, 0);
  drain();
  ASSERT_EQ(pads_.count(), 1u);
  // The old handle belonged to the detached pad, so it is looked up afresh once the drain has
  // opened the new one.
  joy_ = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index_));
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), "down 37;");
}

}  // namespace
