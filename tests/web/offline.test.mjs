// Installed as a web app: after the first visit the game plays with the network gone, and a
// new build replaces the cached one whole (one cache, the new files). Also the pixel ratio:
// a phone's ratio of 3 is drawn at the page's cap of 2, and the game lays out for that size.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PORTRAIT, ROOT, SITE, openGame, openPhone } from './phone.mjs';

async function controlled(g) {
  await g.page.evaluate(() => navigator.serviceWorker.ready);
  await g.page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
}

const cacheNames = (g) => g.page.evaluate(() => caches.keys());

test('offline after the first visit, and an update replaces the cached game', async () => {
  // A copy of the site, so that a new build can be made of it here.
  const site = mkdtempSync(join(tmpdir(), 'skystunt-site-'));
  cpSync(SITE, site, { recursive: true });
  const phone = await openPhone(PORTRAIT, site);
  try {
    let g = await openGame(phone.context, phone.base);
    await g.waitScene('Consent');
    await controlled(g);
    const [first] = await cacheNames(g);
    assert.match(first, /^skystunt-/);

    await phone.context.setOffline(true);
    await g.page.reload();
    await g.waitScene('Consent', 30000);
    await g.tapInto('Agree', 'MySplashScreen');
    await g.waitScene('MyMainMenu', 20000);
    await phone.context.setOffline(false);

    // A new build: a changed page script, and its worker made again as the build makes it.
    appendFileSync(join(site, 'page.js'), '\nwindow.skystuntBuild = "next";\n');
    execFileSync('cmake', [`-DSITE=${site}`, `-DTEMPLATE=${join(ROOT, 'web/sw.js.in')}`, '-P', join(ROOT, 'web/Worker.cmake')]);
    await g.page.reload();
    await g.waitScene('MyMainMenu', 30000);
    // The visit after a new build finds the new worker; it fills its cache in the background.
    // Once installed it takes over at once, or, when the old worker is still busy with this
    // page (seen on a loaded machine), as soon as the page closes: both end in the checks below.
    const until = Date.now() + 60000;
    let seen;
    for (;;) {
      seen = await g.page.evaluate(async (old) => {
        const names = await caches.keys();
        const r = await navigator.serviceWorker.getRegistration();
        const d = (w) => (w ? w.state : 'none');
        const fresh = names.filter((n) => n !== old);
        const taken = names.length === 1 && fresh.length === 1;
        const ready = fresh.length === 1 && (r?.waiting?.state === 'installed' || taken);
        return { names, fresh, ready, workers: r ? `installing ${d(r.installing)}, waiting ${d(r.waiting)}, active ${d(r.active)}` : 'none' };
      }, first);
      if (seen.ready) break;
      assert.ok(Date.now() < until, `the new build's worker installed within 60 s: caches ${seen.names}; workers ${seen.workers}`);
      await g.page.waitForTimeout(200);
    }
    const [second] = seen.fresh;
    await g.page.close();

    await phone.context.setOffline(true);
    g = await openGame(phone.context, phone.base);
    await g.waitScene('MyMainMenu', 30000);
    assert.equal(await g.page.evaluate(() => window.skystuntBuild), 'next', 'the new build plays offline');
    assert.deepEqual(await cacheNames(g), [second], 'only the new build is kept');
  } finally {
    await phone.close();
    rmSync(site, { recursive: true, force: true });
  }
});

test('a high pixel ratio is drawn at the cap, and the game lays out for it', async () => {
  const phone = await openPhone(PORTRAIT, SITE, 3);
  try {
    const g = await openGame(phone.context, phone.base);
    await g.waitScene('Consent');
    const size = await g.page.evaluate(() => ({ w: Module.canvas.width, h: Module.canvas.height, cw: Module.canvas.clientWidth }));
    assert.deepEqual(size, { w: 2 * PORTRAIT.width, h: 2 * PORTRAIT.height, cw: PORTRAIT.width });
    const agree = await g.waitShown('Agree');
    assert.ok(agree.x + agree.w <= PORTRAIT.width && agree.y + agree.h <= PORTRAIT.height, JSON.stringify(agree));
    // A tap lands where the widget is drawn: touches are mapped at this ratio too.
    await g.tapInto('Agree', 'MySplashScreen');
  } finally {
    await phone.close();
  }
});
