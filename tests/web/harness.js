// What the page's tests and benchmarks share: a static server of the page's
// folder on 127.0.0.1 that the caller starts and stops, and the three browser
// engines that users have, each headless or on an X server of its own, with
// an empty profile of its own, behind one small driver:
//
//   chromium  Debian's chromium, through puppeteer-core (DevTools protocol)
//   firefox   Debian's firefox-esr, through puppeteer-core (WebDriver BiDi)
//   webkit    Debian's WebKitGTK (MiniBrowser), through webkit2gtk-driver's
//             WebKitWebDriver (classic W3C WebDriver), on a private Xvfb
//
// launch(engine, options) gives a Browser of that driver; launch(options),
// without an engine, gives puppeteer's own chromium Browser, as the
// benchmarks use it.
'use strict';

const { spawn } = require('child_process');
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

const kEngines = ['chromium', 'firefox', 'webkit'];
const isRoot = typeof process.getuid === 'function' && process.getuid() === 0;

// Serves `folder` as a static host would, on a free port of 127.0.0.1, with
// `headers` added to every answer. Resolves to { url, close(), requests,
// hold(test), release(), cut }: requests are the paths asked for, in order,
// with the bytes sent for each; while a path passes hold's test its answers
// wait until release() (a slow network for that file); while `cut` is true
// the server drops every connection unanswered, as a network that is down,
// and counts what was asked in `refused`.
function serve(folder, headers = {}) {
  const requests = [];
  const refused = [];
  let held = null;
  let waiting = [];
  const root = path.resolve(folder);
  const answer = (req, res) => {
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
  };
  const served = {
    requests,
    refused,
    cut: false,
    hold(test) { held = test; },
    release() {
      held = null;
      const now = waiting;
      waiting = [];
      for (const [req, res] of now) answer(req, res);
    },
  };
  const server = http.createServer((req, res) => {
    if (served.cut) {
      refused.push(req.url);
      req.socket.destroy();
      return;
    }
    if (held && held(new URL(req.url, 'http://127.0.0.1').pathname)) {
      waiting.push([req, res]);
      return;
    }
    answer(req, res);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      served.url = `http://127.0.0.1:${port}/`;
      served.close = () => new Promise((done) => {
        served.release();
        server.closeAllConnections?.();
        server.close(() => done());
      });
      resolve(served);
    });
  });
}

function puppeteerCore() {
  try {
    return require('puppeteer-core');
  } catch (e) {
    throw new Error('puppeteer-core is missing: run `npm ci` in tests/web');
  }
}

// Debian's chromium, headless, with a new empty profile; `language` is the
// browser's language (navigator.language and, through the DevTools, Intl).
// Gives puppeteer's Browser.
async function launchChromium(options = {}) {
  const puppeteer = puppeteerCore();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'diedre-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', '--no-default-browser-check', `--user-data-dir=${profile}`,
    `--accept-lang=${options.language || 'en-US'}`,
  ];
  if (isRoot) args.push('--no-sandbox');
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

// Debian's firefox-esr, headless, with a new empty profile (puppeteer makes
// it), over WebDriver BiDi. The language is the profile's (navigator.languages
// and the application's locale); touch is the profile's too, since Firefox
// has no touch emulation over BiDi: a coarse pointer without hover, touch
// events and touch points.
async function launchFirefox(options = {}) {
  const puppeteer = puppeteerCore();
  const language = options.language || 'en-US';
  const prefs = {
    'intl.accept_languages': language,
    'intl.locale.requested': language,
    'browser.shell.checkDefaultBrowser': false,
  };
  if (options.touch) {
    Object.assign(prefs, {
      'ui.primaryPointerCapabilities': 1,  // coarse, no hover
      'ui.allPointerCapabilities': 1,
      'dom.w3c_touch_events.enabled': 1,
      'dom.maxtouchpoints.testing.value': 5,
    });
  }
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: options.executablePath || process.env.DIEDRE_FIREFOX || '/usr/bin/firefox-esr',
    headless: true,
    extraPrefsFirefox: prefs,
    defaultViewport: options.viewport || { width: 1024, height: 768 },
  });
}

