// A phone plays island 1 by touch and its progress outlives a reload: consent, the menus
// and the level chosen by taps, the level driven with the on-screen gas pedal held to the
// finish, its run checked by a second copy of the game in a worker and kept as the level's
// record with its ghost track; meanwhile today's daily level is made in a worker too. Then a
// reload finds the coins, the record, its ghost tracks and island level 2 open, read back
// from IndexedDB; the back gesture leaves the level selection; and the desktop build accepts
// the save the browser wrote (the same digest).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { LANDSCAPE, PORTRAIT, openGame, openPhone } from './phone.mjs';

const GAS = 'GameplayCanvas/Controls Stock/Gas';
const NEXT = 'GameplayCanvas/LevelCompletePanel/Box/Next';
const ISLAND = 'LevelSelection/NormalLevelPanel/ModesView/Carousel/Mode1/Card';
const LEVEL = (n) => `LevelSelection/NormalLevelPanel/IslandLevels/Window/Levels/Level${n}`;

// The phone turned on its side and back: the game fills the new screen at once.
async function turn(g, name) {
  for (const view of [LANDSCAPE, PORTRAIT]) {
    await g.page.setViewportSize(view);
    await g.page.waitForTimeout(600);
    const play = await g.waitShown('PLAY');
    const screen = await g.screen();
    assert.deepEqual(screen, view, 'the drawing follows the turned screen');
    assert.ok(play.x >= 0 && play.y >= 0 && play.x + play.w <= view.width && play.y + play.h <= view.height,
      `PLAY lies on the ${view.width}x${view.height} screen: ${JSON.stringify(play)}`);
    await g.shot(`${name}-${view === LANDSCAPE ? 'landscape' : 'portrait'}`);
  }
}

async function toLevelSelection(g) {
  await g.tapInto('PLAY', 'MyPlayerSelection');
  await g.closeAd();
  await g.tapInto('PLAY', 'MyLevelSelection');
  await g.closeAd();
}

