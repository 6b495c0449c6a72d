// The page runs the game's scripts as the native headless player does:
// the whole game enters the same frames at the same cycle counts, and every
// scenario's output is the same, trace lines included.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { session, runScript, runNative, SCENARIOS } from './harness.mjs';

const env = session();

async function compare(name) {
  const data = mkdtempSync(join(tmpdir(), 'murkvale-native-'));
  try {
    const native = await runNative(join(SCENARIOS, name), data);
    const page = await runScript(env.browser, env.server.url, `/scenarios/${name}`);
    page.problems = page.page.problems;
    await page.page.close();
    return { native, page };
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
}

// The first line that differs, with its neighbours, says more than a diff
// of thousands of lines.
function firstDifference(a, b) {
  const x = a.split('\n'), y = b.split('\n');
  for (let i = 0; i < Math.max(x.length, y.length); ++i)
    if (x[i] !== y[i]) return `line ${i + 1}:\n  native: ${x[i]}\n  page:   ${y[i]}`;
  return '';
}

test('the whole game enters the same frames at the same cycle counts', async () => {
  const { native, page } = await compare('whole_game.txt');
  assert.equal(native.exit, 0, native.output.slice(-2000));
  const frames = (out) => out.split('\n').filter((l) => / frame \d+$/.test(l));
  assert.ok(frames(native.output).length > 10, 'the native run enters the frames');
  assert.deepEqual(frames(page.output), frames(native.output));
  assert.equal(page.exit, 0, `its expectations hold in the page\n${page.output.slice(-2000)}`);
  assert.equal(firstDifference(native.output, page.output), '');
});

const scenarios = readdirSync(SCENARIOS).filter((f) => f.endsWith('.txt') && f !== 'whole_game.txt').sort();
for (const name of scenarios) {
  test(`${name} prints what the native run prints`, async () => {
    const { native, page } = await compare(name);
    assert.equal(firstDifference(native.output, page.output), '');
    assert.equal(page.exit, native.exit);
    assert.deepEqual(page.problems, []);
  });
}
