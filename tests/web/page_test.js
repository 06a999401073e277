// The page in one of the three browser engines (chromium, firefox, webkit:
// see harness.js): the form as the description gives it, the window's
// behaviours, the digits of the core, the error message, the separator of
// the browser's language, the narrow layout, the page offline, the
// accessible names, axe's rules in each layout, no layout shift while the
// picture arrives, and the page's safety. A step that an engine's driver
// cannot take is skipped with its reason, and what can be tested instead is.
//
//   node tests/web/page_test.js SITE-FOLDER [ENGINE]
//
// With DIEDRE_WEB_SCREENSHOTS=FOLDER, a screenshot of each layout is kept
// there (docs/ holds chromium's of the repository; the other engines' names
// end in -firefox, -webkit).
'use strict';

const assert = require('assert/strict');
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { describe, test, before, after } = require('node:test');
const { kEngines, serve, launch, openPage } = require('./harness');

const site = process.argv[2];
const engine = process.argv[3] || 'chromium';
if (!site || !kEngines.includes(engine)) {
  console.error(`usage: page_test.js SITE-FOLDER [${kEngines.join(' | ')}]`);
  process.exit(2);
}
const chromium = engine === 'chromium';
const shotName = (name) => path.join(screenshots, chromium ? `${name}.png` : `${name}-${engine}.png`);
const root = path.join(__dirname, '..', '..');
const screenshots = process.env.DIEDRE_WEB_SCREENSHOTS;

// The form as the one reader gives it.
function readForm() {
  const run = spawnSync('python3', ['-c', 'import sys; sys.path.insert(0, sys.argv[1]); import form_reader as r; '
    + 'sys.stdout.write(r.json_model(r.read_form(sys.argv[2])))', path.join(root, 'form'), path.join(root, 'form', 'diedre.ui')],
  { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  return JSON.parse(run.stdout);
}
const form = readForm();
const control = (name) => form.controls.find((c) => c.name === name);
const edits = form.controls.filter((c) => c.kind === 'edit');
const kStartupAngle = '126.788833558909';
const kCoordinates = ['ed_xa', 'ed_ya', 'ed_za', 'ed_xb', 'ed_yb', 'ed_zb',
                      'ed_xc', 'ed_yc', 'ed_zc', 'ed_xs', 'ed_ys', 'ed_zs'];

// States in which the page is known to fail today, each with the fault it
// waits for: a test's name, the engines, the fault, and for axe's tests the
// rule that fails (the state's other rules still hold). A marked test runs
// and reports its failure as TODO; a marked rule is left out of that state's
// check, and said so. Once the state passes, its test fails, so that the
// mark is taken away with the fault.
const kAll = ['chromium', 'firefox', 'webkit'];
const kTouch = ['chromium', 'firefox'];  // WebKitGTK emulates no touch
const kKnownFailing = [];
const marks = (name) => kKnownFailing.filter((m) => m.test === name && m.engines.includes(engine));
function knownFailing(name) {
  const mark = marks(name).find((m) => !m.rule);
  return mark && mark.fault;
}
// A test that may be known to fail (see kKnownFailing).
function check(name, options, fn) {
  const fault = knownFailing(name);
  if (!fault || options.skip) return test(name, options, fn);
  return test(name, options, async (t) => {
    let failure = null;
    try {
      await fn(t);
    } catch (e) {
      failure = e;
    }
    if (!failure) throw new Error(`passes now: take its mark away from kKnownFailing (${fault})`);
    t.todo(`known to fail until ${fault}`);
    throw failure;
  });
}

let server;
let browser;

before(async () => {
  server = await serve(site);
  browser = await launch(engine);
  console.log(`# ${engine}: ${await browser.version()}`);
});
after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
});

// A fresh page with the start-up state, its script's errors collected.
// Another browser of the engine, with `options`, for `fn`.
async function withOtherBrowser(options, fn) {
  const other = await launch(engine, options);
  try {
    await fn(other);
  } finally {
    await other.close();
  }
}

// page.size is the viewport's size as the engine gave it (WebKitGTK's window
// has a least width).
async function freshPage(options = {}, into = browser) {
  const page = await into.newPage();
  if (options.viewport) {
    const { width, height } = options.viewport;
    page.size = (await page.setViewport(options.viewport)) || { width, height };
  }
  await openPage(page, server.url);
  page.size = page.size || await page.evaluate(() => ({ width: innerWidth, height: innerHeight }));
  return page;
}
// The page's script errors, where the driver reports them: classic
// WebDriver does not.
function noErrors(t, page) {
  if (page.errors === null) t.diagnostic(`${engine}'s driver reports no script errors of the page: not checked`);
  else assert.deepEqual(page.errors, []);
}
const rect = (page, selector) => page.$eval(selector, (e) => {
  const r = e.getBoundingClientRect();
  return { x: r.x, y: r.y, width: r.width, height: r.height };
});
const focused = (page) => page.evaluate(() => document.activeElement && document.activeElement.id);
const selection = (page, id) => page.$eval(`#${id}`, (e) => [e.selectionStart, e.selectionEnd]);
const value = (page, id) => page.$eval(`#${id}`, (e) => e.value);
const values = (page) => page.evaluate(() => Array.from(document.querySelectorAll('.edit'), (e) => [e.id, e.value]));
const dialogOpen = (page) => page.$eval('#Erreur', (d) => d.open);
async function setBox(page, id, text) {
  await page.$eval(`#${id}`, (e, t) => { e.value = t; }, text);
}
async function withShift(page, key) {
  await page.keyboard.down('Shift');
  await page.keyboard.press(key);
  await page.keyboard.up('Shift');
}

