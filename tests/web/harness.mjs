// What the browser tests share: the static server, Debian's chromium through
// playwright-core, a phone's landscape viewport, and the page's console.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';

// playwright-core lives in the web cache (tests/web/run.sh installs it there).
const modules = process.env.BUSGAME_WEB_NODE_MODULES;
if (!modules) throw new Error('BUSGAME_WEB_NODE_MODULES names playwright-core\'s folder (tests/web/run.sh sets it)');
const { chromium } = createRequire(path.join(modules, 'x.js'))('playwright-core');

const here = path.dirname(fileURLToPath(import.meta.url));
export const site = process.env.BUSGAME_WEB_SITE;
export const probe = process.env.BUSGAME_WEB_PROBE;
if (!site) throw new Error('BUSGAME_WEB_SITE names the package folder (tests/web/run.sh sets it)');

// A phone held sideways: 915 x 412 CSS pixels at a device pixel ratio of 2.625.
export const phone = { width: 915, height: 412 };
export const phoneContext = {
  viewport: phone,
  screen: phone,
  isMobile: true,
  hasTouch: true,
  deviceScaleFactor: 2.625,
};

// The package on 127.0.0.1 (the probe page under /probe/), until stop().
export async function startServer(folder = site) {
  const args = [path.join(here, 'serve.py'), folder, '--port', '0'];
  if (probe) args.push('--mount', `/probe/=${probe}`);
  const child = spawn('python3', args, { stdio: ['ignore', 'pipe', 'inherit'] });
  // Read with a listener, not a for-await loop: leaving that loop destroys the pipe, and a server that
  // writes once more (an unbuffered Python writes its line's end on its own) dies of the broken pipe.
  let text = '';
  const url = await new Promise((resolve, reject) => {
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const m = /serving (\S+)/.exec(text);
      if (m) resolve(m[1]);
    });
    child.once('exit', () => reject(new Error(`the server did not start: ${text}`)));
  });
  return {
    url,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill();
        await once(child, 'exit');
      }
    },
  };
}

const browserOptions = {
  executablePath: process.env.BUSGAME_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  // WebGL 2 through SwiftShader, chromium's software renderer.
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'],
};

export async function launch() {
  return chromium.launch(browserOptions);
}

// A browser with a profile of its own in a fresh folder (a context of
// launch() is incognito, where nothing installs), closed with its folder.
export async function launchProfile() {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'busgame-profile-'));
  const context = await chromium.launchPersistentContext(dir, { ...browserOptions, ...phoneContext });
  const close = context.close.bind(context);
  context.close = async () => {
    await close();
    await rm(dir, { recursive: true, force: true });
  };
  return context;
}

// Everything the page says: console lines, uncaught errors and failed loads.
export function watch(page) {
  const log = { lines: [], errors: [] };
  page.on('console', (m) => {
    const line = `${m.type()}: ${m.text()}`;
    log.lines.push(line);
    if (m.type() === 'error') log.errors.push(line);
    if (process.env.BUSGAME_WEB_VERBOSE) console.log(`  [page] ${line}`);
  });
  page.on('pageerror', (e) => log.errors.push(`uncaught: ${e.message}`));
  page.on('requestfailed', (r) => {
    if (r.failure()?.errorText !== 'net::ERR_ABORTED') log.errors.push(`failed: ${r.url()} ${r.failure()?.errorText}`);
  });
  page.on('response', (r) => {
    if (r.status() >= 400) log.errors.push(`HTTP ${r.status()}: ${r.url()}`);
  });
  return log;
}

// The time of the page's first drawn frame (ms after navigation), or a throw
// (also when the game ends before it draws).
export async function firstFrame(page, timeout = 60000) {
  const handle = await page.waitForFunction(
    () => window.busgameFirstFrame || (window.busgameExitStatus !== undefined && `exit ${window.busgameExitStatus}`),
    null,
    { timeout },
  );
  const value = await handle.jsonValue();
  if (typeof value === 'string') throw new Error(`the game ended before its first frame (${value})`);
  return value;
}

// The game's exit status, once a run (a scenario script) has ended.
export async function exitStatus(page, timeout) {
  const handle = await page.waitForFunction(
    () => (window.busgameExitStatus === undefined ? undefined : String(window.busgameExitStatus)),
    null,
    { timeout, polling: 250 },
  );
  return handle.jsonValue();
}

// The last lines of the page's log, for a failure message.
// A line said many times over (a browser's warning each frame) is shown once with its count.
export function tail(log, count = 40) {
  const out = [];
  for (const line of log.lines) {
    const last = out[out.length - 1];
    if (last && last.line === line) last.times += 1;
    else out.push({ line, times: 1 });
  }
  return out.slice(-count).map((l) => (l.times > 1 ? `${l.line} (${l.times} times)` : l.line)).join('\n');
}

// What every test file starts with: the package on its server and one browser, before the file's
// tests, closed after them. The fields are set once the first test is about to run.
export function useBrowser() {
  const shared = { server: null, browser: null };
  before(async () => {
    shared.server = await startServer();
    shared.browser = await launch();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.stop();
  });
  return shared;
}
