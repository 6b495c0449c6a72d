// The page of the game: loads the WebAssembly core (murkvale.js), and gives
// it a canvas, WebAudio, the keyboard, pointer, touch and gamepads, and the
// browser's storage. The core runs the frame cycle; this draws what it
// lists, plays what it starts and delivers input between frames.
import { Painter } from './paint.js';
import { Sounds } from './sound.js';
import { Storage } from './storage.js';
import { Input } from './input.js';

const FPS = 30;
const MAX_CATCH_UP = 4;  // frames late beyond this are a stall, not lag
const FAST_CHUNK = 240;  // frames of a headless run between two looks at the page
const SPARE_MS = 8;      // of a frame's spare time, what goes to making next frames' bitmaps

const params = new URLSearchParams(location.search);
const scriptParam = params.get('script');
const fast = params.has('fast');
const bench = params.has('bench');
const drawAll = bench || params.has('draw');  // a fast run that draws every frame

const el = (id) => document.getElementById(id);
const output = el('output'), errors = el('errors'), notice = el('notice');
const progress = el('progress'), canvas = el('stage');

const shots = new Map();  // screenshot file -> PNG data URL
const timings = [];       // per frame [ms of cycle plus draw, ms of the cycle], with &bench
let outputText = [];      // lines not yet shown

function flushOutput() {
  if (outputText.length) output.append(outputText.join(''));
  outputText = [];
}

function showNotice(text) {
  notice.textContent = text;
  notice.hidden = !text;
}

function setProgress(fraction, label) {
  progress.querySelector('progress').value = fraction;
  if (label) progress.querySelector('span').textContent = label;
}

function finish(status) {
  flushOutput();
  document.body.dataset.exit = String(status);
}

// The page's own origin only: a script elsewhere is not fetched.
async function fetchScript(url) {
  const u = new URL(url, location.href);
  if (u.origin !== location.origin) throw new Error(`${url}: not on this site`);
  const r = await fetch(u);
  if (!r.ok) throw new Error(`${url}: ${r.status} ${r.statusText}`);
  return r.text();
}

function download(name, href) {
  const a = document.createElement('a');
  a.href = href;
  a.download = name;
  a.hidden = true;
  document.body.append(a);
  a.click();
  a.remove();
}

