// Audio output through SDL2_mixer. Short sounds are synthesised on first use
// (on the calling thread, in a few milliseconds). A worker thread prepares
// the rest in the background, shortest first, so nothing holds up start-up:
// the other short ones, then the long music, which the build prebuilds as
// Ogg Vorbis files (sound/LINKAGE.ogg beside the program). The worker checks
// each file once by decoding it through; a good one is then played straight
// from the file, decoded as it sounds, on the channel it plays on. A long
// sound whose file is missing, broken or made from another definition is
// synthesised as before. A start request for a sound not ready yet is kept
// and honoured when it is, unless it was stopped in the meantime.
//
// Memory: decoded long music is large (a second of it is 176 kB at 44.1 kHz
// stereo), which is why it is streamed. Only synthesised long sounds stay
// resident, at most kLongBudgetSeconds of them: the worker prefetches them
// while they fit; one asked for that does not fit evicts the least recently
// started ones that are not playing. Such sounds live in their own page
// mappings, so an evicted one is given back to the system at once.
//
// Locking: playMu serialises every call that starts or halts a mixer
// channel and guards the voice tables, the levels and the channels'
// streams; mu guards the sound entries and the pending starts. playMu is
// always taken before mu. What each guards and which functions need which
// is written in the code and checked by clang (-Wthread-safety). The
// mixer's channel-finished callback runs on the audio thread and touches
// only atomics; a channel's stream is read there only while the mixer holds
// its own lock.
#include "runtime/desktop/audio_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <vector>

#include "runtime/desktop/limiter.h"
#include "runtime/desktop/ogg_stream.h"
#include "runtime/desktop/quiet.h"
#include "runtime/files.h"
#include "runtime/locks.h"
#include "runtime/synth/synth.h"

namespace desktop {
namespace {

constexpr int kChannels = 32;  // more than the game ever sounds at once
// A short sound started this many times within kBurstSeconds is not started
// again until the burst thins out: a chain of coins taken in three frames
// sounds as a chain, not as one blast of eight.
constexpr size_t kBurst = 2;
constexpr double kBurstSeconds = 0.15;
// Decoded long music kept at once, in seconds of device audio: any two of
// the three big pieces and the boss theme, never all of them.
constexpr double kLongBudgetSeconds = 240;

// Where the build puts the prebuilt long sounds: the folder the front end
// names, else sound/ beside the program; MURKVALE_PREBUILT_SOUNDS wins.
std::string prebuiltDir(const std::string& given) {
  if (const char* d = std::getenv("MURKVALE_PREBUILT_SOUNDS"); d && *d) return d;
  if (!given.empty()) return given;
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "sound";
  std::string exe(buf, size_t(n));
  size_t slash = exe.rfind('/');
  return (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) + "/sound";
}

// Anonymous pages for one long sound: untouched ones cost nothing, and all
// of them go back to the system when it is freed, which the heap does not
// promise for blocks this size.
class Pages {
 public:
  Pages() = default;
  Pages(const Pages&) = delete;
  Pages& operator=(const Pages&) = delete;
  Pages(Pages&& o) noexcept { *this = std::move(o); }
  Pages& operator=(Pages&& o) noexcept {
    std::swap(p_, o.p_);
    std::swap(cap_, o.cap_);
    std::swap(len_, o.len_);
    return *this;
  }
  ~Pages() { release(); }
  bool reserve(size_t bytes) {
    release();
    if (bytes == 0) return false;
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    p_ = static_cast<Uint8*>(p);
    cap_ = bytes;
    return true;
  }
  // Room for n more bytes at end(); false when the reservation is used up.
  Uint8* grow(size_t n) {
    if (!p_ || cap_ - len_ < n) return nullptr;
    Uint8* at = p_ + len_;
    len_ += n;
    return at;
  }
  void truncate(size_t n) { len_ = std::min(len_, n); }
  void release() {
    if (p_) ::munmap(p_, cap_);
    p_ = nullptr;
    cap_ = len_ = 0;
  }
  Uint8* data() const { return p_; }
  size_t size() const { return len_; }

