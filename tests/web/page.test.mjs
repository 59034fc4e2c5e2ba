// The web package in Debian's chromium, headless, on a phone held sideways:
// the page, its first frame, installing, offline play and the portrait screen.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { firstFrame, launchProfile, phone, phoneContext, probe, startServer, tail, useBrowser, watch } from './harness.mjs';

// The package on its server and one browser, for the whole file.
const shared = useBrowser();

async function open(url, options = {}) {
  const context = await shared.browser.newContext({ ...phoneContext, ...options });
  const page = await context.newPage();
  const log = watch(page);
  await page.goto(url);
  return { context, page, log };
}

describe('the bare SDL2 page', { skip: !probe && 'no probe page was built' }, () => {
  test('draws its first frame with no console error', async () => {
    const { context, page, log } = await open(`${shared.server.url}probe/`);
    assert.ok((await firstFrame(page)) > 0);
    assert.deepEqual(log.errors, []);
    await context.close();
  });
});

describe('the game page', () => {
  test('shows its first frame with no console error', async () => {
    const { context, page, log } = await open(shared.server.url);
    const at = await firstFrame(page);
    assert.ok(at > 0, tail(log));
    // A few frames more: the game keeps running without an error.
    await page.waitForTimeout(1500);
    assert.deepEqual(log.errors, [], tail(log));
    assert.equal(await page.evaluate(() => window.busgameExitStatus), undefined, tail(log));
    await context.close();
  });

  test('fills the viewport at the device pixel ratio, and again after a resize', async () => {
    const { context, page, log } = await open(shared.server.url);
    await firstFrame(page);
    const size = () =>
      page.evaluate(() => {
        const c = document.getElementById('canvas');
        const r = c.getBoundingClientRect();
        return { css: [r.width, r.height], view: [innerWidth, innerHeight], buffer: [c.width, c.height],
                 ratio: devicePixelRatio };
      });
    for (const viewport of [phone, { width: 800, height: 360 }, { width: 1280, height: 600 }]) {
      await page.setViewportSize(viewport);
      await page.waitForTimeout(400);
      const s = await size();
      assert.deepEqual(s.css, s.view, `the canvas covers the page at ${viewport.width}x${viewport.height}`);
      // The drawing buffer follows the page, at most at the device's own ratio.
      for (const i of [0, 1]) {
        const ratio = s.buffer[i] / s.css[i];
        assert.ok(ratio >= 1 - 1e-3 && ratio <= s.ratio + 0.01, `buffer ${s.buffer} for ${s.css} at ${s.ratio}`);
      }
      assert.ok(Math.abs(s.buffer[0] / s.buffer[1] - s.css[0] / s.css[1]) < 0.02, `buffer ${s.buffer} keeps the shape of ${s.css}`);
    }
    assert.deepEqual(log.errors, [], tail(log));
    await context.close();
  });

  test('asks a portrait phone to turn, and hides that in landscape', async () => {
    const { context, page } = await open(shared.server.url, { viewport: { width: 412, height: 915 } });
    const turn = page.locator('#turn');
    assert.ok(await turn.isVisible());
    assert.match(await turn.innerText(), /turn your phone/i);
    await page.setViewportSize(phone);
    assert.ok(await turn.isHidden());
    await context.close();
  });

  test('scrolls, zooms and selects nothing under a finger', async () => {
    const { context, page } = await open(shared.server.url);
    await firstFrame(page);
    const style = await page.evaluate(() => {
      const s = getComputedStyle(document.body);
      return { touch: s.touchAction, select: s.userSelect, overflow: s.overflow,
               viewport: document.querySelector('meta[name=viewport]').content };
    });
    assert.equal(style.touch, 'none');
    assert.equal(style.select, 'none');
    assert.equal(style.overflow, 'hidden');
    assert.match(style.viewport, /user-scalable=no/);
    await page.touchscreen.tap(300, 200);
    assert.deepEqual(await page.evaluate(() => [scrollX, scrollY]), [0, 0]);
    await context.close();
  });

  test('is installable: chromium finds no installability error', async () => {
    const context = await launchProfile();
    const page = context.pages()[0] ?? (await context.newPage());
    const log = watch(page);
    await page.goto(shared.server.url);
    await firstFrame(page);
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const manifest = await (await page.request.get(`${shared.server.url}manifest.webmanifest`)).json();
    assert.equal(manifest.display, 'fullscreen');
    assert.equal(manifest.orientation, 'landscape');
    assert.deepEqual(log.errors, [], tail(log));
    await context.close();
  });

  test('plays offline once visited, from the service worker', async () => {
    const own = await startServer();
    const { context, page, log } = await open(own.url);
    await firstFrame(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    // The worker has the whole package before it takes over.
    const cached = await page.evaluate(async () => {
      const names = await caches.keys();
      const cache = await caches.open(names.find((n) => n.startsWith('busgame-')));
      return (await cache.keys()).map((r) => new URL(r.url).pathname);
    });
    for (const file of ['/index.html', '/busgame.js', '/busgame.wasm', '/busgame.data', '/manifest.webmanifest'])
      assert.ok(cached.includes(file), `${file} is cached (${cached})`);
    await own.stop();
    log.errors.length = 0;
    await page.reload();
    assert.ok((await firstFrame(page)) > 0, tail(log));
    assert.deepEqual(log.errors, [], tail(log));
    await context.close();
  });
});