describe('the form as designed, on a wide screen', () => {
  test('every control at its designed rectangle, with its text and id', async (t) => {
    const page = await freshPage();
    const placed = await page.evaluate(() => {
      const origin = document.querySelector('.form').getBoundingClientRect();
      return Array.from(document.querySelectorAll('.form [id]'), (e) => {
        const r = e.getBoundingClientRect();
        return { id: e.id, left: r.left - origin.left, top: r.top - origin.top, width: r.width, height: r.height,
                 text: e.tagName === 'INPUT' ? e.value : e.textContent };
      });
    });
    assert.deepEqual(placed.map((p) => p.id).sort(), form.controls.map((c) => c.name).sort());
    for (const c of form.controls) {
      const p = placed.find((q) => q.id === c.name);
      assert.deepEqual([p.left, p.top, p.height], [c.left, c.top, c.height], c.name);
      // A label widens to its text where the face is wider than designed.
      if (c.kind === 'label') assert.ok(p.width >= c.width && p.width <= c.width + 12, `${c.name} ${p.width}`);
      else assert.equal(p.width, c.width, c.name);
      if (c.kind !== 'image') assert.equal(p.text, c.text, c.name);
    }
    const page2 = await page.evaluate(() => [document.title, document.documentElement.lang]);
    assert.deepEqual(page2, [form.caption, 'fr']);
    const yellow = await page.$eval('#Label5', (e) => getComputedStyle(e).backgroundColor);
    assert.equal(yellow, `rgb(${control('Label5').colour.join(', ')})`);
    if (screenshots) {
      // As the window's screenshot: after a press of Calcul; then the error.
      const clip = { x: 0, y: 0, width: form.width, height: form.height };
      await page.click('#Calcul');
      await page.screenshot({ path: shotName('diedre-web'), clip });
      await setBox(page, 'ed_ya', 'abc');
      await page.click('#Calcul');
      await page.screenshot({ path: shotName('diedre-web-error') });
      await page.keyboard.press('Escape');
    }
    noErrors(t, page);
    await page.close();
  });
});

