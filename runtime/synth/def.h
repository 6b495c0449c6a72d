// A parsed sound definition: instruments and a flat list of timed notes.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/synth/synth.h"

namespace synth {

enum class Wave { Sine, Triangle, Square, Saw, Noise };
enum class FilterType { None, Low, High, Band };

struct Instrument {
  std::string name;
  Wave wave = Wave::Sine;
  double duty = 0.5;
  double attack = 0.005, decay = 0.1, sustain = 1.0, release = 0.05;
  double gain = 0.5, pan = 0;
  double glideSemis = 0, glideTime = -1;  // -1: over the held note
  double vibRate = 0, vibDepth = 0, vibDelay = 0;
  double tremRate = 0, tremDepth = 0;
  int unison = 1;
  double unisonCents = 0;
  double sub = 0;
  double fmRatio = 0, fmIndex = 0, fmDecay = 0;
  FilterType filter = FilterType::None;
  double cutoff = 20000, resonance = 0;
  double sweepFrom = 0, sweepTime = 0;
  double noiseRate = 0;
  double drive = 0;
  int note = 60;
};

struct Note {
  double start = 0;  // seconds
  double held = 0;   // seconds before the release begins
  int instrument = 0;
  std::vector<int> pitches;  // MIDI numbers
  double velocity = 0.8;
};

struct Def {
  Info info;
  double gain = 1.0;
  uint32_t seed = 1;
  double reverbMix = 0, reverbRoom = 0.5, reverbDamp = 0.5;
  double echoTime = 0, echoFeedback = 0, echoMix = 0;
  std::vector<Instrument> instruments;
  std::vector<Note> notes;
};

// Parses text (errors name `name` and the line). Includes are read from dir.
bool parse(const std::string& text, const std::string& name, const std::string& dir, Def& def, std::string& err);
bool parseFile(const std::string& path, const std::string& dir, Def& def, std::string& err);

bool renderDef(const Def& def, Pcm& out, std::string& err, const std::atomic<bool>* cancel);

}  // namespace synth