async function main() {
  let scriptText = '', scriptName = '';
  if (scriptParam) {
    scriptName = scriptParam;
    try {
      scriptText = await fetchScript(scriptParam);
    } catch (e) {
      errors.append(`murkvale: ${e.message}\n`);
      return finish(2);
    }
  }
  // What the page loads goes at once: the core, the list of the site's
  // files, and the fonts once that is in.
  const siteLoad = fetch('site.json').then((r) => r.json());
  const fontLoad = siteLoad.then((site) => Promise.all(site.fonts.map(async (f) => {
    const face = new FontFace(f.family, `url(fonts/${f.file})`, { weight: f.weight });
    document.fonts.add(await face.load());
  })));
  const site = await siteLoad;
  const storage = new Storage(showNotice);
  const settings = storage.loadSettings();
  const sounds = fast ? null : new Sounds(site, settings);
  let painter = null, M = null;

  const hooks = {
    output(text, isError) {
      if (isError) {
        errors.append(text);
        console.warn(text.trimEnd());
      } else {
        outputText.push(text);
      }
    },
    soundStart: (voice, linkage, offset, loops, isLong) =>
      sounds ? sounds.start(voice, linkage, offset, loops, isLong) : 0,
    soundStop: (voice) => sounds && sounds.stop(voice),
    soundStopAll: () => sounds && sounds.stopAll(),
    musicPlay: (voice, file) => (sounds ? sounds.music(voice, file) : 0),
    host(command, arg) {
      const cmd = command.toLowerCase(), a = arg.toLowerCase();
      if (cmd === 'fullscreen' && !fast) {
        // Browsers allow it only in answer to a gesture; refused, it stays.
        if (a === 'true' && !document.fullscreenElement) document.documentElement.requestFullscreen?.().catch(() => {});
        if (a === 'false' && document.fullscreenElement) document.exitFullscreen().catch(() => {});
      } else if (cmd === 'hidemouse') {
        canvas.style.cursor = 'none';
      } else if (cmd === 'quit') {
        quitting = true;
      } else if (cmd === 'quality') {
        painter?.changed();
      }
    },
    screenshot(file) {
      if (!painter) return 0;
      const url = painter.snapshot(M);
      shots.set(file, url);
      if (!fast) download(file.split('/').pop(), url);
      return 1;
    },
  };
  let quitting = false;

  setProgress(0, 'Loading');
  M = await createMurkvale({
    murkvale: hooks,
    locateFile: (p) => p,
    print: (t) => hooks.output(t + '\n', false),
    printErr: (t) => hooks.output(t + '\n', true),
    monitorRunDependencies(left) {
      if (left) setProgress(0.2, 'Loading the game');
    },
  });
  setProgress(0.5, 'Loading the pictures');
  if (sounds) sounds.M = M;

  // The music files are the page's, decoded by the browser: the core only
  // needs to find them by name.
  M.FS.mkdir('/music');
  for (const name of site.music) M.FS.writeFile(`/music/${name}`, 'page');
  if (!fast) storage.loadRecords(M.FS, M.UTF8ToString(M._mv_records_path()));
  const seed = (crypto.getRandomValues(new Uint32Array(1))[0] >>> 0) || 1;
  const rc = M.ccall('mv_init', 'number', ['number', 'string', 'string', 'number'],
    [fast ? 1 : 0, scriptText, scriptName, seed]);
  if (rc !== 0) return finish(rc);
  const describe = describeGame(M);

  painter = new Painter(canvas, describe, settings);
  // A script's run waits for every picture, so that its screenshots are
  // whole; play starts once the first screen's are in.
  const everything = new Set(describe.arts.map((a) => a.art));
  const rest = await painter.load(M, fontLoad, scriptText ? everything : painter.shown(M), (f) => setProgress(0.5 + 0.5 * f));
  if (scriptText) await rest;
  progress.hidden = true;
  core = M;
  soundLog = sounds ? sounds.log : null;
  painter.draw(M);
  performance.mark('murkvale-first-frame');
  document.body.dataset.ready = '1';

  if (fast) return runFast(M, painter);
  runPaced(M, painter, sounds, storage, settings, () => quitting);
}

// The drawings and text fields as the core lists them (mv_describe), and
// the stage's size.
function describeGame(M) {
  const at = M._mv_describe() / 8, n = M._mv_describe_count(), d = M.HEAPF64.subarray(at, at + n);
  const text = (i) => M.UTF8ToString(M._mv_describe_text(i));
  const box = (i) => (Number.isNaN(d[i]) ? null : [d[i], d[i + 1], d[i + 2], d[i + 3]]);
  const arts = [], fields = [];
  for (let i = 0; i < n;) {
    if (d[i] === 0) {
      arts.push({ art: text(d[i + 1]), box: box(i + 2), flash: d[i + 6] !== 0 });
      i += 7;
    } else {
      fields.push({ font: text(d[i + 1]), box: box(i + 2), size: d[i + 6], color: d[i + 7], align: d[i + 8],
        bold: d[i + 9] !== 0, rtl: d[i + 10] !== 0 });
      i += 11;
    }
  }
  return { arts, fields, stage: [M._mv_stage_width(), M._mv_stage_height()] };
}

// As --headless does: no pacing, no sound, as fast as it goes, letting the
// page breathe between chunks of frames.
function runFast(M, painter) {
  const tick = () => {
    let status;
    if (drawAll) {
      status = -1;
      for (let i = 0; i < FAST_CHUNK && status < 0; ++i) {
        const t0 = performance.now();
        status = M._mv_run(1);
        const t1 = performance.now();
        painter.draw(M);
        // The canvas defers its painting until it is shown or read: reading
        // a pixel has each frame's painting done inside its own time.
        if (bench) painter.ctx.getImageData(0, 0, 1, 1);
        if (bench) timings.push([performance.now() - t0, t1 - t0]);
        // What a paced frame leaves of its 33 ms, as the paced loop does.
        painter.prepare(M, SPARE_MS);
      }
    } else {
      status = M._mv_run(FAST_CHUNK);
    }
    flushOutput();
    if (status >= 0) {
      if (drawAll) painter.draw(M);
      return finish(status);
    }
    setTimeout(tick, 0);
  };
  tick();
}

