// Records and settings in the browser's storage. The records are the core's
// own checksummed file, kept whole under one key, so a write is all or
// nothing. Storage that is full or refused (private browsing) leaves the
// game playing, with a one-line notice.
const RECORDS = 'murkvale.records', SETTINGS = 'murkvale.settings';
const DEFAULTS = { volume: 100, muted: false, reducedFlashing: false, quality: 'game' };
const QUALITIES = ['game', 'low', 'medium', 'best'];

export class Storage {
  constructor(notice) {
    this.notice = notice;
    this.told = false;
    this.path = null;   // the core's records file, once loaded
    this.stamp = null;  // its size and time when last kept
  }

  refused(what, e) {
    if (this.told) return;
    this.told = true;
    this.notice(`${what}: the browser's storage is full or refused (${e.name}); the game goes on`);
  }

  get(key) {
    try {
      return window.localStorage.getItem(key);
    } catch (e) {
      this.refused('Saves are not kept', e);
      return null;
    }
  }

  set(key, value, what) {
    try {
      window.localStorage.setItem(key, value);
      return true;
    } catch (e) {
      this.refused(what, e);
      return false;
    }
  }

  loadSettings() {
    const s = { ...DEFAULTS };
    try {
      const kept = JSON.parse(this.get(SETTINGS) || '{}');
      if (Number.isFinite(kept.volume)) s.volume = Math.max(0, Math.min(100, Math.round(kept.volume)));
      if (typeof kept.muted === 'boolean') s.muted = kept.muted;
      if (typeof kept.reducedFlashing === 'boolean') s.reducedFlashing = kept.reducedFlashing;
      if (QUALITIES.includes(kept.quality)) s.quality = kept.quality;
    } catch (e) {
      // Garbled settings read as the defaults.
    }
    return s;
  }

  saveSettings(s) {
    this.set(SETTINGS, JSON.stringify(s), 'Settings are not kept');
  }

  // Before the game starts: the kept records become the core's file at
  // path, the one kept from then on.
  loadRecords(FS, path) {
    this.path = path;
    const text = this.get(RECORDS);
    try { FS.mkdir(path.slice(0, path.lastIndexOf('/'))); } catch (e) { /* there already */ }
    if (text !== null) FS.writeFile(path, text);
  }

  // After a frame: the core's file, when it has changed, is kept.
  saveRecords(FS) {
    const path = this.path;
    if (!path) return;
    let st;
    try {
      st = FS.stat(path);
    } catch (e) {
      return;  // nothing written yet
    }
    const stamp = `${st.size}:${+st.mtime}`;
    if (stamp === this.stamp) return;
    this.stamp = stamp;
    this.set(RECORDS, FS.readFile(path, { encoding: 'utf8' }), 'The game was not saved');
  }
}
