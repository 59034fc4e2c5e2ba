// The browser build's figures for docs/web.md, measured in Debian's chromium
// (headless, SwiftShader, the phone viewport of the tests):
//   BUSGAME_WEB_NODE_MODULES=... BUSGAME_WEB_SITE=build-web/site BUSGAME_WEB_PROBE=build-web/probe \
//     node tests/web/figures.mjs [RUNS]
// (tests/web/run.sh --figures sets the variables). Prints the package's size
// compressed as a server sends it (gzip -9), the first frame of the main menu
// next to the bare SDL2 page on a first and a cached visit (medians of RUNS),
// the frame time of level 1 and of the heaviest level (index 25, the most
// triangles: docs/performance.md) at the preset the game picks, and the tab's memory there.
import { readdir, readFile, stat } from 'node:fs/promises';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { firstFrame, launch, launchProfile, probe, site, startServer } from './harness.mjs';

const runs = Number(process.argv[2] || 3);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const mb = (n) => `${(n / 1e6).toFixed(2)} MB`;

async function files(dir) {
  const out = [];
  for (const e of await readdir(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) out.push(...(await files(p)));
    else out.push(p);
  }
  return out;
}

async function sizes() {
  let raw = 0;
  let packed = 0;
  const rows = [];
  for (const f of await files(site)) {
    const bytes = await readFile(f);
    const gz = gzipSync(bytes, { level: 9 }).length;
    raw += (await stat(f)).size;
    packed += gz;
    rows.push(`${path.relative(site, f)} ${mb(bytes.length)} -> ${mb(gz)}`);
  }
  console.log(`package: ${mb(raw)}, gzipped ${mb(packed)}`);
  for (const r of rows) console.log(`  ${r}`);
}

// First frame on a first visit (a fresh profile) and a later one (the same profile again).
async function startUp(url) {
  const first = [];
  const cached = [];
  for (let i = 0; i < runs; ++i) {
    const context = await launchProfile();
    const page = context.pages()[0] ?? (await context.newPage());
    await page.goto(url);
    first.push(await firstFrame(page));
    await page.waitForTimeout(1500); // the service worker has the package
    await page.goto(url);
    cached.push(await firstFrame(page));
    await context.close();
  }
  return { first: median(first), cached: median(cached) };
}

// Frame times (ms) of a level once it has run a while, and the tab's memory.
async function play(browser, level, seconds = 8) {
  const context = await browser.newContext({ viewport: { width: 915, height: 412 }, isMobile: true, hasTouch: true,
    deviceScaleFactor: 2.625 });
  const page = await context.newPage();
  await page.goto(`${server.url}?scene=GamePlay&level=${level}`);
  await firstFrame(page);
  await page.waitForTimeout(4000);
  const frames = await page.evaluate((ms) => new Promise((resolve) => {
    const times = [];
    let last = performance.now();
    const end = last + ms;
    const step = (t) => {
      times.push(t - last);
      last = t;
      if (t < end) requestAnimationFrame(step);
      else resolve(times);
    };
    requestAnimationFrame(step);
  }), seconds * 1000);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const { metrics } = await cdp.send('Performance.getMetrics');
  const js = metrics.find((m) => m.name === 'JSHeapTotalSize')?.value ?? 0;
  const wasm = await page.evaluate(() => (typeof HEAP8 !== 'undefined' ? HEAP8.length : Module.HEAP8?.length ?? 0));
  await context.close();
  return { frame: median(frames), frames: frames.length, memory: js + wasm };
}

const server = await startServer();
try {
  await sizes();
  const game = await startUp(`${server.url}?scene=MainMenu`);
  const bare = probe ? await startUp(`${server.url}probe/`) : null;
  console.log(`first frame, main menu: first visit ${game.first.toFixed(0)} ms, cached ${game.cached.toFixed(0)} ms`);
  if (bare) {
    console.log(`first frame, bare SDL2 page: first visit ${bare.first.toFixed(0)} ms, cached ${bare.cached.toFixed(0)} ms`);
    console.log(`ratio: first visit ${(game.first / bare.first).toFixed(2)}x, cached ${(game.cached / bare.cached).toFixed(2)}x`);
  }
  const browser = await launch();
  for (const level of (process.env.BUSGAME_WEB_LEVELS || '0 25').split(' ').map(Number)) {
    const r = await play(browser, level);
    console.log(`level ${level + 1}: median frame ${r.frame.toFixed(1)} ms over ${r.frames} frames, tab memory ${mb(r.memory)}`);
  }
  await browser.close();
} finally {
  await server.stop();
}