 private:
  Uint8* p_ = nullptr;
  size_t cap_ = 0, len_ = 0;
};

struct ChannelTable {
  std::atomic<int> voice[kChannels];
  ChannelTable() {
    for (auto& v : voice) v.store(0);
  }
};

// The mixer's callback has no user pointer; only one device is open at a time.
std::atomic<ChannelTable*> gChannels{nullptr};
// A device given up on as it closed: never opened again in this process.
std::atomic<bool> gLeftClosing{false};
// How long closing waits for SDL to let go of the device.
constexpr auto kCloseWait = std::chrono::milliseconds(1500);

void channelFinished(int channel) {
  if (ChannelTable* t = gChannels.load(); t && channel >= 0 && channel < kChannels) t->voice[channel].store(0);
}

}  // namespace

struct SdlAudio::Impl {
  enum class State { Queued, Rendering, Ready, Failed };
  struct Entry {
    synth::Info info;
    bool isLong = false;
    bool music = false;  // mixed at the music's level, never capped
    State state = State::Queued;
    std::deque<uint64_t> recent;  // when it last started, on the device's clock
    std::vector<Uint8> data;      // a short sound, device format
    Pages pages;                  // a long one, device format
    Mix_Chunk* chunk = nullptr;
    uint64_t lastStart = 0;  // when it last started playing, on startClock
    // A long sound played from its prebuilt file: its chunks are silence of
    // the right length, which the channel's stream overwrites as it plays.
    std::string file;
    size_t streamLength = 0;
    // Starts part-way in: a chunk over the tail of the sound for a single
    // play, or a rotated copy for a looped one.
    std::map<int64_t, Mix_Chunk*> tails;
    std::map<int64_t, std::pair<std::vector<Uint8>, Mix_Chunk*>> rotated;

    const Uint8* bytes() const { return isLong ? pages.data() : data.data(); }
    int64_t size() const { return int64_t(!file.empty() ? streamLength : isLong ? pages.size() : data.size()); }
  };
  struct Pending {
    int voice;
    std::string linkage;
    double offset;
    int loops;
  };

  std::string soundDir;
  std::string prebuilt;       // folder of the prebuilt long sounds
  std::string prebuiltGiven;  // what the front end named, if anything
  bool opened = false;
  int freq = 44100;
  Uint16 format = AUDIO_S16SYS;
  int channels = 2;
  int frameBytes = 4;

  rt::Mutex mu;
  std::condition_variable wake;   // the worker has something to do
  std::condition_variable ready;  // an entry finished rendering
  // An entry's fields are mu's too, except while it is Rendering: then it
  // belongs to the thread that renders it.
  std::map<std::string, Entry> entries GUARDED_BY(mu);
  std::deque<std::string> wanted GUARDED_BY(mu);  // long sounds asked for while queued, in order
  std::vector<Pending> pending GUARDED_BY(mu);
  uint64_t startClock GUARDED_BY(mu) = 0;
  std::atomic<bool> quit{false};
  std::thread worker;

  rt::Mutex playMu ACQUIRED_BEFORE(mu);
  ChannelTable table;
  // Made before the mixer may call it, and kept until the next open.
  std::unique_ptr<Limiter> limiter;
  // Levels in percent: of everything, of the music, of the other sounds.
  int master GUARDED_BY(playMu) = 100;
  int musicLevel GUARDED_BY(playMu) = 100;
  int effectsLevel GUARDED_BY(playMu) = 100;
  bool channelMusic[kChannels] GUARDED_BY(playMu) = {};
  std::unordered_map<int, int> voiceChannel GUARDED_BY(playMu);
  int nextVoice GUARDED_BY(playMu) = 1;
  Mix_Music* music GUARDED_BY(playMu) = nullptr;
  int musicVoice GUARDED_BY(playMu) = -1;
  // What each channel streams from a file, if anything; owned here.
  std::unique_ptr<OggStream> streams[kChannels] GUARDED_BY(playMu);
  // Read-only silence as long as the longest sound played from a file: the
  // chunk such a sound plays, and pages that are never made resident.
  Pages silence GUARDED_BY(playMu);

  // --- making sounds -------------------------------------------------------

  // Device-format bytes a long sound needs: an estimate of the resampler's
  // output, with room to spare for its rounding.
  size_t longBytes(const synth::Info& info) const {
    const double frames = double(info.frames()) * freq / std::max(1, info.rate);
    return (size_t(frames) + 4096) * size_t(frameBytes);
  }
  size_t budgetBytes() const { return size_t(kLongBudgetSeconds * freq) * size_t(frameBytes); }
  // The length of a long sound decoded from its file, in device bytes.
  size_t streamBytes(const synth::Info& info) const {
    return size_t(std::llround(double(info.frames()) * freq / std::max(1, info.rate))) * size_t(frameBytes);
  }
  size_t bytesOf(double seconds) const { return size_t(seconds * freq) * size_t(frameBytes); }

