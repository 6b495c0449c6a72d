// No console error and no unhandled rejection through the whole game, every
// frame of it drawn.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { session, runScript } from './harness.mjs';

const env = session();

test('the whole game, drawn frame by frame, logs no error', async () => {
  const r = await runScript(env.browser, env.server.url, '/scenarios/whole_game.txt', { extra: '&draw', timeout: 1200000 });
  const rejections = await r.page.evaluate(() => window.rejections ?? []);
  assert.equal(r.exit, 0, r.output.slice(-2000));
  assert.deepEqual(r.page.problems, []);
  assert.deepEqual(rejections, []);
  assert.equal(r.errors, '');
  await r.page.close();
});
