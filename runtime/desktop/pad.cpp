/*
 * Turns SDL controller events into the game's key, pointer-button and pause inputs. handle() finds
 * the pad by its joystick instance id, then sends mapped buttons to press() and stick motion
 * through axis(), which applies the thresholds and calls press() in turn. press() keeps each pad's
 * held map in step with what was emitted, so unplugging a pad can release exactly what it still
 * holds. The right stick emits nothing: its last position is stored, and pointerStep() turns it
 * into movement when asked.
 */
#include "runtime/desktop/pad.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>

#include "runtime/files.h"

namespace desktop {

namespace {

constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kSpace = 32;

// A source is a button, or one direction of a stick axis.
constexpr int kAxisSource = 1000;
// Axis 1 gives 1002 for its positive direction and 1003 for its negative one, well above the
// button numbers, so both kinds share one held map.
int axisSource(int axis, bool negative) { return kAxisSource + axis * 2 + (negative ? 1 : 0); }

// 0 means no key: handle() then emits nothing but still counts the event as taken.
int buttonCode(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return kLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return kRight;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return kUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return kDown;
    case SDL_CONTROLLER_BUTTON_A: return kUp;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_X: return kSpace;
    default: return 0;
  }
}

// Speed grows from 0 at the dead zone's edge, without a jump: 20000 gives 12000 / 24767 of full
// speed, about 5.8 pixels.
double pointerAxis(int v) {
  if (std::abs(v) < Pads::kPointerDead) return 0;
  double t = (std::abs(v) - Pads::kPointerDead) / double(32767 - Pads::kPointerDead);
  return (v < 0 ? -t : t) * Pads::kPointerSpeed;
}

}  // namespace

Pads::~Pads() {
  for (auto& [id, p] : pads_) SDL_GameControllerClose(p.gc);
}

void Pads::addMappings(const std::string& file) {
  // Read here as a plain file of a sane size: SDL's own reader would wait
  // on a FIFO, read a directory as a file of any length, and take seconds
  // over a huge one.
  std::string text, why;
  if (!rt::readRegularFile(file, rt::kMaxPadMappingsBytes, text, why)) {
    if (errno != ENOENT)
      std::cerr << "murkvale: gamepad mappings " << file << " cannot be read: " << why << "; using SDL's own\n";
    return;
  }
  // The stream reads text in place, so text must outlive this call; the 1 has SDL close the
  // stream.
  if (SDL_RWops* rw = SDL_RWFromConstMem(text.data(), int(text.size()))) SDL_GameControllerAddMappingsFromRW(rw, 1);
}

// A repeated state is dropped. Holding is tracked by source, not code, so D-pad up and A together
// send two downs and two ups of the same key.
void Pads::press(Pad& p, int source, bool down, int code, std::vector<PadInput>& out) {
  auto it = p.held.find(source);
  if (down == (it != p.held.end())) return;
  if (down)
    p.held[source] = code;
  else
    p.held.erase(it);
  out.push_back({PadInput::Key, down, code, source < kAxisSource ? source : -1});
}

void Pads::axis(Pad& p, int a, int v, std::vector<PadInput>& out) {
  if (a == SDL_CONTROLLER_AXIS_RIGHTX) p.rightX = v;
  if (a == SDL_CONTROLLER_AXIS_RIGHTY) p.rightY = v;
  int neg = 0, pos = 0;
  if (a == SDL_CONTROLLER_AXIS_LEFTX)
    neg = kLeft, pos = kRight;
  else if (a == SDL_CONTROLLER_AXIS_LEFTY)
    neg = kUp, pos = kDown;
  else
    return;
  // Each direction is judged alone, so one event can change both: from -20000 to 20000, left is
  // released and right pressed. At 14000 neither changes.
  for (bool negative : {true, false}) {
    int source = axisSource(a, negative);
    int along = negative ? -v : v;
    bool held = p.held.count(source) != 0;
    if (!held && along > kPress)
      press(p, source, true, negative ? neg : pos, out);
    else if (held && along < kRelease)
      press(p, source, false, negative ? neg : pos, out);
  }
}

bool Pads::handle(const SDL_Event& e, std::vector<PadInput>& out) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // Here which is a device index, while in the other events it is the instance id that keys
      // pads_.
      SDL_GameController* gc = SDL_GameControllerOpen(e.cdevice.which);
      if (!gc) return true;
      SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
      if (pads_.count(id))
        SDL_GameControllerClose(gc);  // already open: SDL reports pads present at start twice
      else
        pads_[id].gc = gc;
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = pads_.find(e.cdevice.which);
      if (it == pads_.end()) return true;
      // What it held comes up: nobody can release it any more.
      for (auto& [source, code] : it->second.held) out.push_back({PadInput::Key, false, code});
      SDL_GameControllerClose(it->second.gc);
      pads_.erase(it);
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      auto it = pads_.find(e.cbutton.which);
      if (it == pads_.end()) return true;
      bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      int b = e.cbutton.button;
      if (b == SDL_CONTROLLER_BUTTON_BACK) {
        if (down) out.push_back({PadInput::Pause, true, 0});
      } else if (b == SDL_CONTROLLER_BUTTON_START) {
        if (paused_) {
          if (down) out.push_back({PadInput::Resume, true, 0});
        } else {
          out.push_back({PadInput::Button, down, 0});
        }
      } else if (int code = buttonCode(b)) {
        press(it->second, b, down, code, out);
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      auto it = pads_.find(e.caxis.which);
      if (it != pads_.end()) axis(it->second, e.caxis.axis, e.caxis.value, out);
      return true;
    }
    default: return false;
  }
}

// Sticks held still send no events, so the stored positions are read anew on each call; several
// pads add up.
void Pads::pointerStep(double& dx, double& dy) const {
  dx = dy = 0;
  for (auto& [id, p] : pads_) {
    dx += pointerAxis(p.rightX);
    dy += pointerAxis(p.rightY);
  }
}

}  // namespace desktop
