// Renders a parsed definition: each note is a voice (oscillators, envelope,
// filter) mixed into a stereo float bus, then echo and reverb, then the bus
// is folded for seamless loops, limited and written as 16-bit PCM.
#include <algorithm>
#include <cmath>

#include "runtime/synth/def.h"

namespace synth {
namespace {

constexpr double kTau = 6.283185307179586;

// A sine table with linear interpolation: accurate enough for audio and far
// cheaper than std::sin per oscillator per sample.
struct SineTable {
  static constexpr int kSize = 4096;
  float v[kSize + 1];
  SineTable() {
    for (int i = 0; i <= kSize; ++i) v[i] = float(std::sin(kTau * i / kSize));
  }
  // phase in cycles, any value
  double operator()(double phase) const {
    double t = double(int64_t(phase));
    return at(phase - (t > phase ? t - 1 : t));
  }
  // phase in [0, 1)
  double at(double phase) const {
    double x = phase * kSize;
    int i = int(x);
    double f = x - i;
    return v[i] + (v[i + 1] - v[i]) * f;
  }
};
const SineTable& sine() {
  static const SineTable t;
  return t;
}

// xorshift32: small, fast and the same on every machine.
struct Rng {
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed ? seed : 0x9e3779b9u) {}
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  double bipolar() { return double(next() >> 8) * (2.0 / 16777216.0) - 1.0; }
  double unit() { return double(next() >> 8) / 16777216.0; }
};

uint32_t mix(uint32_t a, uint32_t b) {
  uint32_t h = a * 0x85ebca6bu ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  return h ? h : 1;
}

// Band-limiting correction at a waveform's jump (polynomial step).
inline double blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// A trapezoidal state-variable filter: stable at any cutoff we allow.
struct Svf {
  double ic1 = 0, ic2 = 0, a1 = 1, a2 = 0, a3 = 0, k = 2;
  void set(double fc, double res, double rate) {
    fc = std::clamp(fc, 10.0, rate * 0.45);
    double g = std::tan(M_PI * fc / rate);
    k = 2.0 - 2.0 * res;
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }
  double run(double x, FilterType type) {
    double v3 = x - ic2;
    double v1 = a1 * ic1 + a2 * v3;
    double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    switch (type) {
      case FilterType::Low: return v2;
      case FilterType::Band: return v1;
      case FilterType::High: return x - k * v1 - v2;
      default: return x;
    }
  }
};

inline double saturate(double x) {
  // tanh-like and cheap; flat beyond +-3.
  if (x > 3) return 1;
  if (x < -3) return -1;
  return x * (27 + x * x) / (27 + 9 * x * x);
}

struct Osc {
  double phase = 0, inc = 0, fmPhase = 0, subPhase = 0;
  double gl = 0.7071, gr = 0.7071;
  double noise = 0, noiseAcc = 1;
};

inline double fastFloor(double x) {
  double t = double(int64_t(x));
  return t > x ? t - 1 : t;
}

constexpr int kBlock = 64;

// What every oscillator of a voice shares for one block of samples.
struct Block {
  int n = 0;
  double ratio[kBlock];  // pitch factor per sample
  double fmIndex[kBlock];
};

// Adds one oscillator's block into l (and r for a spread voice). The wave is
// a template argument so each inner loop is branch-free.
template <Wave W>
void runOsc(Osc& o, const Instrument& ins, const Block& b, bool pitchMoves, bool fm, double noiseStep, Rng& rng,
            bool stereo, double* __restrict l, double* __restrict r) {
  const SineTable& sn = sine();
  // Locals, not members: the compiler cannot keep members in registers
  // while it writes through l and r.
  double ph = o.phase, fmPhase = o.fmPhase, subPhase = o.subPhase, noise = o.noise, noiseAcc = o.noiseAcc;
  const double baseInc = o.inc, gl = o.gl, gr = o.gr;
  const double sub = ins.sub, duty = ins.duty, fmRatio = ins.fmRatio;
  const bool hasSub = sub > 0;
  for (int k = 0; k < b.n; ++k) {
    const double inc = pitchMoves ? std::min(baseInc * b.ratio[k], 0.49) : baseInc;
    double p = ph;
    if (fm) {
      p += b.fmIndex[k] * sn.at(fmPhase) * (1.0 / kTau);
      p -= fastFloor(p);
      fmPhase += inc * fmRatio;
      if (fmPhase >= 1) fmPhase -= fastFloor(fmPhase);
    }
    double v;
    if constexpr (W == Wave::Sine) {
      v = sn.at(p);
    } else if constexpr (W == Wave::Triangle) {
      v = 4.0 * std::fabs(p - 0.5) - 1.0;
    } else if constexpr (W == Wave::Saw) {
      v = 2.0 * p - 1.0 - blep(p, inc);
    } else if constexpr (W == Wave::Square) {
      // Centred on zero: a narrow pulse spends most of its time low, and
      // that would be an offset as loud as the pulse.
      v = (p < duty ? 1.0 : -1.0) + (1.0 - 2.0 * duty);
      v += blep(p, inc);
      double q = p - duty;
      if (q < 0) q += 1.0;
      v -= blep(q, inc);
    } else {
      noiseAcc += noiseStep;
      if (noiseAcc >= 1.0) {
        noiseAcc -= fastFloor(noiseAcc);
        noise = rng.bipolar();
      }
      v = noise;
    }
    if (hasSub) {
      v += sub * sn.at(subPhase);
      subPhase += inc * 0.5;
      if (subPhase >= 1) subPhase -= 1;
    }
    ph += inc;
    if (ph >= 1) ph -= 1;
    if (stereo) {
      l[k] += v * gl;
      r[k] += v * gr;
    } else {
      l[k] += v;
    }
  }
  o.phase = ph;
  o.fmPhase = fmPhase;
  o.subPhase = subPhase;
  o.noise = noise;
  o.noiseAcc = noiseAcc;
}

bool voice(const Def& def, const Instrument& ins, const Note& n, size_t noteIndex, std::vector<float>& bus,
           int64_t busFrames) {
  const double rate = def.info.rate;
  const double invRate = 1.0 / rate;
  const int64_t start = int64_t(std::llround(n.start * rate));
  if (start >= busFrames) return true;
  const double held = std::max(n.held, 0.0);
  const double release = ins.release;
  const int64_t heldFrames = int64_t(std::llround(held * rate));
  const int64_t releaseFrames = std::max<int64_t>(1, int64_t(std::llround(release * rate)));
  const int64_t end = std::min(busFrames, start + heldFrames + releaseFrames);
  if (end <= start) return true;

  Rng rng(mix(def.seed, uint32_t(noteIndex) * 2654435761u + 17));
  std::vector<Osc> oscs;
  const int uni = ins.unison;
  for (int p : n.pitches) {
    double f = 440.0 * std::exp2((p - 69) / 12.0);
    for (int u = 0; u < uni; ++u) {
      Osc o;
      double spread = uni > 1 ? double(u) / (uni - 1) * 2.0 - 1.0 : 0.0;  // -1..1
      double cents = ins.unisonCents * 0.5 * spread;
      o.inc = std::min(f * std::exp2(cents / 1200.0) / rate, 0.49);
      // Detuned copies start apart so they do not cancel at the onset.
      o.phase = uni > 1 ? rng.unit() : 0.0;
      double pan = std::clamp(ins.pan + 0.6 * spread, -1.0, 1.0);
      double a = (pan + 1) * M_PI / 4;
      o.gl = std::cos(a);
      o.gr = std::sin(a);
      oscs.push_back(o);
    }
  }
  const double norm = 1.0 / std::sqrt(double(uni));
  const bool stereoVoice = uni > 1;
  const double panA = (ins.pan + 1) * M_PI / 4;
  const double monoL = std::cos(panA), monoR = std::sin(panA);

  const SineTable& sn = sine();
  Svf fl, fr;
  const bool filtered = ins.filter != FilterType::None;
  const bool sweeping = filtered && ins.sweepFrom > 0;
  if (filtered) {
    fl.set(sweeping ? ins.sweepFrom : ins.cutoff, ins.resonance, rate);
    fr = fl;
  }
  const double glideTime = ins.glideTime > 0 ? ins.glideTime : std::max(held, 1e-3);
  const bool pitchMoves = ins.glideSemis != 0 || (ins.vibDepth > 0 && ins.vibRate > 0);
  const bool fm = ins.fmIndex > 0;
  const double fmDecayK = fm && ins.fmDecay > 0 ? std::exp(-1.0 / (ins.fmDecay * rate)) : 1.0;
  double fmIndex = ins.fmIndex;
  const double noiseStep = ins.noiseRate > 0 ? ins.noiseRate / rate : 1.0;

  // Envelope: linear attack, exponential decay towards the sustain level,
  // exponential release that is also faded linearly to reach zero exactly.
  const double A = ins.attack, S = ins.sustain;
  const double decayK = ins.decay > 0 ? std::exp(-4.0 / (ins.decay * rate)) : 0.0;
  const double releaseK = release > 0 ? std::exp(-4.0 / (release * rate)) : 0.0;
  double decayE = 1.0, releaseE = 1.0, level = 0, releaseFrom = -1;
  const double amp = n.velocity * ins.gain * norm;
  const double driveNorm = ins.drive > 0 ? 1.0 / saturate(ins.drive) : 1.0;

  const double invA = A > 0 ? 1.0 / A : 0.0;
  const double invRelease = 1.0 / double(releaseFrames);
  const double invGlide = 1.0 / glideTime;
  Block b;
  double env[kBlock], l[kBlock], r[kBlock];
  for (int64_t i0 = 0, total = end - start; i0 < total; i0 += kBlock) {
    b.n = int(std::min<int64_t>(kBlock, total - i0));
    for (int k = 0; k < b.n; ++k) {
      const int64_t i = i0 + k;
      const double t = double(i) * invRate;
      if (i < heldFrames) {
        if (t < A)
          level = t * invA;
        else {
          level = S + (1.0 - S) * decayE;
          decayE *= decayK;
        }
      } else {
        if (releaseFrom < 0) releaseFrom = level;
        const int64_t rr = i - heldFrames;
        level = releaseFrom * releaseE * (1.0 - double(rr) * invRelease);
        releaseE *= releaseK;
      }
      double g = level * amp;
      if (ins.tremDepth > 0) g *= 1.0 - ins.tremDepth * (0.5 + 0.5 * sn(ins.tremRate * t));
      env[k] = g;
      if (pitchMoves) {
        double semis = ins.glideSemis * std::min(t * invGlide, 1.0);
        if (ins.vibDepth > 0 && t >= ins.vibDelay) {
          double ramp = std::min((t - ins.vibDelay) / 0.25, 1.0);
          semis += ins.vibDepth * ramp * sn(ins.vibRate * (t - ins.vibDelay));
        }
        b.ratio[k] = std::exp2(semis * (1.0 / 12.0));
      }
      if (fm) {
        b.fmIndex[k] = fmIndex;
        fmIndex *= fmDecayK;
      }
      l[k] = 0;
      r[k] = 0;
    }
    for (Osc& o : oscs) {
      switch (ins.wave) {
        case Wave::Sine: runOsc<Wave::Sine>(o, ins, b, pitchMoves, fm, noiseStep, rng, stereoVoice, l, r); break;
        case Wave::Triangle:
          runOsc<Wave::Triangle>(o, ins, b, pitchMoves, fm, noiseStep, rng, stereoVoice, l, r);
          break;
        case Wave::Square: runOsc<Wave::Square>(o, ins, b, pitchMoves, fm, noiseStep, rng, stereoVoice, l, r); break;
        case Wave::Saw: runOsc<Wave::Saw>(o, ins, b, pitchMoves, fm, noiseStep, rng, stereoVoice, l, r); break;
        case Wave::Noise: runOsc<Wave::Noise>(o, ins, b, pitchMoves, fm, noiseStep, rng, stereoVoice, l, r); break;
      }
    }
    if (filtered) {
      if (sweeping) {
        double k = std::min(double(i0) * invRate / ins.sweepTime, 1.0);
        double fc = std::exp(std::log(ins.sweepFrom) + (std::log(ins.cutoff) - std::log(ins.sweepFrom)) * k);
        fl.set(fc, ins.resonance, rate);
        fr.a1 = fl.a1, fr.a2 = fl.a2, fr.a3 = fl.a3, fr.k = fl.k;
      }
      for (int k = 0; k < b.n; ++k) l[k] = fl.run(l[k], ins.filter);
      if (stereoVoice)
        for (int k = 0; k < b.n; ++k) r[k] = fr.run(r[k], ins.filter);
    }
    if (ins.drive > 0) {
      // Full scale in stays full scale out; only the shape changes.
      for (int k = 0; k < b.n; ++k) l[k] = saturate(l[k] * ins.drive) * driveNorm;
      if (stereoVoice)
        for (int k = 0; k < b.n; ++k) r[k] = saturate(r[k] * ins.drive) * driveNorm;
    }
    float* out = &bus[size_t(start + i0) * 2];
    if (stereoVoice) {
      for (int k = 0; k < b.n; ++k) {
        out[2 * k] += float(l[k] * env[k]);
        out[2 * k + 1] += float(r[k] * env[k]);
      }
    } else {
      for (int k = 0; k < b.n; ++k) {
        out[2 * k] += float(l[k] * env[k] * monoL);
        out[2 * k + 1] += float(l[k] * env[k] * monoR);
      }
    }
  }
  return true;
}

void echo(const Def& def, std::vector<float>& bus, int64_t frames) {
  const int64_t d = std::max<int64_t>(1, int64_t(std::llround(def.echoTime * def.info.rate)));
  std::vector<float> line(size_t(d) * 2, 0.0f);
  int64_t pos = 0;
  const float fb = float(def.echoFeedback), wet = float(def.echoMix);
  for (int64_t f = 0; f < frames; ++f) {
    float* s = &bus[size_t(f) * 2];
    float* e = &line[size_t(pos) * 2];
    float dl = e[0], dr = e[1];
    // Ping-pong: each side feeds the other, so repeats move across the field.
    e[0] = s[0] + dr * fb;
    e[1] = s[1] + dl * fb;
    s[0] += dl * wet;
    s[1] += dr * wet;
    if (++pos == d) pos = 0;
  }
}

// A small room: parallel damped combs into series all-passes per side,
// processed a block at a time so each delay line stays hot in the cache.
struct Comb {
  std::vector<float> buf;
  size_t pos = 0;
  float store = 0;
  void run(const float* in, float* acc, int n, float fb, float damp) {
    const float keep = 1 - damp;
    float st = store;
    size_t p = pos;
    const size_t len = buf.size();
    float* d = buf.data();
    for (int k = 0; k < n; ++k) {
      float out = d[p];
      st = out * keep + st * damp;
      d[p] = in[k] + st * fb;
      acc[k] += out;
      if (++p == len) p = 0;
    }
    store = st;
    pos = p;
  }
};
struct AllPass {
  std::vector<float> buf;
  size_t pos = 0;
  void run(float* x, int n) {
    size_t p = pos;
    const size_t len = buf.size();
    float* d = buf.data();
    for (int k = 0; k < n; ++k) {
      float b = d[p];
      float in = x[k];
      x[k] = b - in;
      d[p] = in + b * 0.5f;
      if (++p == len) p = 0;
    }
    pos = p;
  }
};

void reverb(const Def& def, std::vector<float>& bus, int64_t frames, const std::atomic<bool>* cancel) {
  static const double combMs[6] = {25.31, 26.93, 28.97, 30.75, 32.24, 33.81};
  static const double passMs[3] = {12.61, 10.0, 7.73};
  const double rate = def.info.rate;
  Comb combs[2][6];
  AllPass passes[2][3];
  for (int side = 0; side < 2; ++side) {
    double spread = side ? 0.52 : 0.0;  // ms: the two sides differ slightly for width
    for (int i = 0; i < 6; ++i) combs[side][i].buf.assign(size_t((combMs[i] + spread) * rate / 1000.0) + 1, 0.0f);
    for (int i = 0; i < 3; ++i) passes[side][i].buf.assign(size_t((passMs[i] + spread) * rate / 1000.0) + 1, 0.0f);
  }
  const float fb = float(0.70 + 0.27 * def.reverbRoom);
  const float damp = float(0.15 + 0.7 * def.reverbDamp);
  const float wet = float(def.reverbMix);
  // Scales the comb bank back to about the level of its input.
  const float inGain = 0.06f * (1 - fb) / 0.1f;
  constexpr int kRevBlock = 256;
  float in[kRevBlock], acc[2][kRevBlock];
  for (int64_t f0 = 0; f0 < frames; f0 += kRevBlock) {
    if ((f0 & 0xffff) == 0 && cancel && cancel->load(std::memory_order_relaxed)) return;
    const int n = int(std::min<int64_t>(kRevBlock, frames - f0));
    float* s = &bus[size_t(f0) * 2];
    for (int k = 0; k < n; ++k) in[k] = (s[2 * k] + s[2 * k + 1]) * inGain;
    for (int side = 0; side < 2; ++side) {
      std::fill(acc[side], acc[side] + n, 0.0f);
      for (auto& c : combs[side]) c.run(in, acc[side], n, fb, damp);
      for (auto& p : passes[side]) p.run(acc[side], n);
    }
    for (int k = 0; k < n; ++k) {
      s[2 * k] += acc[0][k] * wet;
      s[2 * k + 1] += acc[1][k] * wet;
    }
  }
}

// Takes out what sits below hearing (an offset from zero, the slow drift
// of decaying kicks and saws that start at the bottom of their wave): it
// only wastes headroom and clicks where music starts or stops. The loop is
// filtered as the endless wrap it plays: the filter first runs round its
// last seconds, so it starts in the state its end leaves and the seam stays
// seamless.
void removeOffset(std::vector<float>& x, int64_t frames, int ch, double rate) {
  constexpr double kCorner = 8.0;  // Hz
  const double r = 1.0 - kTau * kCorner / rate;
  for (int c = 0; c < ch; ++c) {
    // The filter forgets within a second.
    const int64_t from = std::max<int64_t>(0, frames - int64_t(rate * 4));
    double xPrev = x[size_t(from) * size_t(ch) + size_t(c)], y = 0;
    for (int64_t f = from; f < frames; ++f) {
      const double in = x[size_t(f) * size_t(ch) + size_t(c)];
      y = in - xPrev + r * y;
      xPrev = in;
    }
    for (int64_t f = 0; f < frames; ++f) {
      float& s = x[size_t(f) * size_t(ch) + size_t(c)];
      const double in = s;
      y = in - xPrev + r * y;
      xPrev = in;
      s = float(y);
    }
  }
}

}  // namespace