  // Feeds native 16-bit frames through SDL's converter into pages, which
  // were reserved for the whole sound. Without conversion it is a copy.
  struct Converter {
    SDL_AudioStream* stream = nullptr;
    int inFrameBytes = 2;
    bool failed = false;
    Converter(const Impl& m, int rate, int inChannels) : inFrameBytes(2 * inChannels) {
      if (rate != m.freq || inChannels != m.channels || m.format != AUDIO_S16SYS) {
        stream = SDL_NewAudioStream(AUDIO_S16SYS, Uint8(inChannels), rate, m.format, Uint8(m.channels), m.freq);
        failed = !stream;
      }
    }
    ~Converter() {
      if (stream) SDL_FreeAudioStream(stream);
    }
    bool put(const void* samples, size_t bytes, Pages& out) {
      if (failed) return false;
      if (!stream) {
        Uint8* at = out.grow(bytes);
        if (!at) return failed = true, false;
        std::memcpy(at, samples, bytes);
        return true;
      }
      if (SDL_AudioStreamPut(stream, samples, int(bytes)) != 0) return failed = true, false;
      return drain(out);
    }
    bool finish(Pages& out) {
      if (failed) return false;
      if (!stream) return true;
      if (SDL_AudioStreamFlush(stream) != 0) return failed = true, false;
      return drain(out);
    }
    bool drain(Pages& out) {
      while (int n = SDL_AudioStreamAvailable(stream)) {
        Uint8* at = out.grow(size_t(n));
        if (!at || SDL_AudioStreamGet(stream, at, n) != n) return failed = true, false;
      }
      return true;
    }
  };

  // Synthesises a long sound into pages, the fallback when its file fails.
  bool renderLong(const std::string& linkage, const synth::Info& info, Pages& out) EXCLUDES(mu) {
    synth::Pcm pcm;
    std::string err;
    if (!synth::render(soundDir, linkage, pcm, err, &quit)) {
      if (!quit.load()) std::cerr << "murkvale: sound " << err << "\n";
      return false;
    }
    // The header said one thing and the render gave another: size for what
    // was rendered.
    synth::Info made = info;
    made.rate = pcm.rate;
    made.length = pcm.seconds();
    Converter conv(*this, pcm.rate, pcm.channels);
    if (!out.reserve(longBytes(made)) || !conv.put(pcm.samples.data(), pcm.samples.size() * 2, out) ||
        !conv.finish(out)) {
      std::cerr << "murkvale: sound " << linkage << ": cannot convert (" << SDL_GetError() << ")\n";
      out.release();
      return false;
    }
    out.truncate(out.size() / size_t(frameBytes) * size_t(frameBytes));
    return out.size() > 0;
  }

  // Synthesises one short sound and converts it to the device format.
  // Called with no lock held; the entry is marked Rendering by the caller.
  bool buildShort(const std::string& linkage, std::vector<Uint8>& data) EXCLUDES(mu) {
    synth::Pcm pcm;
    std::string err;
    if (!synth::render(soundDir, linkage, pcm, err, &quit)) {
      if (!quit.load()) std::cerr << "murkvale: sound " << err << "\n";
      return false;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(pcm.channels), pcm.rate, format, Uint8(channels), freq) < 0) {
      std::cerr << "murkvale: sound " << linkage << ": " << SDL_GetError() << "\n";
      return false;
    }
    const size_t bytes = pcm.samples.size() * sizeof(int16_t);
    data.assign(bytes * size_t(std::max(1, cvt.len_mult)), 0);
    std::memcpy(data.data(), pcm.samples.data(), bytes);
    if (cvt.needed) {
      cvt.buf = data.data();
      cvt.len = int(bytes);
      if (SDL_ConvertAudio(&cvt) != 0) {
        std::cerr << "murkvale: sound " << linkage << ": " << SDL_GetError() << "\n";
        return false;
      }
      data.resize(size_t(cvt.len_cvt));
    } else {
      data.resize(bytes);
    }
    data.resize(data.size() / size_t(frameBytes) * size_t(frameBytes));
    // The converter's working room is several times the result.
    data.shrink_to_fit();
    return !data.empty();
  }

