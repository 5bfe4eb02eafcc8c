import { chromium } from 'playwright-core';
import { serve, CHROMIUM_FLAGS } from './browser.mjs';
const s = await serve('/tmp/chk');
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_FLAGS });
for (let i = 0; i < 6; ++i) {
  const ctx = await browser.newContext(); const page = await ctx.newPage();
  await page.goto(s.url); await page.waitForTimeout(300); console.log(await page.evaluate(() => window.r)); await ctx.close();
}
await browser.close(); s.stop();
