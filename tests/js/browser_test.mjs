// The library's module in chromium (Debian's, headless, through the page's
// harness), served from the npm package's folder as a host would serve it:
// seeded batches of texts and numbers, both separators, against the native
// companion's lines, and the one-case functions and DiedreError there.
//   node browser_test.mjs PACKAGE-FOLDER NATIVE-COMPANION
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { textCases, numberCases, companionLines } from './cases.mjs';

const require = createRequire(import.meta.url);
const { serve, launch, newPage } = require('../web/harness');
const [folder, companion] = process.argv.slice(2);
if (!folder || !companion) {
  console.error('usage: browser_test.mjs PACKAGE-FOLDER NATIVE-COMPANION');
  process.exit(2);
}

let server;
let browser;
let page;
before(async () => {
  server = await serve(folder);
  browser = await launch('chromium');
  page = await newPage(browser);
  // A document of the package's origin, from which the module is imported.
  await page.goto(`${server.url}package.json`);
  await page.evaluate(async () => { window.diedre = await import('/diedre-api.js'); });
});
after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
});

const kRows = 5000;
for (const decimal of ['.', ',']) {
  test(`texts and numbers, '${decimal}': the companion's lines, NaN where a case fails`, async () => {
    const texts = textCases(decimal === '.' ? 41 : 42, kRows, decimal);
    // As the bytes of the doubles: NaN, the infinities and -0 pass as they are.
    const values = Buffer.from(numberCases(decimal === '.' ? 51 : 52, kRows).buffer).toString('base64');
    const got = await page.evaluate((cases, bytes, d) => {
      const numbers = new Float64Array(Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0)).buffer);
      const fromTexts = window.diedre.angleBatch(cases, { decimal: d, texts: true });
      const fromNumbers = window.diedre.angleBatch(numbers, { decimal: d, texts: true });
      const numberTexts = [];
      for (let r = 0; r < numbers.length / 12; ++r) {
        numberTexts.push(Array.from(numbers.subarray(r * 12, r * 12 + 12), (x) => window.diedre.numberText(x, d)));
      }
      const nan = (a) => Array.from(a, Number.isNaN);
      return { texts: fromTexts.texts, textsNaN: nan(fromTexts.angles), numbers: fromNumbers.texts, numbersNaN: nan(fromNumbers.angles), numberTexts };
    }, texts, values, decimal);
    const expected = companionLines(companion, texts, decimal);
    assert.deepEqual(got.texts, expected);
    assert.deepEqual(got.textsNaN, expected.map((l) => !/^[0-9]/.test(l)));
    const expectedNumbers = companionLines(companion, got.numberTexts, decimal);
    assert.deepEqual(got.numbers, expectedNumbers);
    assert.deepEqual(got.numbersNaN, expectedNumbers.map((l) => !/^[0-9]/.test(l)));
  });
}

test('one case and its error in the page', async () => {
  const got = await page.evaluate(() => {
    const d = window.diedre;
    let error = null;
    try {
      d.angle('-50', '22', '-31', '18', '-38', '-4', '-50', '22', '-31', '26', '-44', '-37');
    } catch (e) {
      error = { isError: e instanceof d.DiedreError, kind: e.kind, message: e.message, text: e.text };
    }
    return { text: d.angleText(20, 50, 100, 90, 100, 80, 50, 150, 110, 70, 30, 10, { decimal: ',' }), error };
  });
  assert.deepEqual(got, {
    text: '126,788833558909',
    error: { isError: true, kind: 'invalidOp', message: 'Opération flottante incorrecte', text: 'Opération flottante incorrecte.' },
  });
});
