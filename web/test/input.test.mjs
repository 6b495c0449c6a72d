// Real input in a paced page: puppeteer's keyboard walks and fires on stage
// 1, clicks work the title's buttons through the letterbox at two window
// sizes, and touch taps work the on-screen controls and the menus on an
// emulated phone.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { session, openPage, SITE } from './harness.mjs';

const SCRIPTS = join(import.meta.dirname ?? new URL('.', import.meta.url).pathname, 'scripts');
const env = session({ '/t/': SCRIPTS, '/': SITE });

async function start(script, view) {
  const page = await openPage(env.browser, null, view);
  await page.goto(`${env.server.url}/index.html?script=/t/${script}`, { waitUntil: 'load' });
  await page.waitForFunction(() => document.body.dataset.ready === '1', { timeout: 60000 });
  return page;
}
const value = async (page, path) => {
  const line = await page.evaluate((p) => murkvale.run(`print ${p}`), path);
  return line.trim().split(' = ')[1];
};
const output = (page) => page.evaluate(() => document.getElementById('output').textContent);
// Holds until the game has run n more frames, however slow the machine.
async function frames(page, n) {
  const from = await page.evaluate(() => murkvale.frames());
  await page.waitForFunction((f) => murkvale.frames() >= f, { timeout: 60000, polling: 20 }, from + n);
}
// Client coordinates of a stage point, found from the canvas's own box as
// the letterbox places the stage in it.
async function client(page, x, y) {
  return page.evaluate((sx, sy) => {
    const r = document.getElementById('stage').getBoundingClientRect();
    const s = Math.min(r.width / 550, r.height / 450);
    return [r.left + (r.width - 550 * s) / 2 + sx * s, r.top + (r.height - 450 * s) / 2 + sy * s];
  }, x, y);
}

test('the keyboard walks and fires on stage 1', async () => {
  const page = await start('walk.txt');
  await frames(page, 50);  // let go after 48
  const x0 = Number(await value(page, '_root.circle._x'));
  await page.keyboard.down('ArrowRight');
  await frames(page, 20);
  await page.keyboard.up('ArrowRight');
  const x1 = Number(await value(page, '_root.circle._x'));
  assert.ok(x1 > x0 + 50, `walked right: ${x0} -> ${x1}`);
  await page.keyboard.down('ArrowLeft');
  await frames(page, 5);
  await page.keyboard.up('ArrowLeft');
  assert.ok(Number(await value(page, '_root.circle._x')) < x1, 'and back left');
  await page.keyboard.down('Space');
  await frames(page, 3);
  await page.keyboard.up('Space');
  await frames(page, 1);
  assert.match(await output(page), /sound start shot/);
  assert.deepEqual(page.problems, []);
  await page.close();
});

for (const view of [{ width: 800, height: 600 }, { width: 1400, height: 520 }]) {
  test(`a click works the title's PLAY at ${view.width} x ${view.height}`, async () => {
    const page = await start('title.txt', view);
    await frames(page, 10);
    assert.equal(await value(page, '_root.mission._currentframe'), '1');
    const [cx, cy] = await client(page, 265, 225);
    await page.mouse.click(cx, cy);
    await frames(page, 3);
    assert.notEqual(await value(page, '_root.mission._currentframe'), '1');
    assert.match(await output(page), /sound start bang/);
    // A click off every button does nothing.
    const page2 = await start('title.txt', view);
    const [ox, oy] = await client(page2, 40, 40);
    await page2.mouse.click(ox, oy);
    await frames(page2, 3);
    assert.equal(await value(page2, '_root.mission._currentframe'), '1');
    assert.deepEqual([...page.problems, ...page2.problems], []);
    await page.close();
    await page2.close();
  });
}

