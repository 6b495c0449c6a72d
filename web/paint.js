// Draws the core's display list on a canvas. Every drawing is its SVG file,
// rasterised by the browser once per size in use and kept as a bitmap, so a
// frame is made of copies; text is drawn with the game's own fonts.
const FLASH_ALPHA = 0.25, FLASHES_PER_SECOND = 3, BLINK_FLOOR = 0.5, FPS = 30;
const GUTTER = 2;            // room between a text field's box and its text
const KEEP_PIXELS = 48e6;    // bitmaps kept, in pixels, before the oldest go
const MAX_SIDE = 4096;       // a bitmap's largest side
const STEP = 2 ** (1 / 4);   // sizes a resizing drawing is pictured at

const QUALITY = { LOW: 0, MEDIUM: 1, HIGH: 2, BEST: 2 };

function makeCanvas(w, h) {
  const c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  return c;
}

const colour = (rgb) => `#${(rgb >>> 0).toString(16).padStart(6, '0').slice(-6)}`;

export class Painter {
  constructor(canvas, describe, settings) {
    this.canvas = canvas;
    this.ctx = canvas.getContext('2d', { alpha: false });
    this.arts = describe.arts;
    this.fields = describe.fields;
    [this.stageW, this.stageH] = describe.stage;  // in pixels
    this.images = new Map();  // art name -> { image } its SVG as an image
    this.kept = new Map();    // bitmap key -> { canvas, used, pixels, art, W, H, tint }
    this.byArt = new Map();   // art name -> its kept entries
    this.wanted = new Map();  // bitmaps stood in for, to make in spare time
    this.warm = [];           // drawings still to picture at their own size
    this.warmScale = 0;
    this.keptPixels = 0;
    this.sizes = new Map();   // art index -> the last size asked and when
    this.flashes = new Map(); // art index -> reduced flashing's state
    this.layers = [];         // spare canvases for alpha groups
    this.frame = 0;
    this.settings = settings;
    this.paused = false;
    this.ended = false;
    this.redraw = true;
    this.view = { s: 1, ox: 0, oy: 0, w: this.stageW, h: this.stageH };
    new ResizeObserver(() => this.fit()).observe(canvas);
    this.fit();
  }

  // The SVG files, read from the game's file system, as images ready to draw.
  // `first` names the drawings wanted at once; the rest decode after them,
  // and the promise returned for those is `rest`. A drawing still decoding
  // when it is drawn is left out of that frame.
  async load(M, fonts, first, progress) {
    const names = [...new Set(this.arts.map((a) => a.art))];
    const decode = async (name) => {
      const svg = M.FS.readFile(`/art/${name}.svg`, { encoding: 'utf8' });
      this.images.set(name, { image: await this.image(svg) });
    };
    const now = names.filter((n) => first.has(n)), later = names.filter((n) => !first.has(n));
    let done = 0;
    await Promise.all([fonts, ...now.map((n) => decode(n).then(() => progress(++done / now.length)))]);
    this.rest = Promise.all(later.map(decode)).then(() => { this.redraw = true; });
    return this.rest;
  }

  // The drawings of the current display list.
  shown(M) {
    const at = M._mv_draw(0) / 8, n = M._mv_draw_count(), ops = M.HEAPF64.subarray(at, at + n), out = new Set();
    for (let i = 0; i < n;) {
      const op = ops[i];
      if (op === 0) i += 2;
      else if (op === 1) i += 1;
      else {
        if (op === 2 && this.arts[ops[i + 1]]) out.add(this.arts[ops[i + 1]].art);
        i += 9;
      }
    }
    return out;
  }

