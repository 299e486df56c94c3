// The data folder's write-back to IndexedDB: a file renamed while a write-back is under way
// (a ghost track taking its final name, a save replacing the last one) is stored under the
// name it ends with, and a write-back the browser refuses is reported and made good by the
// next one. Each case reloads the page and looks at what came back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PORTRAIT, openGame, openPhone } from './phone.mjs';

const DIR = '/data/default/store-test';

async function running(context, base) {
  const g = await openGame(context, base);
  await g.page.waitForFunction(() => window.Module && Module.calledRun && Module.dataSync);
  await g.stored();
  return g;
}

// Every file under the data folder, with its text.
function listing(g) {
  return g.page.evaluate(() => {
    const out = {};
    const walk = (dir) => {
      for (const name of Module.FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const path = dir + '/' + name;
        if (Module.FS.isDir(Module.FS.stat(path).mode)) walk(path);
        else out[path] = Module.FS.readFile(path, { encoding: 'utf8' });
      }
    };
    walk('/data');
    return out;
  });
}

const storeErrors = (log) => log.filter((l) => /could not (be )?stor/.test(l));

test('a file renamed during a write-back is stored under its final name', async () => {
  const phone = await openPhone(PORTRAIT);
  try {
    const g = await running(phone.context, phone.base);
    await g.page.evaluate(async (dir) => {
      const FS = Module.FS;
      const sync = Module.dataSync;
      const begun = () => new Promise((ok) => {
        const poll = () => (sync.busy ? ok() : setTimeout(poll, 0));
        poll();
      });
      FS.mkdirTree(dir);
      // A background run's file handed over as the worker does (written, then renamed at
      // once), and taken by the game under its final name a frame later.
      FS.writeFile(dir + '/track.poses.part.part', 'track');
      FS.rename(dir + '/track.poses.part.part', dir + '/track.poses.part');
      await begun();
      FS.rename(dir + '/track.poses.part', dir + '/track.poses');
      // A file replaced while the write-back that saw its old contents is still going.
      FS.writeFile(dir + '/save.json', 'one');
      await begun();
      FS.writeFile(dir + '/save.json.tmp-1', 'two');
      FS.rename(dir + '/save.json.tmp-1', dir + '/save.json');
      // Removed while stored.
      FS.writeFile(dir + '/gone', 'x');
      await begun();
      FS.unlink(dir + '/gone');
    }, DIR);
    await g.stored();
    assert.deepEqual(storeErrors(g.log), [], 'no write-back failed');

    await g.page.reload();
    await g.page.waitForFunction(() => window.Module && Module.calledRun && Module.dataSync);
    const ours = Object.fromEntries(Object.entries(await listing(g)).filter(([p]) => p.startsWith(DIR)));
    assert.deepEqual(ours, { [DIR + '/save.json']: 'two', [DIR + '/track.poses']: 'track' },
      'each file came back under its last name with its last contents, and nothing else');
  } finally {
    await phone.close();
  }
});

test('a write-back the browser refuses is reported, and the next one stores it all', async (t) => {
  const phone = await openPhone(PORTRAIT);
  try {
    const g = await running(phone.context, phone.base);
    // Refused at once (a put that throws), or given up once under way (the transaction aborts
    // after its puts).
    for (const [round, how] of [[1, 'throws'], [2, 'aborts']]) {
      const failed = await g.page.evaluate(async ([dir, round, how]) => {
        const FS = Module.FS;
        const sync = Module.dataSync;
        const put = IDBObjectStore.prototype.put;
        IDBObjectStore.prototype.put = function () {
          if (how === 'throws') throw new DOMException('the site is out of storage', 'QuotaExceededError');
          const request = put.apply(this, arguments);
          const tx = this.transaction;
          Promise.resolve().then(() => tx.abort());
          return request;
        };
        const done = sync.done;
        FS.mkdirTree(dir);
        FS.writeFile(dir + '/first-' + round, 'one');
        await new Promise((ok) => {
          const poll = () => (sync.done > done && !sync.busy ? ok() : setTimeout(poll, 10));
          poll();
        });
        IDBObjectStore.prototype.put = put;
        const notice = document.getElementById('notice');
        return { error: sync.error, notice: notice.textContent, shown: !notice.classList.contains('hidden') };
      }, [DIR, round, how]);
      const why = how === 'throws' ? 'QuotaExceededError: the site is out of storage' : '';
      assert.ok(failed.error.startsWith('skystunt: the game could not store its data in this browser (' + why), `${how}: ${failed.error}`);
      assert.ok(failed.shown, `${how}: the player is told on the page`);
      t.diagnostic(`${how}: ${failed.notice}`);
      assert.match(failed.notice, /^Progress not saved: the game could not store its data/);
      assert.ok(g.log.some((l) => l.startsWith(failed.error)), g.log.join('\n'));

      // The next change stores both files, and the notice goes.
      await g.page.evaluate(([dir, round]) => Module.FS.writeFile(dir + '/second-' + round, 'two'), [DIR, round]);
      await g.stored();
      assert.equal(await g.page.evaluate(() => Module.dataSync.error), '');
      assert.ok(await g.page.evaluate(() => document.getElementById('notice').classList.contains('hidden')));
    }
    await g.page.reload();
    await g.page.waitForFunction(() => window.Module && Module.calledRun && Module.dataSync);
    const ours = Object.fromEntries(Object.entries(await listing(g)).filter(([p]) => p.startsWith(DIR)));
    assert.deepEqual(ours, {
      [DIR + '/first-1']: 'one', [DIR + '/second-1']: 'two', [DIR + '/first-2']: 'one', [DIR + '/second-2']: 'two',
    });
  } finally {
    await phone.close();
  }
});

// Storage the page cannot read (blocked, or broken): the game still starts, the player is
// told that nothing is kept, and no write-back replaces what may still be stored.
test('unreadable storage: the game plays, says nothing is kept, and writes nothing', async () => {
  const phone = await openPhone(PORTRAIT);
  try {
    await phone.context.addInitScript(() => {
      window.skystuntWrites = 0;
      const open = IDBFactory.prototype.open;
      IDBFactory.prototype.open = function (name) {
        if (name === '/data') throw new DOMException('storage is blocked here', 'SecurityError');
        return open.apply(this, arguments);
      };
      const transaction = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function (stores, mode) {
        if (mode === 'readwrite') window.skystuntWrites++;
        return transaction.apply(this, arguments);
      };
    });
    const g = await openGame(phone.context, phone.base);
    await g.waitScene('Consent');
    await g.tapInto('Agree', 'MySplashScreen');
    await g.waitScene('MyMainMenu', 20000);
    const seen = await g.page.evaluate(() => ({
      notice: document.getElementById('notice').textContent,
      shown: !document.getElementById('notice').classList.contains('hidden'),
      writes: window.skystuntWrites,
      saved: Module.FS.analyzePath('/data/default/SavedGame.json').exists,
    }));
    assert.ok(seen.shown, 'the player is told');
    assert.equal(seen.notice, 'Progress not saved: the stored data could not be read (SecurityError: storage is blocked here); ' +
      'nothing this page changes is stored until a reload reads it.');
    assert.equal(seen.writes, 0, 'nothing was written to storage');
    assert.ok(seen.saved, 'the game made its save in the page all the same');
  } finally {
    await phone.close();
  }
});