test('touch taps work the on-screen controls and the menus on a phone', async () => {
  const phone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
  const page = await start('walk.txt', phone);
  assert.equal(await page.$eval('#touch', (e) => e.hidden), false, 'the controls show on a touch device');
  // Below the HUD's strip, the stage's top 45 pixels.
  const [, hudBottom] = await client(page, 0, 45);
  for (const b of await page.$$('#touch button')) {
    const box = await b.boundingBox();
    assert.ok(box.y >= hudBottom, `a control covers the HUD: ${JSON.stringify(box)}`);
  }
  await frames(page, 50);
  const x0 = Number(await value(page, '_root.circle._x'));
  const right = await (await page.$('#touch .right')).boundingBox();
  await page.touchscreen.touchStart(right.x + right.width / 2, right.y + right.height / 2);
  await frames(page, 20);
  await page.touchscreen.touchEnd();
  assert.ok(Number(await value(page, '_root.circle._x')) > x0 + 50, 'the right control walks');
  const fire = await (await page.$('#touch .fire')).boundingBox();
  await page.touchscreen.touchStart(fire.x + fire.width / 2, fire.y + fire.height / 2);
  await frames(page, 3);
  await page.touchscreen.touchEnd();
  await frames(page, 1);
  assert.match(await output(page), /sound start shot/);
  await page.close();

  const menu = await start('title.txt', phone);
  await frames(menu, 10);
  const [cx, cy] = await client(menu, 265, 225);
  await menu.touchscreen.tap(cx, cy);
  await frames(menu, 3);
  assert.notEqual(await value(menu, '_root.mission._currentframe'), '1', 'a tap on PLAY works it');
  assert.deepEqual(menu.problems, []);
  await menu.close();
});

test("a gamepad's right stick moves the pointer as far as the stage's edges", async () => {
  const page = await openPage(env.browser, null);
  await page.evaluateOnNewDocument(() => {
    const buttons = Array.from({ length: 17 }, () => ({ pressed: false, value: 0 }));
    window.testPad = { index: 0, mapping: 'standard', connected: true, buttons, axes: [0, 0, 1, 1] };
    navigator.getGamepads = () => [window.testPad];
  });
  await page.goto(`${env.server.url}/index.html?script=/t/title.txt`, { waitUntil: 'load' });
  await page.waitForFunction(() => document.body.dataset.ready === '1', { timeout: 60000 });
  const pointer = async () => [await value(page, '_root._xmouse'), await value(page, '_root._ymouse')];
  // 12 pixels a frame: the far corner within 46 frames, and no further.
  await frames(page, 60);
  assert.deepEqual(await pointer(), ['550', '450']);
  await page.evaluate(() => { window.testPad.axes = [0, 0, -1, -1]; });
  await frames(page, 60);
  assert.deepEqual(await pointer(), ['0', '0']);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('what was played downloads as a script that replays it natively', async () => {
  const { spawnSync } = await import('node:child_process');
  const { mkdtempSync, writeFileSync, rmSync } = await import('node:fs');
  const { tmpdir } = await import('node:os');
  const page = await openPage(env.browser, null);
  await page.goto(`${env.server.url}/index.html`, { waitUntil: 'load' });
  await page.waitForFunction(() => document.body.dataset.ready === '1', { timeout: 60000 });
  await frames(page, 20);
  await page.keyboard.down('ArrowRight');
  await frames(page, 5);
  await page.keyboard.up('ArrowRight');
  const [cx, cy] = await client(page, 517, 433);
  await page.mouse.click(cx, cy);
  await frames(page, 10);
  const probe = 'print _root._currentframe\nprint _root.qor._currentframe\nbounds _root.qor';
  // Both in one go, with no frame between them.
  const { script, state } = await page.evaluate((p) => ({ script: murkvale.recording(), state: murkvale.run(p) }), probe);
  await page.close();
  assert.match(script, /^# recorded by murkvale --record\nseed \d+\n/);
  assert.match(script, /\nmousedown\n/);
  const dir = mkdtempSync(join(tmpdir(), 'murkvale-replay-'));
  try {
    writeFileSync(join(dir, 'replay.txt'), `${script}${probe}\n`);
    const bin = process.env.MURKVALE_BIN || join(SCRIPTS, '..', '..', '..', 'build', 'murkvale');
    const r = spawnSync(bin, ['--headless', '--script', join(dir, 'replay.txt'), '--data-dir', dir], { encoding: 'utf8' });
    assert.equal(r.status, 0, r.stderr);
    assert.match(state, /_root.qor._currentframe = \d+/, "the probe reads the intro as it plays");
    assert.equal(r.stdout, state);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
