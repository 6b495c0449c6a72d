// What every browser test shares: a local server for the built site (and
// the scenario scripts under /scenarios/), and headless Chromium driven by
// puppeteer-core. No browser is downloaded: Debian's chromium is used,
// found on the PATH or named by MURKVALE_CHROMIUM.
import { createServer } from 'node:http';
import { readFile, stat, mkdtemp, rm } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, extname, resolve, sep, delimiter } from 'node:path';
import { fileURLToPath } from 'node:url';
import { before, after } from 'node:test';
import puppeteer from 'puppeteer-core';

export const ROOT = resolve(fileURLToPath(new URL('../..', import.meta.url)));
export const SITE = process.env.MURKVALE_SITE || join(ROOT, 'build-web', 'site');
export const SCENARIOS = join(ROOT, 'tests', 'scenarios');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.json': 'application/json',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.ttf': 'font/ttf', '.ogg': 'audio/ogg',
  '.swf': 'audio/ogg', '.txt': 'text/plain; charset=utf-8', '.png': 'image/png',
};

// Serves dirs by URL prefix on 127.0.0.1 at a free port.
export async function serve(mounts = { '/scenarios/': SCENARIOS, '/': SITE }) {
  const prefixes = Object.keys(mounts).sort((a, b) => b.length - a.length);
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const prefix = prefixes.find((p) => path.startsWith(p));
    const base = resolve(mounts[prefix]);
    let file = resolve(base, '.' + path.slice(prefix.length - 1));
    if (file !== base && !file.startsWith(base + sep)) return res.writeHead(403).end();
    try {
      if ((await stat(file)).isDirectory()) file = join(file, 'index.html');
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const url = `http://127.0.0.1:${server.address().port}`;
  return { url, close: () => new Promise((ok) => server.close(ok)) };
}

export function chromiumPath() {
  if (process.env.MURKVALE_CHROMIUM) return process.env.MURKVALE_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = join(dir, name);
      if (existsSync(p)) return p;
    }
  }
  throw new Error('no chromium on the PATH: install Debian\'s chromium or set MURKVALE_CHROMIUM');
}

// A browser with a profile of its own, deleted when it closes.
export async function launch(extraArgs = []) {
  const profile = await mkdtemp(join(tmpdir(), 'murkvale-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
    ...extraArgs];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args, protocolTimeout: 600000 });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    await rm(profile, { recursive: true, force: true });
  };
  return browser;
}

// A page that keeps every console error and unhandled exception it meets.
export async function openPage(browser, url, view = {}) {
  const page = await browser.newPage();
  page.problems = [];
  page.on('console', (m) => { if (m.type() === 'error') page.problems.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => page.problems.push(`page error: ${e.message}`));
  // A rejection nobody handles is logged by Chromium as an error too; this
  // keeps its reason as well.
  await page.evaluateOnNewDocument(() => {
    window.rejections = [];
    addEventListener('unhandledrejection', (e) => window.rejections.push(String(e.reason)));
  });
  await page.setViewport({ width: 550, height: 482, deviceScaleFactor: 1, ...view });
  if (url) await page.goto(url, { waitUntil: 'load' });
  return page;
}

// Runs a script in the page until it ends: its output, error lines and exit status.
// `before` may prepare the page ahead of its own scripts.
export async function runScript(browser, site, script, { fast = true, timeout = 600000, extra = '', before = null } = {}) {
  const page = await openPage(browser, null);
  if (before) await before(page);
  await page.goto(`${site}/index.html?script=${encodeURIComponent(script)}${fast ? '&fast' : ''}${extra}`, { waitUntil: 'load' });
  await page.waitForFunction(() => document.body.dataset.exit !== undefined, { timeout, polling: 200 });
  const result = await page.evaluate(() => ({
    exit: Number(document.body.dataset.exit),
    output: document.getElementById('output').textContent,
    errors: document.getElementById('errors').textContent,
  }));
  result.page = page;
  return result;
}

// The native headless run of a script, the reference the page must match.
export async function runNative(script, dataDir) {
  const { spawnSync } = await import('node:child_process');
  const bin = process.env.MURKVALE_BIN || join(ROOT, 'build', 'murkvale');
  const r = spawnSync(bin, ['--headless', '--script', script, '--data-dir', dataDir], { encoding: 'utf8', maxBuffer: 1 << 28 });
  return { exit: r.status, output: r.stdout, errors: r.stderr };
}

// A test file's server and browser, started before its tests and closed
// after them: env.server and env.browser.
export function session(mounts, args = []) {
  const env = {};
  before(async () => {
    env.server = await serve(mounts);
    env.browser = await launch(args);
  });
  after(async () => {
    await env.browser?.close();
    await env.server?.close();
  });
  return env;
}
