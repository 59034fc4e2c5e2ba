// The page's hooks to the phone (linked with --pre-js, after saves.js): the back gesture, sound on the
// first touch, and the screen's safe area.
//
// - Back: on the first gesture the page pushes one history entry of its own; the phone's back gesture
//   (or the browser's back button) pops it, and the game gets its back key (busgame_back: SDL's
//   AC Back, bound to the game's back action) and the entry comes again for the next one. The entry
//   waits for a gesture because browsers skip entries a page pushed without one.
// - Sound: a browser starts an AudioContext only inside a user gesture. Emscripten resumes SDL's on the
//   first keydown, mousedown or touchstart, once; on a phone a touchstart is no gesture (the touchend
//   is) and SDL takes the touches, so no mousedown ever follows, and the sound stayed off. Here every
//   gesture tries again until the context runs.
// - Safe area: CSS env(safe-area-inset-*) (the notch, the rounded corners), in the canvas's pixels,
//   handed to the game (busgame_set_safe_area) at the start and on every resize or turn of the phone.
//
// Tests read Module.busgamePhone: backs (how many back keys went to the game), soundRunning(), started(),
// entry() (the page's history entry is there),
// safeArea (the last insets handed over, in canvas pixels: [left, top, right, bottom]).
(function () {
  'use strict';
  const phone = {
    backs: 0,
    safeArea: null,
    soundRunning: () => audioState() === 'running',
    started: () => running,
    entry: () => entryPushed,
  };
  Module['busgamePhone'] = phone;

  let running = false;  // the game's code may be called: between its start and its end
  const call = (name, ...args) => {
    const f = Module['_' + name];
    if (!running || typeof f !== 'function') return false;
    f(...args);
    return true;
  };

  // ---- sound ----
  function audioContext() {
    const sdl = Module['SDL2'];
    return sdl && sdl.audioContext ? sdl.audioContext : null;
  }
  function audioState() {
    const ctx = audioContext();
    return ctx ? ctx.state : 'none';
  }

  // ---- back ----
  let entryPushed = false;
  function pushEntry() {
    if (entryPushed) return;
    entryPushed = true;
    history.pushState({ busgame: 'back' }, '');
  }
  window.addEventListener('popstate', function () {
    if (!entryPushed) return;
    entryPushed = false;
    if (call('busgame_back')) phone.backs++;
    // The next back gesture comes to the game too; a game that has ended lets the page go.
    if (running) pushEntry();
  });

  // ---- the first gesture (and each one until the sound runs) ----
  const gestures = ['pointerup', 'touchend', 'mousedown', 'keydown', 'click'];
  function onGesture() {
    if (running) pushEntry();
    const ctx = audioContext();
    if (ctx && ctx.state === 'suspended') ctx.resume().catch(function () {});
    if (entryPushed && ctx && ctx.state === 'running') {
      gestures.forEach(function (g) { window.removeEventListener(g, onGesture, true); });
    }
  }
  gestures.forEach(function (g) { window.addEventListener(g, onGesture, true); });

  // ---- safe area ----
  let probe = null;
  function insetsCss() {
    if (!probe) {
      probe = document.createElement('div');
      probe.style.cssText = 'position:fixed;visibility:hidden;pointer-events:none;left:0;top:0;' +
        'padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) ' +
        'env(safe-area-inset-bottom,0px) env(safe-area-inset-left,0px)';
      document.body.appendChild(probe);
    }
    const s = getComputedStyle(probe);
    return [s.paddingLeft, s.paddingTop, s.paddingRight, s.paddingBottom].map(function (v) {
      const n = parseFloat(v);
      return Number.isFinite(n) && n > 0 ? n : 0;
    });
  }
  // CSS pixels to the canvas's own: its drawing buffer over its size on the page.
  function canvasScale() {
    const canvas = Module['canvas'];
    if (canvas && canvas.clientWidth > 0 && canvas.width > 0) return canvas.width / canvas.clientWidth;
    return window.devicePixelRatio || 1;
  }
  function sendSafeArea() {
    if (!running || !document.body) return;
    const scale = canvasScale();
    const px = insetsCss().map(function (v) { return Math.round(v * scale); });
    if (call('busgame_set_safe_area', px[0], px[1], px[2], px[3])) phone.safeArea = px;
    else shape = '';  // not handed over yet: try again on the next look
  }
  // The canvas's buffer is sized by SDL after the page's layout, so a change of either is looked for
  // twice a second (a comparison of four numbers), besides the page's own resize events.
  let shape = '';
  function watchShape() {
    const canvas = Module['canvas'];
    const now = [innerWidth, innerHeight, canvas ? canvas.width : 0, canvas ? canvas.clientWidth : 0].join();
    if (now !== shape) {
      shape = now;
      sendSafeArea();
    }
  }
  const safeAreaSoon = () => requestAnimationFrame(watchShape);
  window.addEventListener('resize', safeAreaSoon);
  window.addEventListener('orientationchange', safeAreaSoon);
  setInterval(watchShape, 500);

  // ---- the game's start and end ----
  const pageReady = Module['onRuntimeInitialized'];
  Module['onRuntimeInitialized'] = function () {
    running = true;
    if (typeof pageReady === 'function') pageReady();
  };
  const pageExit = Module['onExit'];
  Module['onExit'] = function (status) {
    running = false;
    if (typeof pageExit === 'function') pageExit(status);
  };
})();
