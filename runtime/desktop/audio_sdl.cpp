// Audio output through SDL2_mixer. Sounds are synthesised on first use (the
// short ones at once, on the calling thread) and by a worker thread that
// renders the whole set in the background, shortest first, so long music
// never holds up start-up. A start request for music still rendering is kept
// and honoured when it is ready, unless it was stopped in the meantime.
//
// Locking: playMu_ serialises every call that starts or halts a mixer
// channel and guards the voice tables; mu_ guards the sound entries and the
// pending starts. playMu_ is always taken before mu_. The mixer's channel-
// finished callback runs on the audio thread and touches only atomics.
#include "runtime/desktop/audio_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "runtime/synth/synth.h"

namespace desktop {
namespace {

constexpr int kChannels = 32;          // more than the game ever sounds at once
constexpr double kShortSeconds = 8.0;  // rendered on demand, in a few milliseconds
constexpr int kChannelVolume = 104;    // of MIX_MAX_VOLUME (128)

struct ChannelTable {
  std::atomic<int> voice[kChannels];
  ChannelTable() {
    for (auto& v : voice) v.store(0);
  }
};

// The mixer's callback has no user pointer; only one device is open at a time.
std::atomic<ChannelTable*> gChannels{nullptr};

void channelFinished(int channel) {
  if (ChannelTable* t = gChannels.load(); t && channel >= 0 && channel < kChannels) t->voice[channel].store(0);
}

}  // namespace

struct SdlAudio::Impl {
  enum class State { Queued, Rendering, Ready, Failed };
  struct Entry {
    synth::Info info;
    State state = State::Queued;
    std::vector<Uint8> data;  // device format
    Mix_Chunk* chunk = nullptr;
    // Starts part-way in: a chunk over the tail of data for a single play,
    // or a rotated copy for a looped one.
    std::map<int64_t, Mix_Chunk*> tails;
    std::map<int64_t, std::pair<std::vector<Uint8>, Mix_Chunk*>> rotated;
  };
  struct Pending {
    int voice;
    std::string linkage;
    double offset;
    int loops;
  };

  std::string soundDir;
  bool opened = false;
  int freq = 44100;
  Uint16 format = AUDIO_S16SYS;
  int channels = 2;
  int frameBytes = 4;

  std::mutex mu;
  std::condition_variable wake;   // the worker has something to do
  std::condition_variable ready;  // an entry finished rendering
  std::map<std::string, Entry> entries;
  std::deque<std::string> wanted;  // music asked for while queued, in order
  std::vector<Pending> pending;
  std::atomic<bool> quit{false};
  std::thread worker;

  std::mutex playMu;
  ChannelTable table;
  std::unordered_map<int, int> voiceChannel;
  std::atomic<int> nextVoice{1};
  Mix_Music* music = nullptr;
  int musicVoice = -1;

  // --- rendering -----------------------------------------------------------

  // Synthesises one entry and converts it to the device format. Called with
  // no lock held; the entry is marked Rendering by the caller.
  bool build(const std::string& linkage, std::vector<Uint8>& data) {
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
    return !data.empty();
  }

  // Stores a finished render; the caller holds mu.
  void store(Entry& e, bool ok, std::vector<Uint8>& data) {
    if (ok) {
      e.data.swap(data);
      e.chunk = Mix_QuickLoad_RAW(e.data.data(), Uint32(e.data.size()));
    }
    e.state = ok && e.chunk ? State::Ready : State::Failed;
    ready.notify_all();
  }

  // Makes sure a short sound is ready, rendering it here if nobody is.
  void ensureShort(const std::string& linkage) {
    std::unique_lock<std::mutex> lock(mu);
    auto it = entries.find(linkage);
    if (it == entries.end()) return;
    Entry& e = it->second;
    if (e.state == State::Queued) {
      e.state = State::Rendering;
      lock.unlock();
      std::vector<Uint8> data;
      bool ok = build(linkage, data);
      lock.lock();
      store(e, ok, data);
    } else {
      ready.wait(lock, [&] { return e.state == State::Ready || e.state == State::Failed || quit.load(); });
    }
  }

  void run() {
    while (true) {
      std::string next;
      {
        std::unique_lock<std::mutex> lock(mu);
        wake.wait(lock, [&] {
          if (quit.load()) return true;
          for (auto& [k, e] : entries)
            if (e.state == State::Queued) return true;
          return false;
        });
        if (quit.load()) return;
        while (!wanted.empty() && next.empty()) {
          auto it = entries.find(wanted.front());
          wanted.pop_front();
          if (it != entries.end() && it->second.state == State::Queued) next = it->first;
        }
        if (next.empty()) {
          double best = 1e30;
          for (auto& [k, e] : entries)
            if (e.state == State::Queued && e.info.length < best) best = e.info.length, next = k;
        }
        entries[next].state = State::Rendering;
      }
      std::vector<Uint8> data;
      bool ok = build(next, data);
      if (quit.load()) return;
      std::lock_guard<std::mutex> play(playMu);
      std::vector<Pending> due;
      {
        std::lock_guard<std::mutex> lock(mu);
        store(entries[next], ok, data);
        for (auto it = pending.begin(); it != pending.end();) {
          if (it->linkage == next) {
            due.push_back(*it);
            it = pending.erase(it);
          } else {
            ++it;
          }
        }
      }
      if (ok)
        for (auto& p : due) playLocked(p.voice, next, p.offset, p.loops);
    }
  }

  // --- playing -------------------------------------------------------------

