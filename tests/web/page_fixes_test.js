// The page in Debian's chromium, headless, where a phone, a touch screen, a
// screen reader, a file opened from disk or memory running out would find it
// wanting: no layout shift, touch-sized targets wherever the pointer is
// coarse, a manifest of its own under each path, a tap beside the boxes that
// lets the keyboard go, the result read out once per press, the error box's
// OK drawn alike however it opened, a message saying the page must be served,
// the out-of-memory message, the window's look in the small things, and the
// core's rules (the separator, the unexpected error's message) asked of it.
//
//   node tests/web/page_fixes_test.js SITE-FOLDER
//
// With DIEDRE_WEB_SCREENSHOTS=FOLDER, a screenshot of the layout of a phone
// held sideways is kept there (docs/ holds the repository's).
'use strict';

const assert = require('assert/strict');
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { describe, test, before, after } = require('node:test');
const { serve, launch, newPage, openPage } = require('./harness');

const site = process.argv[2];
if (!site) {
  console.error('usage: page_fixes_test.js SITE-FOLDER');
  process.exit(2);
}
const screenshots = process.env.DIEDRE_WEB_SCREENSHOTS;
const root = path.join(__dirname, '..', '..');
const kStartupAngle = '126.788833558909';
// The window's message when memory runs out, as the core has it, with the
// period a message box adds.
const kOutOfMemory = `${fs.readFileSync(path.join(root, 'numeric', 'errors.h'), 'utf8')
  .match(/kOutOfMemory = "([^"]*)"/)[1]}.`;
const kStops = ['ed_xa', 'ed_ya', 'ed_za', 'ed_zb', 'ed_yb', 'ed_xb', 'ed_zc', 'ed_yc', 'ed_xc',
                'ed_zs', 'ed_ys', 'ed_xs', 'ed_Angl', 'Calcul'];

const kDesktop = { width: 1024, height: 768 };
const kPhone = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const kPhoneSideways = { width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const kTablet = { width: 1024, height: 768, hasTouch: true };

let server;
let browser;
before(async () => {
  server = await serve(site);
  browser = await launch();
});
after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
});

// A page of its own, the service worker left out (each test sees the
// server's files as they are), its script's errors collected.
async function freshPage(viewport = kDesktop, options = {}) {
  const page = await newPage(browser);
  await page.setBypassServiceWorker(true);
  await page.setViewport(viewport);
  page.diedreErrors = [];
  page.on('pageerror', (e) => page.diedreErrors.push(String(e)));
  if (options.beforeLoad) await options.beforeLoad(page);
  if (options.open !== false) await openPage(page, options.url || server.url);
  return page;
}
const focused = (page) => page.evaluate(() => document.activeElement && document.activeElement.id);
const rect = (page, selector) => page.$eval(selector, (e) => {
  const r = e.getBoundingClientRect();
  return { left: r.left, top: r.top, width: r.width, height: r.height, right: r.right, bottom: r.bottom };
});
const nextFrames = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

describe('no layout shift', () => {
  for (const [name, viewport] of [['a phone', kPhone], ['a phone held sideways', kPhoneSideways], ['a desktop', kDesktop]]) {
    test(`on ${name}, the picture arriving late moves nothing`, async () => {
      let release;
      const held = new Promise((r) => { release = r; });
      const page = await freshPage(viewport, {
        open: false,
        beforeLoad: async (p) => {
          await p.evaluateOnNewDocument(() => {
            window.diedreShift = 0;
            new PerformanceObserver((list) => {
              for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.diedreShift += entry.value;
            }).observe({ type: 'layout-shift', buffered: true });
          });
          await p.setRequestInterception(true);
          p.on('request', (request) => {
            if (/\/diedre(@2x)?([.][0-9a-f]{16})?\.png$/.test(new URL(request.url()).pathname)) held.then(() => request.continue());
            else request.continue();
          });
        },
      });
      await page.goto(server.url, { waitUntil: 'domcontentloaded' });
      await page.waitForFunction(() => document.documentElement.dataset.core !== undefined);
      const before = await rect(page, '#Calcul');
      // Its room is kept while it is missing: its own proportions.
      const room = await rect(page, '#Image1');
      if (viewport !== kDesktop) assert.ok(Math.abs(room.height - room.width * 300 / 400) < 1, JSON.stringify(room));
      release();
      await page.waitForFunction(() => document.getElementById('Image1').complete
        && document.getElementById('Image1').naturalWidth > 0);
      await nextFrames(page);
      assert.deepEqual(await rect(page, '#Calcul'), before);
      assert.equal(await page.evaluate(() => window.diedreShift), 0);
      assert.deepEqual(page.diedreErrors, []);
      await page.close();
    });
  }
});