  // Stores a finished sound. A long one is already in e.pages, or has its
  // chunk of silence when it plays from its file.
  void store(Entry& e, bool ok, std::vector<Uint8>& data) REQUIRES(mu) {
    if (ok) {
      e.data.swap(data);
      if (!e.chunk) e.chunk = Mix_QuickLoad_RAW(const_cast<Uint8*>(e.bytes()), Uint32(e.size()));
    }
    e.state = ok && e.chunk ? State::Ready : State::Failed;
    ready.notify_all();
  }

  // Makes sure a short sound is ready, rendering it here if nobody is. It
  // may wait for the worker, which takes playMu on its way: never called
  // with that held.
  void ensureShort(const std::string& linkage) EXCLUDES(playMu, mu) {
    rt::MutexLock lock(mu);
    auto it = entries.find(linkage);
    if (it == entries.end()) return;
    Entry& e = it->second;
    if (e.state == State::Queued) {
      e.state = State::Rendering;
      lock.unlock();
      std::vector<Uint8> data;
      bool ok = buildShort(linkage, data);
      lock.lock();
      store(e, ok, data);
    } else {
      while (e.state != State::Ready && e.state != State::Failed && !quit.load()) lock.wait(ready);
    }
  }

  // --- the long-sound budget -------------------------------------------------

  size_t residentLong() const REQUIRES(mu) {
    size_t sum = 0;
    for (auto& [k, e] : entries)
      if (e.isLong && e.state == State::Ready) {
        sum += e.pages.size();
        for (auto& [o, r] : e.rotated) sum += r.first.size();
      }
    return sum;
  }

  // A queued long sound the worker may prefetch: it fits beside the rest.
  bool fits(const Entry& e) const REQUIRES(mu) { return residentLong() + longBytes(e.info) <= budgetBytes(); }

  // Whether a channel plays e; nothing starts one meanwhile.
  bool sounding(const Entry& e) const REQUIRES(playMu) {
    for (int ch = 0; ch < kChannels; ++ch) {
      if (!Mix_Playing(ch)) continue;
      Mix_Chunk* c = Mix_GetChunk(ch);
      if (!c) continue;
      if (c == e.chunk) return true;
      for (auto& [o, t] : e.tails)
        if (c == t) return true;
      for (auto& [o, r] : e.rotated)
        if (c == r.second) return true;
    }
    return false;
  }

  void freeChunks(Entry& e) REQUIRES(playMu) {
    for (auto& [o, c] : e.tails) Mix_FreeChunk(c);
    for (auto& [o, r] : e.rotated) Mix_FreeChunk(r.second);
    if (e.chunk) Mix_FreeChunk(e.chunk);
    e.tails.clear();
    e.rotated.clear();
    e.chunk = nullptr;
  }

  // Makes room for a long sound that was asked for: evicts the least
  // recently started long sounds that are silent until it fits, or none are
  // left. Both locks are held, so nothing starts meanwhile.
  void makeRoom(const std::string& keep) REQUIRES(playMu, mu) {
    const size_t need = longBytes(entries[keep].info);
    while (residentLong() + need > budgetBytes()) {
      Entry* victim = nullptr;
      for (auto& [k, e] : entries)
        if (k != keep && e.isLong && e.file.empty() && e.state == State::Ready && !sounding(e) &&
            (!victim || e.lastStart < victim->lastStart))
          victim = &e;
      if (!victim) return;
      freeChunks(*victim);
      victim->pages.release();
      victim->state = State::Queued;  // decoded again when next asked for
    }
  }

  // What the worker does next: a long sound asked for, else the shortest
  // queued short sound, else the shortest long one that fits. Empty when
  // there is nothing.
  std::string nextJob() REQUIRES(mu) {
    while (!wanted.empty()) {
      auto it = entries.find(wanted.front());
      if (it != entries.end() && it->second.state == State::Queued) return it->first;
      wanted.pop_front();
    }
    std::string next;
    double best = 1e30;
    for (auto& [k, e] : entries)
      if (e.state == State::Queued && !e.isLong && e.info.length < best) best = e.info.length, next = k;
    if (!next.empty()) return next;
    for (auto& [k, e] : entries)
      if (e.state == State::Queued && e.isLong && e.info.length < best && fits(e)) best = e.info.length, next = k;
    return next;
  }

