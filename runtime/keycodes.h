// The runtime's key codes, as scripts and the automation interface see them.
#pragma once

namespace rt::key {
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kShift = 16;
inline constexpr int kControl = 17;
inline constexpr int kAlt = 18;
inline constexpr int kPause = 19;
inline constexpr int kCapsLock = 20;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
inline constexpr int kPageUp = 33;
inline constexpr int kPageDown = 34;
inline constexpr int kEnd = 35;
inline constexpr int kHome = 36;
inline constexpr int kLeft = 37;
inline constexpr int kUp = 38;
inline constexpr int kRight = 39;
inline constexpr int kDown = 40;
inline constexpr int kInsert = 45;
inline constexpr int kDelete = 46;
inline constexpr int kDigit0 = 48;   // the digits follow in order up to 57
inline constexpr int kLetterA = 65;  // the letters follow in order up to 90
inline constexpr int kQ = 81;
inline constexpr int kNumpad0 = 96;  // the keypad's digits follow up to 105
inline constexpr int kF1 = 112;      // up to F12
}  // namespace rt::key
