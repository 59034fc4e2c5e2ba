// The page's hooks to the phone (web/phone.js): the back gesture is the
// game's back, and the safe area reaches the game. (Headless chromium lets sound start without a gesture, so the
// first-tap sound is not something it can show.)
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { exitStatus, firstFrame, phoneContext, tail, useBrowser, watch } from './harness.mjs';

// The package on its server and one browser, for the whole file.
const shared = useBrowser();

async function open(query = '') {
  const context = await shared.browser.newContext(phoneContext);
  const page = await context.newPage();
  const log = watch(page);
  await page.goto(`${shared.server.url}${query}`);
  await firstFrame(page);
  return { context, page, log };
}

describe('a phone', () => {
  test('the back gesture is the game\'s back: level selection goes back to the main menu', async () => {
    const query = '?scene=LevelSelection&script=tests/fixtures/scripts/back_gesture.script';
    const { context, page, log } = await open(query);
    // A key is the gesture that lets the page keep its history entry.
    await page.keyboard.press('Shift');
    await page.goBack();
    await page.waitForFunction(() => Module.busgamePhone.backs === 1, null, { timeout: 5000 });
    assert.equal(page.url(), `${shared.server.url}${query}`, 'the page itself stays');
    // The safe area reached the game too (none on this screen), in canvas pixels.
    await page.waitForFunction(() => Module.busgamePhone.safeArea, null, { timeout: 5000 });
    assert.deepEqual(await page.evaluate(() => Module.busgamePhone.safeArea), [0, 0, 0, 0]);
    assert.equal(await exitStatus(page, 60000), '0', tail(log));
    assert.deepEqual(log.errors, [], tail(log));
    await context.close();
  });
});
