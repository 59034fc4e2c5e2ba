// Saved progress in the browser: the stores on IndexedDB across a reload, one tab owning them at a
// time, and a window with no storage (docs/architecture.md, Saves in the browser).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { exitStatus, firstFrame, phoneContext, tail, useBrowser, watch } from './harness.mjs';

// --log-commits and --verbose: the committed and persisted lines reach the console.
const kFirstVisit = 'script=tests/scenarios/saves/first_visit.script&log-commits&verbose';
const kNextVisit = 'script=tests/scenarios/saves/next_visit.script';
const kScriptTimeout = 120000;

// The package on its server and one browser, for the whole file.
const shared = useBrowser();

async function tab(context, query = '') {
  const page = await context.newPage();
  const log = watch(page);
  await page.goto(`${shared.server.url}?${query}`);
  return { page, log };
}

// Everything the game wrote has lasted: its last sync has ended (after the run, too).
async function settled(page) {
  await page.waitForFunction(() => Module.busgameSaves && Module.busgameSaves.settled(), null, {
    timeout: 30000,
    polling: 100,
  });
}

// The writes the page's log says were committed, and those it says lasted.
function counts(log) {
  let committed = 0;
  let persisted = 0;
  for (const line of log.lines) {
    if (/(Prefs|analytics): committed /.test(line)) ++committed;
    const m = /saves: persisted (\d+) writes in [\d.]+ ms/.exec(line);
    if (m) persisted += Number(m[1]);
  }
  return { committed, persisted };
}

describe('saved progress', () => {
  test('a reload keeps the completed level, the paint bought and the volume set', async () => {
    const context = await shared.browser.newContext(phoneContext);
    const { page, log } = await tab(context, kFirstVisit);
    assert.equal(await exitStatus(page, kScriptTimeout), '0', tail(log));
    await settled(page);
    const { committed, persisted } = counts(log);
    assert.ok(committed > 20 && persisted > 0, `${committed} writes committed, ${persisted} said to last`);
    assert.deepEqual(log.errors, [], tail(log));

    const next = watch(page);
    await page.goto(`${shared.server.url}?${kNextVisit}`);
    assert.equal(await exitStatus(page, kScriptTimeout), '0', tail(next));
    assert.deepEqual(next.errors, [], tail(next));
    await context.close();
  });

  test('a second tab waits for the first, and takes over with its latest progress', async () => {
    const context = await shared.browser.newContext(phoneContext);
    const first = await tab(context, kFirstVisit);
    await firstFrame(first.page);
    // Opened while the first plays: it says so, and its game does not start (a copy of the saves made
    // now, and synced later, would write over what the first is about to do).
    const second = await tab(context, kNextVisit);
    const panel = second.page.locator('#saves-elsewhere');
    await panel.waitFor();
    assert.match(await panel.innerText(), /open in another tab/i);
    assert.equal(await exitStatus(first.page, kScriptTimeout), '0', tail(first.log));
    assert.equal(await second.page.evaluate(() => Module.busgameSaves.ready), false);

    // Play here: the first makes its last sync and lets go; only then is the second's folder filled.
    await second.page.click('#saves-play-here');
    assert.equal(await exitStatus(second.page, kScriptTimeout), '0', tail(second.log));
    const told = first.page.locator('#saves-elsewhere');
    await told.waitFor();
    assert.match(await told.innerText(), /now open in another tab/i);
    assert.deepEqual([...first.log.errors, ...second.log.errors], []);
    await context.close();
  });

  test('without IndexedDB the game plays and says once that nothing will be saved', async () => {
    const context = await shared.browser.newContext(phoneContext);
    await context.addInitScript(() => Object.defineProperty(window, 'indexedDB', { value: undefined }));
    const { page, log } = await tab(context);
    await firstFrame(page);
    await page.waitForTimeout(1000);
    assert.match(await page.locator('#saves-note').innerText(), /cannot be saved/);
    const told = log.lines.filter((line) => /nothing will be saved/.test(line));
    assert.equal(told.length, 1, tail(log));
    // That line is the one error the page shows: nothing else went wrong.
    assert.deepEqual(log.errors, told, tail(log));
    assert.equal(await page.evaluate(() => window.busgameExitStatus), undefined, tail(log));
    await context.close();
  });
});