describe('focus and the keyboard', () => {
  let page;
  before(async () => { page = await freshPage(); });
  after(async () => { await page.close(); });

  test('at start the focus is in ed_xa with its text selected', async () => {
    assert.equal(await focused(page), 'ed_xa');
    assert.deepEqual(await selection(page, 'ed_xa'), [0, 2]);
    assert.equal(await value(page, 'ed_xa'), '20');
  });

  test('Tab goes round the designed order and wraps, each box reached with its text selected', async () => {
    await page.focus('#ed_xa');
    const order = [...form.tab_order.slice(1), form.tab_order[0]];
    for (const name of order) {
      await page.keyboard.press('Tab');
      assert.equal(await focused(page), name);
      if (control(name).kind === 'edit') {
        const length = (await value(page, name)).length;
        assert.deepEqual(await selection(page, name), [0, length], name);
      }
    }
    for (const name of [...form.tab_order].reverse()) {
      await withShift(page, 'Tab');
      assert.equal(await focused(page), name);
    }
  });

  test('a click places the caret and selects nothing', async () => {
    const r = await rect(page, '#ed_za');
    await page.mouse.click(r.x + r.width - 4, r.y + r.height / 2);
    assert.equal(await focused(page), 'ed_za');
    const [start, end] = await selection(page, 'ed_za');
    assert.equal(start, end);
    assert.equal(start, 3);  // after "100"
  });

  test('a click on the picture, a label or the form leaves the focus and the selection where they are', async () => {
    await page.focus('#ed_yc');
    await page.$eval('#ed_yc', (e) => e.setSelectionRange(1, 2));
    for (const target of ['#Image1', '#Label5', '.form']) {
      const r = await rect(page, target);
      await page.mouse.click(r.x + 3, r.y + r.height - 3);
      assert.equal(await focused(page), 'ed_yc', target);
      assert.deepEqual(await selection(page, 'ed_yc'), [1, 2], target);
    }
  });

  test('Up and Down in a box move the caret as Left and Right, and extend with Shift', async () => {
    await setBox(page, 'ed_ya', '12345');
    await page.focus('#ed_ya');
    await page.$eval('#ed_ya', (e) => e.setSelectionRange(2, 2));
    await page.keyboard.press('ArrowDown');
    assert.deepEqual(await selection(page, 'ed_ya'), [3, 3]);
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    assert.deepEqual(await selection(page, 'ed_ya'), [1, 1]);
    await withShift(page, 'ArrowDown');
    await withShift(page, 'ArrowDown');
    assert.deepEqual(await selection(page, 'ed_ya'), [1, 3]);
    await page.keyboard.press('ArrowUp');  // a selection collapses to its start
    assert.deepEqual(await selection(page, 'ed_ya'), [1, 1]);
    assert.equal(await focused(page), 'ed_ya');
    await setBox(page, 'ed_ya', '50');
  });

  test('the arrows on the button move the focus to the next or previous control, wrapping', async () => {
    for (const [key, to] of [['ArrowRight', 'ed_xa'], ['ArrowDown', 'ed_xa'], ['ArrowLeft', 'ed_Angl'], ['ArrowUp', 'ed_Angl']]) {
      await page.focus('#Calcul');
      await page.keyboard.press(key);
      assert.equal(await focused(page), to, key);
      const length = (await value(page, to)).length;
      assert.deepEqual(await selection(page, to), [0, length], key);
    }
  });

  test('the button is drawn as the default button while it has the focus', async () => {
    // The default button's frame: a border one pixel wider, whatever gave
    // the focus (the browser's own focus ring aside).
    const look = () => page.$eval('#Calcul', (e) => parseFloat(getComputedStyle(e).borderTopWidth));
    await page.focus('#ed_xa');
    const plain = await look();
    await page.click('#Calcul');
    assert.equal(await look(), plain + 1);
    await page.focus('#ed_xa');
    await page.focus('#Calcul');
    assert.equal(await look(), plain + 1);
    await page.focus('#ed_xa');
    assert.equal(await look(), plain);
  });
});

describe('Calcul', () => {
  // Each way of pressing it, from the start-up points.
  const presses = [
    ['a click', async (page) => page.click('#Calcul'), true],
    // Chromium keeps a tapped button pressed (:active) for some 160 ms, and
    // a Space pressed meanwhile then clicks nothing: the tap is done once
    // the button is up again.
    ['a tap', async (page) => {
      await page.tap('#Calcul');
      await page.waitForFunction(() => !document.querySelector('#Calcul:active'));
    }, true],
    ['Space', async (page) => { await page.focus('#Calcul'); await page.keyboard.press('Space'); }, true],
    ['Enter on the button', async (page) => { await page.focus('#Calcul'); await page.keyboard.press('Enter'); }, true],
    ['Shift+Enter on the button', async (page) => { await page.focus('#Calcul'); await withShift(page, 'Enter'); }, false],
    ['Ctrl+Enter on the button', async (page) => {
      await page.focus('#Calcul');
      await page.keyboard.down('Control'); await page.keyboard.press('Enter'); await page.keyboard.up('Control');
    }, false],
    ['Escape on the button', async (page) => { await page.focus('#Calcul'); await page.keyboard.press('Escape'); }, false],
    ['Enter in a box', async (page) => { await page.focus('#ed_xa'); await page.keyboard.press('Enter'); }, false],
    ['Escape in a box', async (page) => { await page.focus('#ed_zs'); await page.keyboard.press('Escape'); }, false],
  ];
  let page;
  before(async () => { page = await freshPage({ viewport: { width: 1024, height: 768, hasTouch: true } }); });
  after(async () => { await page.close(); });

  for (const [name, press, runs] of presses) {
    test(`${name} ${runs ? 'runs' : 'does not run'} the command`, async () => {
      await setBox(page, 'ed_Angl', '');
      const before = await values(page);
      await press(page);
      assert.equal(await value(page, 'ed_Angl'), runs ? kStartupAngle : '');
      const after = await values(page);
      assert.deepEqual(after.filter(([id]) => id !== 'ed_Angl'), before.filter(([id]) => id !== 'ed_Angl'));
      assert.equal(await dialogOpen(page), false);
    });
  }

  test('the result is shown from its start', async () => {
    await setBox(page, 'ed_Angl', '');
    await page.click('#Calcul');
    assert.deepEqual(await selection(page, 'ed_Angl'), [0, 0]);
    assert.equal(await page.$eval('#ed_Angl', (e) => e.scrollLeft), 0);
  });

  test('the digits of the core for other points and separators', async () => {
    // A right angle, and a text with an exponent and a minus sign.
    const cases = [
      [['1', '0', '0', '0', '0', '1', '0', '1', '0', '0', '0', '0'], '90'],
      [['2e1', '50', '100', '90', '100', '80', '50', '150', '110', '70', '30', '10'], kStartupAngle],
      [['-20', '-50', '-100', '-90', '-100', '-80', '-50', '-150', '-110', '-70', '-30', '-10'], kStartupAngle],
    ];
    for (const [texts, angle] of cases) {
      for (let i = 0; i < 12; ++i) await setBox(page, kCoordinates[i], texts[i]);
      await page.click('#Calcul');
      assert.equal(await value(page, 'ed_Angl'), angle, texts.join(';'));
    }
  });
});

