// Decoding runs where the samples are wanted, on the sound device's own
// thread, a buffer at a time: a second of music costs about a millisecond to
// decode, and the file is read through the system's page cache.
#include "runtime/desktop/ogg_stream.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "runtime/files.h"

namespace desktop {

struct OggStream::Impl {
  OggVorbis_File vf;
  bool opened = false;
  SDL_AudioStream* conv = nullptr;  // none when the file is in the device's format
  int64_t length = 0;               // of one play, device bytes
  int64_t pos = 0;                  // within the play, device bytes
  bool drained = false;             // the file is at its end for this play
  int rate = 0;
  int frameBytes = 4;
  int freq = 44100;

  ~Impl() {
    if (conv) SDL_FreeAudioStream(conv);
    if (opened) ov_clear(&vf);
  }

  // Where the decoder stands for device byte at: the same instant in the
  // file's own frames.
  bool seek(int64_t at) {
    const int64_t frame = std::llround(double(at / frameBytes) * rate / freq);
    drained = false;
    if (conv) SDL_AudioStreamClear(conv);
    return ov_pcm_seek(&vf, frame) == 0;
  }

  // Decodes into out up to n bytes of the device's format; 0 once the file
  // is used up (or unreadable) for this play.
  int64_t produce(Uint8* out, int64_t n) {
    char buf[8192];
    int section = 0;
    while (true) {
      if (conv) {
        if (int have = SDL_AudioStreamAvailable(conv); have > 0) {
          int take = int(std::min<int64_t>(have, n));
          take -= take % frameBytes;
          if (take > 0) return std::max(0, SDL_AudioStreamGet(conv, out, take));
        }
      }
      if (drained) return 0;
      // Without a converter the decoder writes straight into the output.
      char* into = conv ? buf : reinterpret_cast<char*>(out);
      const int room = conv ? int(sizeof buf) : int(std::min<int64_t>(n, sizeof buf));
      const long got = ov_read(&vf, into, room, SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
      if (got <= 0) {
        drained = true;
        if (conv && SDL_AudioStreamFlush(conv) == 0) continue;
        return 0;
      }
      if (!conv) return got;
      if (SDL_AudioStreamPut(conv, buf, int(got)) != 0) drained = true;
    }
  }
};

OggStream::OggStream() = default;
OggStream::~OggStream() = default;

bool OggStream::open(const std::string& path, const DeviceFormat& device, int64_t length, int64_t start,
                     std::string& why) {
  auto m = std::make_unique<Impl>();
  FILE* f = rt::fopenRegularFile(path, rt::kMaxMusicBytes, why);
  if (!f) {
    why = path + " cannot be read: " + why;
    return false;
  }
  if (ov_open_callbacks(f, &m->vf, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
    std::fclose(f);
    why = path + " is not Ogg Vorbis";
    return false;
  }
  m->opened = true;
  const vorbis_info* vi = ov_info(&m->vf, -1);
  if (!vi || vi->channels < 1 || vi->rate < 1) {
    why = path + " has no stream";
    return false;
  }
  m->rate = int(vi->rate);
  m->freq = device.freq;
  m->frameBytes = device.frameBytes();
  if (m->rate != device.freq || vi->channels != device.channels || device.format != AUDIO_S16SYS) {
    m->conv = SDL_NewAudioStream(AUDIO_S16SYS, Uint8(vi->channels), m->rate, device.format, Uint8(device.channels),
                                 device.freq);
    if (!m->conv) {
      why = path + ": " + SDL_GetError();
      return false;
    }
  }
  m->length = length - length % m->frameBytes;
  m->pos = std::clamp<int64_t>(start - start % m->frameBytes, 0, m->length);
  if (m->length <= 0 || !m->seek(m->pos)) {
    why = path + " cannot be played from there";
    return false;
  }
  impl_ = std::move(m);
  return true;
}

void OggStream::read(Uint8* out, int64_t n) {
  Impl* m = impl_.get();
  if (!m) {
    std::memset(out, 0, size_t(n));
    return;
  }
  while (n > 0) {
    if (m->pos >= m->length) {
      m->pos = 0;
      if (!m->seek(0)) m->drained = true;
    }
    const int64_t want = std::min(n, m->length - m->pos);
    int64_t done = 0;
    while (done < want) {
      const int64_t got = m->produce(out + done, want - done);
      if (got <= 0) break;
      done += got;
    }
    // Past the file's end, or after an error: silence to the end of the play.
    std::memset(out + done, 0, size_t(want - done));
    out += want;
    n -= want;
    m->pos += want;
  }
}

bool OggStream::check(const std::string& path, int rate, int channels, int64_t frames, std::string& why,
                      const std::atomic<bool>* cancel) {
  FILE* f = rt::fopenRegularFile(path, rt::kMaxMusicBytes, why);
  if (!f) {
    // None at all is no fault: the sound is synthesised instead.
    why = errno == ENOENT ? std::string() : path + " cannot be read: " + why;
    return false;
  }
  OggVorbis_File vf;
  if (ov_open_callbacks(f, &vf, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
    std::fclose(f);
    why = path + " is not Ogg Vorbis";
    return false;
  }
  bool ok = false;
  const vorbis_info* vi = ov_info(&vf, -1);
  const ogg_int64_t total = ov_pcm_total(&vf, -1);
  if (!vi || vi->rate != rate || vi->channels != channels || total != frames) {
    why = path + " does not match its definition";
  } else {
    char buf[16384];
    int64_t decoded = 0;
    int section = 0;
    ok = true;
    while (ok && !(cancel && cancel->load())) {
      const long n = ov_read(&vf, buf, sizeof buf, SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
      if (n == 0) break;
      if (n < 0 || section != 0)
        ok = false;
      else
        decoded += n / (2 * channels);
    }
    if (cancel && cancel->load()) {
      ok = false;
    } else if (!ok || decoded != total) {
      why = path + " is damaged";
      ok = false;
    }
  }
  ov_clear(&vf);  // closes f
  return ok;
}

}  // namespace desktop
