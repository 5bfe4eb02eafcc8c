// The web build in headless chromium (SwiftShader's WebGL 2), served by its own server from
// build/web (./scripts/web.sh builds it): the page, the game in it, its saves and its offline copy.
// Every page of every test must end with no console error and no page error.
//
//   node --test page.test.mjs          (tests/web; scripts/test.sh runs it after the native suites)
//
// TRIMLINE_WEB_DIR picks the built page (default build/web), TRIMLINE_NATIVE the native program the
// bot's lines are compared with (default build/debug/app/trimline, else build/release/app/trimline).

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { get } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { decodePng, launch, near, root, serve, watch } from './browser.mjs';

const webDir = process.env.TRIMLINE_WEB_DIR || path.join(root, 'build/web');
const SECOND = 1000;

let server;
before(async () => {
  assert.ok(existsSync(path.join(webDir, 'index.html')), `${webDir} has no page: run ./scripts/web.sh first`);
  server = await serve(webDir);
});
after(() => server && server.stop());

// ---- helpers ----

async function open(context, query = '') {
  const page = context.pages()[0] && context.pages()[0].url() === 'about:blank' ? context.pages()[0] : await context.newPage();
  const seen = watch(page);
  await page.goto(server.url + query);
  return { page, seen };
}

async function firstFrame(page, timeout = 30 * SECOND) {
  await page.waitForFunction(() => window.trimlinePage && (window.trimlinePage.firstFrameAt !== null || window.trimlinePage.fault),
                             null, { timeout });
  const state = await page.evaluate(() => ({ fault: window.trimlinePage.fault, guessed: !!window.trimlinePage.firstFrameGuessed }));
  assert.equal(state.fault, null, 'the page shows a fault');
}

async function shot(page) {
  return decodePng(await page.screenshot());
}

// Polls screenshots until `check(picture)` holds; returns the last picture.
async function until(page, check, timeout, what) {
  const end = Date.now() + timeout;
  let picture;
  for (;;) {
    picture = await shot(page);
    if (check(picture))
      return picture;
    if (Date.now() > end)
      assert.fail(`${what} did not show within ${timeout / SECOND} s`);
    await page.waitForTimeout(150);
  }
}

function clean(seen, what) {
  assert.deepEqual(seen.error, [], `${what}: console errors`);
  assert.deepEqual(seen.pageErrors, [], `${what}: page errors`);
}

// The lines the bot prints: one per level and its summary.
function botLines(text) {
  return text.split('\n').filter((l) => /^(level\s|autoplay:)/.test(l));
}

function waitForLine(seen, pattern, timeout) {
  return new Promise((resolve, reject) => {
    const end = Date.now() + timeout;
    const tick = () => {
      const hit = seen.log.find((l) => pattern.test(l));
      if (hit)
        return resolve(hit);
      if (Date.now() > end)
        return reject(new Error(`no console line like ${pattern} within ${timeout / SECOND} s; saw:\n${seen.log.join('\n')}\n${seen.warn.join('\n')}`));
      setTimeout(tick, 200);
    };
    tick();
  });
}

function nativeProgram() {
  for (const p of [process.env.TRIMLINE_NATIVE, path.join(root, 'build/debug/app/trimline'), path.join(root, 'build/release/app/trimline')])
    if (p && existsSync(p))
      return p;
  return null;
}

// Every record of the game's saves in the browser's storage (IDBFS keeps the folder /save in a
// database of that name), as { path: [timestamp, bytes as text] }.
function savedRecords(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('/save');
    request.onerror = () => reject(new Error('the saves database cannot be opened'));
    request.onsuccess = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) {
        db.close();
        return resolve({});
      }
      const records = {};
      const cursor = db.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) {
          db.close();
          return resolve(records);
        }
        const v = c.value;
        const bytes = v.contents ? new TextDecoder().decode(v.contents) : null;
        records[c.key] = [v.timestamp instanceof Date ? v.timestamp.getTime() : v.timestamp, bytes];
        c.continue();
      };
    };
  }));
}

