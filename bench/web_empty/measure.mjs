// Start-up and frame figures of the game's page beside the floor (this folder's one-triangle WebGL 2
// page), in one headless chromium with the same flags for both (tests/web/browser.mjs), on SwiftShader:
//
//   node bench/web_empty/measure.mjs [runs] [web dir]       the start-up figures
//   node bench/web_empty/measure.mjs --play [web dir]       one run of the frame of play
// (scripts/measure-web.sh runs both, the play in turn with the desktop's)
//
// - Navigation to the first frame: performance.now() of the page when its first frame's drawing is
//   done (the game: its Module.trimlineFirstFrame call; the floor: the end of its first animation
//   frame), each run in a fresh browser context (a first visit: nothing cached, no service worker),
//   the floor and the game in turn so that both see the same machine. A return visit: the same again
//   in a context that has been to the page once (the browser's caches and the game's service worker
//   warm, the privacy policy accepted). A cold start: the first page of a browser just launched.
// - The frame of play at 540 x 960: the bot plays the first level with no adverts, the frame rate
//   uncapped (--disable-frame-rate-limit --disable-gpu-vsync), one fixed game step a frame; the median
//   time between frames from game second 6 to 9 (frames 360 to 540), as the desktop's
//   --timing-from 6 times its frames; and the median time the page's main thread spends in a frame's
//   callbacks (the game's own work, without SwiftShader's drawing in the GPU process).

import path from 'node:path';
import { CHROMIUM_FLAGS, chromium, findChromium, root, serve } from '../../tests/web/browser.mjs';

const playOnly = process.argv[2] === '--play';
const runs = playOnly ? 0 : Number(process.argv[2] || 7);
const webDir = process.argv[3] || path.join(root, 'build/web');

function median(values) {
  const v = values.slice().sort((a, b) => a - b);
  if (!v.length)
    return NaN;
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
}

async function firstFrameAt(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.trimlinePage && (window.trimlinePage.firstFrameAt !== null || window.trimlinePage.fault),
                             null, { timeout: 60000 });
  const { at, fault, guessed, steps } = await page.evaluate(() => {
    const p = window.trimlinePage;
    return { at: p.firstFrameAt, fault: p.fault, guessed: !!p.firstFrameGuessed,
             steps: p.checkedAt === undefined ? null : [p.checkedAt, p.codeAt, p.mainAt, p.firstFrameAt] };
  });
  if (fault)
    throw new Error(`${url}: ${fault}`);
  return { at, guessed, steps };
}

async function firstVisit(browser, url) {
  const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
  try {
    return await firstFrameAt(await context.newPage(), url);
  } finally {
    await context.close();
  }
}

async function returnVisit(browser, url, isGame) {
  const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
  try {
    const page = await context.newPage();
    await firstFrameAt(page, url);
    if (isGame) {
      // Past the privacy gate, as a returning player is, and with the service worker in charge.
      await page.waitForTimeout(1500);
      await page.mouse.click(270, Math.round(960 * (1 - 0.295)));
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForTimeout(1500);
      await page.evaluate(() => Module.trimlineSavesSettled && Module.trimlineSavesSettled());
    }
    await page.close();
    return await firstFrameAt(await context.newPage(), url);
  } finally {
    await context.close();
  }
}

async function coldStart(url) {
  const browser = await chromium.launch({ executablePath, args: CHROMIUM_FLAGS });
  try {
    const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
    return await firstFrameAt(await context.newPage(), url);
  } finally {
    await browser.close();
  }
}

