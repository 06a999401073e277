// A returning visitor gets a new build of the page: the site is served from a
// copy with old file times, visited once (the service worker keeps it), then
// replaced by a rebuild with a visible change (another title in index.html,
// another rule in the style sheet, so that both a plain name and a hashed
// one change), and the visitor must see the change by the second navigation,
// whatever the server says of caching. What is typed in a box stays while
// the new worker takes over the open page.
//
//   node tests/web/update_test.js ENGINE SITE FILES CMAKE STEP [-DNAME=VALUE...]
//
// ENGINE is chromium, firefox or webkit; SITE the built site; FILES the page's files
// before the site step (their plain names); CMAKE and STEP the site step,
// run on a changed copy of FILES as the build runs it (with the -D options
// that follow, and -DFROM= and -DSITE= of its own).
'use strict';

const assert = require('assert/strict');
const { spawnSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { describe, test, before, after } = require('node:test');

const [engineName, site, files, cmake, step, ...stepOptions] = process.argv.slice(2);
if (!engineName || !site || !files || !cmake || !step) {
  console.error('usage: update_test.js ENGINE SITE FILES CMAKE STEP [-DNAME=VALUE...]');
  process.exit(2);
}

// --- The engine ----------------------------------------------------------------------
// The harness's driver: the same few steps in each engine. A box is typed
// into as a user does it, given the focus from the keyboard's side (its
// text selected, so that the typing replaces it), then key by key.
const harness = require('./harness');
if (!harness.kEngines.includes(engineName)) {
  console.error(`update_test.js: no engine ${engineName} (${harness.kEngines.join(', ')})`);
  process.exit(2);
}
async function type(page, selector, text) {
  await page.focus(selector);
  for (const key of text) await page.keyboard.press(key);
}

// --- The host ----------------------------------------------------------------------
const { kTypes } = harness;

// The headers docs/web.md asks a host to send, for every answer.
const kDocumented = (() => {
  const doc = fs.readFileSync(path.join(__dirname, '..', '..', 'docs', 'web.md'), 'utf8');
  const policy = doc.match(/^\| every answer \| `Content-Security-Policy: ([^`]+)` \|$/m);
  assert.ok(policy, 'docs/web.md gives the Content-Security-Policy header');
  assert.match(policy[1], /frame-ancestors 'none'/);
  return { 'Content-Security-Policy': policy[1], 'X-Content-Type-Options': 'nosniff', 'Referrer-Policy': 'no-referrer' };
})();
const kHashed = /\.[0-9a-f]{16}\.[a-z]+$/;

// A static host of `folder` as the common ones are: Last-Modified from the
// file's time, 304 to an If-Modified-Since not older than it, the build's
// .br or .gz of a file where the request accepts it, the headers of
// docs/web.md, and the Cache-Control header `cacheControl(path)` (none when
// null). hold(path) keeps the answers to that path until the function it
// returns is called. With options.redirectIndex, /index.html is sent to /,
// as hosts of "clean" addresses do.
function host(folder, cacheControl, options = {}) {
  const requests = [];
  const held = new Map();
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const answer = () => {
      if (options.redirectIndex && url.pathname === '/index.html') {
        requests.push({ path: url.pathname, status: 301 });
        res.writeHead(301, { Location: '/' }).end();
        return;
      }
      const name = url.pathname.endsWith('/') ? `${url.pathname}index.html` : url.pathname;
      const file = path.join(folder, path.normalize(decodeURIComponent(name)));
      let stat;
      try {
        stat = fs.statSync(file);
      } catch (e) {
        requests.push({ path: url.pathname, status: 404 });
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      const modified = new Date(Math.floor(stat.mtimeMs / 1000) * 1000);
      const headers = {
        ...kDocumented,
        'Last-Modified': modified.toUTCString(),
        'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
        Vary: 'Accept-Encoding',
      };
      const control = cacheControl(url.pathname);
      if (control) headers['Cache-Control'] = control;
      const since = Date.parse(req.headers['if-modified-since'] || '');
      if (!Number.isNaN(since) && modified.getTime() <= since) {
        requests.push({ path: url.pathname, status: 304 });
        res.writeHead(304, headers).end();
        return;
      }
      const accepted = (req.headers['accept-encoding'] || '').split(',').map((e) => e.trim().split(';')[0]);
      let sent = file;
      for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
        if (accepted.includes(encoding) && fs.existsSync(file + suffix)) {
          headers['Content-Encoding'] = encoding;
          sent = file + suffix;
          break;
        }
      }
      const data = fs.readFileSync(sent);
      requests.push({ path: url.pathname, status: 200, encoding: headers['Content-Encoding'] });
      res.writeHead(200, { ...headers, 'Content-Length': data.length }).end(data);
    };
    const gate = held.get(url.pathname);
    if (gate) gate.push(answer); else answer();
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      requests,
      hold(pathname) {
        const waiting = [];
        held.set(pathname, waiting);
        return () => {
          held.delete(pathname);
          for (const answer of waiting.splice(0)) answer();
        };
      },
      close: () => new Promise((done) => {
        for (const waiting of held.values()) for (const answer of waiting.splice(0)) answer();
        server.closeAllConnections();
        server.close(() => done());
      }),
    }));
  });
}

// --- The sites ---------------------------------------------------------------------------
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'diedre-update-'));
const kNewTitle = 'Diedre, nouvelle version';

// Every file of `folder` dated `days` days ago, as a copy kept with its
// times (or a build from dated sources) has them.
function date(folder, days) {
  const when = new Date(Date.now() - days * 86400e3);
  for (const entry of fs.readdirSync(folder, { recursive: true })) fs.utimesSync(path.join(folder, entry), when, when);
}

// The served folder's files replaced by those of `from`, as a deployment does.
function deploy(from, to, days) {
  fs.rmSync(to, { recursive: true, force: true });
  fs.cpSync(from, to, { recursive: true });
  date(to, days);
}

// The rebuild: the page's files with another title and one more rule of
// style, through the build's own site step.
function rebuild() {
  const changedFiles = path.join(work, 'files');
  const changedSite = path.join(work, 'site');
  fs.cpSync(files, changedFiles, { recursive: true });
  const page = path.join(changedFiles, 'index.html');
  const html = fs.readFileSync(page, 'utf8');
  assert.match(html, /<title>[^<]*<\/title>/);
  fs.writeFileSync(page, html.replace(/<title>[^<]*<\/title>/, `<title>${kNewTitle}</title>`));
  fs.appendFileSync(path.join(changedFiles, 'diedre.css'), '\n:root { --diedre-build: 2; }\n');
  const run = spawnSync(cmake, [...stepOptions, `-DFROM=${changedFiles}`, `-DSITE=${changedSite}`, '-P', step], { encoding: 'utf8' });
  assert.equal(run.status, 0, `${run.stdout}${run.stderr}`);
  return changedSite;
}

// --- The visits -------------------------------------------------------------------------
const kStates = () => ({
  title: document.title,
  build: getComputedStyle(document.documentElement).getPropertyValue('--diedre-build').trim(),
  core: document.documentElement.dataset.core,
});

async function waitFor(page, what, fn, ...args) {
  const deadline = Date.now() + 30e3;
  for (;;) {
    const value = await page.evaluate(fn, ...args);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`not within 30 s: ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
const coreSettled = () => document.documentElement.dataset.core !== undefined;
const workerCaches = async () => (await caches.keys()).filter((n) => n.startsWith('diedre-'));

let browser;
let changed;
before(async () => {
  changed = rebuild();
  browser = await harness.launch(engineName);
});
after(async () => {
  if (browser) await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
});

describe(`a new build reaches a returning visitor (${engineName})`, () => {
  const kServers = [
    ['no cache header', () => null],
    ['max-age=600', () => 'max-age=600'],
    ['no-cache', () => 'no-cache'],
    ['the cache times of docs/web.md', (p) => (kHashed.test(p) ? 'public, max-age=31536000, immutable' : 'no-cache')],
  ];
  for (const [server, cacheControl] of kServers) {
    test(`served with ${server}`, async () => {
      const served = path.join(work, `served-${server.replace(/\W+/g, '-')}`);
      deploy(site, served, 3);
      const hosted = await host(served, cacheControl);
      const page = await browser.newPage();
      try {
        // The first visit: the worker keeps the page.
        await page.goto(hosted.url);
        await waitFor(page, 'the core loads', coreSettled);
        const first = await page.evaluate(kStates);
        assert.equal(first.core, 'ready');
        assert.notEqual(first.title, kNewTitle);
        const oldCache = await waitFor(page, 'the worker keeps the page', async () => {
          const registration = await navigator.serviceWorker.getRegistration();
          const names = (await caches.keys()).filter((n) => n.startsWith('diedre-'));
          return registration && registration.active && registration.active.state === 'activated' && names.length === 1 && names[0];
        });
        // The worker's script is always asked of the host.
        assert.equal(await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).updateViaCache), 'none');

        // The new build is deployed. The next navigation, from the worker's
        // files, finds the new worker; while it installs, the visitor types.
        deploy(changed, served, 2);
        const deployed = hosted.requests.length;
        const release = hosted.hold('/sw.js');
        await page.goto(hosted.url);
        await waitFor(page, 'the core loads', coreSettled);
        await page.evaluate(() => {
          window.diedreOpen = true;
          window.diedreChanges = 0;
          navigator.serviceWorker.addEventListener('controllerchange', () => { window.diedreChanges += 1; });
        });
        await page.evaluate(() => {
          const box = document.getElementById('ed_xa');
          box.focus();
          box.select();
        });
        await type(page, '#ed_xa', '12,5');
        release();
        const newCache = await waitFor(page, 'the new worker takes over', async (old) => {
          const names = (await caches.keys()).filter((n) => n.startsWith('diedre-'));
          return window.diedreChanges > 0 && names.length === 1 && names[0] !== old && names[0];
        }, oldCache);
        assert.notEqual(newCache, oldCache);
        // Still the same page, with what was typed.
        assert.deepEqual(await page.evaluate(() => [window.diedreOpen, document.getElementById('ed_xa').value]), [true, '12,5']);

        // By the second navigation, the new build.
        await page.goto(hosted.url);
        await waitFor(page, 'the core loads', coreSettled);
        const second = await page.evaluate(kStates);
        assert.deepEqual(second, { title: kNewTitle, build: '2', core: 'ready' },
          `the page after the update; the server was asked for ${hosted.requests.map((r) => `${r.path} ${r.status}`).join(', ')}`);
        assert.deepEqual(await page.evaluate(workerCaches), [newCache]);
        // The files that did not change were not fetched again: the core,
        // under the same name in both builds, came from the old cache.
        const core = path.basename(fs.readdirSync(served).find((n) => n.endsWith('.wasm')));
        assert.ok(fs.existsSync(path.join(site, core)), `${core} is in both builds`);
        assert.deepEqual(hosted.requests.slice(deployed).filter((r) => r.path === `/${core}`), []);
        // The core came compressed, as the build wrote it.
        const sent = hosted.requests.filter((r) => r.path.endsWith('.wasm') && r.status === 200);
        assert.ok(sent.length > 0 && sent.every((r) => r.encoding), JSON.stringify(sent));
      } finally {
        await page.close();
        await hosted.close();
      }
    });
  }

});

describe(`the worker's copies (${engineName})`, () => {
  test('a host that sends index.html to /: the worker\'s copy of index.html opens the page', async () => {
    const served = path.join(work, 'served-redirect');
    deploy(site, served, 3);
    const hosted = await host(served, () => 'no-cache', { redirectIndex: true });
    const page = await browser.newPage();
    try {
      await page.goto(hosted.url);
      await waitFor(page, 'the worker keeps the page', async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        return registration && registration.active && registration.active.state === 'activated';
      });
      assert.ok(hosted.requests.some((r) => r.path === '/index.html' && r.status === 301));
      await page.goto(`${hosted.url}index.html`);
      await waitFor(page, 'the core loads', coreSettled);
      assert.deepEqual(await page.evaluate(() => [location.pathname, document.documentElement.dataset.core,
        navigator.serviceWorker.controller !== null]), ['/index.html', 'ready', true]);
    } finally {
      await page.close();
      await hosted.close();
    }
  });
});