describe('the error message', () => {
  const kNotANumber = (text) => `'${text}' n'est pas une valeur flottante correcte.`;
  const long = 'x'.repeat(4054);
  const cases = [
    ['an empty box', '', kNotANumber('')],
    ['letters', 'abc', kNotANumber('abc')],
    ['an overflow', '1e4000', 'Débordement flottant.'],
    ['markup, shown as typed', '<img src=x onerror="window.hacked=1">', kNotANumber('<img src=x onerror="window.hacked=1">')],
    ['a text of 4,054 characters', long, kNotANumber(long)],
  ];
  // The ways it closes.
  const closes = [
    ['OK', async (page) => page.click('#Erreur_OK')],
    ['Enter', async (page) => page.keyboard.press('Enter')],
    ['Space', async (page) => page.keyboard.press('Space')],
    ['Escape', async (page) => page.keyboard.press('Escape')],
  ];
  let page;
  before(async () => { page = await freshPage(); });
  after(async () => { await page.close(); });

  for (const [i, [name, text, message]] of cases.entries()) {
    const [closeName, close] = closes[i % closes.length];
    test(`${name}: the message in a modal box, closed with ${closeName}, the page as it was`, async () => {
      await page.reload();
      await page.waitForFunction(() => document.documentElement.dataset.core === 'ready');
      await setBox(page, 'ed_yb', text);
      await setBox(page, 'ed_Angl', 'avant');
      const before = await values(page);
      const images = await page.$$eval('img', (l) => l.length);
      await page.focus('#Calcul');
      await page.keyboard.press('Enter');
      const shown = await page.evaluate(() => {
        const d = document.getElementById('Erreur');
        const t = document.getElementById('Erreur_texte');
        const r = d.getBoundingClientRect();
        return {
          open: d.open, modal: d.matches(':modal'), role: d.getAttribute('role'), text: t.textContent,
          buttons: Array.from(d.querySelectorAll('button'), (b) => b.textContent), icon: d.querySelector('img.icon').src,
          focus: document.activeElement.id,
          inside: r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight,
          cut: t.scrollWidth > t.clientWidth,
          scrolls: t.scrollHeight <= t.clientHeight || getComputedStyle(t).overflowY === 'auto',
        };
      });
      assert.equal(shown.open, true);
      assert.equal(shown.modal, true);
      assert.equal(shown.role, 'alertdialog');
      assert.equal(shown.text, message);
      assert.deepEqual(shown.buttons, ['OK']);
      assert.match(shown.icon, /stop\.[0-9a-f]{16}\.svg$/);
      assert.equal(shown.focus, 'Erreur_OK');
      // Readable whole: inside the screen, no line cut, the rest scrolled to.
      assert.ok(shown.inside && !shown.cut && shown.scrolls, JSON.stringify(shown));
      // Modal: the form takes no click.
      await page.mouse.click(20, 20);
      assert.equal(await dialogOpen(page), true);
      // Once the box has closed (the focus is back on the button) and the
      // last event of the gesture that closed it (a key's key-up, the OK
      // button's click) has been through every handler, one task later: by
      // then a second run that the gesture's events started on the button
      // (a click from the key-up, a run a handler put off) has run.
      await page.evaluate(() => {
        window.closingSettled = false;
        let closed = false;
        let ended = false;
        const settle = () => {
          if (closed && ended) setTimeout(() => { window.closingSettled = true; });
        };
        document.getElementById('Erreur').addEventListener('close', () => { closed = true; settle(); }, { once: true });
        const end = () => { ended = true; settle(); };
        addEventListener('keyup', end, { once: true });
        addEventListener('click', end, { once: true });
      });
      await close(page);
      assert.equal(await dialogOpen(page), false);
      assert.equal(await focused(page), 'Calcul');
      // No second run from the key that closed it.
      await page.waitForFunction(() => window.closingSettled === true, { timeout: 10000 });
      assert.equal(await dialogOpen(page), false);
      assert.deepEqual(await values(page), before);
      assert.equal(await page.$$eval('img', (l) => l.length), images);
      assert.equal(await page.evaluate(() => typeof window.hacked), 'undefined');
    });
  }

  test('the message box is named as the window\'s message box, in the accessibility tree', async () => {
    await setBox(page, 'ed_xa', '');
    await page.click('#Calcul');
    if (chromium) {
      const snapshot = await page.raw.accessibility.snapshot({ interestingOnly: true });
      const found = [];
      const walk = (n) => { if (n.role === 'alertdialog') found.push(n); (n.children || []).forEach(walk); };
      walk(snapshot);
      assert.equal(found.length, 1);
      assert.equal(found[0].name, 'Diedre');
    } else {
      // Firefox's tree through BiDi's accessibility locator, WebKit's by
      // each element's computed role and label.
      assert.equal(await page.accessible('alertdialog', 'Diedre'), 1);
    }
    await page.keyboard.press('Escape');
    await setBox(page, 'ed_xa', '20');
  });
});

