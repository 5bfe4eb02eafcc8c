import { chromium, serve, CHROMIUM_FLAGS } from './browser.mjs';
const game = await serve(process.argv[2]);
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_FLAGS });
for (let i = 0; i < 6; ++i) {
  const ctx = await browser.newContext({ viewport: { width: 540, height: 960 } });
  const page = await ctx.newPage();
  await page.addInitScript(() => {
    window.__marks = [];
    const mark = (n) => window.__marks.push(n + ' ' + Math.round(performance.now()));
    mark('init');
    const ask = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (cb) => { mark('ask'); return ask((t) => { mark('raf@' + Math.round(t)); cb(t); }); };
    document.addEventListener('DOMContentLoaded', () => mark('dcl'));
    window.addEventListener('load', () => mark('load'));
    Object.defineProperty(window, 'Module', { configurable: true, set(m) {
      mark('module');
      const pre = m.preRun[0]; m.preRun[0] = () => { mark('preRun'); pre(); };
      m.onRuntimeInitialized = () => mark('runtimeInit');
      const iw = m.instantiateWasm; m.instantiateWasm = (a, b) => { mark('instantiateWasm'); return iw(a, (i, mod) => { mark('instantiated'); b(i, mod); }); };
      Object.defineProperty(window, 'Module', { value: m, writable: true, configurable: true });
    }});
  });
  await page.goto(game.url);
  await page.waitForFunction(() => window.trimlinePage && window.trimlinePage.firstFrameAt !== null, null, {timeout: 20000});
  const r = await page.evaluate(() => [window.__marks.join(', ') + ', first ' + Math.round(window.trimlinePage.firstFrameAt), performance.getEntriesByType('resource').map(e => e.name.split('/').pop() + ' ' + Math.round(e.startTime) + '-' + Math.round(e.responseEnd)).join(', ')]);
  console.log(r[0]); console.log('   ', r[1]);
  await ctx.close();
}
await browser.close(); game.stop();