// ---- the server ----

function head(url) {
  return new Promise((resolve, reject) => {
    get(url, { headers: { 'Accept-Encoding': 'br, gzip' } }, (response) => {
      response.resume();
      resolve(response);
    }).on('error', reject);
  });
}

test('the server sends each file with its type, compressed where the browser takes it, and nothing outside the build', async () => {
  for (const [name, type] of [['', 'text/html'], ['trimline-web.wasm', 'application/wasm'],
                              ['trimline-web.js', 'text/javascript'], ['trimline-web.data', 'application/octet-stream'],
                              ['manifest.webmanifest', 'application/manifest+json'], ['sw.js', 'text/javascript'],
                              ['fonts/body.ttf', 'font/ttf'], ['fonts/heading.otf', 'font/otf'], ['icon-512.png', 'image/png']]) {
    const r = await head(server.url + name);
    assert.equal(r.statusCode, 200, name);
    assert.ok(r.headers['content-type'].startsWith(type), `${name}: ${r.headers['content-type']}`);
    assert.equal(r.headers['cache-control'], 'no-cache', name);
    if (!name.endsWith('.png'))
      assert.equal(r.headers['content-encoding'], 'br', name);
  }
  for (const name of ['../README.md', '%2e%2e/README.md', 'trimline-web.wasm.br', 'missing.js'])
    assert.equal((await head(server.url + name)).statusCode, 404, name);
});

// ---- the page ----

test('the privacy gate is drawn, its link opens the policy in a new tab, and okay goes on to the game', async () => {
  const context = await launch();
  try {
    const { page, seen } = await open(context);
    await firstFrame(page);
    // The gate fades in; then its panel, and on it light text with the link in blue.
    const gate = await until(page, (p) => near(p.at(60, 600), [33, 36, 46], 16), 10 * SECOND, 'the gate\'s panel');
    let ink = 0, blue = 0, left = 540, right = 0, top = 960, bottom = 0;
    for (let y = 240; y < 560; ++y)
      for (let x = 60; x < 480; ++x) {
        const c = gate.at(x, y);
        if (near(c, [33, 36, 46], 16))
          continue;
        ++ink;
        if (c[2] > c[0] + 80) {
          ++blue;
          left = Math.min(left, x), right = Math.max(right, x), top = Math.min(top, y), bottom = Math.max(bottom, y);
        }
      }
    assert.ok(ink > 3000, `the gate's texts: ${ink} pixels of ink`);
    assert.ok(blue > 300, `the policy link in its blue: ${blue} pixels`);

    // The link: the game asks the browser for a new tab, which the page lets through.
    const tab = context.waitForEvent('page', { timeout: 10 * SECOND });
    await page.mouse.click(Math.round((left + right) / 2), Math.round((top + bottom) / 2));
    const policy = await tab;
    await policy.waitForLoadState('domcontentloaded');
    assert.match(policy.url(), /^https:\/\/.*privacy/);
    await policy.close();

    // Okay (the portrait window's button, 0.295 of the height from the bottom): the game scene's
    // loading screen, then its start window over the road.
    await page.mouse.click(270, Math.round(960 * (1 - 0.295)));
    await until(page, (p) => [[0, 0], [539, 0], [270, 120]].every(([x, y]) => near(p.at(x, y), [250, 219, 199], 6)),
                10 * SECOND, 'the loading screen');
    await until(page, (p) => {
      const skin = p.at(200, 500), high = p.at(40, 60), low = p.at(40, 300);
      return skin[0] > 150 && skin[0] > skin[1] + 20 && skin[1] > skin[2] &&
             Math.abs(high[0] - low[0]) + Math.abs(high[1] - low[1]) + Math.abs(high[2] - low[2]) > 30;
    }, 15 * SECOND, 'the start window over the road');
    clean(seen, 'the gate');
  } finally {
    await context.close();
  }
});

