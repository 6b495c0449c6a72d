// The page's benchmark (scripts/bench-web.sh): per frame cost of the whole
// game's replay at two canvas sizes, the first frame after navigation with
// a cold cache, the site's size gzipped and the memory the game takes. It
// measures and reports; it passes or fails nothing.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { gzipSync } from 'node:zlib';
import { serve, launch, openPage, SITE } from './harness.mjs';

const BAR = 28;  // the page's bar below the canvas, CSS pixels

function files(dir) {
  return readdirSync(dir).flatMap((f) => {
    const p = join(dir, f);
    return statSync(p).isDirectory() ? files(p) : [p];
  });
}
const gz = (p) => gzipSync(readFileSync(p), { level: 9 }).length;
const mb = (n) => (n / 1e6).toFixed(2);
function pct(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.ceil(p / 100 * sorted.length) - 1)];
}

const server = await serve();
const report = [];
try {
  const all = files(SITE);
  const code = all.filter((f) => /murkvale\.(js|wasm)$|\/(page|paint|sound|storage|input)\.js$/.test(f));
  report.push(`WebAssembly and JavaScript, gzip: ${mb(code.reduce((s, f) => s + gz(f), 0))} MB`);
  report.push(`whole site, gzip: ${mb(all.reduce((s, f) => s + gz(f), 0))} MB (${all.length} files)`);
  for (const f of all.sort((a, b) => gz(b) - gz(a)).slice(0, 6)) report.push(`  ${relative(SITE, f)}: ${mb(gz(f))} MB`);

  {
    const browser = await launch();  // a fresh profile: a cold cache
    const page = await openPage(browser, null, { width: 550, height: 450 + BAR });
    const t0 = Date.now();
    await page.goto(`${server.url}/index.html`, { waitUntil: 'load' });
    await page.waitForFunction(() => performance.getEntriesByName('murkvale-first-frame').length > 0, { timeout: 60000 });
    const ms = await page.evaluate(() => performance.getEntriesByName('murkvale-first-frame')[0].startTime);
    report.push(`first frame after navigation, cold cache: ${ms.toFixed(0)} ms (${Date.now() - t0} ms seen from outside)`);
    await browser.close();
  }

  for (const [w, h] of [[550, 450], [1920, 1080]]) {
    const browser = await launch();
    const page = await openPage(browser, null, { width: w, height: h + BAR });
    await page.goto(`${server.url}/index.html?script=/scenarios/whole_game.txt&fast&bench`, { waitUntil: 'load' });
    await page.waitForFunction(() => document.body.dataset.exit !== undefined, { timeout: 1800000, polling: 500 });
    const r = await page.evaluate(() => ({
      exit: document.body.dataset.exit, t: murkvale.timings(), wasm: murkvale.wasmBytes(),
      canvas: [document.getElementById('stage').width, document.getElementById('stage').height],
    }));
    const m = await page.metrics();
    const t = r.t.map((x) => x[0]).sort((a, b) => a - b), cyc = r.t.map((x) => x[1]).sort((a, b) => a - b);
    report.push(`whole game at ${r.canvas[0]} x ${r.canvas[1]} (exit ${r.exit}, ${t.length} frames): ` +
      `median ${pct(t, 50).toFixed(2)} ms, 99th percentile ${pct(t, 99).toFixed(2)} ms, worst ${t[t.length - 1].toFixed(2)} ms` +
      ` (the frame cycle alone: 99th percentile ${pct(cyc, 99).toFixed(2)} ms, worst ${cyc[cyc.length - 1].toFixed(2)} ms)`);
    report.push(`  memory: JavaScript heap ${mb(m.JSHeapUsedSize)} MB + WebAssembly ${mb(r.wasm)} MB = ${mb(m.JSHeapUsedSize + r.wasm)} MB`);
    await browser.close();
  }
} finally {
  await server.close();
}
console.log(report.join('\n'));