describe('touch-sized targets wherever the pointer is coarse', () => {
  for (const [name, viewport] of [['a phone held sideways, 844 x 390', kPhoneSideways], ['a tablet, 1024 x 768', kTablet]]) {
    test(`on ${name}: targets of 44 pixels, none over another, nothing beyond the width`, async () => {
      const page = await freshPage(viewport);
      const boxes = await page.evaluate((stops) => stops.map((id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return { id, left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      }), kStops);
      for (const b of boxes) {
        assert.ok(b.bottom - b.top >= 44 && b.right - b.left >= 44, `${b.id} ${JSON.stringify(b)}`);
        assert.ok(b.left >= 0 && b.right <= viewport.width, `${b.id} beyond the width`);
      }
      for (let i = 0; i < boxes.length; ++i) {
        for (let j = i + 1; j < boxes.length; ++j) {
          const [a, b] = [boxes[i], boxes[j]];
          const apart = a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
          assert.ok(apart, `${a.id} over ${b.id}`);
        }
      }
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth) <= viewport.width);
      // Every box is reached and pressed by a finger.
      for (const id of kStops) {
        await page.tap(`#${id}`);
        assert.equal(await focused(page), id);
      }
      assert.equal(await page.$eval('#ed_Angl', (e) => e.value), kStartupAngle);
      if (screenshots && viewport === kPhoneSideways) {
        await page.screenshot({ path: path.join(screenshots, 'diedre-web-844x390.png') });
      }
      await page.close();
    });
  }

  test('with a mouse on the same screen, the window\'s designed pixels', async () => {
    const page = await freshPage(kDesktop);
    const origin = await rect(page, '.form');
    const calcul = await rect(page, '#Calcul');
    const box = await rect(page, '#ed_xa');
    assert.deepEqual([calcul.left - origin.left, calcul.top - origin.top, calcul.width, calcul.height], [551, 325, 90, 50]);
    assert.deepEqual([box.left - origin.left, box.top - origin.top, box.width, box.height], [315, 30, 51, 24]);
    await page.close();
  });
});

describe('the manifest', () => {
  test('two copies under two paths of one host are two applications, each of its own path', async () => {
    const parent = fs.mkdtempSync(path.join(os.tmpdir(), 'diedre-copies-'));
    fs.symlinkSync(path.resolve(site), path.join(parent, 'un'));
    fs.symlinkSync(path.resolve(site), path.join(parent, 'deux'));
    const host = await serve(parent);
    try {
      const found = {};
      for (const copy of ['un', 'deux']) {
        const page = await freshPage(kDesktop, { url: `${host.url}${copy}/` });
        const session = await page.createCDPSession();
        const { appId } = await session.send('Page.getAppId');
        const manifest = await page.evaluate(async () => {
          const link = document.querySelector('link[rel=manifest]');
          return { href: link.href, json: await (await fetch(link.href)).json() };
        });
        found[copy] = { appId, scope: new URL(manifest.json.scope, manifest.href).href };
        await page.close();
      }
      assert.equal(found.un.appId, `${host.url}un/`);
      assert.equal(found.deux.appId, `${host.url}deux/`);
      assert.equal(found.un.scope, `${host.url}un/`);
      assert.equal(found.deux.scope, `${host.url}deux/`);
    } finally {
      await host.close();
      fs.rmSync(parent, { recursive: true, force: true });
    }
  });
});

