// The page around the game: the program's options from the address, the pixel ratio cap,
// the back gesture, no scrolling or zooming, the offline worker, and what the player sees
// while the game loads or when it cannot start.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const statusBox = document.getElementById('status');
  const noticeBox = document.getElementById('notice');
  let noticeText = '';
  let noticeTimer = 0;
  const canvas = document.getElementById('canvas');
  let started = false;

  function showStatus(text) {
    statusBox.textContent = text;
    statusBox.classList.remove('hidden');
  }

  function hideNoticeLater() {
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => noticeBox.classList.add('hidden'), 8000);
  }

  // The game quit (its menu's QUIT) or stopped: its last picture would look alive, so it goes.
  function showEnd(text) {
    document.body.classList.add('ended');
    showStatus(text + '\n');
    const again = document.createElement('button');
    again.id = 'play-again';
    again.textContent = 'Play again';
    again.addEventListener('click', () => location.reload());
    statusBox.appendChild(again);
  }

  // Options from the address: ?play=island:1 becomes --play island:1, ?headless= a bare
  // --headless. ?data=NAME keeps a separate profile; ?dpr=N caps the pixel ratio.
  const pageOnly = new Set(['data', 'dpr']);
  const args = [];
  const profile = params.get('data') || 'default';
  if (!/^[A-Za-z0-9_-]{1,40}$/.test(profile)) {
    showStatus('The profile name "' + profile + '" may hold only letters, digits, - and _ (at most 40).');
    return;
  }
  args.push('--data-dir', '/data/' + profile);
  for (const [key, value] of params) {
    if (pageOnly.has(key)) continue;
    args.push('--' + key);
    if (value !== '') args.push(value);
  }

  // Software and phone GPUs alike run out of fill rate at a phone's full pixel ratio;
  // SDL reads the ratio from the window, so the cap is applied there.
  const cap = Number(params.get('dpr')) > 0 ? Number(params.get('dpr')) : 2;
  const owner = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio') ? window : Window.prototype;
  const ratio = Object.getOwnPropertyDescriptor(owner, 'devicePixelRatio');
  if (ratio && ratio.get && ratio.configurable) {
    Object.defineProperty(window, 'devicePixelRatio', {
      configurable: true,
      get: () => Math.min(ratio.get.call(window) || 1, cap),
    });
  }

  // No page scrolling, zooming or long-press menus while playing.
  const block = (e) => e.preventDefault();
  document.addEventListener('touchmove', block, { passive: false });
  document.addEventListener('gesturestart', block);
  document.addEventListener('dblclick', block);
  document.addEventListener('contextmenu', block);

  // The back gesture: one history entry is kept in hand; going back from it is the
  // device's back key for the game, and the entry is put back. Browsers only honour an
  // entry made after the player touched the page.
  let armed = false;
  function armBack() {
    if (armed) return;
    armed = true;
    history.pushState({ skystuntBack: true }, '');
  }
  window.addEventListener('pointerdown', armBack, { capture: true });
  window.addEventListener('keydown', armBack, { capture: true });
  window.addEventListener('popstate', () => {
    armed = false;
    if (started && Module._sky_web_back) Module._sky_web_back();
    armBack();
  });

  window.Module = {
    arguments: args,
    canvas: canvas,
    print: (text) => console.log(text),
    printErr: (text) => {
      console.warn(text);
      // Faults before the first frame (a wrong option, a missing file) are the player's to see.
      if (!started && text.startsWith('skystunt:')) showStatus(text);
    },
    setStatus: (text) => {
      if (!started && text) showStatus(text.replace(/\(\d+\/\d+\)/, '').trim() || 'Loading Skystunt…');
    },
    onGameStarted: () => {
      started = true;
      // Told before the first frame (the stored data could not be read): the time to read
      // it starts now.
      if (noticeText) hideNoticeLater();
      statusBox.classList.add('hidden');
      canvas.focus();
    },
    onGameEnded: () => showEnd('Skystunt has closed.'),
    onAbort: (what) => showEnd('Skystunt stopped: ' + what),
    // The save could not be stored: said on the page for a while, again only when the reason
    // changes, so that every save does not cover the game anew.
    onDataStoreFailed: (text) => {
      if (text === noticeText) return;
      noticeText = text;
      noticeBox.textContent = 'Progress not saved: ' + text.replace(/^skystunt: /, '') + '.';
      noticeBox.classList.remove('hidden');
      if (started) hideNoticeLater();
    },
    onDataStored: () => {
      noticeText = '';
      noticeBox.classList.add('hidden');
    },
  };

  // The save lives in this site's storage: ask the browser not to clear it under pressure.
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch((e) => console.warn('offline copy not kept: ' + e));
    });
  }
})();
