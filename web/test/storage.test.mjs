// Records kept in the browser's storage: a save survives a reload, a fast
// run starts with none, and storage that is full or refused leaves the game
// playing with a one-line notice, the last good save kept whole.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { session, runScript, SITE } from './harness.mjs';

const SCRIPTS = join(new URL('.', import.meta.url).pathname, 'scripts');
const env = session({ '/t/': SCRIPTS, '/': SITE });

// Storage that throws as a full or refused one does.
function refuse(which) {
  return (names) => {
    for (const name of names) {
      Storage.prototype[name] = function () {
        throw new DOMException('the quota has been exceeded', 'QuotaExceededError');
      };
    }
  };
}

async function play(context, script, { fast = false, refusing = [] } = {}) {
  const r = await runScript(context, env.server.url, `/t/${script}`, {
    fast, timeout: 120000, before: refusing.length ? (page) => page.evaluateOnNewDocument(refuse(), refusing) : null,
  });
  r.notice = await r.page.$eval('#notice', (e) => (e.hidden ? '' : e.textContent));
  r.framesAfter = async (n) => {
    const from = await r.page.evaluate(() => murkvale.frames());
    await r.page.waitForFunction((f) => murkvale.frames() >= f, { timeout: 60000, polling: 20 }, from + n);
  };
  return r;
}

test('a save survives a reload; a fast run starts with none', async () => {
  const context = await env.browser.createBrowserContext();
  const saved = await play(context, 'save.txt');
  assert.equal(saved.exit, 0, saved.output);
  assert.match(saved.output, /record write quonel2 b "42"/);
  await saved.page.close();
  const loaded = await play(context, 'load.txt');
  assert.equal(loaded.exit, 0, loaded.output);
  await loaded.page.close();
  const fresh = await play(context, 'load.txt', { fast: true });
  assert.equal(fresh.exit, 1, 'a headless run sees no records');
  assert.match(fresh.output, /_root\.inp\.text = ""/);
  await fresh.page.close();
  await context.close();
});

test('storage that throws leaves the game playing, and the last save whole', async () => {
  const context = await env.browser.createBrowserContext();
  const saved = await play(context, 'save.txt');
  assert.equal(saved.exit, 0, saved.output);
  await saved.page.close();

  const full = await play(context, 'save_other.txt', { refusing: ['setItem'] });
  assert.equal(full.exit, 0, full.output);
  assert.match(full.output, /record write quonel2 b "77"/, 'the game wrote its record');
  assert.match(full.notice, /storage is full or refused/);
  assert.equal(full.notice.split('\n').length, 1, 'one line');
  await full.framesAfter(10);  // and plays on
  assert.deepEqual(full.page.problems, []);
  await full.page.close();

  const loaded = await play(context, 'load.txt');
  assert.equal(loaded.exit, 0, `the save before is kept whole\n${loaded.output}`);
  await loaded.page.close();

  const refused = await play(context, 'save.txt', { refusing: ['getItem', 'setItem'] });
  assert.equal(refused.exit, 0, refused.output);
  assert.match(refused.notice, /storage is full or refused/);
  await refused.framesAfter(10);
  assert.deepEqual(refused.page.problems, []);
  await refused.page.close();
  await context.close();
});