describe('a tap beside the boxes', () => {
  test('on a touch screen, a tap on the picture or a label takes the focus from the box', async () => {
    const page = await freshPage(kPhone);
    for (const target of ['#Image1', '#Label2', '.axes']) {
      await page.tap('#ed_yb');
      assert.equal(await focused(page), 'ed_yb');
      const r = await rect(page, target);
      await page.touchscreen.tap(r.left + r.width / 2, r.top + r.height / 2);
      assert.equal(await page.evaluate(() => document.activeElement === document.body), true, target);
    }
    // A tap on a box or on the button still takes the focus there.
    await page.tap('#ed_zs');
    assert.equal(await focused(page), 'ed_zs');
    await page.tap('#Calcul');
    assert.equal(await focused(page), 'Calcul');
    await page.close();
  });

  test('with a mouse, a click on the picture leaves the focus in the box', async () => {
    const page = await freshPage(kDesktop);
    await page.focus('#ed_yb');
    const r = await rect(page, '#Image1');
    await page.mouse.click(r.left + 10, r.top + r.height - 10);
    assert.equal(await focused(page), 'ed_yb');
    await page.close();
  });
});

describe('the result read out', () => {
  test('each press says its result once, in a polite live region, the same angle again too; an error says none', async () => {
    const page = await freshPage(kDesktop);
    await page.evaluate(() => {
      window.diedreSaid = [];
      window.diedrePress = 0;
      document.getElementById('Calcul').addEventListener('click', () => { window.diedrePress += 1; }, true);
      const region = document.getElementById('Annonce');
      // Every state the region goes through, emptied ones too.
      new MutationObserver(() => {
        window.diedreSaid.push([window.diedrePress, region.textContent]);
      }).observe(region, { childList: true, characterData: true, subtree: true });
    });
    const said = `Angle dièdre : ${kStartupAngle}`;
    const spoken = () => page.evaluate(() => window.diedreSaid.filter(([, text]) => text !== ''));
    for (let press = 1; press <= 3; ++press) {
      await page.click('#Calcul');
      await page.waitForFunction((n) => window.diedreSaid.filter(([, text]) => text !== '').length >= n, {}, press);
    }
    // An error: nothing more said, and what was said is gone.
    await page.$eval('#ed_xa', (e) => { e.value = 'abc'; });
    await page.click('#Calcul');
    assert.equal(await page.$eval('#Erreur', (d) => d.open), true);
    assert.equal(await page.$eval('#Annonce', (e) => e.textContent), '');
    await page.keyboard.press('Escape');
    // A last press, so that anything said late about the earlier ones shows.
    await page.$eval('#ed_xa', (e) => { e.value = '20'; });
    await page.click('#Calcul');
    await page.waitForFunction(() => window.diedreSaid.some(([n, text]) => n === 5 && text !== ''));
    assert.deepEqual((await spoken()).filter(([n]) => n < 5), [[1, said], [2, said], [3, said]]);
    // Emptied before each result after the first, so that the same text
    // again is a change a screen reader hears.
    assert.deepEqual(await page.evaluate(() => window.diedreSaid.filter(([n]) => n >= 2 && n <= 3)),
      [[2, ''], [2, said], [3, ''], [3, said]]);
    // A status for the accessibility tree, polite, read whole.
    const session = await page.createCDPSession();
    const { nodes } = await session.send('Accessibility.getFullAXTree');
    const status = nodes.filter((n) => !n.ignored && n.role && n.role.value === 'status');
    assert.equal(status.length, 1);
    const property = (name) => (status[0].properties || []).find((p) => p.name === name);
    assert.equal(property('live').value.value, 'polite');
    assert.equal(property('atomic').value.value, true);
    await page.close();
  });
});

describe('the error box\'s OK', () => {
  test('drawn as the focused default button whether a click or a key opened the box', async () => {
    const page = await freshPage(kDesktop);
    const look = (selector) => page.$eval(selector, (e) => {
      const s = getComputedStyle(e);
      return [s.borderTopWidth, s.borderTopColor, s.outlineStyle, s.outlineWidth, s.outlineOffset];
    });
    await page.focus('#Calcul');
    const calcul = await look('#Calcul');
    await page.$eval('#ed_xa', (e) => { e.value = ''; });
    const opens = [
      ['a click', () => page.click('#Calcul')],
      ['Enter', async () => { await page.focus('#Calcul'); await page.keyboard.press('Enter'); }],
      ['Space', async () => { await page.focus('#Calcul'); await page.keyboard.press('Space'); }],
    ];
    for (const [name, open] of opens) {
      await open();
      assert.equal(await page.$eval('#Erreur', (d) => d.open), true, name);
      assert.equal(await focused(page), 'Erreur_OK', name);
      const ok = await look('#Erreur_OK');
      assert.notEqual(ok[2], 'none', `${name}: no focus mark`);
      assert.deepEqual(ok, calcul, name);
      await page.keyboard.press('Escape');
    }
    await page.close();
  });
});

