// The page's loader. It checks for WebGL 2 before anything is downloaded, then prepares the game's
// `Module`: the canvas, the command line from the page's address, the fonts in /fonts of the game's
// file system, where its output goes, and the progress bar while its files come in. The game draws its
// first frame under the cover and calls Module.trimlineFirstFrame(); the cover then goes, and the
// service worker that keeps the game for offline play is registered, so it never competes with the
// start for the network.
//
// The page's address takes the game's options: ?bot=1&levels=2&seed=5&lang=JP gives
// --bot --levels 2 --seed 5 --language JP; skill and ads pass on as --skill and --ads.
//
// Fonts: /fonts/DejaVuSans.ttf (body text) and /fonts/CherryBomb-Regular.otf (headings) always, and
// /fonts/DroidSansFallback.ttf (Chinese and Japanese characters) only for a player in Chinese or
// Japanese, and the heavy faces of headings (/fonts/NotoSans-Black.ttf for Russian,
// /fonts/NotoSansCJK-Black.otf for Chinese and Japanese) only for those, all passed as --fonts: the body
// chain in order of preference, the heading face and the heavy faces, which the game knows by their
// names. The files are cut to the characters of the game's texts at build
// time (tools/web/fonts.py).
//
// Build facts (each file's size, the fonts kept only once a player needed them) are written in by
// tools/web/stage.py.
'use strict';
(function () {
  const BUILD = __TRIMLINE_BUILD__;
  const canvas = document.getElementById('canvas');
  const cover = document.getElementById('cover');
  const fill = cover.querySelector('.fill');
  const bar = cover.querySelector('.bar');
  const statusLine = cover.querySelector('.status');
  const fault = document.getElementById('fault');

  // What the tests and the speed figures read; the times are the page's performance.now(), from
  // navigation: WebGL 2 checked, the game's code compiled and instantiated, its main() begun, its
  // first frame drawn.
  const page = (window.trimlinePage = {
    checkedAt: null, codeAt: null, mainAt: null, firstFrameAt: null, fault: null, language: null, arguments: [] });

  function showFault(message, detail, canReload) {
    if (page.fault)
      return;
    page.fault = message;
    cover.hidden = true;
    fault.querySelector('.message').textContent = message;
    fault.querySelector('.detail').textContent = detail || '';
    const reload = fault.querySelector('.reload');
    reload.hidden = !canReload;
    reload.onclick = () => location.reload();
    fault.hidden = false;
  }

  // A fact the player should see while playing on, such as a second tab that saves nothing: a strip
  // along the top of the game that lets touches through.
  function notice(message) {
    console.warn('PAGE: ' + message);
    const strip = document.getElementById('notice');
    strip.textContent = message;
    strip.hidden = false;
  }

  // A fault that stops the game: said on the page and, as a real fault, on the console.
  function fatal(message, detail) {
    if (page.fault)
      return;
    console.error('PAGE: the game stopped: ' + message + (detail ? ' (' + detail + ')' : ''));
    showFault('The game stopped: ' + message, detail, true);
  }

  // ---- WebGL 2, before a byte of the game is fetched ----
  // On a canvas of its own: a context asked of the game's canvas now would be the game's (a canvas
  // keeps its first context), and one made this early in a browser just started is lost now and then
  // as its GPU process settles, which the game would not survive.
  const CONTEXT = { alpha: false, depth: true, stencil: false, antialias: false };
  function hasWebGL2() {
    try {
      return typeof WebGL2RenderingContext !== 'undefined' &&
             !!document.createElement('canvas').getContext('webgl2', CONTEXT);
    } catch (e) {
      return false;
    }
  }
  const webgl2 = hasWebGL2();
  page.checkedAt = performance.now();
  if (!webgl2) {
    console.warn('PAGE: this browser offers no WebGL 2; the game cannot start');
    showFault('Trimline needs WebGL 2, which this browser does not offer or has switched off.',
              'Try a current Chrome, Firefox, Safari or Edge, and check that hardware acceleration is on in its settings.',
              false);
    return;
  }

  // ---- The game's language, as the game maps it, for the choice of fonts ----
  const CODES = ['EN', 'RU', 'CN', 'JP', 'DE', 'PT'];
  // A language code or a locale ("ko", "pt_BR.UTF-8", "zh-Hant-TW") as the game reads --language:
  // the game's code, or '' for a language the game has no texts for (it plays in English), or null
  // when the value is neither a code nor a locale.
  function gameLanguage(value) {
    const upper = value.toUpperCase();
    if (CODES.includes(upper))
      return upper;
    const parts = value.replace(/@.*$/, '').replace(/\..*$/, '').split(/[-_]/);
    const language = parts[0].toLowerCase();
    if (!/^[a-z]{2,3}$/.test(language))
      return null;
    if (language === 'zh') {
      const rest = parts.slice(1).map((p) => p.toLowerCase());
      if (rest.includes('hans'))
        return 'CN';
      if (rest.includes('hant') || rest.includes('tw') || rest.includes('hk') || rest.includes('mo'))
        return '';
      return 'CN';
    }
    return { en: 'EN', ru: 'RU', ja: 'JP', de: 'DE', pt: 'PT' }[language] || '';
  }

  // ---- The command line from the page's address ----
  const query = new URLSearchParams(location.search);
  const args = [];
  function option(key, flag, valid) {
    if (!query.has(key))
      return null;
    const value = query.get(key);
    if (!valid(value)) {
      console.warn('PAGE: the page option ' + key + '=' + JSON.stringify(value) + ' is not valid; it is left out');
      return null;
    }
    args.push(flag, value);
    return value;
  }
  if (query.has('bot') && !/^(0|false|no)$/i.test(query.get('bot')))
    args.push('--bot');
  option('levels', '--levels', (v) => /^[1-9][0-9]{0,5}$/.test(v));
  option('seed', '--seed', (v) => /^[0-9]{1,10}$/.test(v));
  option('skill', '--skill', (v) => /^(0(\.[0-9]+)?|1(\.0+)?)$/.test(v));
  option('ads', '--ads', (v) => /^[a-z-]+=[0-9.-]+(,[a-z-]+=[0-9.-]+)*$/.test(v));
  let language = option('lang', '--language', (v) => v.length <= 35 && gameLanguage(v) !== null);
  language = language !== null ? gameLanguage(language) : gameLanguage(navigator.language || 'en') || '';
  page.language = language || 'EN';
  const eastern = language === 'CN' || language === 'JP';

  // ---- Downloads, all started now, side by side ----
  const files = BUILD.files;
  const received = {};
  let total = 0;
  function count(name, bytes) {
    received[name] = Math.min(files[name] || bytes, bytes);
    showProgress();
  }
  function showProgress() {
    let got = 0;
    for (const name in received)
      got += received[name];
    const part = total > 0 ? Math.min(1, got / total) : 0;
    fill.style.transform = 'scaleX(' + part.toFixed(3) + ')';
    bar.setAttribute('aria-valuenow', String(Math.round(part * 100)));
  }
  function status(text) {
    statusLine.textContent = text;
  }

  // Reads a response to its end, counting what came in against the file's size.
  function readCounting(name, response) {
    if (!response.body)
      return response.arrayBuffer().then((buffer) => (count(name, buffer.byteLength), buffer));
    const reader = response.body.getReader();
    const chunks = [];
    let length = 0;
    function next() {
      return reader.read().then(({ done, value }) => {
        if (done) {
          const all = new Uint8Array(length);
          let at = 0;
          for (const c of chunks) {
            all.set(c, at);
            at += c.length;
          }
          return all.buffer;
        }
        chunks.push(value);
        length += value.length;
        count(name, length);
        return next();
      });
    }
    return next();
  }

  function download(name) {
    return fetch(name, { credentials: 'same-origin' }).then((response) => {
      if (!response.ok)
        throw new Error(name + ': ' + response.status + ' ' + response.statusText);
      return response;
    });
  }

  // The heading face second: the cover's title is drawn in it while the game loads.
  const fonts = [
    { file: 'fonts/body.ttf', path: '/fonts/DejaVuSans.ttf' },
    { file: language === 'JP' ? 'fonts/heading-ja.otf' : 'fonts/heading.otf', path: '/fonts/CherryBomb-Regular.otf' },
  ];
  if (eastern)
    fonts.push({ file: 'fonts/cjk.ttf', path: '/fonts/DroidSansFallback.ttf' });
  // The heavy faces of headings the heading face cannot draw whole, only for the languages that need
  // them (their names say "Black", which the game reads as a heavy face).
  if (language === 'RU')
    fonts.push({ file: 'fonts/heavy.ttf', path: '/fonts/NotoSans-Black.ttf' });
  if (eastern)
    fonts.push({ file: 'fonts/heavy-cjk.otf', path: '/fonts/NotoSansCJK-Black.otf' });
  args.push('--fonts', fonts.map((f) => f.path).join(':'));
  page.arguments = args.slice();

  for (const name of ['trimline-web.js', 'trimline-web.wasm', 'trimline-web.data'].concat(fonts.map((f) => f.file)))
    total += files[name] || 0;

  // The game's data package is fetched by the game's script once it runs; asked for now, it comes in
  // while the script itself is still on its way, and the script's request is answered with it.
  const data = document.createElement('link');
  data.rel = 'preload';
  data.as = 'fetch';
  data.crossOrigin = 'anonymous';
  data.href = 'trimline-web.data';
  document.head.appendChild(data);

  const fontFiles = Promise.all(fonts.map((f) => download(f.file).then((r) => readCounting(f.file, r))));
  fontFiles.catch((e) => fatal('its fonts could not be downloaded', String(e && e.message || e)));

  // The cover's title in the game's heading face, from the same download; a moment without it, the
  // title shows in the page's own face.
  const title = cover.querySelector('.title');
  const showTitle = () => title.classList.remove('waiting');
  setTimeout(showTitle, 400);
  fontFiles.then((buffers) => {
    if (typeof FontFace === 'undefined')
      return showTitle();
    const face = new FontFace('TrimlineHeading', buffers[1].slice(0));
    return face.load().then(() => { document.fonts.add(face); showTitle(); });
  }).catch(showTitle);

  // The game's code compiles while it is still coming in, from the response itself (so that the
  // browser may keep the compiled code for the next visit); a copy of the stream drives the bar.
  const wasmModule = download('trimline-web.wasm').then((response) => {
    if (!response.body || typeof WebAssembly.compileStreaming !== 'function')
      return readCounting('trimline-web.wasm', response).then((buffer) => WebAssembly.compile(buffer));
    const copy = readCounting('trimline-web.wasm', response.clone());
    copy.catch(() => {});
    return WebAssembly.compileStreaming(response).catch((e) => {
      // A server that sends the code under another type than application/wasm: compiled whole.
      console.warn('PAGE: the game\'s code could not be compiled as it came (' + (e && e.message || e) + '); compiling it whole');
      return copy.then((buffer) => WebAssembly.compile(buffer));
    });
  });
  wasmModule.catch((e) => fatal('its code could not be downloaded', String(e && e.message || e)));

  // ---- The game's Module ----
  let started = false;
  function firstFrame() {
    if (page.firstFrameAt !== null)
      return;
    page.firstFrameAt = performance.now();
    cover.classList.add('gone');
    setTimeout(() => { cover.hidden = true; }, 200);
    canvas.focus({ preventScroll: true });
    keepForOffline();
  }

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => {
      // The data package reports "Downloading data... (loaded/total)".
      const m = /\((\d+)\/(\d+)\)/.exec(text || '');
      if (m)
        count('trimline-web.data', Number(m[1]));
    },
    monitorRunDependencies: (left) => {
      if (left === 0 && !started) {
        started = true;
        status('Starting…');
      }
    },
    instantiateWasm: (imports, receive) => {
      wasmModule
        .then((module) => WebAssembly.instantiate(module, imports).then((instance) => {
          page.codeAt = performance.now();
          receive(instance, module);
        }))
        .catch((e) => fatal('its code could not be started', String(e && e.message || e)));
      return {};
    },
    preRun: [
      () => {
        Module.addRunDependency('trimline-fonts');
        // A failed download is said where the promise is made; the game then waits for good.
        fontFiles.then((buffers) => {
          Module.FS_createPath('/', 'fonts', true, true);
          fonts.forEach((f, i) => {
            const name = f.path.slice('/fonts/'.length);
            Module.FS_createDataFile('/fonts', name, new Uint8Array(buffers[i]), true, false, false);
          });
          Module.removeRunDependency('trimline-fonts');
        }, () => {});
      },
    ],
    onRuntimeInitialized: () => { page.mainAt = performance.now(); },
    onAbort: (what) => fatal('it hit a fault', String(what || '')),
    onExit: (code) => {
      if (code !== 0)
        fatal('it exited with status ' + code);
      else
        showFault('Trimline has closed.', 'Reload the page to play again.', true);
    },
    trimlineFatal: (message) => fatal(String(message)),
    trimlineNotice: (message) => notice(String(message)),
    trimlineFirstFrame: firstFrame,
    // Should the game not say when its first frame is drawn: main() has asked for its frames by
    // now, so the first animation frame from here is the one the game draws its first frame in.
    postRun: [() => requestAnimationFrame(() => {
      if (page.firstFrameAt === null) {
        page.firstFrameGuessed = true;
        firstFrame();
      }
    })],
  };

  status('Downloading…');
  showProgress();
  const script = document.createElement('script');
  script.src = 'trimline-web.js';
  script.async = true;
  script.onload = () => count('trimline-web.js', files['trimline-web.js'] || 0);
  script.onerror = () => fatal('its files could not be downloaded', 'trimline-web.js');
  document.body.appendChild(script);

  // ---- Offline play: after the first frame, the service worker keeps the game's files ----
  function keepForOffline() {
    if (!('serviceWorker' in navigator))
      return;
    navigator.serviceWorker.register('sw.js')
      .then(() => navigator.serviceWorker.ready)
      .then((registration) => {
        // The fonts of this player's language came before the worker could keep them.
        const later = fonts.map((f) => f.file).filter((f) => BUILD.onFirstUse.includes(f));
        if (later.length && registration.active)
          registration.active.postMessage({ keep: later });
      })
      .catch((e) => {
        console.warn('PAGE: the game cannot be kept for offline play: ' + (e && e.message || e));
      });
  }

  // The page is the game's one touch: no context menu, no pinch or double-tap zoom (Safari's own
  // gesture events, which touch-action does not stop).
  for (const type of ['contextmenu', 'gesturestart', 'gesturechange', 'gestureend', 'selectstart', 'dragstart'])
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  document.addEventListener('touchmove', (e) => { if (e.touches.length > 1) e.preventDefault(); }, { passive: false });
})();