  // An SVG stretched to whatever box it is drawn in, as the drawing's matrix
  // says, rather than fitted inside it.
  async image(svg) {
    const doc = new DOMParser().parseFromString(svg, 'image/svg+xml');
    const root = doc.documentElement;
    root.setAttribute('preserveAspectRatio', 'none');
    const vb = (root.getAttribute('viewBox') || '0 0 1 1').trim().split(/[\s,]+/).map(Number);
    root.setAttribute('width', String(vb[2] || 1));
    root.setAttribute('height', String(vb[3] || 1));
    const text = new XMLSerializer().serializeToString(doc);
    const img = new Image();
    img.src = URL.createObjectURL(new Blob([text], { type: 'image/svg+xml' }));
    await img.decode();
    return img;
  }

  setSettings(s) {
    this.settings = s;
    this.changed();
  }
  setPaused(p) { this.paused = p; this.redraw = true; }
  setEnded(e) { this.ended = e; this.redraw = true; }
  changed() { this.redraw = true; }
  needsRedraw() { return this.redraw; }

  // The canvas at the device's pixel ratio, the stage letterboxed in it.
  fit() {
    const dpr = window.devicePixelRatio || 1;
    const r = this.canvas.getBoundingClientRect();
    const w = Math.max(1, Math.round(r.width * dpr)), h = Math.max(1, Math.round(r.height * dpr));
    if (this.canvas.width !== w || this.canvas.height !== h) {
      this.canvas.width = w;
      this.canvas.height = h;
    }
    const s = Math.min(w / this.stageW, h / this.stageH);
    this.view = { s, ox: Math.round((w - this.stageW * s) / 2), oy: Math.round((h - this.stageH * s) / 2), w, h, dpr };
    this.layers = [];
    this.redraw = true;
  }

  // Client coordinates to stage pixels, through the letterbox.
  toStage(clientX, clientY) {
    const r = this.canvas.getBoundingClientRect(), v = this.view;
    const px = (clientX - r.left) * (this.canvas.width / r.width), py = (clientY - r.top) * (this.canvas.height / r.height);
    return [(px - v.ox) / v.s, (py - v.oy) / v.s];
  }
  // The stage's box in client coordinates.
  stageRect() {
    const r = this.canvas.getBoundingClientRect(), v = this.view, k = r.width / this.canvas.width;
    return { left: r.left + v.ox * k, top: r.top + v.oy * k, width: this.stageW * v.s * k, height: this.stageH * v.s * k };
  }

  quality(M) {
    const q = this.settings.quality;
    if (q === 'low') return 0;
    if (q === 'medium') return 1;
    if (q === 'best') return 2;
    return QUALITY[M.UTF8ToString(M._mv_quality())] ?? 2;
  }