async function playFrames(browser, url) {
  const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
  try {
    const page = await context.newPage();
    await page.addInitScript(() => {
      // The time of each animation frame (every callback of one frame gets the same time stamp).
      const stamps = (window.trimlineFrameStamps = []);
      const busy = (window.trimlineFrameBusy = []);
      const ask = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (callback) => ask((time) => {
        if (stamps[stamps.length - 1] !== time) {
          stamps.push(time);
          busy.push(0);
        }
        const start = performance.now();
        callback(time);
        busy[busy.length - 1] += performance.now() - start;
      });
    });
    await firstFrameAt(page, url);
    await page.waitForFunction(() => window.trimlineFrameStamps.length > 560, null, { timeout: 120000, polling: 250 });
    const { stamps, busy } = await page.evaluate(() => ({
      stamps: window.trimlineFrameStamps.slice(0, 561), busy: window.trimlineFrameBusy.slice(0, 561) }));
    // The game's first frame is the first stamp: frame n is game second n / 60.
    const gaps = [];
    for (let i = 361; i <= 540; ++i)
      gaps.push(stamps[i] - stamps[i - 1]);
    return { frame: median(gaps), busy: median(busy.slice(360, 540)) };
  } finally {
    await context.close();
  }
}

const executablePath = findChromium();
if (!executablePath) {
  console.error('measure-web: no chromium found (scripts/install-deps.sh installs it)');
  process.exit(1);
}
const game = await serve(webDir);
const floor = await serve(path.join(root, 'bench/web_empty'));
try {
  if (playOnly) {
    const browser = await chromium.launch({
      executablePath, args: CHROMIUM_FLAGS.concat(['--disable-frame-rate-limit', '--disable-gpu-vsync']) });
    try {
      const { frame, busy } = await playFrames(browser, game.url + '?bot=1&levels=1&seed=5&ads=fill%3D0');
      console.log(`web frame of play: ${frame.toFixed(2)} ms, the page's main thread ${busy.toFixed(2)} ms of it`);
    } finally {
      await browser.close();
    }
  } else {
    await startUp();
  }
} finally {
  game.stop();
  floor.stop();
}

async function startUp() {
  let guessed = false;
  const steps = [];
  const first = { floor: [], game: [] }, back = { floor: [], game: [] }, cold = { floor: [], game: [] };
  const browser = await chromium.launch({ executablePath, args: CHROMIUM_FLAGS });
  try {
    await firstVisit(browser, floor.url);  // the browser's own first page and GPU process
    await firstVisit(browser, game.url);
    for (let i = 0; i < runs; ++i) {
      const order = i % 2 ? ['game', 'floor'] : ['floor', 'game'];
      for (const which of order) {
        const r = await firstVisit(browser, which === 'game' ? game.url : floor.url);
        guessed ||= which === 'game' && r.guessed;
        first[which].push(r.at);
        if (which === 'game')
          steps.push(r.steps);
      }
      for (const which of order)
        back[which].push((await returnVisit(browser, which === 'game' ? game.url : floor.url, which === 'game')).at);
    }
  } finally {
    await browser.close();
  }
  for (let i = 0; i < runs; ++i)
    for (const which of i % 2 ? ['game', 'floor'] : ['floor', 'game'])
      cold[which].push((await coldStart(which === 'game' ? game.url : floor.url)).at);

  const f = (v) => v.toFixed(1).padStart(7);
  const line = (what, set) => {
    const g = median(set.game), fl = median(set.floor);
    console.log(`navigation to first frame, ${what.padEnd(14)} ${f(g)} ms ${f(fl)} ms   ${(g / fl).toFixed(2)} x`);
  };
  console.log(`runs: ${runs} at 540x960, ${path.basename(executablePath)} ${CHROMIUM_FLAGS.join(' ')} (medians; game, floor, ratio)`);
  line('first visit:', first);
  line('return visit:', back);
  line('cold browser:', cold);
  console.log(`  first visits, game:  ${first.game.map((v) => v.toFixed(0)).join(' ')}`);
  console.log(`  first visits, floor: ${first.floor.map((v) => v.toFixed(0)).join(' ')}`);
  // The game's first visit step by step: each step's median time from navigation.
  const names = ['WebGL 2 checked', 'code compiled', 'main() begun', 'first frame'];
  console.log('  the game\'s first visit (medians, ms from navigation): ' +
              names.map((n, i) => `${n} ${median(steps.map((s) => s[i])).toFixed(0)}`).join(', '));
  if (guessed)
    console.log('  (the game did not mark its first frame; the first animation frame after main() was taken)');
}
