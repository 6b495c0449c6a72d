// The game's sounds through WebAudio. Short sounds come from the core's
// synthesiser as samples; the long ones and the music are the same Ogg files
// as the desktop's, decoded by the browser. Browsers start audio only after
// a gesture: until then each voice is kept with the time it began, and at the
// first gesture whatever still plays is started where it would be by then.
export class Sounds {
  constructor(site, settings) {
    this.site = site;
    this.ctx = new AudioContext();
    this.gain = this.ctx.createGain();
    this.gain.connect(this.ctx.destination);
    this.buffers = new Map();  // linkage or music file -> AudioBuffer, or a promise of one
    this.voices = new Map();   // voice -> { source, began, ... }
    this.log = [];             // what reached WebAudio, for tests
    this.unlocked = this.ctx.state === 'running';
    this.paused = false;
    // Where the browser lets audio start by itself, it does so a moment later.
    this.ctx.addEventListener('statechange', () => {
      if (this.ctx.state === 'running' && !this.unlocked) this.started();
    });
    this.setVolume(settings);
    // The music is fetched and decoded ahead, so that it starts on time.
    for (const f of site.music) this.decode(f, `music/${f}`);
  }

  setVolume(s) {
    this.gain.gain.value = s.muted ? 0 : Math.max(0, Math.min(100, s.volume)) / 100;
  }

  setPaused(p) {
    this.paused = p;
    if (!this.unlocked) return;
    if (p) this.ctx.suspend().catch(() => {});
    else this.ctx.resume().catch(() => {});
  }

  // The first gesture: the context runs, and voices begun before it are
  // started at the place they have reached.
  unlock() {
    if (this.unlocked || this.unlocking) return;
    this.unlocking = true;
    this.ctx.resume().then(() => this.started(), () => { this.unlocking = false; });
  }

  started() {
    if (this.unlocked) return;
    this.unlocked = true;
    if (this.paused) this.ctx.suspend().catch(() => {});
    for (const v of this.voices.values()) if (!v.source) this.play(v);
  }

  decode(key, url) {
    if (this.buffers.has(key)) return this.buffers.get(key);
    const p = fetch(url)
      .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(`${url}: ${r.status}`))))
      .then((bytes) => this.ctx.decodeAudioData(bytes))
      .then((b) => { this.buffers.set(key, b); return b; },
        (e) => { console.warn(`murkvale: sound ${e.message}`); this.buffers.set(key, null); return null; });
    this.buffers.set(key, p);
    return p;
  }

  // The samples of a short sound, made by the core once.
  shortBuffer(linkage) {
    if (this.buffers.has(linkage)) return this.buffers.get(linkage);
    const M = this.M;
    const out = M._malloc(12);
    let buf = null;
    try {
      const ptr = M.ccall('mv_sound_pcm', 'number', ['string', 'number', 'number', 'number'], [linkage, out, out + 4, out + 8]);
      if (ptr) {
        const rate = M.HEAP32[out >> 2], channels = M.HEAP32[(out >> 2) + 1], count = M.HEAP32[(out >> 2) + 2];
        const frames = Math.floor(count / channels);
        if (frames > 0) {
          buf = this.ctx.createBuffer(channels, frames, rate);
          const pcm = M.HEAP16.subarray(ptr >> 1, (ptr >> 1) + count);
          for (let ch = 0; ch < channels; ++ch) {
            const data = buf.getChannelData(ch);
            for (let i = 0; i < frames; ++i) data[i] = pcm[i * channels + ch] / 32768;
          }
        }
      }
    } finally {
      M._free(out);
    }
    this.buffers.set(linkage, buf);
    return buf;
  }

  // True when the voice will be heard (now or at the first gesture).
  start(voice, linkage, offset, loops, isLong) {
    const buf = isLong ? this.decode(linkage, `sound/${linkage}.ogg`) : this.shortBuffer(linkage);
    if (buf === null) return 0;
    const v = { voice, name: linkage, offset, loops, began: performance.now(), buffer: buf, source: null };
    if (buf instanceof AudioBuffer && offset >= buf.duration && loops <= 1) return 0;
    this.voices.set(voice, v);
    this.play(v);
    return 1;
  }

  music(voice, file) {
    if (!this.site.music.includes(file)) return 0;
    for (const [k, v] of this.voices) if (v.music) { this.halt(v); this.voices.delete(k); }
    const v = { voice, name: file, offset: 0, loops: Infinity, began: performance.now(), music: true,
      buffer: this.decode(file, `music/${file}`), source: null };
    this.voices.set(voice, v);
    this.play(v);
    return 1;
  }

  // Starts a voice's source where the game's time has taken it, once its
  // buffer is decoded and the context may play.
  play(v) {
    if (!this.unlocked || v.source) return;
    if (!(v.buffer instanceof AudioBuffer)) {
      if (v.buffer && !v.waiting) {
        v.waiting = true;
        Promise.resolve(v.buffer).then((b) => {
          v.waiting = false;
          v.buffer = b;
          if (b && this.voices.get(v.voice) === v) this.play(v);
          else this.voices.delete(v.voice);
        });
      }
      return;
    }
    const b = v.buffer, d = b.duration;
    const late = (performance.now() - v.began) / 1000;
    const total = v.loops === Infinity ? Infinity : (d - (v.offset % d)) + (v.loops - 1) * d;
    const left = total - late;
    if (!(left > 0.005)) {
      this.voices.delete(v.voice);
      return;
    }
    const s = this.ctx.createBufferSource();
    s.buffer = b;
    s.connect(this.gain);
    const at = (v.offset + late) % d;
    if (v.loops > 1) {
      s.loop = true;
      s.loopStart = 0;
      s.loopEnd = d;
    }
    if (left === Infinity) s.start(0, at);
    else s.start(0, at, left);
    s.onended = () => { if (this.voices.get(v.voice) === v) this.voices.delete(v.voice); };
    v.source = s;
    this.log.push({ name: v.name, offset: v.offset, at, loops: v.loops === Infinity ? 0 : v.loops, music: !!v.music });
  }

  halt(v) {
    if (v.source) {
      v.source.onended = null;
      try { v.source.stop(); } catch (e) { /* already ended */ }
    }
  }

  stop(voice) {
    const v = this.voices.get(voice);
    if (!v) return;
    this.halt(v);
    this.voices.delete(voice);
  }

  stopAll() {
    for (const v of this.voices.values()) this.halt(v);
    this.voices.clear();
  }
}