  // A frame on the page's canvas.
  draw(M) {
    const v = this.view, ctx = this.ctx;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, v.w, v.h);
    ctx.save();
    ctx.beginPath();
    ctx.rect(v.ox, v.oy, this.stageW * v.s, this.stageH * v.s);
    ctx.clip();
    this.paint(M, ctx, [v.s, 0, 0, v.s, v.ox, v.oy], v.w, v.h);
    ctx.restore();
    if (this.paused || this.ended) this.banner(this.ended ? 'Thank you for playing' : 'Paused');
    this.redraw = false;
  }

  // The current picture at the stage's size, as a PNG data URL.
  snapshot(M) {
    const c = makeCanvas(this.stageW, this.stageH), ctx = c.getContext('2d', { alpha: false });
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, this.stageW, this.stageH);
    this.paint(M, ctx, [1, 0, 0, 1, 0, 0], this.stageW, this.stageH);
    return c.toDataURL('image/png');
  }

  banner(text) {
    const ctx = this.ctx, v = this.view, size = Math.max(14, 28 * v.s);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.font = `bold ${size}px "DejaVu Sans", sans-serif`;
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    const w = ctx.measureText(text).width, cx = v.ox + this.stageW * v.s / 2, cy = v.oy + this.stageH * v.s / 2;
    ctx.fillStyle = 'rgba(13, 15, 31, 0.8)';
    ctx.fillRect(cx - w / 2 - size * 0.4, cy - size * 0.9, w + size * 0.8, size * 1.8);
    ctx.fillStyle = '#f2e6b8';
    ctx.fillText(text, cx, cy);
    ctx.textAlign = 'left';
    ctx.textBaseline = 'alphabetic';
  }

  paint(M, ctx, base, w, h) {
    ++this.frame;
    this.q = this.quality(M);
    this.gameFrame = M._mv_frames_done();
    const reduced = !!this.settings.reducedFlashing;
    const at = M._mv_draw(reduced ? BLINK_FLOOR : 0) / 8, n = M._mv_draw_count();
    const ops = M.HEAPF64.subarray(at, at + n);
    this.texts = (i) => M.UTF8ToString(M._mv_draw_text(i));
    ctx.imageSmoothingEnabled = this.q !== 0;
    this.run(ctx, ops, 0, n, base, 1, w, h, reduced, []);
    this.sweep();
  }

  // Paints ops[i, end) at alpha; returns where it stopped.
  run(ctx, ops, i, end, base, alpha, w, h, reduced, groups) {
    while (i < end) {
      const op = ops[i];
      if (op === 0) {
        const a = ops[i + 1], close = this.groupEnd(ops, i, end);
        groups.push(a);
        if (a > 0 && this.leaves(ops, i + 2, close) <= 1) {
          // One thing in it needs no layer: its own alpha is the group's.
          this.run(ctx, ops, i + 2, close, base, alpha * a, w, h, reduced, groups);
        } else if (a > 0) {
          const layer = this.layer(w, h), lc = layer.getContext('2d');
          lc.setTransform(1, 0, 0, 1, 0, 0);
          lc.clearRect(0, 0, w, h);
          lc.imageSmoothingEnabled = ctx.imageSmoothingEnabled;
          this.run(lc, ops, i + 2, close, base, 1, w, h, reduced, groups);
          ctx.save();
          ctx.setTransform(1, 0, 0, 1, 0, 0);
          ctx.globalAlpha = alpha * a;
          ctx.drawImage(layer, 0, 0);
          ctx.restore();
          this.layers.push(layer);
        }
        groups.pop();
        i = close + 1;
      } else if (op === 1) {
        i += 1;
      } else if (op === 2) {
        this.art(ctx, ops, i, base, alpha, reduced, groups);
        i += 9;
      } else if (op === 3) {
        this.text(ctx, ops, i, base, alpha);
        i += 9;
      } else {
        return end;  // not ours: stop rather than misread the rest
      }
    }
    return i;
  }

  groupEnd(ops, i, end) {
    let depth = 0;
    for (let j = i; j < end;) {
      const op = ops[j];
      if (op === 0) { ++depth; j += 2; }
      else if (op === 1) { if (--depth === 0) return j; j += 1; }
      else j += 9;
    }
    return end;
  }

  leaves(ops, i, end) {
    let count = 0;
    for (let j = i; j < end && count < 2;) {
      const op = ops[j];
      if (op === 0) { j += 2; }
      else if (op === 1) { j += 1; }
      else { ++count; if (op === 3) count = 2; j += 9; }
    }
    return count;
  }

  layer(w, h) {
    const c = this.layers.pop();
    return c && c.width === w && c.height === h ? c : makeCanvas(w, h);
  }

  // Reduced flashing: a full-stage flash at most a quarter opaque, and not
  // shown again sooner than a third of a second after it last started.
  softenFlash(index, shown) {
    let f = this.flashes.get(index);
    if (!f) this.flashes.set(index, (f = { seen: false, started: false, hidden: false, lastSeen: 0, lastStart: 0 }));
    const g = this.gameFrame;
    if (!f.seen || f.lastSeen !== g) {
      const continues = f.seen && f.lastSeen + 1 === g;
      if (!continues) {
        f.hidden = f.started && g - f.lastStart < FPS / FLASHES_PER_SECOND;
        if (!f.hidden) {
          f.started = true;
          f.lastStart = g;
        }
      }
      f.seen = true;
      f.lastSeen = g;
    }
    if (f.hidden) return -1;
    return shown > FLASH_ALPHA ? FLASH_ALPHA / shown : 1;
  }

  art(ctx, ops, i, base, alpha, reduced, groups) {
    const index = ops[i + 1], info = this.arts[index];
    if (!info || !info.box) return;
    if (info.flash && reduced) {
      const shown = groups.reduce((p, a) => p * a, 1);
      const scale = this.softenFlash(index, shown);
      if (scale < 0) return;
      alpha *= scale;
    }
    const p = this.place(info, index, ops, i, base, false);
    if (!p) return;
    const tint = ops[i + 8];
    let W = p.W, H = p.H, bmp = this.bitmap(info.art, W, H, tint, false);
    if (!bmp) {
      // A kept bitmap of it near this size stands in, scaled, while its own
      // is made in spare time; only a drawing never seen is made now.
      const near = this.near(info.art, W, H, tint);
      if (near) {
        this.wanted.set(`${info.art}|${W}|${H}|${tint}`, [info.art, W, H, tint]);
        ({ canvas: bmp, W, H } = near);
        near.used = this.frame;
      } else {
        bmp = this.bitmap(info.art, W, H, tint, true);
      }
    }
    if (!bmp) return;
    const m = p.m, [x0, y0] = info.box, kx = p.bw / W, ky = p.bh / H;
    ctx.setTransform(m[0] * kx, m[1] * kx, m[2] * ky, m[3] * ky, m[0] * x0 + m[2] * y0 + m[4], m[1] * x0 + m[3] * y0 + m[5]);
    ctx.globalAlpha = alpha;
    ctx.drawImage(bmp, 0, 0);
    ctx.globalAlpha = 1;
  }

  // Where a drawing goes in device pixels, and the size of its bitmap.
  // `ahead` is true for one told ahead as resizing: it is not seen yet.
  place(info, index, ops, i, base, ahead) {
    const [b0, b1, b2, b3, b4, b5] = base;
    const a = ops[i + 2], b = ops[i + 3], c = ops[i + 4], d = ops[i + 5], tx = ops[i + 6], ty = ops[i + 7];
    // Device pixels from the drawing's own coordinates.
    const m = [b0 * a + b2 * b, b1 * a + b3 * b, b0 * c + b2 * d, b1 * c + b3 * d, b0 * tx + b2 * ty + b4, b1 * tx + b3 * ty + b5];
    const [x0, y0, x1, y1] = info.box, bw = x1 - x0, bh = y1 - y0;
    if (bw <= 0 || bh <= 0) return null;
    let sx = Math.hypot(m[0], m[1]), sy = Math.hypot(m[2], m[3]);
    if (sx * bw < 0.05 || sy * bh < 0.05) return null;
    // A drawing changing size from frame to frame is pictured at a step
    // above and scaled, rather than at every size it passes.
    const key0 = `${sx.toFixed(4)}:${sy.toFixed(4)}`;
    let resizing = ahead;
    if (!ahead) {
      const last = this.sizes.get(index);
      resizing = last && last.frame === this.frame - 1 && last.key !== key0;
      this.sizes.set(index, { key: key0, frame: this.frame });
    }
    if (resizing) {
      sx = STEP ** Math.ceil(Math.log(sx) / Math.log(STEP));
      sy = STEP ** Math.ceil(Math.log(sy) / Math.log(STEP));
    }
    const W = Math.min(MAX_SIDE, Math.max(1, Math.ceil(bw * sx))), H = Math.min(MAX_SIDE, Math.max(1, Math.ceil(bh * sy)));
    return { m, W, H, bw, bh };
  }

  // The kept bitmap of an art in that tint whose size is nearest to W x H,
  // within a factor of two either way.
  near(art, W, H, tint) {
    let best = null, bestScore = Infinity;
    for (const e of this.byArt.get(art) || []) {
      if (e.tint !== tint) continue;
      const score = Math.abs(Math.log(e.W / W)) + Math.abs(Math.log(e.H / H));
      if (score < bestScore && e.W <= 2 * W && 2 * e.W >= W && e.H <= 2 * H && 2 * e.H >= H) best = e, bestScore = score;
    }
    return best;
  }

  // For the spare time after a frame, for about budgetMs: makes the bitmaps
  // the next frame brings (Player::upcoming) at the size of the frame last
  // drawn, then those stood in for, then one of each drawing at its own
  // size, so that a screen the game jumps to has something to copy. True
  // when some are left.
  prepare(M, budgetMs) {
    const t0 = performance.now(), v = this.view, base = [v.s, 0, 0, v.s, v.ox, v.oy];
    const due = () => performance.now() - t0 >= budgetMs;
    const at = M._mv_draw_ahead() / 8, n = M._mv_draw_count();
    const ops = M.HEAPF64.subarray(at, at + n).slice();
    for (let i = 0; i < n;) {
      const op = ops[i];
      if (op === 0) { i += 2; continue; }
      if (op === 1) { i += 1; continue; }
      if ((op === 2 || op === 4) && this.arts[ops[i + 1]]?.box) {
        const info = this.arts[ops[i + 1]];
        const p = this.place(info, ops[i + 1], ops, i, base, op === 4);
        if (p && !this.bitmap(info.art, p.W, p.H, ops[i + 8], false)) {
          if (due()) return true;
          this.bitmap(info.art, p.W, p.H, ops[i + 8], true);
        }
      }
      i += 9;
    }
    for (const [key, [art, W, H, tint]] of this.wanted) {
      if (due()) return true;
      this.wanted.delete(key);
      this.bitmap(art, W, H, tint, true);
    }
    if (this.warmScale !== v.s) {
      this.warmScale = v.s;
      this.warm = this.arts.filter((a) => a.box);
    }
    while (this.warm.length) {
      if (due()) return true;
      const info = this.warm.pop(), [x0, y0, x1, y1] = info.box;
      const W = Math.min(MAX_SIDE, Math.max(1, Math.ceil((x1 - x0) * v.s))), H = Math.min(MAX_SIDE, Math.max(1, Math.ceil((y1 - y0) * v.s)));
      if (!this.near(info.art, W, H, -1)) this.bitmap(info.art, W, H, -1, true);
    }
    return false;
  }

  // The kept bitmap of a drawing at a size, made when missing and `make`.
  // Low quality draws the same bitmaps without smoothing.
  bitmap(art, W, H, tint, make) {
    const key = `${art}|${W}|${H}|${tint}`;
    const hit = this.kept.get(key);
    if (hit) {
      hit.used = this.frame;
      return hit.canvas;
    }
    if (!make) return null;
    const img = this.images.get(art);
    if (!img) return null;
    const src = img.image;
    const c = makeCanvas(W, H), cc = c.getContext('2d');
    cc.drawImage(src, 0, 0, W, H);
    if (tint >= 0) {
      // A tint is a silhouette: the drawing's coverage in one colour.
      cc.globalCompositeOperation = 'source-in';
      cc.fillStyle = colour(tint);
      cc.fillRect(0, 0, W, H);
    }
    // The canvas would put its painting off to its first use, a frame's
    // time: reading a pixel has it done now.
    cc.getImageData(0, 0, 1, 1);
    const e = { canvas: c, used: this.frame, pixels: W * H, art, W, H, tint };
    this.kept.set(key, e);
    if (!this.byArt.has(art)) this.byArt.set(art, new Set());
    this.byArt.get(art).add(e);
    this.keptPixels += W * H;
    return c;
  }

  // Forgets the longest unused bitmaps beyond the budget; what this frame
  // used stays.
  sweep() {
    if (this.keptPixels <= KEEP_PIXELS) return;
    const all = [...this.kept.entries()].sort((p, q) => p[1].used - q[1].used);
    for (const [key, e] of all) {
      if (this.keptPixels <= KEEP_PIXELS * 0.75 || e.used >= this.frame) break;
      this.kept.delete(key);
      this.byArt.get(e.art)?.delete(e);
      this.keptPixels -= e.pixels;
      e.canvas.width = e.canvas.height = 0;
    }
  }

  font(st) {
    const families = st.rtl ? `"Noto Sans Arabic", "${st.font}"` : `"${st.font}"`;
    return `${st.bold ? 'bold ' : ''}${Math.max(1, st.size)}px ${families}, "DejaVu Sans", "Noto Sans Arabic", sans-serif`;
  }

  // Lines of the text as the field wraps them: at its width less the gutters,
  // between words, or inside a word longer than a line.
  lines(ctx, text, width) {
    const out = [];
    for (const para of text.replace(/\r\n?/g, '\n').split('\n')) {
      if (!(width > 0)) { out.push(para); continue; }
      let line = '';
      for (const word of para.split(/(?<=\s)/)) {
        const next = line + word;
        if (!line || ctx.measureText(next.trimEnd()).width <= width) { line = next; continue; }
        out.push(line.trimEnd());
        line = word;
      }
      while (line && ctx.measureText(line.trimEnd()).width > width && line.length > 1) {
        let k = line.length - 1;
        while (k > 1 && ctx.measureText(line.slice(0, k)).width > width) --k;
        out.push(line.slice(0, k));
        line = line.slice(k);
      }
      out.push(line.trimEnd());
    }
    return out;
  }

  text(ctx, ops, i, base, alpha) {
    const st = this.fields[ops[i + 1]];
    if (!st) return;
    const text = this.texts(ops[i + 2]);
    const [b0, b1, b2, b3, b4, b5] = base;
    const a = ops[i + 3], b = ops[i + 4], c = ops[i + 5], d = ops[i + 6], tx = ops[i + 7], ty = ops[i + 8];
    ctx.setTransform(b0 * a + b2 * b, b1 * a + b3 * b, b0 * c + b2 * d, b1 * c + b3 * d, b0 * tx + b2 * ty + b4, b1 * tx + b3 * ty + b5);
    ctx.font = this.font(st);
    ctx.direction = st.rtl ? 'rtl' : 'ltr';
    ctx.fillStyle = colour(st.color);
    ctx.globalAlpha = alpha;
    const box = st.box;
    const width = box ? Math.max(1, box[2] - box[0] - 2 * GUTTER) : 0;
    const left = (box ? box[0] : 0) + GUTTER, top = (box ? box[1] : 0) + GUTTER;
    const lines = this.lines(ctx, text, width);
    const m = ctx.measureText('Hg');
    const ascent = m.fontBoundingBoxAscent ?? st.size * 0.93, descent = m.fontBoundingBoxDescent ?? st.size * 0.24;
    const widths = lines.map((l) => ctx.measureText(l).width);
    const span = width > 0 ? width : Math.max(0, ...widths);
    // Left, centre, right; a right-to-left text starts from the right.
    const align = st.rtl && st.align === 0 ? 2 : st.align;
    ctx.textAlign = 'left';
    ctx.direction = 'ltr';
    lines.forEach((line, k) => {
      const x = left + (align === 1 ? (span - widths[k]) / 2 : align === 2 ? span - widths[k] : 0);
      if (st.rtl) {
        ctx.direction = 'rtl';
        ctx.textAlign = 'right';
        ctx.fillText(line, x + widths[k], top + ascent + k * (ascent + descent));
        ctx.textAlign = 'left';
        ctx.direction = 'ltr';
      } else {
        ctx.fillText(line, x, top + ascent + k * (ascent + descent));
      }
    });
    ctx.globalAlpha = 1;
  }
}
