// What the browser tests share: a static file server on 127.0.0.1 for the web build's output
// folder, and Debian's chromium started headless through playwright-core with a fresh profile.
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const outDir = process.env.DEMO33_WEB_OUT || path.join(root, 'build-web/out');
export const chromiumPath = '/usr/bin/chromium';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.png': 'image/png',
};

// Serves `dir` as plain static files (no special headers, as any web server would); names in
// `hidden` answer 404, to see what the page does without them.
export async function serve(dir, { hidden = [] } = {}) {
  const server = createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(dir, name);
    let body;
    try {
      if (hidden.includes(name) || !file.startsWith(dir) || !statSync(file).isFile()) throw new Error('missing');
      body = readFileSync(file);
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found');
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    res.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) };
}

export const CHROMIUM_FLAGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

// Starts chromium with a new, empty user-data-dir; close() ends it and removes the profile.
export async function launch() {
  const profile = mkdtempSync(path.join(tmpdir(), 'demo33-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    // The flags say --headless themselves: playwright must not add its own headless mode.
    headless: false,
    args: CHROMIUM_FLAGS,
    viewport: { width: 960, height: 760 },
  });
  return {
    context,
    page: context.pages()[0] || (await context.newPage()),
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
