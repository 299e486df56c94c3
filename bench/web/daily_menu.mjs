// The main menu while the day's level is made in the background (a worker) in headless
// chromium as a phone: how long the making takes, and the gaps between drawn frames meanwhile
// (a stalled menu shows as one long gap). Not part of the suite.
//   node bench/web/daily_menu.mjs [YYYY-MM-DD]     (default 2027-01-06)
import { PORTRAIT, SHOTS, openGame, openPhone } from '../../tests/web/phone.mjs';

const date = process.argv[2] || '2027-01-06';
const INFO = 'MainMenu/MenuPanel/DailyChallenge/Card/Info';
const phone = await openPhone(PORTRAIT);
try {
  const g = await openGame(phone.context, phone.base, `?date=${date}`);
  await g.waitScene('Consent', 60000);
  await g.tapInto('Agree', 'MySplashScreen');
  await g.waitScene('MyMainMenu', 30000);
  // Frames and the card's text, sampled by the page itself from the first menu frame.
  const seen = await g.page.evaluate((info) => new Promise((ok) => {
    const times = [];
    const texts = [];
    const start = performance.now();
    const tick = (t) => {
      times.push(t);
      const text = Module.ccall('sky_web_text', 'string', ['string'], [info]);
      if (!texts.length || texts.at(-1).text !== text) texts.push({ at: t - start, text });
      if (text.startsWith('PAR') && t - texts.at(-1).at - start > 1000) ok({ times, texts });
      else if (t - start > 60000) ok({ times, texts });
      else requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }), INFO);
  await g.shot('daily-menu-ready');
  for (const t of seen.texts) console.log(`${(t.at / 1000).toFixed(2)} s: "${t.text}"`);
  const making = seen.texts.find((t) => t.text.startsWith('MAKING'));
  const ready = seen.texts.find((t) => t.text.startsWith('PAR'));
  const gaps = seen.times.slice(1).map((t, i) => t - seen.times[i]);
  const during = making && ready ? gaps.filter((_, i) => seen.times[i] - seen.times[0] >= making.at && seen.times[i] - seen.times[0] <= ready.at) : gaps;
  const sorted = [...during].sort((a, b) => a - b);
  const q = (f) => sorted[Math.min(sorted.length - 1, Math.floor(f * sorted.length))];
  if (ready) console.log(`daily:${date} made in the background in ${((ready.at - (making ? making.at : 0)) / 1000).toFixed(2)} s`);
  else console.log(`daily:${date} was not ready within 60 s`);
  console.log(`frames while making: ${during.length}, gap median ${q(0.5).toFixed(1)} ms, 95% ${q(0.95).toFixed(1)} ms, longest ${sorted.at(-1).toFixed(1)} ms`);
  // The same menu for as long once the day is ready, for comparison.
  const after = await g.page.evaluate((ms) => new Promise((ok) => {
    const times = [];
    const tick = (t) => {
      times.push(t);
      if (t - times[0] < ms) requestAnimationFrame(tick);
      else ok(times);
    };
    requestAnimationFrame(tick);
  }), Math.max(2000, ready && making ? ready.at - making.at : 3000));
  const idle = after.slice(1).map((t, i) => t - after[i]).sort((a, b) => a - b);
  const p = (f) => idle[Math.min(idle.length - 1, Math.floor(f * idle.length))];
  console.log(`frames once ready: ${idle.length}, gap median ${p(0.5).toFixed(1)} ms, 95% ${p(0.95).toFixed(1)} ms, longest ${idle.at(-1).toFixed(1)} ms`);
  const errors = g.log.filter((l) => /error|abort|failed/i.test(l));
  if (errors.length) console.log('console:\n' + errors.slice(0, 10).join('\n'));
  if (SHOTS) console.log(`screenshot in ${SHOTS}`);
} finally {
  await phone.close();
}