describe('the decimal separator of the browser\'s language', () => {
  // The language as each engine takes it at its start: chromium's
  // --accept-lang and the DevTools' locale, Firefox's profile, WebKitGTK's
  // LANG.
  test('a French browser language gives a comma', async () => {
    await withOtherBrowser({ language: 'fr-FR' }, async (french) => {
      const page = await french.newPage();
      await openPage(page, server.url);
      assert.equal(await page.evaluate(() => navigator.language), 'fr-FR');
      await page.click('#Calcul');
      assert.equal(await value(page, 'ed_Angl'), kStartupAngle.replace('.', ','));
      // A point is no decimal separator there.
      await setBox(page, 'ed_xa', '20.0');
      await page.click('#Calcul');
      assert.equal(await page.$eval('#Erreur_texte', (e) => e.textContent), "'20.0' n'est pas une valeur flottante correcte.");
    });
  });

  test('read again when the browser announces another language, fixed otherwise', async (t) => {
    const page = await freshPage();
    // Chromium's language changes while it runs, through the DevTools; the
    // other engines' drivers have no such command: there the page's
    // languages are changed in the page itself, which tests the page's
    // reading of them but not the browser's change.
    let setLanguage;
    if (chromium) {
      const session = await page.raw.createCDPSession();
      const userAgent = await browser.puppeteer.userAgent();
      setLanguage = async (language, locale) => {
        await session.send('Emulation.setUserAgentOverride', { userAgent, acceptLanguage: language });
        if (locale) await session.send('Emulation.setLocaleOverride', { locale });
      };
    } else {
      t.diagnostic(`${engine}'s driver cannot change the browser's language while it runs: navigator.languages is changed in the page`);
      setLanguage = (language) => page.evaluate((l) => {
        Object.defineProperty(Navigator.prototype, 'languages', { configurable: true, get: () => [l] });
        Object.defineProperty(Navigator.prototype, 'language', { configurable: true, get: () => l });
      }, language);
    }
    await page.click('#Calcul');
    assert.equal(await value(page, 'ed_Angl'), kStartupAngle);
    await setLanguage('fr-FR', 'fr-FR');
    assert.equal(await page.evaluate(() => navigator.language), 'fr-FR');
    // Not announced: the separator stays.
    await page.click('#Calcul');
    assert.equal(await value(page, 'ed_Angl'), kStartupAngle);
    // Announced, as the browser does when its language setting changes.
    await page.evaluate(() => window.dispatchEvent(new Event('languagechange')));
    await page.click('#Calcul');
    assert.equal(await value(page, 'ed_Angl'), kStartupAngle.replace('.', ','));
    await setLanguage('de-CH');
    await page.evaluate(() => window.dispatchEvent(new Event('languagechange')));
    await page.click('#Calcul');
    assert.equal(await value(page, 'ed_Angl'), kStartupAngle);
    await page.close();
  });
});

