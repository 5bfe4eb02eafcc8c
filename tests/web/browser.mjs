// What the browser tests and the start-up figures share: the build's own server on a free port of
// 127.0.0.1, and Debian's chromium, headless, with software WebGL (SwiftShader), no network of its own
// and a fresh profile each time.

import { spawn } from 'node:child_process';
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';
import { chromium } from 'playwright-core';

export { chromium };

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');

export const CHROMIUM_FLAGS = [
  '--use-gl=swiftshader',
  '--enable-unsafe-swiftshader',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
];

// TRIMLINE_CHROMIUM, else /usr/bin/chromium, else the first chromium on PATH.
export function findChromium() {
  const candidates = [];
  if (process.env.TRIMLINE_CHROMIUM)
    candidates.push(process.env.TRIMLINE_CHROMIUM);
  candidates.push('/usr/bin/chromium');
  for (const dir of (process.env.PATH || '').split(':'))
    if (dir)
      for (const name of ['chromium', 'chromium-browser'])
        candidates.push(path.join(dir, name));
  for (const c of candidates) {
    try {
      accessSync(c, constants.X_OK);
      return c;
    } catch {
      // the next one
    }
  }
  return null;
}

// Starts tools/web/serve.py on `dir` at a free port; resolves to { url, stop }.
export function serve(dir) {
  const python = process.env.TRIMLINE_PYTHON || 'python3';
  const child = spawn(python, [path.join(root, 'tools/web/serve.py'), dir, '--port', '0'],
                      { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => { child.kill(); reject(new Error('the server did not start in 10 s')); }, 10000);
    child.on('exit', (code) => reject(new Error('the server exited with status ' + code)));
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /at (http:\/\/127\.0\.0\.1:\d+\/)/.exec(out);
      if (m) {
        clearTimeout(timer);
        child.removeAllListeners('exit');
        resolve({ url: m[1], stop: () => child.kill() });
      }
    });
  });
}

// A persistent context on a fresh profile folder (so service workers and IndexedDB behave as for a
// player), removed on close. `extra` adds flags.
export async function launch(extra = [], options = {}) {
  const executablePath = findChromium();
  if (!executablePath)
    throw new Error('no chromium found (scripts/install-deps.sh installs Debian\'s; or set TRIMLINE_CHROMIUM)');
  const profile = mkdtempSync(path.join(tmpdir(), 'trimline-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    args: CHROMIUM_FLAGS.concat(extra),
    viewport: options.viewport || { width: 540, height: 960 },
    deviceScaleFactor: options.deviceScaleFactor || 1,
    hasTouch: !!options.hasTouch,
    isMobile: !!options.isMobile,
  });
  // Nothing leaves this machine: any address but the local server's gets an empty page.
  await context.route((url) => url.hostname !== '127.0.0.1', (route) =>
    route.fulfill({ status: 200, contentType: 'text/html', body: '<!doctype html><title>outside</title>' }));
  const close = context.close.bind(context);
  context.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return context;
}

// An 8-bit RGB or RGBA PNG (as chromium's screenshots are) as { width, height, at(x, y) -> [r, g, b] }.
export function decodePng(buffer) {
  let offset = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('ascii', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8], colour = body[9], interlace = body[12];
      channels = { 2: 3, 6: 4 }[colour];
      if (depth !== 8 || !channels || interlace !== 0)
        throw new Error(`PNG of depth ${depth}, colour type ${colour}, interlace ${interlace} is not read here`);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = pixels.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? out[i - channels] : 0;
      const b = up[i];
      const c = i >= channels ? up[i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[i] = v & 0xff;
    }
  }
  return {
    width,
    height,
    at(x, y) {
      const i = (y * width + x) * channels;
      return [pixels[i], pixels[i + 1], pixels[i + 2]];
    },
  };
}

export function near(colour, expected, tolerance = 12) {
  return colour.every((v, i) => Math.abs(v - expected[i]) <= tolerance);
}

// Collects a page's console lines and page errors.
export function watch(page) {
  const seen = { log: [], warn: [], error: [], pageErrors: [] };
  page.on('console', (m) => {
    const kind = m.type() === 'warning' ? 'warn' : m.type();
    (seen[kind] || seen.log).push(m.text());
  });
  page.on('pageerror', (e) => seen.pageErrors.push(String(e && e.stack || e)));
  return seen;
}
