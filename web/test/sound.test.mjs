// The sounds the trace shows starting reach WebAudio, the music playing
// from its Ogg file; before any gesture nothing is heard, and at the first
// one the music that has started becomes audible, where it has got to.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { serve, launch, runScript, SITE } from './harness.mjs';

const SCRIPTS = join(new URL('.', import.meta.url).pathname, 'scripts');
const started = (output) => output.split('\n').map((l) => l.match(/^@\d+ sound start (\S+)$/)?.[1]).filter(Boolean);
let server;
const browsers = [];
after(async () => {
  for (const b of browsers) await b.close();
  await server?.close();
});
async function browserWith(args) {
  server ??= await serve({ '/t/': SCRIPTS, '/': SITE });
  const b = await launch(args);
  browsers.push(b);
  return b;
}

test('every sound start of the trace reaches WebAudio', async () => {
  const browser = await browserWith(['--autoplay-policy=no-user-gesture-required']);
  const r = await runScript(browser, server.url, '/t/sounds.txt', { fast: false, timeout: 120000 });
  assert.equal(r.exit, 0, r.output);
  const want = started(r.output).sort();
  assert.ok(want.includes('Music03.swf') && want.includes('stageTheme') && want.includes('shot'), want.join(' '));
  // The long ones start once decoded.
  await r.page.waitForFunction((n) => murkvale.sounds().length >= n, { timeout: 60000 }, want.length);
  const heard = await r.page.evaluate(() => murkvale.sounds());
  assert.deepEqual(heard.map((s) => s.name).sort(), want);
  assert.deepEqual(heard.filter((s) => s.music).map((s) => s.name), ['Music03.swf'], 'the music from its Ogg file');
  assert.deepEqual(r.page.problems, []);
  await r.page.close();
});

// Headless Chromium lets audio start without a gesture whatever its flags;
// a browser's usual rule is put back here: a context starts suspended and
// resumes only once the page has had a gesture.
function gestureRule() {
  const Real = window.AudioContext;
  window.AudioContext = class extends Real {
    constructor(...args) {
      super(...args);
      this.allowed = false;
      super.suspend();
    }
    get state() { return this.allowed ? super.state : 'suspended'; }
    resume() {
      if (!navigator.userActivation.hasBeenActive) return Promise.reject(new DOMException('no gesture yet', 'NotAllowedError'));
      this.allowed = true;
      return super.resume();
    }
  };
}

test('music started before the first gesture is heard from it, in step', async () => {
  const browser = await browserWith([]);
  const r = await runScript(browser, server.url, '/t/sounds.txt', {
    fast: false, timeout: 120000, before: (page) => page.evaluateOnNewDocument(gestureRule),
  });
  assert.deepEqual(await r.page.evaluate(() => murkvale.sounds()), [], 'nothing is heard before a gesture');
  await r.page.mouse.click(5, 5);
  await r.page.waitForFunction(() => murkvale.sounds().some((s) => s.name === 'stageTheme'), { timeout: 60000 });
  const heard = await r.page.evaluate(() => murkvale.sounds());
  const theme = heard.find((s) => s.name === 'stageTheme');
  assert.ok(theme.at > 1, `it starts where the game has got to, not at its beginning: ${theme.at}`);
  assert.ok(!heard.some((s) => s.name === 'coin'), 'short sounds long over are not played late');
  await r.page.close();
});
