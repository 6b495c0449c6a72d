// Keyboard, pointer, touch and gamepads, delivered to the core between
// frames. Key codes are the browser's, which are the runtime's own; the
// pointer is mapped to stage pixels through the letterbox.
const KEY = { left: 37, up: 38, right: 39, down: 40, space: 32 };
const PAUSE = 80, MUTE = 77, F11 = 122;
// Keys the page keeps from the browser so they do not scroll it.
const KEPT = new Set([32, 33, 34, 35, 36, 37, 38, 39, 40, 9, 8]);
// Standard gamepad layout: D-pad and left stick are the arrows, A jumps,
// B and X fire, Start clicks the pointer, Back pauses.
const PAD_BUTTONS = { 12: KEY.up, 13: KEY.down, 14: KEY.left, 15: KEY.right, 0: KEY.up, 1: KEY.space, 2: KEY.space };
const PAD_START = 9, PAD_BACK = 8, PRESS = 16000 / 32767, RELEASE = 12000 / 32767;
const POINTER_DEAD = 8000 / 32767, POINTER_SPEED = 12;

export class Input {
  constructor(canvas, painter, to) {
    this.canvas = canvas;
    this.painter = painter;
    this.to = to;
    this.queue = [];          // input since the last frame, in order
    this.held = new Set();    // key codes down, from whatever source
    this.padHeld = new Map(); // pad source -> key code
    this.pointer = [0, 0];
    this.edges = new Map();   // pad index -> its Start and Back as last seen
    addEventListener('keydown', (e) => this.key(e, true));
    addEventListener('keyup', (e) => this.key(e, false));
    addEventListener('blur', () => this.releaseAll());
    canvas.addEventListener('pointermove', (e) => this.move(e));
    canvas.addEventListener('pointerdown', (e) => {
      this.move(e);
      this.down = true;
      this.queue.push(() => to.button(true));
    });
    addEventListener('pointerup', (e) => {
      if (!this.down) return;
      this.down = false;
      if (e.target === canvas) this.move(e);
      this.queue.push(() => to.button(false));
    });
    for (const t of ['pointerdown', 'keydown', 'touchstart']) addEventListener(t, () => to.gesture(), { capture: true });
    this.touchControls();
  }

  key(e, down) {
    const code = e.keyCode;
    if (!code || e.ctrlKey || e.metaKey || e.altKey) return;
    if (KEPT.has(code) || code === F11) e.preventDefault();
    if (e.repeat) return;
    if (down && code === PAUSE) return this.to.pause();
    if (down && code === MUTE) return this.to.mute();
    if (down && code === F11) return this.to.fullscreen();
    if (code === PAUSE || code === MUTE || code === F11) return;
    this.press(code, down);
  }

  press(code, down) {
    if (down === this.held.has(code)) return;
    if (down) this.held.add(code);
    else this.held.delete(code);
    this.queue.push(() => this.to.key(down, code));
  }

  releaseAll() {
    for (const code of [...this.held]) this.press(code, false);
  }

  move(e) {
    const [x, y] = this.painter.toStage(e.clientX, e.clientY);
    this.pointer = [x, y];
    this.queue.push(() => this.to.move(x, y));
  }

  // On-screen controls for touch: left and right at the bottom left, jump
  // and fire at the bottom right, pause at the top right, all below the
  // HUD's strip; taps elsewhere work the menus as clicks.
  touchControls() {
    const pad = document.getElementById('touch');
    if (!pad) return;
    const coarse = matchMedia('(pointer: coarse)').matches || 'ontouchstart' in window;
    pad.hidden = !coarse;
    for (const b of pad.querySelectorAll('button')) {
      const code = Number(b.dataset.key);
      const on = (e) => {
        e.preventDefault();
        this.to.gesture();
        if (b.dataset.action === 'pause') this.to.pause();
        else this.press(code, true);
      };
      const off = (e) => {
        e.preventDefault();
        if (b.dataset.action !== 'pause') this.press(code, false);
      };
      b.addEventListener('touchstart', on, { passive: false });
      b.addEventListener('touchend', off, { passive: false });
      b.addEventListener('touchcancel', off, { passive: false });
      b.addEventListener('mousedown', on);
      b.addEventListener('mouseup', off);
    }
  }

  pads() {
    if (!navigator.getGamepads) return;
    for (const p of navigator.getGamepads()) {
      if (!p || p.mapping !== 'standard') continue;
      const want = new Map();
      p.buttons.forEach((b, i) => { if (b.pressed && PAD_BUTTONS[i]) want.set(`${p.index}:b${i}`, PAD_BUTTONS[i]); });
      const [ax = 0, ay = 0, rx = 0, ry = 0] = p.axes;
      for (const [axis, v, neg, pos] of [['x', ax, KEY.left, KEY.right], ['y', ay, KEY.up, KEY.down]]) {
        const id = `${p.index}:a${axis}`, was = this.padHeld.get(id);
        const edge = was ? RELEASE : PRESS;
        if (v <= -edge) want.set(id, neg);
        else if (v >= edge) want.set(id, pos);
      }
      for (const [id, code] of this.padHeld) if (id.startsWith(`${p.index}:`) && want.get(id) !== code) {
        this.padHeld.delete(id);
        if (![...this.padHeld.values()].includes(code)) this.press(code, false);
      }
      for (const [id, code] of want) if (!this.padHeld.has(id)) { this.padHeld.set(id, code); this.press(code, true); }
      const start = !!p.buttons[PAD_START]?.pressed, back = !!p.buttons[PAD_BACK]?.pressed;
      const k = `${p.index}`;
      const e = this.edges.get(k) || { start: false, back: false };
      if (back && !e.back) this.to.pause();
      if (start !== e.start) {
        if (start && this.to.paused()) this.to.pause();
        else this.queue.push(() => this.to.button(start));
      }
      this.edges.set(k, { start, back });
      const step = (v) => (Math.abs(v) > POINTER_DEAD ? v * POINTER_SPEED : 0);
      if (step(rx) || step(ry)) {
        const { stageW, stageH } = this.painter;
        const x = Math.max(0, Math.min(stageW, this.pointer[0] + step(rx)));
        const y = Math.max(0, Math.min(stageH, this.pointer[1] + step(ry)));
        this.pointer = [x, y];
        this.queue.push(() => this.to.move(x, y));
      }
    }
  }

  // Delivers what came since the last frame.
  beforeFrame() {
    this.pads();
    const q = this.queue;
    this.queue = [];
    for (const f of q) f();
  }
}