describe('opened from a file', () => {
  test('Calcul says in French that the page must be served, and how', async () => {
    const page = await freshPage(kDesktop, { open: false });
    await page.goto(`file://${path.resolve(site, 'index.html')}`, { waitUntil: 'load' });
    await page.waitForFunction(() => document.documentElement.dataset.core !== undefined);
    assert.equal(await page.evaluate(() => document.documentElement.dataset.core), 'failed');
    await page.click('#Calcul');
    await page.waitForFunction(() => document.getElementById('Erreur').open);
    const text = await page.$eval('#Erreur_texte', (e) => e.textContent);
    assert.match(text, /servie par un serveur web/);
    assert.match(text, /scripts\/web\.sh/);
    assert.doesNotMatch(text, /Erreur interne/);
    await page.close();
  });
});

describe('memory running out', () => {
  // The module's buffer for the texts, replaced: none at all, a size that
  // cannot be held, and a real allocation beyond what the memory can grow to.
  const cases = [
    ['no buffer (null)', 'null'],
    ['a size past the address space', 'past'],
    ['more than the memory can grow to', 'beyond'],
  ];
  for (const [name, replacement] of cases) {
    test(`${name}: the window's message, nothing written at address 0, the next press computes`, async () => {
      const page = await freshPage(kDesktop, {
        beforeLoad: (p) => p.evaluateOnNewDocument((kind) => {
          // The core's instance, as the browser makes it, with its exports
          // seen through a copy whose diedre_input fails while asked to. The
          // export's name is the one the core's loader gives it.
          const exportName = async () => {
            const loader = performance.getEntriesByType('resource').map((e) => e.name)
              .find((name) => /\/diedre-web\.[0-9a-f]{16}\.js$/.test(name));
            const text = await (await fetch(loader)).text();
            return /Module\["_diedre_input"\]=[^;]*?Module\["asm"\]\["([^"]+)"\]/.exec(text)[1];
          };
          const wrap = async (made) => {
            const instance = made instanceof WebAssembly.Instance ? made : made.instance;
            const name = await exportName();
            const real = instance.exports[name];
            const failing = { null: () => 0, past: () => real(0xFFFFFFF0), beyond: () => real(0x7FFFFF00) }[kind];
            window.diedreMemory = Object.values(instance.exports).find((e) => e instanceof WebAssembly.Memory);
            window.diedreFail = true;
            const seen = { exports: { ...instance.exports, [name]: (n) => (window.diedreFail ? failing(n) : real(n)) } };
            return made instanceof WebAssembly.Instance ? seen : { instance: seen, module: made.module };
          };
          for (const name of ['instantiate', 'instantiateStreaming']) {
            const original = WebAssembly[name];
            WebAssembly[name] = function (...args) { return original.apply(this, args).then(wrap); };
          }
        }, replacement),
      });
      await page.click('#Calcul');
      await page.waitForFunction(() => document.getElementById('Erreur').open);
      assert.equal(await page.$eval('#Erreur_texte', (e) => e.textContent), kOutOfMemory);
      assert.equal(await page.$eval('#ed_Angl', (e) => e.value), '');
      const low = await page.evaluate(() => Array.from(new Uint8Array(window.diedreMemory.buffer, 0, 256)).some((b) => b !== 0));
      assert.equal(low, false, 'bytes written at address 0');
      await page.keyboard.press('Escape');
      await page.evaluate(() => { window.diedreFail = false; });
      await page.click('#Calcul');
      assert.equal(await page.$eval('#ed_Angl', (e) => e.value), kStartupAngle);
      assert.deepEqual(page.diedreErrors, []);
      await page.close();
    });
  }
});