// Puppeteer's key names to WebDriver's key codes.
const kWebDriverKeys = {
  Tab: '\uE004', Enter: '\uE007', Escape: '\uE00C', Space: ' ', Backspace: '\uE003', Delete: '\uE017',
  Shift: '\uE008', Control: '\uE009', Alt: '\uE00A', Meta: '\uE03D',
  Home: '\uE011', End: '\uE010', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
};

// A free port of 127.0.0.1, as the system gives one.
function freePort() {
  return new Promise((resolve, reject) => {
    const s = http.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// The programs started here run in process groups of their own, stopped
// whole (the driver with the browser it started), and stopped when this
// process ends in any way but a signal that kills it at once.
const started = new Set();
function startGroup(program, args, options) {
  const child = spawn(program, args, { ...options, detached: true });
  started.add(child);
  child.once('exit', () => started.delete(child));
  child.stop = () => {
    if (!started.has(child)) return;
    started.delete(child);
    try {
      process.kill(-child.pid, 'SIGTERM');
    } catch (e) {
      // Gone already.
    }
  };
  return child;
}
process.once('exit', () => { for (const child of [...started]) child.stop(); });
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.once(signal, () => {
    for (const child of [...started]) child.stop();
    process.kill(process.pid, signal);
  });
}

// A private X server on a display it picks itself (it writes the number on
// fd 3).
function startXvfb() {
  return new Promise((resolve, reject) => {
    const x = startGroup('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1200x24', '-nolisten', 'tcp', '-noreset'],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let log = '';
    let display = '';
    x.stderr.on('data', (d) => { log += d; });
    x.stdio[3].on('data', (d) => {
      display += d;
      if (display.includes('\n')) resolve({ display: `:${display.trim()}`, stop: () => x.stop() });
    });
    x.once('error', (e) => reject(new Error(`Xvfb did not start: ${e.message}`)));
    x.once('exit', (code) => reject(new Error(`Xvfb stopped (${code}): ${log}`)));
  });
}

// A command that the driver leaves unanswered this long fails, naming itself
// (its own time limits for scripts and loads are shorter).
const kCommandTimeout = 45000;
function request(port, method, route, body) {
  return new Promise((resolve, reject) => {
    const data = body === undefined ? undefined : JSON.stringify(body);
    const headers = data === undefined ? {} : { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': Buffer.byteLength(data) };
    const r = http.request({ host: '127.0.0.1', port, method, path: route, headers }, (res) => {
      let text = '';
      res.setEncoding('utf8');
      res.on('data', (c) => { text += c; });
      res.on('end', () => {
        let reply;
        try {
          reply = JSON.parse(text);
        } catch (e) {
          reject(new Error(`WebDriver ${method} ${route}: ${res.statusCode} ${text.slice(0, 200)}`));
          return;
        }
        if (res.statusCode >= 400 || (reply.value && reply.value.error)) {
          const v = reply.value || {};
          const error = new Error(`WebDriver ${method} ${route}: ${v.error}: ${v.message}`);
          error.webdriver = v.error;
          reject(error);
        } else {
          resolve(reply.value);
        }
      });
    });
    r.on('error', reject);
    r.setTimeout(kCommandTimeout, () => {
      r.destroy(new Error(`WebDriver ${method} ${route}: no answer in ${kCommandTimeout / 1000} s`));
    });
    if (data !== undefined) r.write(data);
    r.end();
  });
}

// Debian's WebKitGTK: WebKitWebDriver on a free port, starting MiniBrowser
// in automation mode (an ephemeral profile) on a private Xvfb. The language
// is the process's (LANG, LANGUAGE), which WebKitGTK takes for
// navigator.language.
async function launchWebKit(options = {}) {
  const xvfb = await startXvfb();
  const language = options.language || 'en-US';
  const posix = language.replace('-', '_');
  const env = { ...process.env, DISPLAY: xvfb.display, LANG: `${posix}.UTF-8`, LANGUAGE: posix, NO_AT_BRIDGE: '1' };
  delete env.LC_ALL;
  delete env.LC_MESSAGES;
  let driver;
  let port;
  let log = '';
  try {
    // Another program may take the port between its choice and the driver's
    // start: then another port.
    for (let attempt = 0; ; ++attempt) {
      port = await freePort();
      driver = startGroup(options.executablePath || process.env.DIEDRE_WEBKITDRIVER || '/usr/bin/WebKitWebDriver',
        [`--port=${port}`], { env, stdio: ['ignore', 'pipe', 'pipe'] });
      driver.stdout.on('data', (d) => { log += d; });
      driver.stderr.on('data', (d) => { log += d; });
      let exited = false;
      driver.once('exit', () => { exited = true; });
      const deadline = Date.now() + 10000;
      while (!exited && Date.now() < deadline) {
        try {
          await request(port, 'GET', '/status');
          break;
        } catch (e) {
          await new Promise((r) => setTimeout(r, 50));
        }
      }
      if (!exited && Date.now() < deadline) break;
      driver.stop();
      if (attempt === 2) throw new Error(`WebKitWebDriver did not start: ${log}`);
    }
    const session = await request(port, 'POST', '/session', {
      capabilities: {
        alwaysMatch: {
          browserName: 'MiniBrowser',
          // Navigation returns once the page is loaded. With 'eager' (once
          // the document is parsed), a script sent while the load goes on
          // is now and then never answered (about one page in twelve).
          pageLoadStrategy: 'normal',
          timeouts: { script: 30000, pageLoad: 30000, implicit: 0 },
          'webkitgtk:browserOptions': { args: ['--automation'] },
        },
      },
    });
    return new WebDriverBrowser(port, session.sessionId, session.capabilities, async () => {
      driver.stop();
      xvfb.stop();
    });
  } catch (e) {
    if (driver) driver.stop();
    xvfb.stop();
    throw e;
  }
}

// The driver's Browser over classic WebDriver. Its pages are windows of the
// one session: a command goes to the window of its page.
class WebDriverBrowser {
  constructor(port, id, capabilities, stop) {
    this.engine = 'webkit';
    this.port = port;
    this.base = `/session/${id}`;
    this.capabilities = capabilities;
    this.stop = stop;
    this.current = null;
    this.touch = false;
  }

  command(method, route, body) {
    return request(this.port, method, `${this.base}${route}`, body);
  }

  version() { return `${this.capabilities.browserName} ${this.capabilities.browserVersion}`; }

  // Input reaches only the session's first window in WebKitGTK (a new tab
  // or window takes no pointer or key actions under Xvfb): the pages are
  // that window's, one at a time, each a new document.
  // A new page takes the place of the one before, if it is still open.
  async newPage() {
    if (!this.handle) this.handle = await this.command('GET', '/window');
    const page = new WebDriverPage(this, this.handle);
    await page.command('POST', '/url', { url: 'about:blank' });
    return page;
  }

  async close() {
    try {
      await this.command('DELETE', '');
    } catch (e) {
      // The session is gone already: the driver is stopped all the same.
    } finally {
      await this.stop();
    }
  }
}

class WebDriverPage {
  constructor(browser, handle) {
    this.browser = browser;
    this.handle = handle;
    this.engine = 'webkit';
    // Classic WebDriver reports no script errors of the page.
    this.errors = null;
    this.pressed = new Set();
    this.keyboard = {
      press: (key) => this.keys([['keyDown', key], ['keyUp', key]]),
      down: (key) => { this.pressed.add(key); return this.keys([['keyDown', key]]); },
      up: (key) => { this.pressed.delete(key); return this.keys([['keyUp', key]]); },
    };
    this.mouse = { click: (x, y) => this.pointer('mouse', x, y) };
    this.inner = null;
  }

  async select() {
    if (this.browser.current !== this.handle) {
      await this.browser.command('POST', '/window', { handle: this.handle });
      this.browser.current = this.handle;
    }
  }

  async command(method, route, body) {
    await this.select();
    return this.browser.command(method, route, body);
  }

  async waitForLoad() {
    await this.waitForFunction(() => document.readyState === 'complete');
  }

  // Opens `url` and returns once it is loaded (WebKitWebDriver gives no
  // earlier point that it answers scripts at reliably).
  async goto(url) {
    await this.command('POST', '/url', { url });
    await this.waitForLoad();
  }

  async reload() {
    await this.command('POST', '/refresh', {});
    await this.waitForLoad();
  }

  url() { return this.command('GET', '/url'); }

  // `fn` runs in the page with `args` (JSON values); what it returns, or
  // what its promise gives, comes back as JSON. The page's policy allows no
  // eval: the driver compiles the script.
  run(body, args) {
    return this.command('POST', '/execute/sync', { script: body, args });
  }

  evaluate(fn, ...args) {
    if (typeof fn !== 'function') return this.run(`return (${fn});`, []);
    return this.run(`return (${fn}).apply(null, arguments);`, args);
  }

  async waitForFunction(fn, options = {}, ...args) {
    const deadline = Date.now() + (options.timeout || 30000);
    for (;;) {
      const value = await this.evaluate(fn, ...args);
      if (value) return value;
      if (Date.now() > deadline) throw new Error(`waited in vain for ${fn}`);
      await new Promise((r) => setTimeout(r, 20));
    }
  }

  // Runs a whole script in the page (a library, as a <script> would).
  addScript(source) { return this.run(`${source}\n;return true;`, []); }

  $eval(selector, fn, ...args) {
    return this.run(`const e = document.querySelector(arguments[0]);
      if (!e) throw new Error('no element ' + arguments[0]);
      return (${fn})(e, ...arguments[1]);`, [selector, args]);
  }

  $$eval(selector, fn, ...args) {
    return this.run(`return (${fn})(Array.from(document.querySelectorAll(arguments[0])), ...arguments[1]);`,
      [selector, args]);
  }

  focus(selector) { return this.$eval(selector, (e) => e.focus()); }

  async centre(selector) {
    return this.$eval(selector, (e) => {
      e.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      const r = e.getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    });
  }

  async click(selector) { await this.pointer('mouse', ...(await this.centre(selector))); }

  async tap(selector) { await this.pointer('touch', ...(await this.centre(selector))); }

  async pointer(type, x, y) {
    await this.command('POST', '/actions', {
      actions: [{
        type: 'pointer', id: type, parameters: { pointerType: type },
        actions: [{ type: 'pointerMove', duration: 0, x: Math.round(x), y: Math.round(y), origin: 'viewport' },
          { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }],
      }],
    });
  }

  async keys(steps) {
    const actions = steps.map(([type, key]) => {
      const value = kWebDriverKeys[key] || key;
      if ([...value].length !== 1) throw new Error(`no WebDriver key for ${key}`);
      return { type, value };
    });
    await this.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  // The window's size is set so that the page's viewport is width x height;
  // WebKitGTK has no emulation of a device's pixel ratio, of a phone or of
  // touch, and MiniBrowser's window is never narrower than its tool bar (447
  // pixels). Gives the viewport's size as it is.
  async setViewport(viewport) {
    const rect = await this.command('GET', '/window/rect');
    const inner = await this.evaluate(() => [innerWidth, innerHeight]);
    const frame = [rect.width - inner[0], rect.height - inner[1]];
    const now = await this.command('POST', '/window/rect',
      { width: viewport.width + frame[0], height: viewport.height + frame[1] });
    const size = { width: now.width - frame[0], height: now.height - frame[1] };
    await this.waitForFunction((w, h) => innerWidth === w && innerHeight === h, { timeout: 5000 },
      size.width, size.height);
    return size;
  }

  // What the viewport shows, as PNG.
  async screenshot(options = {}) {
    const png = Buffer.from(await this.command('GET', '/screenshot'), 'base64');
    if (options.path) fs.writeFileSync(options.path, png);
    return png;
  }

  // The elements that the accessibility tree gives `role` and `name`, by
  // WebDriver's computed role and label of every element.
  async accessible(role, name) {
    const elements = await this.command('POST', '/elements', { using: 'css selector', value: 'body, body *' });
    let found = 0;
    for (const element of elements) {
      const id = Object.values(element)[0];
      // An element out of the tree (hidden, or with no role) has no role
      // to give: the driver answers with an error.
      const r = await this.browser.command('GET', `/element/${id}/computedrole`).catch(() => null);
      if (r !== role) continue;
      if (await this.browser.command('GET', `/element/${id}/computedlabel`) === name) ++found;
    }
    return found;
  }

  async close() {
    await this.command('POST', '/url', { url: 'about:blank' });
  }
}

// The driver's Browser and Page over puppeteer (chromium, firefox).
class PuppeteerBrowser {
  constructor(engine, browser, options) {
    this.engine = engine;
    this.puppeteer = browser;
    this.options = options;
    // Chromium emulates touch page by page; Firefox's is the profile's.
    this.touch = engine === 'chromium' || Boolean(options.touch);
  }

  version() { return this.puppeteer.version(); }

  async newPage() {
    const page = await this.puppeteer.newPage();
    if (this.engine === 'chromium' && this.options.language) {
      const session = await page.createCDPSession();
      await session.send('Emulation.setLocaleOverride', { locale: this.options.language });
      page.diedreSession = session;
    }
    return new PuppeteerPage(this, page);
  }

  close() { return this.puppeteer.close(); }
}

class PuppeteerPage {
  constructor(browser, page) {
    this.browser = browser;
    this.engine = browser.engine;
    this.raw = page;
    this.errors = [];
    page.on('pageerror', (e) => this.errors.push(String(e)));
    page.on('console', (m) => { if (m.type() === 'error') this.errors.push(m.text()); });
    // Puppeteer's BiDi keyboard knows the space bar by its character only.
    const key = (k) => (this.engine === 'firefox' && k === 'Space' ? ' ' : k);
    this.keyboard = {
      press: (k) => page.keyboard.press(key(k)),
      down: (k) => page.keyboard.down(key(k)),
      up: (k) => page.keyboard.up(key(k)),
    };
    this.mouse = { click: (x, y) => page.mouse.click(x, y) };
  }

  goto(url, options = {}) { return this.raw.goto(url, { waitUntil: options.waitUntil || 'load' }); }
  reload() { return this.raw.reload({ waitUntil: 'load' }); }
  url() { return this.raw.url(); }
  evaluate(fn, ...args) { return this.raw.evaluate(fn, ...args); }
  addScript(source) { return this.raw.evaluate(source); }
  waitForFunction(fn, options = {}, ...args) { return this.raw.waitForFunction(fn, options, ...args); }
  $eval(selector, fn, ...args) { return this.raw.$eval(selector, fn, ...args); }
  $$eval(selector, fn, ...args) { return this.raw.$$eval(selector, fn, ...args); }
  focus(selector) { return this.raw.focus(selector); }
  click(selector) { return this.raw.click(selector); }
  tap(selector) { return this.raw.tap(selector); }
  setViewport(viewport) { return this.raw.setViewport(viewport); }
  screenshot(options) { return this.raw.screenshot(options); }

  // The elements that the accessibility tree gives `role` and `name`:
  // chromium's whole tree through the DevTools, Firefox's by WebDriver
  // BiDi's accessibility locator.
  async accessible(role, name) {
    if (this.engine === 'chromium') {
      const session = await this.raw.createCDPSession();
      const { nodes } = await session.send('Accessibility.getFullAXTree');
      await session.detach();
      return nodes.filter((n) => !n.ignored && n.role && n.role.value === role && n.name && n.name.value === name).length;
    }
    const quote = (s) => JSON.stringify(s);
    return (await this.raw.$$(`::-p-aria([name=${quote(name)}][role=${quote(role)}])`)).length;
  }

  close() { return this.raw.close(); }
}

// launch(engine, { language, touch, viewport }) gives the driver's Browser of
// that engine; launch(options) puppeteer's chromium Browser.
async function launch(engine, options = {}) {
  if (typeof engine !== 'string') return launchChromium(engine);
  switch (engine) {
    case 'chromium': return new PuppeteerBrowser(engine, await launchChromium(options), options);
    case 'firefox': return new PuppeteerBrowser(engine, await launchFirefox(options), options);
    case 'webkit': return launchWebKit(options);
    default: throw new Error(`no engine ${engine}: ${kEngines.join(', ')}`);
  }
}

// A new page whose language is `language` for Intl too (puppeteer's chromium
// Browser).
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

module.exports = { kEngines, kTypes, serve, launch, newPage, openPage };
