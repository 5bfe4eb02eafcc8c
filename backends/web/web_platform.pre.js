// The page side of Trimline's web platform, run before the game's main(): the saves folder on the
// browser's storage and the lock that keeps a second tab from writing it, and the few browser calls
// the C++ side makes (back button, wake lock, vibration, links, sound start, notices).
//
// What the page sees on Module:
//   Module.trimlineSaves        the state of the saves: {folder, lock: 'held' | 'other' | 'unavailable',
//                               loaded, loadError, syncing, queued, synced, failed, lastError}
//   Module.trimlineSyncSaves()  asks for the saves to be copied to the browser's storage now (or once
//                               the copy under way ends); nothing in a tab that does not own them
//   Module.trimlineSavesSettled()  a Promise that resolves once no copy is running or waiting
//   Module.trimlineReplay()     the text of this visit's replay (kept in the page's memory, not in the
//                               browser's storage), or null; a tester saves it for a bug report
// What the page may define (each optional):
//   Module.trimlineFatal(message)   a fault that stops the game (else console.error)
//   Module.trimlineNotice(message)  a fact the player should see, such as a second tab saving nothing
//                                   (else a small banner over the page)
//   Module.trimlineFirstFrame()     the game's first frame is drawn (the page may take its cover away)
//   Module.trimlineQuit()           the game quit (the back key on the privacy window); else the page
//                                   goes back in the browser's history, past the game

var TrimlinePage = {
  folder: '/save',
  lockName: 'trimline-save',
  settledWaiters: [],
  activated: false,     // the player has touched, clicked or typed on the page
  backArmed: false,     // a history entry of ours waits for the browser's back button
  backPresses: 0,
  wakeWanted: false,
  wakeLock: null,

  saves: {
    folder: '/save',
    lock: 'waiting',
    loaded: false,
    loadError: '',
    syncing: false,
    queued: false,
    synced: 0,
    failed: 0,
    lastError: ''
  },

  // Web Locks: held from here for the page's life; another tab of the game on this site is told no.
  takeLock: function(then) {
    var answered = false;
    var answer = function(state) {
      if (answered) return;
      answered = true;
      then(state);
    };
    var locks = typeof navigator !== 'undefined' ? navigator.locks : undefined;
    if (!locks || typeof locks.request !== 'function') {
      answer('unavailable');
      return;
    }
    try {
      locks.request(TrimlinePage.lockName, {ifAvailable: true}, function(lock) {
        if (!lock) {
          answer('other');
          return undefined;
        }
        answer('held');
        return new Promise(function() {});
      }).catch(function() { answer('unavailable'); });
    } catch (e) {
      answer('unavailable');
    }
  },

  // Before main: the lock, then the folder read from IndexedDB (in a tab that owns it).
  prepareSaves: function() {
    var saves = TrimlinePage.saves;
    addRunDependency('trimline-saves');
    var done = function() { removeRunDependency('trimline-saves'); };
    TrimlinePage.takeLock(function(state) {
      saves.lock = state;
      if (state === 'other') {
        done();
        return;
      }
      // The folder is the player's own, as on the desktop: nobody else may write it (a mount's root
      // comes open to all).
      var ownFolder = function() {
        try { FS.chmod(TrimlinePage.folder, 448 /* 0700 */); } catch (e) {}
      };
      try {
        FS.mkdir(TrimlinePage.folder, 448);
        FS.mount(IDBFS, {}, TrimlinePage.folder);
        ownFolder();
      } catch (e) {
        saves.loadError = 'the folder cannot be mounted: ' + e;
        done();
        return;
      }
      try {
        FS.syncfs(true, function(err) {
          ownFolder();
          if (err) saves.loadError = String(err && err.message ? err.message : err);
          else saves.loaded = true;
          done();
        });
      } catch (e) {
        saves.loadError = String(e && e.message ? e.message : e);
        done();
      }
    });
  },

  // One copy of the folder to IndexedDB; the C++ side schedules them (SaveSync) and hears the end.
  copyOut: function() {
    var finish = function(error) {
      TrimlinePage.saves.lastErrorText = error;
      var copied = Module['_trimline_web_saves_copied'];
      if (copied) copied(error ? 0 : 1);
    };
    try {
      FS.syncfs(false, function(err) {
        finish(err ? String(err && err.message ? err.message : err) : '');
      });
    } catch (e) {
      finish(String(e && e.message ? e.message : e));
    }
  },

  savesChanged: function(syncing, queued, synced, failed) {
    var saves = TrimlinePage.saves;
    saves.syncing = !!syncing;
    saves.queued = !!queued;
    saves.synced = synced;
    saves.failed = failed;
    if (failed > 0) saves.lastError = saves.lastErrorText || '';
    if (!syncing && !queued) {
      var waiters = TrimlinePage.settledWaiters;
      TrimlinePage.settledWaiters = [];
      waiters.forEach(function(resolve) { resolve(saves); });
    }
  },

  fatal: function(message) {
    if (typeof Module['trimlineFatal'] === 'function') Module['trimlineFatal'](message);
    else console.error(message);
  },

  notice: function(message) {
    if (typeof Module['trimlineNotice'] === 'function') {
      Module['trimlineNotice'](message);
      return;
    }
    if (typeof document === 'undefined' || !document.body) return;
    var banner = document.createElement('div');
    banner.setAttribute('role', 'status');
    banner.textContent = message;
    banner.style.cssText = 'position:fixed;left:0;right:0;top:0;padding:6px 10px;z-index:10;' +
        'background:rgba(20,20,30,0.85);color:#fff;font:14px sans-serif;text-align:center;' +
        'pointer-events:none';
    document.body.appendChild(banner);
  },

  // Called from the handlers of the player's touches, clicks and keys, while the browser counts them
  // as the player's own: sound may start, and the back button may be caught.
  gesture: function() {
    TrimlinePage.activated = true;
    if (typeof AL !== 'undefined' && AL.currentCtx && AL.currentCtx.audioCtx &&
        AL.currentCtx.audioCtx.state === 'suspended' && !AL.paused) {
      AL.currentCtx.audioCtx.resume().catch(function() {});
    }
    if (!TrimlinePage.backArmed && typeof history !== 'undefined' && history.pushState) {
      try {
        history.pushState({trimline: 1}, '');
        TrimlinePage.backArmed = true;
      } catch (e) {}
    }
  },

  lockState: function() {
    var lock = TrimlinePage.saves.lock;
    return lock === 'held' ? 1 : (lock === 'other' ? 0 : -1);
  },

  language: function() {
    return (typeof navigator !== 'undefined' && navigator.language) ? navigator.language : '';
  },

  canvasOrigin: function(selector) {
    var canvas = document.querySelector(selector);
    var rect = canvas ? canvas.getBoundingClientRect() : {left: 0, top: 0};
    return [rect.left, rect.top];
  },

  takeBackPresses: function() {
    var n = TrimlinePage.backPresses;
    TrimlinePage.backPresses = 0;
    return n;
  },

  hasBeenActivated: function() {
    if (typeof navigator !== 'undefined' && navigator.userActivation) return navigator.userActivation.hasBeenActive;
    return TrimlinePage.activated;
  },

  firstFrame: function() {
    if (typeof Module['trimlineFirstFrame'] === 'function') Module['trimlineFirstFrame']();
  },

  quit: function() {
    if (typeof Module['trimlineQuit'] === 'function') {
      Module['trimlineQuit']();
      return;
    }
    if (typeof history === 'undefined') return;
    // Past our own entry (when it is still there) and the game's page.
    if (TrimlinePage.backArmed) {
      TrimlinePage.backArmed = false;
      history.go(-2);
    } else {
      history.back();
    }
  },

  keepAwake: function(on) {
    TrimlinePage.wakeWanted = !!on;
    if (!on) {
      var held = TrimlinePage.wakeLock;
      TrimlinePage.wakeLock = null;
      if (held) held.release().catch(function() {});
      return;
    }
    if (TrimlinePage.wakeLock || typeof navigator === 'undefined' || !navigator.wakeLock ||
        document.visibilityState !== 'visible') return;
    navigator.wakeLock.request('screen').then(function(lock) {
      if (!TrimlinePage.wakeWanted) {
        lock.release().catch(function() {});
        return;
      }
      TrimlinePage.wakeLock = lock;
      lock.addEventListener('release', function() {
        if (TrimlinePage.wakeLock === lock) TrimlinePage.wakeLock = null;
      });
    }).catch(function() {});
  },

  vibrate: function(ms) {
    // Browsers refuse (and complain in the console) before the player has touched the page.
    if (typeof navigator === 'undefined' || typeof navigator.vibrate !== 'function' ||
        !TrimlinePage.hasBeenActivated()) return;
    try { navigator.vibrate(ms); } catch (e) {}
  },

  openUrl: function(url) {
    window.open(url, '_blank', 'noopener');
  }
};

