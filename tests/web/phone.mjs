// Drives the web build in Debian's chromium, headless, as a phone (412x915, touch, mobile,
// pixel ratio 1), through playwright-core. Taps go to the widget's real place on the screen,
// found through the page's small query functions (sky_web_locate and friends).
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../../web/serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const ROOT = resolve(here, '../..');
export const SITE = process.env.SKYSTUNT_WEB_SITE || join(ROOT, 'build/web/site');
const NODE_DIR = process.env.SKYSTUNT_WEB_NODE || join(process.env.HOME || '/root', '.cache/skystunt-web/node');
export const SHOTS = process.env.SKYSTUNT_WEB_SHOTS || '';

function chromiumPath() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error('no chromium on PATH (scripts/web installs it)');
}

export const PORTRAIT = { width: 412, height: 915 };
const DAILY_CLOSE = 'MainMenu/DailyPanel/Window/Close';
export const LANDSCAPE = { width: 915, height: 412 };

// A browser, a server for the site and one phone context; close() ends all three.
export async function openPhone(viewport = PORTRAIT, site = SITE, pixelRatio = 1) {
  if (!existsSync(join(site, 'skystunt.wasm'))) throw new Error(`no web build in ${site} (run scripts/web --build)`);
  const require = createRequire(join(NODE_DIR, 'package.json'));
  const { chromium } = require('playwright-core');
  const server = await startServer(site);
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args });
  const context = await browser.newContext({ viewport, deviceScaleFactor: pixelRatio, isMobile: true, hasTouch: true });
  const base = `http://127.0.0.1:${server.address().port}/`;
  return {
    browser,
    context,
    base,
    async close() {
      await browser.close();
      await new Promise((ok) => server.close(ok));
    },
  };
}

// One page of the game, with its console kept for the checks.
export async function openGame(context, base, query = '') {
  const page = await context.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('pageerror: ' + e.message));
  await page.goto(base + 'index.html' + query);
  return new Game(page, log);
}

export class Game {
  constructor(page, log) {
    this.page = page;
    this.log = log;
  }

  scene() {
    return this.page.evaluate(() => (window.Module && Module.calledRun ? Module.ccall('sky_web_scene', 'string', [], []) : ''));
  }

  async waitScene(name, timeout = 30000) {
    const until = Date.now() + timeout;
    let now = '';
    while (Date.now() < until) {
      now = await this.scene();
      if (now === name) return;
      await this.page.waitForTimeout(100);
    }
    throw new Error(`scene '${name}' did not come within ${timeout} ms (now '${now}')\n${this.log.slice(-15).join('\n')}`);
  }

  // The widget's rectangle in page pixels, or null when it is not shown.
  async locate(what) {
    const answer = await this.page.evaluate((w) => {
      const text = Module.ccall('sky_web_locate', 'string', ['string'], [w]);
      const c = Module.canvas;
      return text ? { text, sx: c.clientWidth / c.width, sy: c.clientHeight / c.height } : null;
    }, what);
    if (!answer) return null;
    const [x, y, w, h] = answer.text.split(' ').map(Number);
    return { x: x * answer.sx, y: y * answer.sy, w: w * answer.sx, h: h * answer.sy };
  }

  // The screen size the game lays its interface out for (drawable pixels).
  async screen() {
    const text = await this.page.evaluate(() => Module.ccall('sky_web_locate', 'string', ['string'], ['PLAY']));
    const [, , , , width, height] = text.split(' ').map(Number);
    return { width, height };
  }

  async waitShown(what, timeout = 15000) {
    const until = Date.now() + timeout;
    while (Date.now() < until) {
      const r = await this.locate(what);
      if (r && r.w > 0 && r.h > 0) return r;
      await this.page.waitForTimeout(100);
    }
    await this.shot('not-shown-' + what.replace(/[^A-Za-z0-9]+/g, '-'));
    throw new Error(`'${what}' was not shown within ${timeout} ms in '${await this.scene()}'`);
  }

  text(path) {
    return this.page.evaluate((p) => Module.ccall('sky_web_text', 'string', ['string'], [p]), path);
  }

  // A finger's tap in the middle of the widget (path or button label).
  async tap(what, timeout) {
    const r = await this.waitShown(what, timeout);
    await this.page.touchscreen.tap(r.x + r.w / 2, r.y + r.h / 2);
    await this.page.waitForTimeout(150);
  }

  // Closes the advertisement card when one is up (after its countdown, when it may be).
  async closeAd(timeout = 8000) {
    if (!(await this.adShown())) return;
    await this.tap('@ad-close', timeout);
    await this.page.waitForFunction(() => Module.ccall('sky_web_ad', 'number', [], []) === 0, null, { timeout });
  }

  // The main menu as a player finds it: the advertisement closed, and the daily reward
  // calendar (which opens by itself while a day is ready) closed unclaimed.
  async settleMainMenu() {
    await this.closeAd();
    const until = Date.now() + 3000;
    while (Date.now() < until) {
      if (await this.locate(DAILY_CLOSE)) {
        await this.tap(DAILY_CLOSE);
        await this.page.waitForTimeout(500);
        return;
      }
      await this.page.waitForTimeout(100);
    }
  }

  adShown() {
    return this.page.evaluate(() => Module.ccall('sky_web_ad', 'number', [], []) === 1);
  }

  // Taps until the scene changes to `scene`: an advertisement may cover the screen for a
  // few seconds first, and a covered tap does nothing.
  async tapInto(what, scene, timeout = 30000) {
    const until = Date.now() + timeout;
    while (Date.now() < until) {
      await this.closeAd();
      await this.tap(what, timeout);
      for (let i = 0; i < 15; i++) {
        if ((await this.scene()) === scene) return;
        await this.page.waitForTimeout(100);
      }
    }
    await this.waitScene(scene, 1);
  }

  // Fingers held down until released, by id, through the browser's own touch input: the
  // browser compares each event's points with the last ones, so several can be down at once.
  async fingers() {
    const cdp = await this.page.context().newCDPSession(this.page);
    const down = new Map();
    const send = (type) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: [...down.values()] });
    return {
      press: async (id, x, y) => {
        down.set(id, { x, y, id });
        await send('touchStart');
      },
      release: async (id) => {
        down.delete(id);
        // A point missing from the next event is lifted; the last one ends the sequence.
        await send(down.size ? 'touchMove' : 'touchEnd');
      },
    };
  }

  // Resolves once every change to the data folder is stored in IndexedDB.
  async stored() {
    await this.page.waitForFunction(() => Module.dataSync && !Module.dataSync.busy && !Module.dataSync.queued && !Module.dataSync.again);
  }

  readSave(profile = 'default') {
    return this.page.evaluate((p) => {
      const path = `/data/${p}/SavedGame.json`;
      return Module.FS.analyzePath(path).exists ? Module.FS.readFile(path, { encoding: 'utf8' }) : null;
    }, profile);
  }

  async shot(name) {
    if (!SHOTS) return;
    mkdirSync(SHOTS, { recursive: true });
    await this.page.screenshot({ path: join(SHOTS, name + '.png') });
  }
}