describe('the window\'s look in the small things', () => {
  test('the result box shows "126.78883" whole and cuts no glyph at its edge', async () => {
    // Its edge falls where the ninth glyph ends and the tenth begins, within
    // half a pixel, less than the side bearings of the digits: no glyph is
    // cut through.
    const page = await freshPage(kDesktop);
    await page.click('#Calcul');
    const cut = await page.$eval('#ed_Angl', (box) => {
      const s = getComputedStyle(box);
      const context = document.createElement('canvas').getContext('2d');
      context.font = s.font;
      const shown = parseFloat(s.width) - parseFloat(s.borderLeftWidth) - parseFloat(s.borderRightWidth)
        - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight);
      return { shown, nine: context.measureText(box.value.slice(0, 9)).width, text: box.value.slice(0, 9) };
    });
    assert.equal(cut.text, '126.78883');
    assert.ok(Math.abs(cut.shown - cut.nine) <= 0.5, JSON.stringify(cut));
    await page.close();
  });

  // The site holds the picture at twice its size (--web-picture-2x), each
  // picture under its name with its digest.
  test('a sharp picture where a pixel is two device pixels, the picture itself elsewhere', async () => {
      for (const [viewport, file, width] of [[kPhone, /^\/diedre@2x[.][0-9a-f]{16}[.]png$/, 800],
        [kDesktop, /^\/diedre[.][0-9a-f]{16}[.]png$/, 400]]) {
        const page = await freshPage(viewport);
        await page.waitForFunction(() => document.getElementById('Image1').complete);
        const shown = await page.$eval('#Image1', (e) => ({ src: e.currentSrc, width: e.naturalWidth * devicePixelRatio }));
        assert.match(new URL(shown.src).pathname, file);
        // Its own pixels, whatever the density: 400 of the page's.
        assert.equal(await page.$eval('#Image1', (e) => e.naturalWidth), 400);
        assert.equal(shown.width, width);
        await page.close();
      }
    });

  // The worker keeps the sharp picture once a page under its control has
  // fetched it; with the host gone before that, it answers with the picture
  // itself, which the page draws at the same size, less sharp (its pixels,
  // taken as the sharp picture's, count for half: 200 of the page's). The
  // host is stopped to cut the network: the browser's offline mode does not
  // reach the worker's own fetches.
  for (const [name, keptFirst, pixels] of [['the picture itself before the sharp one is kept', false, 200],
    ['the sharp one once kept', true, 400]]) {
    test(`with the host gone, where a pixel is two device pixels, the picture shows: ${name}`, async () => {
      const host = await serve(site);
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(kPhone);
      try {
        await openPage(page, host.url);
        await page.evaluate(() => navigator.serviceWorker.ready);
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
        if (keptFirst) await page.reload({ waitUntil: 'load' });
        await host.close();
        await page.reload({ waitUntil: 'load' });
        await page.waitForFunction(() => document.getElementById('Image1').complete);
        const shown = await page.$eval('#Image1', (e) => ({ pixels: e.naturalWidth, drawn: e.getBoundingClientRect().width > 300 }));
        assert.deepEqual(shown, { pixels, drawn: true });
      } finally {
        await context.close();
        await host.close();
      }
    });
  }

  // The window's face on Linux, Nimbus Sans, is the face of the Qt window's
  // screenshot; with another the texts are drawn otherwise.
  const face = spawnSync('fc-match', ['-f', '%{family}', 'Arial'], { encoding: 'utf8' }).stdout || '';
  test('the texts where the Qt window draws them, pixel for pixel (docs/diedre.png)',
    { skip: !face.includes('Nimbus Sans') && `Arial is ${face || 'unknown'} here, not Nimbus Sans` }, async () => {
      const page = await freshPage(kDesktop);
      await page.click('#Calcul');
      await page.focus('#ed_xc');
      const shot = await page.screenshot({ clip: { x: 0, y: 0, width: 655, height: 487 }, encoding: 'base64' });
      const qt = fs.readFileSync(path.join(root, 'docs', 'diedre.png')).toString('base64');
      // Inside each label and box, away from the edges: the rows and columns
      // that hold ink (dark pixels), in both pictures.
      const regions = { a: [293, 47, 305, 67], b: [333, 116, 345, 136], c: [490, 126, 501, 146], S: [146, 303, 160, 323],
        'Angle diedre': [362, 224, 444, 244], ed_xa: [315, 30, 366, 54], ed_yc: [502, 128, 553, 152], ed_Angl: [450, 224, 526, 252] };
      const blank = await browser.newPage();
      const ink = await blank.evaluate(async (pictures, boxes) => {
        const read = async (data) => {
          const image = new Image();
          image.src = `data:image/png;base64,${data}`;
          await image.decode();
          const canvas = document.createElement('canvas');
          canvas.width = 655;
          canvas.height = 487;
          const context = canvas.getContext('2d');
          context.drawImage(image, 0, 0);
          return context.getImageData(0, 0, 655, 487).data;
        };
        const out = {};
        for (const [name, data] of Object.entries(pictures)) {
          const pixels = await read(data);
          out[name] = {};
          for (const [box, [x0, y0, x1, y1]] of Object.entries(boxes)) {
            const xs = [];
            const ys = [];
            for (let y = y0 + 3; y < y1 - 3; ++y) {
              for (let x = x0 + 3; x < x1 - 3; ++x) {
                const i = 4 * (y * 655 + x);
                if (pixels[i] + pixels[i + 1] + pixels[i + 2] < 250) { xs.push(x); ys.push(y); }
              }
            }
            out[name][box] = [Math.min(...xs), Math.max(...xs), Math.min(...ys), Math.max(...ys)];
          }
        }
        return out;
      }, { qt, page: shot }, regions);
      await blank.close();
      assert.deepEqual(ink.page, ink.qt);
      await page.close();
    });

  test('a label whose text fits its designed width in whole pixels keeps it ("S", 9 pixels)', async () => {
    const page = await freshPage(kDesktop);
    const s = await page.$eval('#Label4', (e) => {
      const range = document.createRange();
      range.selectNodeContents(e);
      return { width: e.getBoundingClientRect().width, text: range.getBoundingClientRect().width };
    });
    if (s.text < 9.5) assert.equal(s.width, 9, JSON.stringify(s));
    else assert.ok(s.width >= 9, JSON.stringify(s));
    await page.close();
  });

  test('a heading for screen readers only, and a description', async () => {
    const page = await freshPage(kDesktop);
    const facts = await page.evaluate(() => {
      const h1 = Array.from(document.querySelectorAll('h1'));
      const r = h1.length ? h1[0].getBoundingClientRect() : null;
      return {
        h1: h1.map((h) => h.textContent), title: document.title, size: r && [r.width, r.height],
        description: (document.querySelector('meta[name=description]') || {}).content,
      };
    });
    assert.deepEqual(facts.h1, [facts.title]);
    assert.ok(facts.size[0] <= 1 && facts.size[1] <= 1, JSON.stringify(facts.size));
    assert.match(facts.description || '', /angle dièdre/);
    const session = await page.createCDPSession();
    const { nodes } = await session.send('Accessibility.getFullAXTree');
    assert.ok(nodes.some((n) => !n.ignored && n.role && n.role.value === 'heading' && n.name && n.name.value === facts.title));
    await page.close();
  });

  test('on a phone the points\' rows are headed x, y, z above their columns, for the eyes only', async () => {
    const page = await freshPage(kPhone);
    const heads = await page.$$eval('.axes .axis', (list) => list.map((e) => {
      const r = e.getBoundingClientRect();
      return { text: e.textContent, middle: (r.left + r.right) / 2, bottom: r.bottom, hidden: e.closest('[aria-hidden=true]') !== null };
    }));
    assert.deepEqual(heads.map((h) => h.text), ['x', 'y', 'z']);
    for (const [i, id] of ['ed_xa', 'ed_ya', 'ed_za'].entries()) {
      const box = await rect(page, `#${id}`);
      assert.ok(Math.abs((box.left + box.right) / 2 - heads[i].middle) < 1, id);
      assert.ok(heads[i].bottom <= box.top, id);
      assert.equal(heads[i].hidden, true);
    }
    await page.close();
    const desktop = await freshPage(kDesktop);
    assert.equal(await desktop.$eval('.axes', (e) => getComputedStyle(e).display), 'none');
    await desktop.close();
  });
});