Module['trimlineSaves'] = TrimlinePage.saves;
Module['trimlineSyncSaves'] = function() {
  var request = Module['_trimline_web_request_save_sync'];
  if (request) request();
};
Module['trimlineSavesSettled'] = function() {
  var saves = TrimlinePage.saves;
  if (!saves.syncing && !saves.queued) return Promise.resolve(saves);
  return new Promise(function(resolve) { TrimlinePage.settledWaiters.push(resolve); });
};

Module['trimlineReplay'] = function() {
  try {
    var dir = '/visit/replays';
    var names = FS.readdir(dir).filter(function(n) { return /\.replay$/.test(n); }).sort();
    if (!names.length) return null;
    return FS.readFile(dir + '/' + names[names.length - 1], { encoding: 'utf8' });
  } catch (e) {
    return null;
  }
};

// The lock and the read from IndexedDB start as soon as the runtime's file system exists, while the
// game's code is still compiling (preInit runs then; preRun only once the code is in).
if (!Module['preInit']) Module['preInit'] = [];
else if (typeof Module['preInit'] === 'function') Module['preInit'] = [Module['preInit']];
Module['preInit'].push(TrimlinePage.prepareSaves);

if (typeof window !== 'undefined') {
  window.addEventListener('popstate', function() {
    if (!TrimlinePage.backArmed) return;
    TrimlinePage.backArmed = false;
    TrimlinePage.backPresses++;
    // The game answers the back button itself (a pause, a closed window, the quit question), so the
    // next press must reach it too: the entry goes back at once. The page is left only when the game
    // quits (quit below).
    try {
      history.pushState({trimline: 1}, '');
      TrimlinePage.backArmed = true;
    } catch (e) {}
  });
  // Leaving the page: whatever is not yet in the browser's storage goes now.
  window.addEventListener('pagehide', function() { Module['trimlineSyncSaves'](); });
}