  // Starts a ready entry on a free channel; playMu is held. False when no
  // channel is free or the offset lies past the end.
  bool playLocked(int voice, const std::string& linkage, double offset, int loops) {
    Mix_Chunk* chunk = nullptr;
    int ticks = -1;
    {
      std::lock_guard<std::mutex> lock(mu);
      auto it = entries.find(linkage);
      if (it == entries.end() || it->second.state != State::Ready) return false;
      Entry& e = it->second;
      const int64_t total = int64_t(e.data.size());
      int64_t skip = offset > 0 ? int64_t(offset * freq + 0.5) * frameBytes : 0;
      if (skip >= total) {
        if (loops <= 1) return false;
        skip %= total;
      }
      if (skip == 0) {
        chunk = e.chunk;
      } else if (loops <= 1) {
        Mix_Chunk*& c = e.tails[skip];
        if (!c) c = Mix_QuickLoad_RAW(e.data.data() + skip, Uint32(total - skip));
        chunk = c;
      } else {
        // Tail then head, repeated, is the same stream as the tail followed
        // by whole plays; the last play is cut at the sound's end.
        auto& r = e.rotated[skip];
        if (!r.second) {
          r.first.resize(size_t(total));
          std::memcpy(r.first.data(), e.data.data() + skip, size_t(total - skip));
          std::memcpy(r.first.data() + (total - skip), e.data.data(), size_t(skip));
          r.second = Mix_QuickLoad_RAW(r.first.data(), Uint32(total));
        }
        chunk = r.second;
        double seconds = double(total - skip) / frameBytes / freq + double(loops - 1) * total / frameBytes / freq;
        if (seconds * 1000 < 2e9) ticks = int(seconds * 1000 + 0.5);
      }
    }
    if (!chunk) return false;
    int ch = Mix_PlayChannelTimed(-1, chunk, loops - 1, ticks);
    if (ch < 0 || ch >= kChannels) {
      if (ch >= kChannels) Mix_HaltChannel(ch);
      return false;
    }
    table.voice[ch].store(voice);
    voiceChannel[voice] = ch;
    if (voiceChannel.size() > 4 * kChannels) {
      // Forget voices whose channel has long moved on.
      for (auto it = voiceChannel.begin(); it != voiceChannel.end();) {
        if (table.voice[it->second].load() != it->first) it = voiceChannel.erase(it);
        else ++it;
      }
    }
    return true;
  }

  void freeAll() {
    for (auto& [k, e] : entries) {
      for (auto& [o, c] : e.tails) Mix_FreeChunk(c);
      for (auto& [o, r] : e.rotated) Mix_FreeChunk(r.second);
      if (e.chunk) Mix_FreeChunk(e.chunk);
      e.chunk = nullptr;
    }
    entries.clear();
    if (music) Mix_FreeMusic(music);
    music = nullptr;
  }
};

SdlAudio::SdlAudio(std::string soundDir) : impl_(std::make_unique<Impl>()) { impl_->soundDir = std::move(soundDir); }

SdlAudio::~SdlAudio() {
  Impl& m = *impl_;
  if (!m.opened) return;
  {
    std::lock_guard<std::mutex> lock(m.mu);
    m.quit.store(true);
  }
  m.wake.notify_all();
  m.ready.notify_all();
  if (m.worker.joinable()) m.worker.join();
  {
    std::lock_guard<std::mutex> play(m.playMu);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_ChannelFinished(nullptr);
    gChannels.store(nullptr);
    std::lock_guard<std::mutex> lock(m.mu);
    m.freeAll();
  }
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::open(std::string& why) {
  Impl& m = *impl_;
  if (m.opened) return true;
  if (gChannels.load()) {
    why = "another sound device is already open";
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return false;
  }
  if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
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
  Mix_Init(MIX_INIT_OGG);
  Mix_AllocateChannels(kChannels);
  // Headroom: the flight plays its theme and an external music file at
  // once, with effects on top; at full volume the sum clips.
  Mix_Volume(-1, kChannelVolume);
  gChannels.store(&m.table);
  Mix_ChannelFinished(channelFinished);

  std::vector<synth::Info> all;
  std::string err;
  if (!synth::list(m.soundDir, all, err)) std::cerr << "murkvale: sound " << err << "\n";
  for (auto& i : all)
    if (i.external.empty()) m.entries[i.linkage].info = i;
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
    std::lock_guard<std::mutex> lock(m.mu);
    auto it = m.entries.find(linkage);
    if (it == m.entries.end() || it->second.state == Impl::State::Failed) return -1;
    isShort = it->second.info.length <= kShortSeconds;
  }
  if (isShort) m.ensureShort(linkage);
  std::lock_guard<std::mutex> play(m.playMu);
  const int voice = m.nextVoice++;
  {
    std::lock_guard<std::mutex> lock(m.mu);
    Impl::Entry& e = m.entries[linkage];
    if (e.state == Impl::State::Failed) return -1;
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
  std::lock_guard<std::mutex> play(m.playMu);
  {
    std::lock_guard<std::mutex> lock(m.mu);
    auto it = std::find_if(m.pending.begin(), m.pending.end(), [&](const Impl::Pending& p) { return p.voice == voice; });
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
  std::lock_guard<std::mutex> play(m.playMu);
  {
    std::lock_guard<std::mutex> lock(m.mu);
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
  Mix_Music* mus = Mix_LoadMUS(path.c_str());
  if (!mus) return -1;
  std::lock_guard<std::mutex> play(m.playMu);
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

}  // namespace desktop