// WebKitGTK's window is never narrower than MiniBrowser's tool bar: there
// the narrow layout is tested at the least width that the window has.
const kWebKitLeastWidth = 447;
describe('on a phone', () => {
  for (const asked of [320, 390]) {
    const skip = engine === 'webkit' && asked < 390
      && `WebKitGTK's window is never narrower than ${kWebKitLeastWidth} pixels: the narrow layout is tested there once`;
    test(`at ${asked} pixels: one column, nothing beyond the width, targets of 44 pixels, every control reachable`, { skip }, async (t) => {
      const page = await freshPage({ viewport: { width: asked, height: 740, isMobile: true, hasTouch: true, deviceScaleFactor: 2 } });
      const { width } = page.size;
      if (width !== asked) t.diagnostic(`${engine}'s window is ${width} pixels wide at least: tested at ${width}`);
      const layout = await page.evaluate(() => ({
        scrollWidth: document.documentElement.scrollWidth,
        boxes: Array.from(document.querySelectorAll('.form [id]'), (e) => {
          const r = e.getBoundingClientRect();
          return { id: e.id, left: r.left, right: r.right, top: r.top, bottom: r.bottom, height: r.height };
        }),
      }));
      assert.ok(layout.scrollWidth <= width, `scroll width ${layout.scrollWidth}`);
      const at = (id) => layout.boxes.find((b) => b.id === id);
      for (const b of layout.boxes) assert.ok(b.left >= 0 && b.right <= width, `${b.id} ${b.left}..${b.right}`);
      for (const name of form.tab_order) assert.ok(at(name).height >= 44, `${name} ${at(name).height}`);
      // The picture first and scaled to the width; then each point's label
      // and boxes on one row, in tab order; then the result and Calcul.
      assert.ok(at('Image1').right - at('Image1').left >= Math.min(400, width - 16) - 1);
      let bottom = at('Image1').bottom;
      for (const [label, names] of [['Label1', ['ed_xa', 'ed_ya', 'ed_za']], ['Label2', ['ed_xb', 'ed_yb', 'ed_zb']],
        ['Label3', ['ed_xc', 'ed_yc', 'ed_zc']], ['Label4', ['ed_xs', 'ed_ys', 'ed_zs']], ['Label5', ['ed_Angl']]]) {
        const row = [label, ...names].map(at);
        assert.ok(row.every((b) => b.top >= bottom), `${label} below what comes before`);
        for (let i = 1; i < row.length; ++i) assert.ok(row[i].left >= row[i - 1].right, `${row[i].id} right of ${row[i - 1].id}`);
        bottom = Math.max(...row.map((b) => b.bottom));
      }
      assert.ok(at('Calcul').top >= bottom);
      // The keyboard as on the desktop.
      assert.equal(await focused(page), 'ed_xa');
      for (const name of [...form.tab_order.slice(1), form.tab_order[0]]) {
        await page.keyboard.press('Tab');
        assert.equal(await focused(page), name);
      }
      // Every control reached and pressed by touch.
      for (const name of form.tab_order) {
        await page.tap(`#${name}`);
        assert.equal(await focused(page), name);
      }
      assert.equal(await value(page, 'ed_Angl'), kStartupAngle);
      if (screenshots) await page.screenshot({ path: shotName(`diedre-web-${asked}`), fullPage: true });
      noErrors(t, page);
      await page.close();
    });
  }
});

describe('offline', () => {
  test('once loaded, the page reloads and computes with the network cut', async () => {
    const page = await freshPage();
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await page.reload();  // now under the worker's control
    assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true);
    const served = server.requests.length;
    // Chromium's network is cut in the browser; in every engine the server
    // answers nothing from now on as well.
    if (chromium) await page.raw.setOfflineMode(true);
    server.cut = true;
    try {
      for (let i = 0; i < 2; ++i) {
        await page.reload();
        await page.waitForFunction(() => document.documentElement.dataset.core !== undefined);
        assert.equal(await page.evaluate(() => document.documentElement.dataset.core), 'ready');
        assert.equal(await focused(page), 'ed_xa');
        await page.click('#Calcul');
        assert.equal(await value(page, 'ed_Angl'), kStartupAngle);
      }
      assert.equal(server.requests.length, served, 'nothing asked of the server');
      // What the browser asks for itself, whatever the page: whether the
      // worker has a new version, and the tab's icon.
      const own = (p) => p === '/sw.js' || p.startsWith('/icons/');
      assert.deepEqual(server.refused.filter((p) => !own(p)), [], 'nothing asked of the server');
    } finally {
      server.cut = false;
      if (chromium) await page.raw.setOfflineMode(false);
    }
    // Every file the worker keeps is one the server has.
    const kept = await page.evaluate(async () => {
      const names = await caches.keys();
      const cache = await caches.open(names.find((n) => n.startsWith('diedre-')));
      return (await cache.keys()).map((r) => new URL(r.url).pathname);
    });
    const plain = kept.map((p) => p.replace(/\.[0-9a-f]{16}(\.[a-z]+)$/, '$1'));  // but for the digest in the name
    for (const file of ['/', '/index.html', '/diedre-web.wasm', '/diedre-web.js', '/diedre.js', '/form.css', '/diedre.png',
      '/manifest.webmanifest', '/stop.svg']) {
      assert.ok(plain.includes(file), file);
    }
    await page.close();
  });

  test('the manifest: French, standalone, the icons at the sizes browsers ask for', async () => {
    const page = await freshPage();
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel=manifest]');
      return (await fetch(link.href)).json();
    });
    assert.equal(manifest.lang, 'fr');
    assert.equal(manifest.name, form.caption);
    assert.equal(manifest.display, 'standalone');
    const sizes = manifest.icons.map((i) => i.sizes);
    for (const size of ['192x192', '512x512']) assert.ok(sizes.includes(size), size);
    for (const icon of manifest.icons) {
      const shown = await page.evaluate(async (src) => {
        const img = new Image();
        img.src = src;
        await img.decode();
        return `${img.naturalWidth}x${img.naturalHeight}`;
      }, icon.src);
      if (icon.sizes !== 'any') assert.equal(shown, icon.sizes, icon.src);
    }
    await page.close();
  });
});

