// What the page's tests and benchmarks share: a static server of the page's
// folder on 127.0.0.1 that the caller starts and stops, and Debian's chromium,
// headless, with an empty profile of its own, driven by puppeteer-core.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
};

// Serves `folder` as a static host would, on a free port of 127.0.0.1, with
// `headers` added to every answer. Resolves to { url, close(), requests },
// requests being the paths asked for, in order, with the bytes sent for each.
function serve(folder, headers = {}) {
  const requests = [];
  const root = path.resolve(folder);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let file = path.normalize(path.join(root, decodeURIComponent(url.pathname)));
    if (!file.startsWith(root)) {
      res.writeHead(403).end();
      return;
    }
    if (url.pathname.endsWith('/')) file = path.join(file, 'index.html');
    fs.readFile(file, (error, data) => {
      if (error) {
        requests.push({ path: url.pathname, status: 404, bytes: 0 });
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      requests.push({ path: url.pathname, status: 200, bytes: data.length });
      res.writeHead(200, {
        'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
        'Content-Length': data.length,
        'Cache-Control': 'no-cache',
        ...headers,
      });
      res.end(data);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({
        url: `http://127.0.0.1:${port}/`,
        requests,
        close: () => new Promise((done) => {
          server.closeAllConnections?.();
          server.close(() => done());
        }),
      });
    });
  });
}

// Debian's chromium, headless, with a new empty profile; `language` is the
// browser's language (navigator.language and, through the DevTools, Intl).
async function launch(options = {}) {
  let puppeteer;
  try {
    puppeteer = require('puppeteer-core');
  } catch (e) {
    throw new Error('puppeteer-core is missing: run `npm ci` in tests/web');
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'diedre-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', '--no-default-browser-check', `--user-data-dir=${profile}`,
    `--accept-lang=${options.language || 'en-US'}`,
  ];
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: options.executablePath || process.env.DIEDRE_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
    userDataDir: profile,
    defaultViewport: options.viewport || { width: 1024, height: 768 },
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try {
      await close();
    } finally {
      fs.rmSync(profile, { recursive: true, force: true });
    }
  };
  return browser;
}

// A new page whose language is `language` for Intl too.
async function newPage(browser, language) {
  const page = await browser.newPage();
  if (language) {
    const session = await page.createCDPSession();
    await session.send('Emulation.setLocaleOverride', { locale: language });
    page.diedreSession = session;
  }
  return page;
}

// Opens the page and waits until the core is loaded.
async function openPage(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => document.documentElement.dataset.core !== undefined);
  const core = await page.evaluate(() => document.documentElement.dataset.core);
  if (core !== 'ready') throw new Error(`the core did not load (${core})`);
}

module.exports = { serve, launch, newPage, openPage };
