// mkmusic SOUND_DIR OUT_DIR: renders every definition marked `external` and
// writes it into OUT_DIR under that name as an Ogg Vorbis stream, which is
// what the game's music loader (SDL2_mixer) decodes, whatever the file's name.
// It also writes every long linkage sound (over synth::kLongSeconds) as
// OUT_DIR/sound/LINKAGE.ogg: the game decodes those instead of synthesising
// them while it runs, which would cost seconds of work and large buffers.
// mkmusic --wav SOUND_DIR NAME FILE: writes one sound as a WAV file, to
// listen to while working on its definition.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/synth/synth.h"

namespace {

bool writeAll(FILE* f, const unsigned char* p, long n) {
  return n <= 0 || std::fwrite(p, 1, size_t(n), f) == size_t(n);
}

bool writePage(FILE* f, const ogg_page& page) {
  return writeAll(f, page.header, page.header_len) && writeAll(f, page.body, page.body_len);
}

// Encodes pcm as Ogg Vorbis into f (variable bit rate, quality q in -0.1..1).
bool encode(const synth::Pcm& pcm, FILE* f, float quality, std::string& err) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, pcm.channels, pcm.rate, quality) != 0) {
    vorbis_info_clear(&vi);
    err = "the encoder refused " + std::to_string(pcm.rate) + " Hz, " + std::to_string(pcm.channels) + " channels";
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "murkvale mkmusic");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // A fixed serial number keeps the build's output the same every time.
  ogg_stream_init(&os, 0x4d56);

  bool ok = true;
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  while (ok && ogg_stream_flush(&os, &page) != 0) ok = writePage(f, page);

  const int ch = pcm.channels;
  const size_t frames = pcm.samples.size() / size_t(ch);
  const size_t chunk = 4096;
  bool eos = false;
  for (size_t at = 0; ok && !eos;) {
    size_t n = std::min(chunk, frames - at);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);  // end of stream
    } else {
      float** buf = vorbis_analysis_buffer(&vd, int(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < ch; ++c) buf[c][i] = pcm.samples[(at + i) * size_t(ch) + size_t(c)] / 32768.0f;
      vorbis_analysis_wrote(&vd, int(n));
      at += n;
    }
    while (ok && vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (ok && vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ok && ogg_stream_pageout(&os, &page) != 0) {
          ok = writePage(f, page);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
    if (n == 0 && !eos) break;  // nothing more will come
  }
  if (!ok) err = "cannot write";
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return ok;
}

}  // namespace

// 16-bit PCM in a RIFF/WAVE container, little-endian as the format wants.
bool writeWav(const synth::Pcm& pcm, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto u32 = [&](uint32_t v) {
    unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto u16 = [&](uint16_t v) {
    unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  const uint32_t bytes = uint32_t(pcm.samples.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(uint16_t(pcm.channels));
  u32(uint32_t(pcm.rate));
  u32(uint32_t(pcm.rate * pcm.channels * 2));
  u16(uint16_t(pcm.channels * 2));
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  for (int16_t s : pcm.samples) u16(uint16_t(s));
  bool ok = std::ferror(f) == 0;
  return (std::fclose(f) == 0) && ok;
}

namespace {

// One file to make: a definition and where its stream goes.
struct Job {
  std::string linkage;
  std::string target;
  float quality;
  std::string error;  // set when it failed
};

void make(const std::string& soundDir, Job& job) {
  synth::Pcm pcm;
  std::string why;
  if (!synth::render(soundDir, job.linkage, pcm, why)) {
    job.error = why;
    return;
  }
  // Written beside the target and renamed over it, so a reader never sees
  // half a file.
  const std::string temp = job.target + ".part";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) {
    job.error = "cannot write " + temp;
    return;
  }
  bool ok = encode(pcm, f, job.quality, why);
  ok = (std::fflush(f) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok || std::rename(temp.c_str(), job.target.c_str()) != 0) {
    job.error = "cannot write " + job.target + (why.empty() ? "" : ": " + why);
    std::remove(temp.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--wav") {
    synth::Pcm pcm;
    std::string err;
    if (!synth::render(argv[2], argv[3], pcm, err)) {
      std::cerr << "mkmusic: " << err << "\n";
      return 1;
    }
    if (!writeWav(pcm, argv[4])) {
      std::cerr << "mkmusic: cannot write " << argv[4] << "\n";
      return 1;
    }
    return 0;
  }
  // The web page takes the long sounds at a plainer quality, to keep the
  // site small to download.
  float longQuality = 1.0f;
  if (argc == 4) {
    char* end = nullptr;
    longQuality = std::strtof(argv[3], &end);
    if (!end || *end || !(longQuality >= -0.1f && longQuality <= 1.0f)) argc = 0;
  }
  if ((argc != 3 && argc != 4) || std::string(argv[1]) == "--wav") {
    std::cerr << "usage: mkmusic SOUND_DIR OUT_DIR [LONG_QUALITY]\n       mkmusic --wav SOUND_DIR NAME FILE.wav\n";
    return 2;
  }
  const std::string soundDir = argv[1], outDir = argv[2];
  std::vector<synth::Info> all;
  std::string err;
  if (!synth::list(soundDir, all, err) && all.empty()) {
    std::cerr << "mkmusic: " << err << "\n";
    return 1;
  }
  std::vector<Job> jobs;
  int externals = 0;
  for (const auto& info : all)
    if (!info.external.empty()) {
      jobs.push_back({info.linkage, outDir + "/" + info.external, 0.4f, {}});
      ++externals;
    }
  if (externals == 0) {
    if (!err.empty()) std::cerr << "mkmusic: warning: " << err << "\n";
    std::cerr << "mkmusic: no external music in " << soundDir << "\n";
    return 1;
  }
  const std::string longDir = outDir + "/sound";
  bool longDirOk = true;
  for (const auto& info : all) {
    if (!info.external.empty() || info.length <= synth::kLongSeconds) continue;
    if (longDirOk && jobs.size() == size_t(externals)) {
      std::error_code ec;
      std::filesystem::create_directory(longDir, ec);
      longDirOk = std::filesystem::is_directory(longDir, ec);
    }
    // Linkage sounds stand in for the game's own synthesis, so they get the
    // encoder's best quality (about 36 dB from the render) rather than the
    // external files' plain-music setting, unless told otherwise; decoding
    // them costs no more.
    jobs.push_back({info.linkage, longDir + "/" + info.linkage + ".ogg", longQuality, {}});
    if (!longDirOk) jobs.back().error = "cannot write " + longDir;
  }
  // Every file on its own thread: each render and encode is independent,
  // and the build waits on the slowest one only.
  std::vector<std::thread> threads;
  for (Job& job : jobs)
    if (job.error.empty()) threads.emplace_back([&soundDir, &job] { make(soundDir, job); });
  for (auto& t : threads) t.join();
  int failed = 0;
  for (const Job& job : jobs)
    if (!job.error.empty()) {
      std::cerr << "mkmusic: " << job.error << "\n";
      ++failed;
    }
  if (!err.empty()) std::cerr << "mkmusic: warning: " << err << "\n";
  return failed ? 1 : 0;
}