// axe's rules of WCAG 2.2 AA and its best practices, over the start-up page
// and the open message box, in each layout. With a mouse at desktop size the
// form keeps the Qt window's designed pixels, whose boxes overlap by design:
// there the rule of target sizes is left out, and only there.
const kAxeTags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'];
const kAxeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const kLayouts = [
  { name: 'desktop 1024 x 768 with a mouse', viewport: { width: 1024, height: 768 }, touch: false, designed: true },
  { name: 'phone 390 x 844 with touch', viewport: { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 }, touch: true },
  { name: 'phone 844 x 390 with touch', viewport: { width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 3, isLandscape: true }, touch: true },
  { name: 'tablet 1024 x 768 with touch', viewport: { width: 1024, height: 768, hasTouch: true }, touch: true },
];
const kStates = [
  ['the start-up page', async () => {}],
  ['the open message box', async (page) => {
    await setBox(page, 'ed_ya', 'abc');
    await page.click('#Calcul');
    assert.equal(await dialogOpen(page), true);
  }],
];
async function axeViolations(page, designed) {
  await page.addScript(kAxeSource);
  return page.evaluate(async (tags, rules) => {
    const result = await window.axe.run(document, { runOnly: { type: 'tag', values: tags }, rules, resultTypes: ['violations'] });
    return result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  }, kAxeTags, designed ? { 'target-size': { enabled: false } } : {});
}

describe('axe: WCAG 2.2 AA and best practices', () => {
  // Touch is emulated page by page in chromium, by the profile in Firefox;
  // WebKitGTK has none.
  let touchBrowser = null;
  before(async () => {
    if (engine === 'firefox') touchBrowser = await launch(engine, { touch: true });
  });
  after(async () => { if (touchBrowser) await touchBrowser.close(); });

  for (const layout of kLayouts) {
    for (const [state, reach] of kStates) {
      const name = `${state}, ${layout.name}: no violation`;
      const skip = engine === 'webkit' && layout.touch && layout.viewport.width > kWebKitLeastWidth
        && 'WebKitGTK has no touch emulation (the narrow layout is checked at the least window width, with a mouse)';
      check(name, { skip }, async (t) => {
        const into = layout.touch && touchBrowser ? touchBrowser : browser;
        const page = await freshPage({ viewport: layout.viewport }, into);
        if (page.size.width !== layout.viewport.width) {
          t.diagnostic(`${engine}'s window is ${page.size.width} pixels wide at least, with no touch: checked there`);
        }
        const coarse = await page.evaluate(() => matchMedia('(pointer: coarse)').matches);
        if (engine !== 'webkit') assert.equal(coarse, layout.touch, 'the pointer as emulated');
        await reach(page);
        const violations = await axeViolations(page, layout.designed);
        const known = marks(name).filter((m) => m.rule);
        for (const m of known) {
          const found = violations.filter((v) => v.startsWith(`${m.rule} (`));
          assert.ok(found.length > 0, `${m.rule} passes now: take its mark away from kKnownFailing (${m.fault})`);
          t.diagnostic(`TODO known to fail until ${m.fault}: ${found.join('; ')}`);
        }
        assert.deepEqual(violations.filter((v) => !known.some((m) => v.startsWith(`${m.rule} (`))), []);
        await page.close();
      });
    }
  }
});