test('the bot plays two levels as the native autoplay does, a reload goes on from the saved level, and a second tab saves nothing', async (t) => {
  const native = nativeProgram();
  assert.ok(native, 'no native build to compare with (build/debug/app/trimline; scripts/test.sh builds it)');
  const saves = mkdtempSync(path.join(tmpdir(), 'trimline-native-'));
  let expected, expectedNext;
  try {
    const run = (...more) => execFileSync(native, ['--headless', '--autoplay', '--seed', '5', '--data-dir', saves, ...more],
                                          { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    expected = botLines(run('--levels', '2'));
    // The second run with no adverts on either side: the page's start after a reload offers its start
    // interstitial, the native headless start does not, and the pause under it changes the level.
    expectedNext = botLines(run('--levels', '1', '--ads', 'fill=0'));
  } finally {
    rmSync(saves, { recursive: true, force: true });
  }
  assert.equal(expected.length, 3, 'the native run printed its two levels and its summary');

  const context = await launch();
  try {
    const first = await open(context, '?bot=1&levels=2&seed=5');
    await firstFrame(first.page);
    await waitForLine(first.seen, /^autoplay:/, 150 * SECOND);
    assert.deepEqual(botLines(first.seen.log.join('\n')), expected);
    await first.page.evaluate(() => Module.trimlineSavesSettled());
    const stored = await savedRecords(first.page);
    assert.ok(Object.keys(stored).some((k) => k.endsWith('/SavesJson.json')), `the save is in the browser's storage: ${Object.keys(stored)}`);

    await t.test('a second tab of the game says it saves nothing, and leaves the saves as they were', async () => {
      const second = await open(context);
      await firstFrame(second.page);
      await waitForLine({ log: second.seen.warn }, /saves nothing/, 10 * SECOND);
      await second.page.locator('#notice').waitFor({ state: 'visible', timeout: 5 * SECOND });
      assert.match(await second.page.locator('#notice').textContent(), /saves nothing/);
      // Its game scene starts (a start that writes a fresh save, where it may) and runs a while.
      await second.page.waitForTimeout(4 * SECOND);
      assert.deepEqual(await savedRecords(second.page), stored);
      clean(second.seen, 'the second tab');
      await second.page.close();
    });

    await t.test('a reload goes on from the saved level, as a second native run goes on from its save', async () => {
      const again = watch(first.page);
      await first.page.goto(server.url + '?bot=1&levels=1&seed=5&ads=fill%3D0');
      await firstFrame(first.page);
      await waitForLine(again, /^autoplay:/, 90 * SECOND);
      assert.deepEqual(botLines(again.log.join('\n')), expectedNext);
      clean(again, 'the reloaded tab');
    });
    clean(first.seen, 'the bot\'s tab');
  } finally {
    await context.close();
  }
});

test('without WebGL 2 the page says so and downloads none of the game', async () => {
  const context = await launch(['--disable-webgl2']);
  try {
    const page = await context.newPage();
    const seen = watch(page);
    const fetched = [];
    page.on('request', (r) => fetched.push(new URL(r.url()).pathname));
    await page.goto(server.url);
    await page.locator('#fault').waitFor({ state: 'visible', timeout: 10 * SECOND });
    assert.match(await page.locator('#fault .message').textContent(), /needs WebGL 2/);
    await page.waitForTimeout(500);
    assert.deepEqual(fetched.filter((p) => /\.(wasm|data|ttf|otf)$/.test(p)), []);
    assert.ok(seen.warn.some((l) => /no WebGL 2/.test(l)), 'the console says why');
    clean(seen, 'without WebGL 2');
  } finally {
    await context.close();
  }
});

test('the canvas fills a phone held upright at its full resolution, and stands in a column in a wide window; nothing scrolls, zooms or selects', async () => {
  const phone = await launch([], { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  try {
    const { page, seen } = await open(phone);
    await firstFrame(page);
    await page.waitForTimeout(300);
    const box = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      const style = getComputedStyle(document.body);
      const menu = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      document.getElementById('canvas').dispatchEvent(menu);
      return { x: r.x, y: r.y, w: r.width, h: r.height, bufferW: c.width, bufferH: c.height,
               scrollW: document.documentElement.scrollWidth, scrollH: document.documentElement.scrollHeight,
               touch: style.touchAction, select: style.userSelect, menuBlocked: menu.defaultPrevented,
               viewport: document.querySelector('meta[name=viewport]').content };
    });
    assert.deepEqual([box.x, box.y, box.w, box.h], [0, 0, 390, 844]);
    assert.deepEqual([box.bufferW, box.bufferH], [1170, 2532], 'the drawing buffer has the screen\'s own pixels');
    assert.deepEqual([box.scrollW, box.scrollH], [390, 844], 'nothing to scroll');
    assert.equal(box.touch, 'none');
    assert.equal(box.select, 'none');
    assert.ok(box.menuBlocked, 'no context menu');
    assert.match(box.viewport, /user-scalable=no/);
    // A pinch does not zoom the page.
    const cdp = await phone.newCDPSession(page);
    await cdp.send('Input.synthesizePinchGesture', { x: 195, y: 422, scaleFactor: 2, gestureSourceType: 'touch' });
    assert.equal(await page.evaluate(() => window.visualViewport.scale), 1);
    clean(seen, 'on a phone');
  } finally {
    await phone.close();
  }

  // Also: page options the game could not take are left out, with a word on the console.
  const wide = await launch([], { viewport: { width: 1600, height: 900 } });
  try {
    const { page, seen } = await open(wide, '?lang=%21%21&levels=0&seed=5&bot=0');
    await firstFrame(page);
    const box = await page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return [r.x, r.y, r.width, r.height];
    });
    assert.deepEqual(box, [(1600 - 675) / 2, 0, 675, 900]);
    const args = await page.evaluate(() => window.trimlinePage.arguments);
    assert.deepEqual(args.slice(0, 2), ['--seed', '5']);
    assert.ok(!args.includes('--bot') && !args.includes('--language') && !args.includes('--levels'), String(args));
    for (const key of ['lang', 'levels'])
      assert.ok(seen.warn.some((l) => l.startsWith(`PAGE: the page option ${key}=`)), `a word on ${key}`);
    clean(seen, 'in a wide window');
  } finally {
    await wide.close();
  }
});