describe('the core\'s rules, asked of the core', () => {
  // The decimal separator of the browser's language, replaced: the core's
  // rule takes one the batch can use and refuses the rest, as the desktop's
  // settings have it.
  const settings = [
    ['a comma is taken', ',', '126,788833558909'],
    ['a semicolon, the batch\'s field separator, is refused: the point', ';', kStartupAngle],
    ['a digit is refused: the point', '7', kStartupAngle],
    ['the exponent\'s letter is refused: the point', 'e', kStartupAngle],
    ['a character outside ASCII: the point', '\u066B', kStartupAngle],
    ['two characters: the point', ',,', kStartupAngle],
  ];
  for (const [name, decimal, shown] of settings) {
    test(`the browser's separator: ${name}`, async () => {
      const page = await freshPage(kDesktop, {
        beforeLoad: (p) => p.evaluateOnNewDocument((d) => {
          const real = Intl.NumberFormat.prototype.formatToParts;
          Intl.NumberFormat.prototype.formatToParts = function formatToParts(...args) {
            return real.apply(this, args).map((part) => (part.type === 'decimal' ? { type: 'decimal', value: d } : part));
          };
        }, decimal),
      });
      await page.click('#Calcul');
      assert.equal(await page.$eval('#ed_Angl', (e) => e.value), shown);
      assert.equal(await page.$eval('#Erreur', (d) => d.open), false);
      assert.deepEqual(page.diedreErrors, []);
      await page.close();
    });
  }

  // A failure that leaves no answer shows the core's own message; a core
  // that never loads, the page's.
  const kUnexpected = 'Erreur interne : le calcul n\'a pas pu aboutir.';
  const kNoCore = 'Le calcul de la page n\'a pas pu être chargé. Vérifiez la connexion, puis rechargez la page.';
  const failures = [
    ['a run that fails with no answer', 'empty', kUnexpected],
    ['a call into the core that throws', 'throws', kUnexpected],
    ['a core that cannot be loaded', 'unloaded', kNoCore],
  ];
  for (const [name, kind, message] of failures) {
    test(`${name}: "${message}"`, async () => {
      const page = await freshPage(kDesktop, {
        beforeLoad: (p) => p.evaluateOnNewDocument((k) => {
          // The core's instance, as the browser makes it, seen through a copy
          // of its exports with the failure in place; a core that cannot be
          // loaded, as a browser refusing its WebAssembly. The exports' names
          // are those the core's loader gives them.
          const exportNames = async (wanted) => {
            const loader = performance.getEntriesByType('resource').map((e) => e.name)
              .find((name) => /\/diedre-web\.[0-9a-f]{16}\.js$/.test(name));
            const text = await (await fetch(loader)).text();
            return Object.fromEntries(wanted.map((w) => [w,
              new RegExp(`Module\\["${w}"\\]=[^;]*?Module\\["asm"\\]\\["([^"]+)"\\]`).exec(text)[1]]));
          };
          const wrap = async (made) => {
            const instance = made instanceof WebAssembly.Instance ? made : made.instance;
            const names = await exportNames(['_diedre_run', '_diedre_answer_size', '_diedre_input']);
            const replaced = k === 'empty'
              ? { [names._diedre_run]: () => 1, [names._diedre_answer_size]: () => 0 }
              : { [names._diedre_input]: () => { throw new Error('a fault in the core'); } };
            const seen = { exports: { ...instance.exports, ...replaced } };
            return made instanceof WebAssembly.Instance ? seen : { instance: seen, module: made.module };
          };
          for (const name of ['instantiate', 'instantiateStreaming']) {
            const original = WebAssembly[name];
            WebAssembly[name] = function (...args) {
              if (k === 'unloaded') return Promise.reject(new Error('the core did not load'));
              return original.apply(this, args).then(wrap);
            };
          }
        }, kind),
        open: false,
      });
      await page.goto(server.url, { waitUntil: 'load' });
      await page.waitForFunction(() => document.documentElement.dataset.core !== undefined);
      await page.click('#Calcul');
      await page.waitForFunction(() => document.getElementById('Erreur').open);
      assert.equal(await page.$eval('#Erreur_texte', (e) => e.textContent), message);
      assert.equal(await page.$eval('#ed_Angl', (e) => e.value), '');
      await page.close();
    });
  }
});
