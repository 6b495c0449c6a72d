// Gamepads through SDL's game controller interface. A pad acts through the
// keyboard's own key codes and the pointer, so the game cannot tell it from
// a keyboard and a mouse: D-pad and left stick are the arrows, A jumps
// (up), B and X fire (space), the right stick moves the pointer, Start
// presses the pointer's button and Back asks for a pause.
#pragma once

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <map>
#include <string>
#include <vector>

namespace desktop {

struct PadInput {
  enum Kind { Key, Button, Pause, Resume } kind;
  bool down = false;
  int code = 0;     // Key: the runtime key code
  int source = -1;  // Key: the pad's button (SDL_GameControllerButton), -1 for a stick
};

class Pads {
 public:
  // Stick deflection, of 32767, that presses an arrow and that lets it go
  // again: apart, so a stick resting near the edge does not chatter.
  static constexpr int kPress = 16000, kRelease = 12000;
  // Right stick dead zone, and the pointer's speed at full deflection in
  // stage pixels a frame.
  static constexpr int kPointerDead = 8000;
  static constexpr double kPointerSpeed = 12;

  Pads() = default;
  ~Pads();
  Pads(const Pads&) = delete;
  Pads& operator=(const Pads&) = delete;

  // Reads the mapping database file when there is one (SDL's own database
  // and SDL_GAMECONTROLLERCONFIG apply anyway).
  static void addMappings(const std::string& file);

  // Takes a controller event (a pad plugged in or out, a button, an axis)
  // and appends what it means. False for any other event.
  bool handle(const SDL_Event& e, std::vector<PadInput>& out);
  // How far the right sticks move the pointer this frame, stage pixels.
  void pointerStep(double& dx, double& dy) const;
  // Whether the pause is on; Start resumes instead of clicking while it is.
  void setPaused(bool p) { paused_ = p; }
  size_t count() const { return pads_.size(); }

 private:
  struct Pad {
    SDL_GameController* gc = nullptr;
    std::map<int, int> held;  // source -> the key code it holds down
    int rightX = 0, rightY = 0;
  };
  void press(Pad& p, int source, bool down, int code, std::vector<PadInput>& out);
  void axis(Pad& p, int axis, int value, std::vector<PadInput>& out);

  std::map<SDL_JoystickID, Pad> pads_;
  bool paused_ = false;
};

}  // namespace desktop