  // Starts the pending requests for next once it is ready.
  void startDue(const std::string& next) REQUIRES(playMu) EXCLUDES(mu) {
    std::vector<Pending> due;
    {
      rt::MutexLock lock(mu);
      for (auto it = pending.begin(); it != pending.end();) {
        if (it->linkage == next) {
          due.push_back(*it);
          it = pending.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (auto& p : due) playLocked(p.voice, next, p.offset, p.loops);
  }

  // A long sound whose prebuilt file decodes cleanly plays from that file;
  // checking it costs time on this thread but no memory. False when there
  // is no good file (said once when there is a bad one).
  bool streamLong(Entry& e) EXCLUDES(playMu, mu) {
    const std::string path = prebuilt + "/" + e.info.linkage + ".ogg";
    std::string why;
    if (!OggStream::check(path, e.info.rate, e.info.channels, e.info.frames(), why, &quit)) {
      if (!why.empty() && !quit.load()) std::cerr << "murkvale: sound " << why << "; synthesising it instead\n";
      return false;
    }
    const size_t length = streamBytes(e.info);
    rt::MutexLock play(playMu);
    rt::MutexLock lock(mu);
    if (silence.size() < length) return false;
    e.chunk = Mix_QuickLoad_RAW(silence.data(), Uint32(length));
    if (!e.chunk) return false;
    e.file = path;
    e.streamLength = length;
    return true;
  }

  void run() EXCLUDES(playMu, mu) {
    while (true) {
      std::string next;
      bool asked = false;
      {
        rt::MutexLock lock(mu);
        while (!quit.load() && (next = nextJob()).empty()) lock.wait(wake);
        if (quit.load()) return;
        asked = !wanted.empty() && wanted.front() == next;
        if (asked) wanted.pop_front();
      }
      Entry* e;
      {
        rt::MutexLock play(playMu);
        rt::MutexLock lock(mu);
        e = &entries[next];
        if (e->state != State::Queued) continue;  // a caller took it meanwhile
        e->state = State::Rendering;
      }
      // The entry belongs to this thread while it renders.
      std::vector<Uint8> data;
      bool ok = false;
      if (!e->isLong) {
        ok = buildShort(next, data);
      } else if (!(ok = streamLong(*e)) && !quit.load()) {
        if (asked) {
          rt::MutexLock play(playMu);
          rt::MutexLock lock(mu);
          makeRoom(next);
        }
        ok = renderLong(next, e->info, e->pages);
      }
      if (quit.load()) return;
      rt::MutexLock play(playMu);
      {
        rt::MutexLock lock(mu);
        store(*e, ok, data);
      }
      if (ok)
        startDue(next);
      else {
        rt::MutexLock lock(mu);
        pending.erase(
            std::remove_if(pending.begin(), pending.end(), [&](const Pending& p) { return p.linkage == next; }),
            pending.end());
      }
    }
  }

  // --- playing -------------------------------------------------------------

  // Starts a ready entry on a free channel. False when no channel is free
  // or the offset lies past the end.
  bool playLocked(int voice, const std::string& linkage, double offset, int loops) REQUIRES(playMu) EXCLUDES(mu) {
    Mix_Chunk* chunk = nullptr;
    int ticks = -1;
    std::string file;
    int64_t total = 0, skip = 0;
    bool music = false;
    {
      rt::MutexLock lock(mu);
      auto it = entries.find(linkage);
      if (it == entries.end()) return false;
      Entry& e = it->second;
      if (e.state != State::Ready) return false;
      file = e.file;
      music = e.music;
      const Uint8* bytes = file.empty() ? e.bytes() : silence.data();
      total = e.size();
      skip = offset > 0 ? int64_t(offset * freq + 0.5) * frameBytes : 0;
      if (skip >= total) {
        if (loops <= 1) return false;
        skip %= total;
      }
      if (skip == 0) {
        chunk = e.chunk;
      } else if (loops <= 1) {
        Mix_Chunk*& c = e.tails[skip];
        if (!c) c = Mix_QuickLoad_RAW(const_cast<Uint8*>(bytes) + skip, Uint32(total - skip));
        chunk = c;
      } else {
        // Tail then head, repeated, is the same stream as the tail
        // followed by whole plays; the last play is cut at the sound's end.
        if (!file.empty()) {
          chunk = e.chunk;  // its stream starts part-way in and wraps by itself
        } else {
          auto& r = e.rotated[skip];
          if (!r.second) {
            r.first.resize(size_t(total));
            std::memcpy(r.first.data(), bytes + skip, size_t(total - skip));
            std::memcpy(r.first.data() + (total - skip), bytes, size_t(skip));
            r.second = Mix_QuickLoad_RAW(r.first.data(), Uint32(total));
          }
          chunk = r.second;
        }
        double seconds = double(total - skip) / frameBytes / freq + double(loops - 1) * total / frameBytes / freq;
        if (seconds * 1000 < 2e9) ticks = int(seconds * 1000 + 0.5);
      }
      if (chunk) e.lastStart = ++startClock;
    }
    if (!chunk) return false;
    // The channel is chosen here, so that its stream is in place before it
    // plays: only this thread starts channels, so a free one stays free.
    const int ch = Mix_GroupAvailable(-1);
    if (ch < 0 || ch >= kChannels) return false;
    detach(ch);
    if (!file.empty()) {
      auto s = std::make_unique<OggStream>();
      std::string why;
      if (!s->open(file, DeviceFormat{freq, format, channels}, total, skip, why)) {
        std::cerr << "murkvale: sound " << why << "\n";
        return false;
      }
      if (!Mix_RegisterEffect(ch, fillFromStream, nullptr, s.get())) return false;
      streams[ch] = std::move(s);
    }
    channelMusic[ch] = music;
    Mix_Volume(ch, channelLevel(channelMusic[ch]));
    if (Mix_PlayChannelTimed(ch, chunk, loops - 1, ticks) != ch) {
      detach(ch);
      return false;
    }
    table.voice[ch].store(voice);
    voiceChannel[voice] = ch;
    if (voiceChannel.size() > 4 * kChannels) {
      // Forget voices whose channel has long moved on.
      for (auto it = voiceChannel.begin(); it != voiceChannel.end();) {
        if (table.voice[it->second].load() != it->first)
          it = voiceChannel.erase(it);
        else
          ++it;
      }
    }
    return true;
  }

  // Takes the stream off a channel that is free or about to be reused. The
  // mixer drops a channel's effects itself when it finishes; unregistering
  // waits for the mixer, so the stream is no longer read once this returns.
  void detach(int ch) REQUIRES(playMu) {
    if (!streams[ch]) return;
    Mix_UnregisterAllEffects(ch);
    streams[ch].reset();
  }

  static void fillFromStream(int, void* buf, int len, void* stream) {
    static_cast<OggStream*>(stream)->read(static_cast<Uint8*>(buf), len);
  }

  static void limit(int, void* buf, int len, void* self) {
    Impl& m = *static_cast<Impl*>(self);
    m.limiter->run(static_cast<int16_t*>(buf), len / m.frameBytes, m.channels);
  }

  // --- levels ----------------------------------------------------------------

  int channelLevel(bool music) const REQUIRES(playMu) {
    return Limiter::kVoiceLevel * (music ? musicLevel : effectsLevel) / 100;
  }
  // Sets every level where the mixer keeps it.
  void applyLevels() REQUIRES(playMu) {
    Mix_MasterVolume(master * MIX_MAX_VOLUME / 100);
    // The master level does not reach the music stream.
    Mix_VolumeMusic(Limiter::kVoiceLevel * master * musicLevel / 10000);
    for (int ch = 0; ch < kChannels; ++ch) Mix_Volume(ch, channelLevel(channelMusic[ch]));
  }

  // Whether a start of e now would crowd a burst; if not, it counts as one
  // of it.
  bool crowded(Entry& e) REQUIRES(mu) {
    if (e.music || !limiter) return false;
    const uint64_t now = limiter->frames(), window = uint64_t(kBurstSeconds * freq);
    while (!e.recent.empty() && now - e.recent.front() >= window) e.recent.pop_front();
    if (e.recent.size() >= kBurst) return true;
    e.recent.push_back(now);
    return false;
  }

  void freeAll() REQUIRES(playMu, mu) {
    for (auto& [k, e] : entries) freeChunks(e);
    entries.clear();
    if (music) Mix_FreeMusic(music);
    music = nullptr;
  }
};

SdlAudio::SdlAudio(std::string soundDir, std::string prebuiltDir) : impl_(std::make_unique<Impl>()) {
  impl_->soundDir = std::move(soundDir);
  impl_->prebuiltGiven = std::move(prebuiltDir);
}

SdlAudio::~SdlAudio() { close(); }

bool SdlAudio::close() {
  Impl& m = *impl_;
  if (!m.opened) return false;
  {
    rt::MutexLock lock(m.mu);
    m.quit.store(true);
  }
  m.wake.notify_all();
  m.ready.notify_all();
  if (m.worker.joinable()) m.worker.join();
  {
    rt::MutexLock play(m.playMu);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_ChannelFinished(nullptr);
    Mix_UnregisterAllEffects(MIX_CHANNEL_POST);
    gChannels.store(nullptr);
    for (int ch = 0; ch < kChannels; ++ch) m.detach(ch);
    rt::MutexLock lock(m.mu);
    m.freeAll();
    m.pending.clear();
    m.wanted.clear();
    m.voiceChannel.clear();
    m.musicVoice = -1;
    // No channel plays it any more: halting waited for the mixer.
    m.silence.release();
  }
  // SDL waits for its audio thread, which a device that stopped taking
  // sound (a sound server that no longer reads) holds in a write for good.
  // Waited for a moment only: then the device is left to close on its own
  // and the process may end without it. Nothing of ours is played by then.
  auto closed = std::make_shared<std::promise<void>>();
  std::future<void> done = closed->get_future();
  std::thread closer([closed] {
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    closed->set_value();
  });
  if (done.wait_for(kCloseWait) == std::future_status::ready) {
    closer.join();
  } else {
    closer.detach();
    gLeftClosing.store(true);
    std::cerr << "murkvale: the sound device does not answer; leaving it\n";
  }
  m.opened = false;
  return true;
}

bool SdlAudio::leftClosing() { return gLeftClosing.load(); }

bool SdlAudio::open(std::string& why) {
  Impl& m = *impl_;
  if (m.opened) return true;
  if (m.quit.load()) {
    why = "the sound device was closed";
    return false;
  }
  if (gChannels.load() || gLeftClosing.load()) {
    why = "another sound device is already open";
    return false;
  }
  if (!quietly([] { return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; })) {
    why = SDL_GetError();
    return false;
  }
  if (!quietly([] {
        return Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr,
                                   SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) == 0;
      })) {
    why = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  int freq = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&freq, &format, &channels) || channels < 1) {
    why = Mix_GetError();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  m.freq = freq;
  m.format = format;
  m.channels = channels;
  m.frameBytes = channels * int(SDL_AUDIO_BITSIZE(format) / 8);
  // SDL picks its converters on the first conversion of the process, and
  // threads doing that first at once may fail ("No conversion from source
  // format to float available"), losing that sound for the session. One
  // here, before the worker and the game convert side by side.
  SDL_AudioCVT first;
  if (SDL_BuildAudioCVT(&first, AUDIO_S16SYS, 1, 22050, format, Uint8(channels), freq) < 0) {
    why = SDL_GetError();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_Init(MIX_INIT_OGG);
  Mix_AllocateChannels(kChannels);
  // Headroom: the flight plays its theme and an external music file at
  // once, with effects on top. Each is mixed at half its level, and the
  // limiter after the mix makes that up. The mixer keeps its levels from a
  // device opened before, so every one is set.
  {
    rt::MutexLock play(m.playMu);
    for (bool& music : m.channelMusic) music = false;
    m.applyLevels();
  }
  m.limiter = std::make_unique<Limiter>(freq);
  // The device is always 16-bit (SDL converts for any other), but a limiter
  // that read another format would make noise of it.
  if (format == AUDIO_S16SYS) Mix_RegisterEffect(MIX_CHANNEL_POST, Impl::limit, nullptr, &m);
  gChannels.store(&m.table);
  Mix_ChannelFinished(channelFinished);

  std::vector<synth::Info> all;
  size_t longest = 0;
  std::string err;
  if (!synth::list(m.soundDir, all, err)) {
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) std::cerr << "murkvale: sound " << line << "\n";
  }
  {
    rt::MutexLock play(m.playMu);
    rt::MutexLock lock(m.mu);
    for (auto& i : all)
      if (i.external.empty()) {
        Impl::Entry& e = m.entries[i.linkage];
        e.info = i;
        e.isLong = i.length > synth::kLongSeconds;
        e.music = e.isLong || i.loop;
        if (e.isLong) longest = std::max(longest, m.streamBytes(i));
      }
    // Reserved, never written: reading it costs no memory.
    if (longest > 0 && m.silence.reserve(longest)) m.silence.grow(longest);
  }
  m.prebuilt = prebuiltDir(m.prebuiltGiven);
  m.opened = true;
  m.worker = std::thread([&m] { m.run(); });
  return true;
}

int SdlAudio::start(const std::string& linkage, double offsetSeconds, int loops) {
  Impl& m = *impl_;
  if (!m.opened) return -1;
  if (loops < 1) loops = 1;
  bool isShort;
  {
    rt::MutexLock lock(m.mu);
    auto it = m.entries.find(linkage);
    if (it == m.entries.end() || it->second.state == Impl::State::Failed) return -1;
    isShort = !it->second.isLong;
  }
  if (isShort) m.ensureShort(linkage);
  rt::MutexLock play(m.playMu);
  const int voice = m.nextVoice++;
  {
    rt::MutexLock lock(m.mu);
    Impl::Entry& e = m.entries[linkage];
    if (e.state == Impl::State::Failed) return -1;
    // Heard as already sounding: the game still holds a voice, which stops
    // nothing.
    if (m.crowded(e)) return voice;
    if (e.state != Impl::State::Ready) {
      // Still rendering: play it the moment it is ready.
      m.pending.push_back({voice, linkage, offsetSeconds, loops});
      if (e.state == Impl::State::Queued) m.wanted.push_back(linkage);
      m.wake.notify_all();
      return voice;
    }
  }
  return m.playLocked(voice, linkage, offsetSeconds, loops) ? voice : -1;
}

void SdlAudio::stop(int voice) {
  Impl& m = *impl_;
  if (!m.opened || voice <= 0) return;
  rt::MutexLock play(m.playMu);
  {
    rt::MutexLock lock(m.mu);
    auto it =
        std::find_if(m.pending.begin(), m.pending.end(), [&](const Impl::Pending& p) { return p.voice == voice; });
    if (it != m.pending.end()) {
      m.pending.erase(it);
      return;
    }
  }
  if (voice == m.musicVoice) {
    Mix_HaltMusic();
    m.musicVoice = -1;
    return;
  }
  auto it = m.voiceChannel.find(voice);
  if (it == m.voiceChannel.end()) return;
  // Only if the channel still plays this voice: it may have finished and
  // been given to another sound since.
  if (m.table.voice[it->second].load() == voice) Mix_HaltChannel(it->second);
  m.voiceChannel.erase(it);
}

void SdlAudio::stopAll() {
  Impl& m = *impl_;
  if (!m.opened) return;
  rt::MutexLock play(m.playMu);
  {
    rt::MutexLock lock(m.mu);
    m.pending.clear();
  }
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  m.musicVoice = -1;
  m.voiceChannel.clear();
}

int SdlAudio::playMusic(const std::string& path, bool& ok) {
  Impl& m = *impl_;
  ok = false;
  if (!m.opened) return -1;
  // Opened as a plain file of a sane size, never a FIFO it would wait on.
  std::string why;
  FILE* f = rt::fopenRegularFile(path, rt::kMaxMusicBytes, why);
  if (!f) {
    if (errno != ENOENT) std::cerr << "murkvale: music " << path << " cannot be played: " << why << "\n";
    return -1;
  }
  SDL_RWops* rw = SDL_RWFromFP(f, SDL_TRUE);
  if (!rw) std::fclose(f);
  Mix_Music* mus = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
  if (!mus) {
    std::cerr << "murkvale: music " << path << " cannot be played: " << Mix_GetError() << "\n";
    return -1;
  }
  rt::MutexLock play(m.playMu);
  Mix_HaltMusic();
  if (m.music) Mix_FreeMusic(m.music);
  m.music = mus;
  m.musicVoice = -1;
  if (Mix_PlayMusic(mus, -1) != 0) {
    Mix_FreeMusic(mus);
    m.music = nullptr;
    return -1;
  }
  ok = true;
  m.musicVoice = m.nextVoice++;
  return m.musicVoice;
}

void SdlAudio::setVolume(int percent) {
  Impl& m = *impl_;
  rt::MutexLock play(m.playMu);
  m.master = std::clamp(percent, 0, 100);
  if (m.opened) m.applyLevels();
}

void SdlAudio::setLevels(int master, int music, int effects) {
  Impl& m = *impl_;
  rt::MutexLock play(m.playMu);
  m.master = std::clamp(master, 0, 100);
  m.musicLevel = std::clamp(music, 0, 100);
  m.effectsLevel = std::clamp(effects, 0, 100);
  if (m.opened) m.applyLevels();
}

uint64_t SdlAudio::overloads() const { return impl_->limiter ? impl_->limiter->overloads() : 0; }

void SdlAudio::eachPlaying(const std::function<void(const Mix_Chunk&)>& f) const {
  Impl& m = *impl_;
  if (!m.opened) return;
  rt::MutexLock play(m.playMu);
  for (int ch = 0; ch < kChannels; ++ch)
    if (Mix_Playing(ch))
      if (const Mix_Chunk* c = Mix_GetChunk(ch)) f(*c);
}

}  // namespace desktop
