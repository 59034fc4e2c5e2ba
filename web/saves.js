// The saves of the browser build (linked with --pre-js, beside -lidbfs.js).
//
// The game keeps its stores in one folder, mounted here on IndexedDB. Before main() runs, this tab takes
// ownership of the saves (one tab of the game at a time) and the folder is filled from storage, so the
// stores never open on an empty folder. From then on the game (engine::Durability, through
// src/platform/web/BrowserSync.cpp) asks for a sync after a frame that wrote; only the owner ever writes
// to storage, so a tab never writes over progress it has not seen.
//
// A second tab says that the game is open in another tab and offers to play there instead: the first
// tab then makes a last sync of what it holds and lets go, and only then does the second fill its folder
// from storage and start. Ownership is a Web Lock; a browser without Web Locks uses a BroadcastChannel
// handshake. Without IndexedDB (a private window, a refused database) the game plays, and says once, on
// screen and in the log, that nothing will be saved.
//
// Tests read Module.busgameSaves: committed() and persisted() count the game's writes and those that
// have lasted; owner, available, syncs and lastSyncMs tell the rest.
(function () {
  'use strict';
  const kFolder = '/persist';  // app::Folders::kBrowserKept: the game's data and config folders are in it
  const kName = 'busgame-saves';  // the lock and the channel; the page's origin keeps games apart
  const kReleaseWaitMs = 5000;    // a tab that does not answer in this time is taken over all the same
  const kAskWaitMs = 300;         // the channel handshake: no owner answering in this time, and there is none

  const saves = {
    folder: kFolder,
    ready: false,  // the game has started and took over the syncs
    available: false,
    reason: '',
    error: '',
    owner: false,
    handedOver: false,
    toldFailure: false,
    syncs: 0,
    lastSyncMs: 0,
    exited: false,  // the game has ended: its code may not be called any more
    exitSynced: false,
    committed: () => (game() ? Module['_busgame_saves_writes']() : 0),
    persisted: () => (game() ? Module['_busgame_saves_persisted']() : 0),
    syncing: () => inFlight,
    // Everything the game wrote has lasted (once it has ended: its last sync too).
    settled: () => (saves.exited ? saves.exitSynced
                                 : game() && !inFlight && saves.persisted() === saves.committed()),
  };
  Module['busgameSaves'] = saves;

  let channel = null;
  try {
    if (typeof BroadcastChannel === 'function') channel = new BroadcastChannel(kName);
  } catch (e) {
    channel = null;
  }
  let letGo = null;       // ends this tab's hold on the lock
  let lastSyncStart = 0;  // Date.now() when the sync before started
  let inFlight = false;

  // Whether the game's code is there to be called: started, and not ended.
  function game() { return saves.ready && !saves.exited; }

  // ---- on screen: a note that fades, and a panel over the game ----

  function note(text) {
    if (typeof document === 'undefined') return;
    const el = document.createElement('div');
    el.id = 'saves-note';
    el.setAttribute('role', 'status');
    el.textContent = text;
    el.style.cssText =
        'position:fixed;left:50%;top:max(12px,env(safe-area-inset-top));transform:translateX(-50%);' +
        'max-width:80vw;padding:10px 16px;border-radius:8px;background:rgba(20,20,20,.85);color:#fff;' +
        'font:16px/1.3 sans-serif;text-align:center;z-index:1000;pointer-events:none;transition:opacity 1s';
    document.body.appendChild(el);
    setTimeout(() => { el.style.opacity = '0'; }, 8000);
    setTimeout(() => { el.remove(); }, 9500);
  }

  // A panel that covers the game, with one button; returns the button.
  function panel(title, text, action) {
    const old = document.getElementById('saves-elsewhere');
    if (old) old.remove();
    const el = document.createElement('div');
    el.id = 'saves-elsewhere';
    el.setAttribute('role', 'dialog');
    el.style.cssText =
        'position:fixed;inset:0;display:flex;flex-direction:column;align-items:center;justify-content:center;' +
        'gap:14px;background:rgba(10,20,30,.92);color:#fff;font:18px/1.4 sans-serif;text-align:center;' +
        'padding:24px;z-index:1001;touch-action:none';
    const heading = document.createElement('div');
    heading.style.cssText = 'font-size:24px;font-weight:bold';
    heading.textContent = title;
    const body = document.createElement('div');
    body.textContent = text;
    const button = document.createElement('button');
    button.id = 'saves-play-here';
    button.textContent = action;
    button.style.cssText =
        'font:bold 20px sans-serif;padding:12px 28px;border:0;border-radius:10px;background:#f5b300;color:#222';
    el.append(heading, body, button);
    document.body.appendChild(el);
    return button;
  }

  function closePanel() {
    const el = document.getElementById('saves-elsewhere');
    if (el) el.remove();
  }

  function describe(err) {
    if (!err) return 'no reason given';
    if (typeof err === 'string') return err;
    if (err.name || err.message) return [err.name, err.message].filter(Boolean).join(': ');
    if (err.errno !== undefined) return 'file system error ' + err.errno;
    return String(err);
  }

  // ---- ownership ----

  // Resolves once this tab owns the saves: at once when no other tab has them, else after the player
  // chose to play here (or the other tab closed).
  function takeOwnership() {
    if (navigator.locks && navigator.locks.request) return byLock();
    if (channel) return byChannel();
    return Promise.resolve();  // nothing to tell tabs apart with: each tab is on its own
  }

  function hold(lock) {
    saves.owner = true;
    return new Promise((resolve) => { letGo = resolve; });
  }

  function byLock() {
    return new Promise((owned) => {
      let granted = false;
      const grant = (lock) => {
        if (!lock || granted) return undefined;
        granted = true;
        owned();
        return hold(lock);
      };
      const lost = () => {
        // Taken by a tab that would wait no longer (this one did not answer): no more syncs from here.
        if (!saves.owner) return;
        saves.owner = false;
        whenTakenOver();
      };
      navigator.locks.request(kName, { ifAvailable: true }, (lock) => {
        if (lock) return grant(lock);
        // Waits its turn (granted when the other tab closes or lets go) while the player is asked.
        navigator.locks.request(kName, grant).catch(lost);
        askToPlayHere(() => {
          setTimeout(() => {
            if (!granted) navigator.locks.request(kName, { steal: true }, grant).catch(lost);
          }, kReleaseWaitMs);
        });
        return undefined;
      }).catch(lost);
    });
  }

  function byChannel() {
    return new Promise((owned) => {
      let answered = false;
      const listen = (event) => {
        if (event.data === 'owned') answered = true;
        if (event.data === 'released' && !saves.owner) claim();
      };
      const claim = () => {
        channel.removeEventListener('message', listen);
        saves.owner = true;
        owned();
      };
      channel.addEventListener('message', listen);
      channel.postMessage('who-owns');
      setTimeout(() => {
        if (!answered) claim();
        else askToPlayHere(() => {});
      }, kAskWaitMs);
    });
  }

  function askToPlayHere(asked) {
    const button = panel('The game is open in another tab',
                         'Your progress is kept there. Close that tab, or play here instead.', 'Play here');
    button.addEventListener('click', () => {
      button.disabled = true;
      button.textContent = 'Taking over\u2026';
      if (channel) channel.postMessage('release');
      asked();
    });
  }

  // Another tab asks for the saves: the last of what this tab holds is synced before it lets go.
  function onRelease() {
    if (!saves.owner) return;
    if (game()) {
      Module['_busgame_saves_release']();
    } else if (saves.exited && !saves.exitSynced) {
      setTimeout(onRelease, 10);  // the ended game's last sync first
    } else {
      saves.handOver();  // nothing of this tab's own is left to sync
    }
  }

  // Told by the game once its last sync has ended.
  saves.handOver = function () {
    saves.owner = false;
    saves.handedOver = true;
    if (letGo) letGo();
    letGo = null;
    if (channel) channel.postMessage('released');
    whenTakenOver();
  };

  function whenTakenOver() {
    // The game goes on under the panel (pausing emscripten's loop would end the run), but nothing of it
    // reaches storage any more.
    const button = panel('The game is now open in another tab',
                         'Your progress was saved and goes on there.', 'Play here');
    button.addEventListener('click', () => location.reload());
  }

  if (channel) {
    channel.addEventListener('message', (event) => {
      if (event.data === 'who-owns' && saves.owner) channel.postMessage('owned');
      if (event.data === 'release') onRelease();
    });
  }

  // ---- the folder ----

  function unavailable(reason) {
    saves.available = false;
    saves.reason = reason;
    note('Progress cannot be saved in this browser window: ' + reason + '.');
  }

  function fill() {
    return new Promise((done) => {
      let db = null;
      try {
        db = typeof indexedDB !== 'undefined' ? indexedDB : null;
      } catch (e) {
        db = null;
      }
      if (!db) {
        unavailable("the browser's storage (IndexedDB) is not available");
        done();
        return;
      }
      FS.syncfs(true, (err) => {
        // Nothing is written back after a failed fill: a sync would delete from storage whatever the
        // folder lacks.
        if (err) unavailable("the browser's storage could not be read (" + describe(err) + ')');
        else saves.available = true;
        done();
      });
    });
  }

  // A file changed in the same millisecond as the sync before read it keeps the time that sync stored,
  // and the next sync would take it for unchanged: such files are given a newer time first.
  function markRecentChanges(path) {
    for (const name of FS.readdir(path)) {
      if (name === '.' || name === '..') continue;
      const full = path + '/' + name;
      const stat = FS.stat(full);
      if (FS.isDir(stat.mode)) {
        markRecentChanges(full);
      } else if (stat.mtime.getTime() >= lastSyncStart) {
        const time = Math.max(Date.now(), stat.mtime.getTime() + 1);
        FS.utime(full, time, time);
      }
    }
  }

  // One FS.syncfs(false); done(error) once it has ended.
  function syncFolder(done) {
    const started = performance.now();
    try {
      if (lastSyncStart > 0) markRecentChanges(kFolder);
    } catch (e) {
      // Only a little less sure: the sync itself goes on.
    }
    lastSyncStart = Date.now();
    ++saves.syncs;
    inFlight = true;
    FS.syncfs(false, (err) => {
      inFlight = false;
      saves.lastSyncMs = performance.now() - started;
      if (err) {
        saves.error = describe(err);
        if (!saves.toldFailure) note('Progress could not be saved: ' + saves.error + '.');
        saves.toldFailure = true;
      }
      done(err);
    });
  }

  // Asked by the game (Durability) for one sync; it answers through _busgame_saves_finished.
  saves.sync = function () {
    const finished = (err) => { if (game()) Module['_busgame_saves_finished'](err ? 0 : 1); };
    if (!saves.owner || !saves.available) {
      saves.error = saves.owner ? saves.reason : 'another tab of the game keeps the saves';
      setTimeout(() => finished(true), 0);
      return;
    }
    syncFolder(finished);
  };

  // The game has ended (a scenario script ran out, say): what its closing stores changed is synced once
  // more, after any sync still running, with no game left to tell.
  function onExit() {
    if (saves.exited) return;
    saves.exited = true;
    const last = () => {
      if (inFlight) {
        setTimeout(last, 10);
        return;
      }
      if (!saves.owner || !saves.available) {
        saves.exitSynced = true;
        return;
      }
      syncFolder(() => { saves.exitSynced = true; });
    };
    last();
  }
  const pageOnExit = Module['onExit'];
  Module['onExit'] = function (status) {
    onExit();
    if (typeof pageOnExit === 'function') pageOnExit(status);
  };

  // A page being hidden may get no more frames: what is written goes now.
  if (typeof document !== 'undefined') {
    const flush = () => { if (game() && saves.owner) Module['_busgame_saves_flush'](); };
    document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') flush(); });
    addEventListener('pagehide', flush);
  }

  Module['preRun'] = [].concat(Module['preRun'] || []);
  Module['preRun'].push(function () {
    addRunDependency('busgame-saves');
    FS.mkdir(kFolder);
    FS.mount(IDBFS, {}, kFolder);
    takeOwnership()
        .then(() => {
          closePanel();
          return fill();
        })
        .then(() => removeRunDependency('busgame-saves'));
  });
})();
