// A tab closed while the game stores its save: each round changes a setting (a full
// rewrite of the save file) and closes the page the moment the write-back to IndexedDB
// has begun. The next page must find a whole save, the one from before the change or the
// one after it, and load it without calling it damaged. And quitting from the menu leaves a
// page that says so and plays again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PORTRAIT, openGame, openPhone } from './phone.mjs';

const SETTINGS = 'MainMenu/MenuPanel/TopBar/Settings';
const MUSIC = 'MainMenu/SettingsPanel/Window/Music/Toggle';

async function mainMenu(context, base) {
  const g = await openGame(context, base);
  await g.waitScene('MyMainMenu', 30000);
  await g.settleMainMenu();
  return g;
}

test('closing the page during a save leaves the save whole', async (t) => {
  const phone = await openPhone(PORTRAIT);
  try {
    let g = await openGame(phone.context, phone.base);
    await g.waitScene('Consent');
    await g.tapInto('Agree', 'MySplashScreen');
    await g.waitScene('MyMainMenu', 20000);
    await g.settleMainMenu();
    await g.stored();
    let before = JSON.parse(await g.readSave());

    let closedMidWrite = 0;
    let kept = 0;
    const rounds = 5;
    for (let round = 0; round < rounds; round++) {
      await g.tap(SETTINGS);
      await g.waitShown(MUSIC);
      // Armed before the tap: resolves on the first write-back that starts after it.
      await g.page.evaluate(() => {
        const sync = Module.dataSync;
        const done = sync.done;
        window.writeBackStarted = new Promise((ok) => {
          const poll = () => (sync.busy || sync.done > done ? ok(sync.busy) : setTimeout(poll, 0));
          poll();
        });
      });
      await g.tap(MUSIC);
      const busy = await g.page.evaluate(() => window.writeBackStarted);
      await g.page.close({ runBeforeUnload: false });
      if (busy) closedMidWrite++;

      g = await mainMenu(phone.context, phone.base);
      const text = await g.readSave();
      assert.ok(text, `round ${round}: a save file is there`);
      const after = JSON.parse(text);
      assert.ok(g.log.some((l) => l.includes('Game Load Successful')), `round ${round}:\n${g.log.join('\n')}`);
      assert.ok(!g.log.some((l) => l.includes('is damaged')), `round ${round}:\n${g.log.join('\n')}`);
      // Whole means one of the two saves, not a mixture: everything but the setting and
      // its digest is as before.
      const strip = ({ hashOfSaveData, ...rest }) => rest;
      const changed = Object.keys(strip(after)).filter((k) => JSON.stringify(after[k]) !== JSON.stringify(before[k]));
      assert.ok(changed.length <= 1, `round ${round}: only the music setting may differ, got ${changed}`);
      if (changed.length) kept++;
      before = after;
    }
    t.diagnostic(`${closedMidWrite} of ${rounds} pages closed mid-write; ${kept} changes reached the next page`);
    assert.ok(closedMidWrite > 0, `at least one page closed while its save was being stored (${closedMidWrite}/${rounds})`);
  } finally {
    await phone.close();
  }
});

// QUIT in the main menu ends the game: the page says so instead of showing a last picture
// that looks alive, and its button starts the game again with the progress kept.
test('quitting leaves a page that says so, and its button plays again', async () => {
  const phone = await openPhone(PORTRAIT);
  try {
    const g = await openGame(phone.context, phone.base);
    await g.waitScene('Consent');
    await g.tapInto('Agree', 'MySplashScreen');
    await g.waitScene('MyMainMenu', 20000);
    await g.settleMainMenu();
    await g.tap('MainMenu/MenuPanel/TopBar/Exit');
    await g.tap('YES');
    await g.page.waitForSelector('#play-again', { timeout: 10000 });
    const page = await g.page.evaluate(() => ({
      text: document.getElementById('status').textContent,
      canvas: getComputedStyle(document.getElementById('canvas')).display,
    }));
    assert.equal(page.canvas, 'none', 'the last picture is gone');
    assert.match(page.text, /^Skystunt has closed\./);
    await g.stored();
    const saved = await g.readSave();
    const [x, y] = await g.page.evaluate(() => {
      const r = document.getElementById('play-again').getBoundingClientRect();
      return [r.x + r.width / 2, r.y + r.height / 2];
    });
    await Promise.all([g.page.waitForNavigation(), g.page.touchscreen.tap(x, y)]);
    await g.waitScene('MyMainMenu', 30000);
    assert.equal(await g.readSave(), saved, 'the save is the one the game closed with');
  } finally {
    await phone.close();
  }
});