test('after the first visit the game is installable and plays offline, in Japanese too once its fonts came', async () => {
  const context = await launch();
  try {
    const { page, seen } = await open(context, '?lang=JP');
    await firstFrame(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10 * SECOND });
    const manifest = JSON.parse(readFileSync(path.join(webDir, 'manifest.webmanifest'), 'utf8'));
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.orientation, 'portrait');
    for (const size of [192, 512]) {
      const icon = decodePng(readFileSync(path.join(webDir, `icon-${size}.png`)));
      assert.deepEqual([icon.width, icon.height], [size, size]);
    }
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    // The fonts fetched on this first visit (Japanese needs two more) were kept as they came.
    const kept = () => page.evaluate(async () => {
      const names = await caches.keys();
      const cache = await caches.open(names.find((n) => n.startsWith('trimline-')));
      return (await cache.keys()).map((r) => new URL(r.url).pathname);
    });
    let cached = await kept();
    for (const end = Date.now() + 5 * SECOND; !cached.includes('/fonts/cjk.ttf') && Date.now() < end; cached = await kept())
      await page.waitForTimeout(100);
    for (const file of ['/index.html', '/trimline-web.wasm', '/fonts/body.ttf', '/fonts/heading-ja.otf', '/fonts/cjk.ttf'])
      assert.ok(cached.includes(file), `${file} is kept for offline play: ${cached}`);
    clean(seen, 'the first visit');

    await context.setOffline(true);
    for (const query of ['', '?lang=JP']) {
      const offline = await context.newPage();
      const seenOffline = watch(offline);
      await offline.goto(server.url + query);
      await firstFrame(offline);
      assert.equal(await offline.evaluate(() => window.trimlinePage.language), query ? 'JP' : 'EN');
      clean(seenOffline, 'offline ' + query);
      await offline.close();
    }
  } finally {
    await context.close();
  }
});