// As a window does: 30 frames a second, paused while the tab is hidden or
// by P, with sound and records.
function runPaced(M, painter, sounds, storage, settings, quitting) {
  let paused = false, hiddenPause = false, ended = false;
  let last = performance.now(), owed = 0;
  const setPaused = (p) => {
    paused = p;
    painter.setPaused(paused || hiddenPause);
    sounds.setPaused(paused || hiddenPause);
  };
  const input = new Input(canvas, painter, {
    key: (down, code) => M._mv_key(down ? 1 : 0, code),
    move: (x, y) => M._mv_mouse_move(x, y),
    button: (down) => M._mv_mouse_button(down ? 1 : 0),
    pause: () => setPaused(!paused),
    mute: () => {
      settings.muted = !settings.muted;
      sounds.setVolume(settings);
      storage.saveSettings(settings);
      showNotice(settings.muted ? 'Sound off' : 'Sound on');
      setTimeout(() => showNotice(''), 1500);
    },
    fullscreen: toggleFullscreen,
    gesture: () => sounds.unlock(),
    paused: () => paused,
  });
  document.addEventListener('visibilitychange', () => {
    hiddenPause = document.hidden;
    setPaused(paused);
    last = performance.now();
    owed = 0;
  });
  el('fullscreen').addEventListener('click', toggleFullscreen);
  el('replay').addEventListener('click', () => {
    const text = window.murkvale.recording();
    download('murkvale-replay.txt', URL.createObjectURL(new Blob([text], { type: 'text/plain' })));
  });
  bindSettings(painter, sounds, storage, settings);

  const loop = (now) => {
    owed += (now - last) * FPS / 1000;
    last = now;
    if (paused || hiddenPause || ended) owed = 0;
    if (owed > MAX_CATCH_UP) owed = 1;
    let stepped = false;
    while (owed >= 1 && !ended) {
      owed -= 1;
      input.beforeFrame();
      const t0 = performance.now();
      const status = M._mv_frame();
      if (status >= 0) finish(status);
      stepped = true;
      storage.saveRecords(M.FS);
      if (quitting()) {
        ended = true;
        sounds.stopAll();
        painter.setEnded(true);
      }
      if (bench) timings.push([performance.now() - t0, 0]);
    }
    flushOutput();
    if (stepped || painter.needsRedraw()) painter.draw(M);
    if (stepped) painter.prepare(M, SPARE_MS);
    requestAnimationFrame(loop);
  };
  requestAnimationFrame(loop);
}

function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else document.documentElement.requestFullscreen?.().catch(() => {});
}

function bindSettings(painter, sounds, storage, settings) {
  const volume = el('volume'), reduced = el('reduced'), quality = el('quality');
  volume.value = settings.volume;
  reduced.checked = settings.reducedFlashing;
  quality.value = settings.quality;
  const changed = () => {
    settings.volume = Number(volume.value);
    settings.reducedFlashing = reduced.checked;
    settings.quality = quality.value;
    sounds.setVolume(settings);
    painter.setSettings(settings);
    storage.saveSettings(settings);
  };
  for (const c of [volume, reduced, quality]) c.addEventListener('input', changed);
}

// For tests and bug reports: see docs/AUTOMATION.md.
window.murkvale = {
  screenshots: () => Object.fromEntries(shots),
  timings: () => timings.slice(),
  run: (text) => (core ? core.UTF8ToString(core.ccall('mv_eval', 'number', ['string'], [text])) : ''),
  frames: () => (core ? core._mv_frames_done() : 0),
  sounds: () => (soundLog ? soundLog.slice() : []),
  wasmBytes: () => (core ? core.HEAP8.length : 0),
  // What was played so far, as the Replay button downloads it.
  recording: () => (core ? core.UTF8ToString(core._mv_recording()) : ''),
};
let core = null, soundLog = null;

main().catch((e) => {
  console.error(e.stack || String(e));
  errors.append(`murkvale: ${e.message}\n`);
  finish(2);
});
