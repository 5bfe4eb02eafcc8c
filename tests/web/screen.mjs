// The README's picture of the game in chromium (docs/screens/web.png): the built page at 540 x 960,
// the bot playing the first level with no adverts, taken at game second 7 or just after (frame 420
// of one fixed step a frame).
//
//   node tests/web/screen.mjs [OUT.png] [web dir]        (after ./scripts/web.sh)

import path from 'node:path';
import { launch, root, serve } from './browser.mjs';

const out = process.argv[2] || path.join(root, 'docs/screens/web.png');
const server = await serve(process.argv[3] || path.join(root, 'build/web'));
const context = await launch();
try {
  const page = context.pages()[0] || await context.newPage();
  await page.addInitScript(() => {
    let frames = 0, last = null;
    const ask = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => ask((time) => {
      if (time !== last)
        ++frames, last = time;
      window.trimlineFrames = frames;
      callback(time);
    });
  });
  await page.goto(server.url + '?bot=1&levels=1&seed=5&ads=fill%3D0');
  await page.waitForFunction(() => window.trimlineFrames >= 420, null, { timeout: 60000, polling: 'raf' });
  await page.screenshot({ path: out });
  console.log(`web screen: ${out}`);
} finally {
  await context.close();
  server.stop();
}