bool renderDef(const Def& def, Pcm& out, std::string& err, const std::atomic<bool>* cancel) {
  const double rate = def.info.rate;
  const int64_t frames = def.info.frames();
  if (frames <= 0) {
    err = def.info.file + ": the sound has no length";
    return false;
  }
  // How far past the end anything still rings: notes, echo and reverb.
  int64_t busFrames = frames;
  if (def.info.loop) {
    double last = 0;
    for (auto& n : def.notes) last = std::max(last, n.start + n.held + def.instruments[size_t(n.instrument)].release);
    double tail = std::max(0.0, last - def.info.length);
    if (def.reverbMix > 0) tail += 0.5 + 3.0 * def.reverbRoom;
    if (def.echoMix > 0 && def.echoFeedback > 0)
      tail += def.echoTime * std::min(30.0, std::log(0.001) / std::log(def.echoFeedback));
    tail = std::min(tail, 30.0);
    busFrames = frames + int64_t(std::ceil(tail * rate));
  }
  std::vector<float> bus(size_t(busFrames) * 2, 0.0f);
  for (size_t i = 0; i < def.notes.size(); ++i) {
    if (cancel && cancel->load(std::memory_order_relaxed)) {
      err = "cancelled";
      return false;
    }
    const Note& n = def.notes[i];
    voice(def, def.instruments[size_t(n.instrument)], n, i, bus, busFrames);
  }
  if (def.echoMix > 0) echo(def, bus, busFrames);
  if (def.reverbMix > 0) reverb(def, bus, busFrames, cancel);
  if (cancel && cancel->load(std::memory_order_relaxed)) {
    err = "cancelled";
    return false;
  }
  // A loop's tail is laid over its start, so the last frame runs on into
  // the first without a seam.
  for (int64_t f = frames; f < busFrames; ++f) {
    int64_t to = f % frames;
    bus[size_t(to) * 2] += bus[size_t(f) * 2];
    bus[size_t(to) * 2 + 1] += bus[size_t(f) * 2 + 1];
  }
  // Music only: a one-shot keeps its exact silences.
  if (def.info.loop) removeOffset(bus, frames, 2, rate);
  // A one-shot cut short by its length fades over its last few milliseconds
  // instead of clicking.
  if (!def.info.loop) {
    int64_t fade = std::min<int64_t>(frames, int64_t(rate * 0.004) + 1);
    for (int64_t i = 0; i < fade; ++i) {
      float g = float(i) / float(fade);
      bus[size_t(frames - 1 - i) * 2] *= g;
      bus[size_t(frames - 1 - i) * 2 + 1] *= g;
    }
  }
  const int ch = def.info.channels;
  const float gain = float(def.gain);
  // Mono is the two sides summed at equal power.
  out.rate = def.info.rate;
  out.channels = ch;
  out.samples.resize(size_t(frames) * size_t(ch));
  std::vector<float>& mixed = bus;  // reused in place: frames * ch <= the bus
  if (ch == 1)
    for (int64_t f = 0; f < frames; ++f) mixed[size_t(f)] = (bus[size_t(f) * 2] + bus[size_t(f) * 2 + 1]) * 0.70710678f;
  const size_t count = size_t(frames) * size_t(ch);
  float peak = 0;
  for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::fabs(mixed[i] * gain));
  // Never clip: a mix that overshoots is turned down as a whole.
  const float scale = (peak > 0.98f ? 0.98f / peak : 1.0f) * 32767.0f * gain;
  for (size_t i = 0; i < count; ++i) {
    float x = std::clamp(mixed[i] * scale, -32767.0f, 32767.0f);
    out.samples[i] = int16_t(x >= 0 ? int(x + 0.5f) : -int(0.5f - x));
  }
  return true;
}

}  // namespace synth
