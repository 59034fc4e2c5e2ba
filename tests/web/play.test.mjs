// The game itself in the browser: the scenario scripts the desktop runs, a
// fresh install played by taps on the canvas, and progress kept over a reload.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { exitStatus, firstFrame, phone, phoneContext, tail, useBrowser, watch } from './harness.mjs';

// The package on its server and one browser, for the whole file.
const shared = useBrowser();

async function open(query = '') {
  const context = await shared.browser.newContext(phoneContext);
  const page = await context.newPage();
  const log = watch(page);
  await page.goto(`${shared.server.url}${query}`);
  return { context, page, log };
}

// The script's run to its end: its exit status, and the page's log. Scripts
// run headless, at a fixed frame time, as on the desktop.
async function runScript(name, extra = '&headless') {
  const { context, page, log } = await open(`?script=${name}&verbose${extra}`);
  const status = await exitStatus(page, 240000);
  // The run's last writes reach storage before the page goes.
  await page.waitForFunction(() => !Module.busgameSaves || Module.busgameSaves.settled(), null, { timeout: 20000 });
  return { context, page, log, status };
}

describe('scenario scripts in the browser build', () => {
  for (const name of ['new_player_path.script', 'park_level_one.script']) {
    test(name, async () => {
      const { context, log, status } = await runScript(`tests/scenarios/${name}`);
      assert.equal(status, '0', tail(log));
      await context.close();
    });
  }

  test('a failing expectation is reported as exit status 1', async () => {
    const { context, log, status } = await runScript('tests/fixtures/scripts/failing.script');
    assert.equal(status, '1', tail(log));
    assert.ok(log.lines.some((l) => /failing\.script.*4|line 4/.test(l)), tail(log));
    await context.close();
  });
});

// Where each button of the first-start path lies on this screen, from the
// game itself (the log-centre lines of tap_targets.script).
async function tapTargets() {
  const { context, log, status } = await runScript('tests/scenarios/tap_targets.script', '');
  assert.equal(status, '0', tail(log));
  const targets = new Map();
  for (const line of log.lines) {
    const m = /centre of (\S+) at ([\d.]+) ([\d.]+)/.exec(line);
    if (m) targets.set(m[1], [Number(m[2]) * phone.width, Number(m[3]) * phone.height]);
  }
  await context.close();
  return targets;
}

// Real fingers wait on the real clock, while the game's screens change on its own
// clock, slower on a busy machine: the path is tried on a fresh install again,
// with longer waits, before it counts as failed.
async function tapThrough(targets, slowness) {
  const { context, page, log } = await open('?verbose');
  try {
    await firstFrame(page);
    const tap = async (path, settle) => {
      const at = targets.get(path);
      assert.ok(at, `the game told where ${path} is (${[...targets.keys()]})`);
      await page.touchscreen.tap(at[0], at[1]);
      await page.waitForTimeout(settle * slowness);
    };
    await page.waitForTimeout(6000 * slowness); // the splash, then the main menu with its consent panel
    await tap('Canvas/PolicyPanel/Card/Accept', 800);
    await tap('Canvas/Side/Play', 3000);
    await tap('Canvas/LevelScroller/Content/Level01', 800);
    await tap('Canvas/LayoutPanel/Card/Layout2', 0);
    // Choosing level 1 opens the paint shop under an interstitial.
    const reached = await page
      .waitForFunction(() => window.busgameLog.some((l) => l.includes('HandleInterstitialOpened')), null,
                       { timeout: 20000 * slowness })
      .then(() => true, () => false);
    return { reached, errors: [...log.errors], log: tail(log) };
  } finally {
    await context.close();
  }
}

describe('a fresh install, by taps on the canvas', () => {
  test('splash, consent, main menu, level selection, level 1 and its paint shop', async () => {
    // Where the buttons lie at this screen size, from a run that taps them itself.
    const targets = await tapTargets();
    let run = await tapThrough(targets, 1);
    if (!run.reached) run = await tapThrough(targets, 2.5);
    assert.ok(run.reached, `level 1 was not reached by taps:\n${run.log}`);
    assert.deepEqual(run.errors, [], run.log);
  });
});