test('island 1 by touch on a phone, and the progress after a reload', async () => {
  const phone = await openPhone(PORTRAIT);
  try {
    const g = await openGame(phone.context, phone.base);
    await g.waitScene('Consent');
    await g.shot('consent-portrait');
    await g.tapInto('Agree', 'MySplashScreen');
    await g.waitScene('MyMainMenu', 20000);
    await g.settleMainMenu();
    await turn(g, 'menu');

    await g.tapInto('PLAY', 'MyPlayerSelection');
    await g.closeAd();
    await turn(g, 'vehicles');
    await g.tapInto('PLAY', 'MyLevelSelection');
    await g.closeAd();
    await g.tap(ISLAND);
    await g.shot('levels-portrait');
    await g.tap(LEVEL(1));
    await g.tapInto('PLAY', 'MyGamePlay');
    await g.tap('GameplayCanvas/InstructionPanel/Box/Play', 20000);

    // The gas pedal held by one finger until the success panel; a second finger touches
    // the screen elsewhere and leaves meanwhile, which must not let go of the pedal.
    const gas = await g.waitShown(GAS);
    const fingers = await g.fingers();
    await fingers.press(1, gas.x + gas.w / 2, gas.y + gas.h / 2);
    const started = Date.now();
    let shotInAir = false;
    let second = false;
    while (!(await g.locate(NEXT))) {
      if (!second && Date.now() - started > 1500) {
        second = true;
        await fingers.press(2, PORTRAIT.width / 2, PORTRAIT.height * 0.45);
        await g.page.waitForTimeout(300);
        await fingers.release(2);
      }
      if (!shotInAir && Date.now() - started > 5200) {
        shotInAir = true;
        await g.shot('island1-portrait');
      }
      await g.page.waitForTimeout(250);
    }
    await fingers.release(1);
    await g.waitShown(NEXT);
    const reward = Number(await g.text('GameplayCanvas/LevelCompletePanel/Box/RewardValue'));
    const air = Number(await g.text('GameplayCanvas/LevelCompletePanel/Box/Air timeValue'));
    assert.ok(reward > 0, `a reward was paid (${reward})`);
    await g.shot('island1-finish-portrait');
    await g.stored();
    const saved = JSON.parse(await g.readSave());
    assert.equal(saved.Coins, reward + air, 'the save holds the coins the panel paid');
    assert.equal(saved.IslandLevelUnlocked, 2);
    const record = await (await g.page.waitForFunction(() => {
      const file = '/data/default/Records.json';
      if (!Module.FS.analyzePath(file).exists) return null;
      const levels = JSON.parse(Module.FS.readFile(file, { encoding: 'utf8' })).levels;
      return levels['island:01'] && levels['island:01']['1'];
    }, null, { timeout: 90000 })).jsonValue();
    const kept = await g.page.evaluate((name) => ['.replay', '.poses'].map((ext) =>
      Module.FS.analyzePath('/data/default/replays/' + name.replace(/\.replay$/, ext)).exists), record.replay);
    assert.deepEqual(kept, [true, true], `the record's replay and ghost track are kept: ${JSON.stringify(record)}`);
    // The par run's ghost track, made in a worker from the level's own replay, is cached.
    await g.page.waitForFunction(() => Module.FS.readdir('/data/default/cache').some((f) => /^ghost-.*\.poses$/.test(f)),
      null, { timeout: 90000 }).catch(() => assert.fail(`no par ghost track was made:\n${g.log.slice(-20).join('\n')}`));
    await g.stored();
    assert.deepEqual(g.log.filter((l) => l.includes('could not store')), [], 'every write-back went through');
    const ghosts = await g.page.evaluate(() => Module.FS.readdir('/data/default/cache').filter((f) => /^ghost-/.test(f)));

    // Reload: the consent passes straight on, the save comes back from IndexedDB whole.
    g.log.length = 0;
    await g.page.reload();
    await g.waitScene('MyMainMenu', 30000);
    assert.ok(g.log.some((l) => l.includes('Game Load Successful')), g.log.join('\n'));
    assert.ok(!g.log.some((l) => l.includes('is damaged')), g.log.join('\n'));
    const again = await g.readSave();
    assert.deepEqual(JSON.parse(again), saved);
    const records = await g.page.evaluate(() => JSON.parse(Module.FS.readFile('/data/default/Records.json', { encoding: 'utf8' })));
    assert.deepEqual(records.levels['island:01']['1'], record, 'the record came back from IndexedDB');
    const back = await g.page.evaluate((name) => ({
      kept: ['.replay', '.poses'].map((ext) => Module.FS.analyzePath('/data/default/replays/' + name.replace(/\.replay$/, ext)).exists),
      ghosts: Module.FS.readdir('/data/default/cache').filter((f) => /^ghost-/.test(f)),
    }), record.replay);
    assert.deepEqual(back, { kept: [true, true], ghosts }, 'the record\'s files and the par ghost track came back, no unfinished ones');
    assert.equal(Number(await g.text('MainMenu/CoinsHud/Coins/Amount')), reward + air, 'the coins shown');
    // Today's level, made in a worker while the menu goes on, is offered on the card.
    const info = await (await g.page.waitForFunction(() => {
      const text = Module.ccall('sky_web_text', 'string', ['string'], ['MainMenu/MenuPanel/DailyChallenge/Card/Info']);
      return text.startsWith('PAR') ? text : null;
    }, null, { timeout: 90000 })).jsonValue();
    assert.match(info, /^PAR \d+\.\d\d s/);
    await g.shot('daily-card-portrait');
    await g.settleMainMenu();
    await toLevelSelection(g);
    // The phone's back gesture is the device's back key: level selection leaves at once.
    await g.page.evaluate(() => history.back());
    await g.waitScene('MyPlayerSelection', 10000);
    await g.tapInto('PLAY', 'MyLevelSelection');
    await g.closeAd();
    await g.tap(ISLAND);
    await g.tap(LEVEL(2));
    await g.tapInto('PLAY', 'MyGamePlay');
    assert.equal(await g.text('GameplayCanvas/LevelBadge/Number'), '2', 'island level 2 opened and played');

    // The desktop build reads the browser's save as its own: the digests agree.
    const desktop = process.env.SKYSTUNT_DESKTOP_BIN;
    if (desktop) {
      const dir = mkdtempSync(join(tmpdir(), 'skystunt-web-save-'));
      try {
        writeFileSync(join(dir, 'SavedGame.json'), again);
        const run = spawnSync(desktop, ['--headless', '--scene', 'MyMainMenu', '--data-dir', dir, '--frames', '3'], { encoding: 'utf8' });
        const out = run.stdout + run.stderr;
        assert.equal(run.status, 0, out);
        assert.match(out, /Game Load Successful/);
        assert.doesNotMatch(out, /damaged/);
      } finally {
        rmSync(dir, { recursive: true, force: true });
      }
    }
  } finally {
    await phone.close();
  }
});
