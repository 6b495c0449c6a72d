// No console error and no unhandled rejection through the whole game, every
// frame of it drawn.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launch, runScript } from './harness.mjs';

let server, browser;
before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

test('the whole game, drawn frame by frame, logs no error', async () => {
  const r = await runScript(browser, server.url, '/scenarios/whole_game.txt', { extra: '&draw', timeout: 1200000 });
  const rejections = await r.page.evaluate(() => window.rejections ?? []);
  assert.equal(r.exit, 0, r.output.slice(-2000));
  assert.deepEqual(r.page.problems, []);
  assert.deepEqual(rejections, []);
  assert.equal(r.errors, '');
  await r.page.close();
});