describe('no layout shift while the picture arrives', () => {
  // The picture is held by the server until the page is ready and its
  // controls placed; then it arrives. A fresh browser: no worker answers
  // from its cache. WebKitWebDriver runs no script while the page's load
  // is on its way: there the loaded page's picture is put back on its way
  // (a new picture element, its file held), with no worker to answer.
  const held = (p) => /^\/diedre[^/]*\.png$/.test(p);
  check('at 390 x 844, the controls stay where they are and the layout shift is 0', {}, async (t) => withOtherBrowser({}, async (fresh) => {
    try {
      const page = await fresh.newPage();
      const size = (await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 }))
        || { width: 390 };
      if (size.width !== 390) t.diagnostic(`${engine}'s window is ${size.width} pixels wide at least: measured there`);
      const frames = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true)))));
      const places = () => page.$$eval('.form [id]', (l) => l.map((e) => {
        const r = e.getBoundingClientRect();
        return [e.id, r.left, r.top, r.width, r.height];
      }));
      const arrived = () => page.waitForFunction(() => {
        const i = document.getElementById('Image1');
        return i.complete && i.naturalWidth > 0;
      });
      let measured = false;
      let before;
      let after;
      if (engine === 'webkit') {
        t.diagnostic('WebKitWebDriver runs no script before the load ends: the loaded page\'s picture is put back on its way');
        server.hold((p) => p === '/sw.js');
        await openPage(page, server.url);
        await arrived();
        await frames();
        after = await places();
        server.hold((p) => p === '/sw.js' || held(p));
        await page.evaluate(() => {
          const picture = document.getElementById('Image1');
          const again = picture.cloneNode();
          again.src = `${picture.src}?again`;
          // Each picture of its srcset asked for again too (the sharp one is
          // the one a screen of three device pixels per pixel takes).
          if (again.srcset) again.srcset = again.srcset.split(',').map((c) => c.trim().replace(/^(\S+)/, '$1?again')).join(', ');
          picture.replaceWith(again);
        });
        await frames();
        before = await places();
        assert.equal(await page.$eval('#Image1', (i) => i.complete), false, 'the picture is on its way again');
      } else {
        server.hold(held);
        await page.goto(server.url, { waitUntil: 'domcontentloaded' });
        await page.waitForFunction(() => document.documentElement.dataset.core === 'ready');
        // Chromium's layout-shift entries, from the page's start.
        measured = await page.evaluate(() => {
          if (!PerformanceObserver.supportedEntryTypes.includes('layout-shift')) return false;
          window.diedreShifts = [];
          window.diedreObserver = new PerformanceObserver((list) => window.diedreShifts.push(...list.getEntries()));
          window.diedreObserver.observe({ type: 'layout-shift', buffered: true });
          return true;
        });
        await frames();
        before = await places();
        assert.equal(await page.$eval('#Image1', (i) => i.complete), false, 'the picture is still on its way');
        server.release();
        await arrived();
        await frames();
        after = await places();
      }
      // Every shift counts: the test gives no input, yet chromium marks the
      // picture's shift as one after an input (the emulated viewport's).
      const shift = measured && await page.evaluate(() => {
        window.diedreShifts.push(...window.diedreObserver.takeRecords());
        return window.diedreShifts.reduce((sum, e) => sum + e.value, 0);
      });
      if (measured) t.diagnostic(`cumulative layout shift ${shift}`);
      else t.diagnostic(`${engine} reports no layout-shift entries: the controls' places are compared alone`);
      assert.deepEqual(after, before);
      if (measured) assert.equal(shift, 0, 'cumulative layout shift');
    } finally {
      server.release();
    }
  }));
});

describe('accessibility and safety', () => {
  // Chromium's whole tree through the DevTools, Firefox's through BiDi's
  // accessibility locator, WebKit's by each element's computed role and
  // label.
  test('the accessible names of the Qt window, through the engine\'s accessibility tree', async () => {
    const page = await freshPage();
    for (const c of edits) assert.equal(await page.accessible('textbox', c.accessible_name), 1, c.accessible_name);
    assert.equal(await page.accessible('button', 'Calcul'), 1);
    assert.equal(await page.accessible('image', control('Image1').accessible_name), 1);
    await page.close();
  });

  test('no inline script, a policy of the page\'s own files, no markup from a text', async () => {
    const page = await freshPage();
    const facts = await page.evaluate(() => ({
      inline: Array.from(document.scripts).filter((s) => !s.src).length,
      policy: document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
      handlers: Array.from(document.querySelectorAll('*')).some((e) => Array.from(e.attributes).some((a) => a.name.startsWith('on'))),
    }));
    assert.equal(facts.inline, 0);
    assert.equal(facts.handlers, false);
    assert.match(facts.policy, /default-src 'none'/);
    assert.match(facts.policy, /script-src 'self' 'wasm-unsafe-eval'(;|$)/);
    assert.match(facts.policy, /require-trusted-types-for 'script'/);
    // The policy holds: a script of another origin, an inline script and
    // markup put in as HTML are all refused.
    // The image's error and the violations' events come in tasks of their
    // own, in no set order: the answer once all of them have come, or what
    // has come by a deadline that only a fault reaches.
    const refused = await page.evaluate(() => new Promise((resolve) => {
      const seen = [];
      let failed = false;
      const answer = () => resolve({ seen, ran: typeof window.ran, inline, html });
      const settled = () => failed && seen.includes('img-src') && seen.includes('require-trusted-types-for');
      document.addEventListener('securitypolicyviolation', (e) => {
        seen.push(e.violatedDirective);
        if (settled()) answer();
      });
      setTimeout(answer, 10000);
      const attempt = (what) => { try { what(); return 'accepted'; } catch (e) { return 'refused'; } };
      const inline = attempt(() => {
        const s = document.createElement('script');
        s.append(document.createTextNode('window.ran = 1'));
        document.body.append(s);
      });
      const html = attempt(() => document.body.insertAdjacentHTML('beforeend', '<b>x</b>'));
      const image = new Image();
      image.onerror = () => {
        failed = true;
        if (settled()) answer();
      };
      image.src = 'http://192.0.2.1/x.png';
    }));
    assert.equal(refused.ran, 'undefined');
    assert.equal(refused.html, 'refused');
    assert.ok(refused.seen.includes('img-src'), refused.seen.join());
    assert.ok(refused.seen.includes('require-trusted-types-for'), refused.seen.join());
    await page.close();
  });
});
