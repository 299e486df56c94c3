// Figures of the web build in headless chromium as a phone (412x915, pixel ratio 1):
// download size (gzip), time from opening the page to its first drawn frame and to the main
// menu, frame rate while driving a level, and memory. Not part of the suite.
//   node bench/web/measure.mjs [MODE:LEVEL] [SECONDS]     (default mountain:10, 15 s)
import { gzipSync } from 'node:zlib';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { PORTRAIT, SITE, openGame, openPhone } from '../../tests/web/phone.mjs';

const level = process.argv[2] || 'mountain:10';
const seconds = Number(process.argv[3] || 15);

let raw = 0;
let packed = 0;
for (const f of readdirSync(SITE)) {
  const body = readFileSync(join(SITE, f));
  raw += body.length;
  packed += gzipSync(body, { level: 9 }).length;
}
console.log(`download: ${(raw / 1e6).toFixed(2)} MB, ${(packed / 1e6).toFixed(2)} MB gzipped (${SITE})`);

const phone = await openPhone(PORTRAIT);
try {
  // A first visit: to the first drawn frame (the consent dialog).
  let g = await openGame(phone.context, phone.base);
  await g.page.waitForFunction(() => window.Module && Module.calledRun && document.getElementById('status').classList.contains('hidden'), null, { timeout: 60000 });
  const first = await g.page.evaluate(() => performance.now());
  await g.waitScene('Consent');
  await g.tapInto('Agree', 'MySplashScreen');
  await g.waitScene('MyMainMenu', 20000);
  await g.page.close();
  // A returning visit: to the main menu (behind the splash screen).
  g = await openGame(phone.context, phone.base);
  await g.page.waitForFunction(() => document.getElementById('status').classList.contains('hidden'), null, { timeout: 60000 });
  const again = await g.page.evaluate(() => performance.now());
  await g.waitScene('MyMainMenu', 20000);
  const menu = await g.page.evaluate(() => performance.now());
  console.log(`first drawn frame: ${(first / 1000).toFixed(2)} s on a first visit, ${(again / 1000).toFixed(2)} s on a later one; main menu after ${(menu / 1000).toFixed(2)} s`);
  await g.page.close();

  g = await openGame(phone.context, phone.base, `?play=${level}`);
  await g.waitScene('MyGamePlay', 30000);
  await g.tap('GameplayCanvas/InstructionPanel/Box/Play', 20000).catch(() => {});
  const controls = ['Stock'].map((v) => `GameplayCanvas/Controls ${v}/Gas`);
  const gas = await g.waitShown(controls[0]);
  const fingers = await g.fingers();
  await fingers.press(1, gas.x + gas.w / 2, gas.y + gas.h / 2);
  const frames = await g.page.evaluate((s) => new Promise((ok) => {
    const times = [];
    const end = performance.now() + s * 1000;
    const tick = (t) => {
      times.push(t);
      if (t < end) requestAnimationFrame(tick);
      else ok(times);
    };
    requestAnimationFrame(tick);
  }), seconds);
  await fingers.release(1);
  const gaps = frames.slice(1).map((t, i) => t - frames[i]).sort((a, b) => a - b);
  const fps = (frames.length - 1) / ((frames.at(-1) - frames[0]) / 1000);
  const memory = await g.page.evaluate(() => ({
    wasm: Module.HEAP8.buffer.byteLength,
    js: performance.memory ? performance.memory.usedJSHeapSize : 0,
  }));
  console.log(`${level}: ${fps.toFixed(1)} frames/s over ${seconds} s, median frame ${gaps[gaps.length >> 1].toFixed(1)} ms, slowest 5 % ${gaps[Math.floor(gaps.length * 0.95)].toFixed(1)} ms`);
  // Every process of the browser together (its GPU, renderer and browser processes): this
  // program's descendants.
  const pid = process.pid;
  let rss = 0;
  if (pid) {
    const { execFileSync } = await import('node:child_process');
    const table = execFileSync('ps', ['-e', '-o', 'pid=,ppid=,rss=']).toString().trim().split('\n').map((l) => l.trim().split(/\s+/).map(Number));
    const family = new Set([pid]);
    for (let grew = true; grew; ) {
      grew = false;
      for (const [p, pp] of table) if (family.has(pp) && !family.has(p)) family.add(p), (grew = true);
    }
    // Proportional set sizes: pages the processes share are counted once between them.
    const { readFileSync: read } = await import('node:fs');
    for (const [p] of table) {
      if (!family.has(p) || p === pid) continue;
      try {
        rss += Number(/^Pss:\s+(\d+)/m.exec(read(`/proc/${p}/smaps_rollup`, 'utf8'))[1]) * 1024;
      } catch {}
    }
  }
  console.log(`memory: WebAssembly heap ${(memory.wasm / 2 ** 20).toFixed(0)} MiB, JavaScript heap ${(memory.js / 2 ** 20).toFixed(0)} MiB, the browser's processes ${(rss / 2 ** 20).toFixed(0)} MiB (proportional set size)`);
  await g.shot(`${level.replace(':', '')}-portrait`);
} finally {
  await phone.close();
}
