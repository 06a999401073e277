// The library's JavaScript module, installed from its npm tarball, held
// against the native companion line for line: seeded batches of texts and of
// numbers, both separators, the failures of every kind the command reaches;
// the one-case functions against the batch; the number form against the
// text form; numbers' texts against libstdc++'s std::to_chars; the
// arguments it refuses; and the worked example of docs/javascript.md.
//
//   node module_test.mjs TARBALL NATIVE-COMPANION SCRATCH-FOLDER
// Run by the Node under test (20, and Debian's 18).
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.join(here, '..', '..');
const [tarball, companion, scratch] = process.argv.slice(2);
if (!tarball || !companion || !scratch) {
  console.error('usage: module_test.mjs TARBALL NATIVE-COMPANION SCRATCH-FOLDER');
  process.exit(2);
}
const npm = process.env.DIEDRE_NPM || 'npm';

// The package, installed offline into a scratch project of this Node's own.
const project = path.join(path.resolve(scratch), `node${process.versions.node.split('.')[0]}`);
let diedre;
before(() => {
  fs.rmSync(project, { recursive: true, force: true });
  fs.mkdirSync(project, { recursive: true });
  fs.writeFileSync(path.join(project, 'package.json'), JSON.stringify({ name: 'scratch', private: true, type: 'module' }));
  const installed = spawnSync(npm, ['install', '--offline', '--no-audit', '--no-fund', path.resolve(tarball)],
    { cwd: project, encoding: 'utf8' });
  assert.equal(installed.status, 0, `npm install --offline: ${installed.stderr}`);
});
const load = async () => {
  if (!diedre) {
    // Resolved from the scratch project, as a program there would import it.
    const entry = path.join(project, 'node_modules', 'diedre', 'diedre-api.js');
    diedre = await import(pathToFileURL(entry).href);
  }
  return diedre;
};

import { textCases, numberCases, companionLines, kindOfLine } from './cases.mjs';

const kRows = 20000;

for (const decimal of ['.', ',']) {
  test(`texts, '${decimal}': the batch's lines are the companion's, its angles those lines' values, and NaN where they fail`, async () => {
    const { angleBatch } = await load();
    const cases = textCases(decimal === '.' ? 11 : 12, kRows, decimal);
    const expected = companionLines(companion, cases, decimal);
    const got = angleBatch(cases, { decimal, texts: true });
    const seen = new Set();
    for (let i = 0; i < cases.length; ++i) {
      assert.equal(got.texts[i], expected[i], `case ${i}: ${cases[i].join(';')}`);
      const kind = kindOfLine(expected[i]);
      assert.equal(got.kinds[i], kind, `case ${i}`);
      seen.add(kind);
      if (kind === null) {
        // The stored value, whose text is the line.
        assert.ok(Number.isFinite(got.angles[i]), `case ${i}`);
      } else {
        assert.ok(Number.isNaN(got.angles[i]), `case ${i}`);
      }
    }
    // Every kind the command reaches is among them.
    for (const kind of [null, 'convert', 'invalidOp', 'overflow']) assert.ok(seen.has(kind), String(kind));
    // Without the lines, the same angles.
    assert.deepEqual(angleBatch(cases, { decimal }), got.angles);
  });

  test(`numbers, '${decimal}': the batch is the companion's on the numbers' texts, as std::to_chars writes them`, async () => {
    const { angleBatch, numberText } = await load();
    const values = numberCases(decimal === '.' ? 21 : 22, kRows);
    const cases = [];
    for (let r = 0; r < kRows; ++r) {
      cases.push(Array.from(values.subarray(r * 12, r * 12 + 12), (x) => numberText(x, decimal)));
    }
    const expected = companionLines(companion, cases, decimal);
    const got = angleBatch(values, { decimal, texts: true });
    assert.deepEqual(got.texts, expected);
    // The number form is the text form.
    const fromTexts = angleBatch(cases, { decimal, texts: true });
    assert.deepEqual(got.angles, fromTexts.angles);
    assert.deepEqual(got.kinds, fromTexts.kinds);
    // An array of cases of numbers, and a plain array, as the Float64Array.
    const rows = [];
    for (let r = 0; r < 500; ++r) rows.push(Array.from(values.subarray(r * 12, r * 12 + 12)));
    assert.deepEqual(angleBatch(rows, { decimal }), got.angles.subarray(0, 500));
    assert.deepEqual(angleBatch(Array.from(values.subarray(0, 6000)), { decimal }), got.angles.subarray(0, 500));
    assert.ok(got.kinds.includes('convert') && got.kinds.includes('overflow') && got.kinds.includes(null));
  });

  test(`one case, '${decimal}': angle, angleText, tryAngle and DiedreError agree with the batch`, async () => {
    const { angle, angleText, tryAngle, angleBatch, DiedreError } = await load();
    const cases = textCases(decimal === '.' ? 31 : 32, 600, decimal);
    const batch = angleBatch(cases, { decimal, texts: true });
    for (let i = 0; i < cases.length; ++i) {
      const one = tryAngle(cases[i], { decimal });
      assert.deepEqual(one, { ok: batch.kinds[i] === null, angle: batch.angles[i], text: batch.texts[i], kind: batch.kinds[i] });
      if (one.ok) {
        assert.equal(angle(...cases[i], { decimal }), batch.angles[i]);
        assert.equal(angleText(cases[i], { decimal }), batch.texts[i]);
      } else {
        for (const f of [angle, angleText]) {
          assert.throws(() => f(cases[i], { decimal }), (e) => e instanceof DiedreError && e instanceof Error
            && e.name === 'DiedreError' && e.kind === one.kind && e.text === one.text && `${e.message}.` === one.text);
        }
      }
    }
  });
}

test('the start-up points, as numbers and as texts, give the window\'s digits', async () => {
  const { angle, angleText, version } = await load();
  assert.equal(angleText(20, 50, 100, 90, 100, 80, 50, 150, 110, 70, 30, 10), '126.788833558909');
  assert.equal(angleText(20, 50, 100, 90, 100, 80, 50, 150, 110, 70, 30, 10, { decimal: ',' }), '126,788833558909');
  assert.equal(angleText(['20', '50', '100', '90', '100', '80', '50', '150', '110', '70', '30', '10']), '126.788833558909');
  assert.equal(angle(new Float64Array([20, 50, 100, 90, 100, 80, 50, 150, 110, 70, 30, 10])), 126.78883355890866);
  assert.equal(version, '1.0.0');
});

test('numbers\' texts are std::to_chars\'s (libstdc++\'s, for 2,000 doubles of every kind)', async () => {
  const { numberText } = await load();
  const view = new DataView(new ArrayBuffer(8));
  const lines = fs.readFileSync(path.join(here, 'to_chars_cases.txt'), 'utf8').split('\n').filter((l) => l && !l.startsWith('#'));
  assert.ok(lines.length >= 2000);
  for (const line of lines) {
    const [bits, text] = line.split(' ');
    view.setBigUint64(0, BigInt(`0x${bits}`));
    const x = view.getFloat64(0);
    assert.equal(numberText(x), text, bits);
    assert.equal(numberText(x, ','), text.replace('.', ','), bits);
  }
  for (const [x, text] of [[NaN, 'nan'], [Infinity, 'inf'], [-Infinity, '-inf'], [-0, '-0'], [1e21, '1e+21'], [1e20, '1e+20']]) {
    assert.equal(numberText(x), text);
  }
});

test('what it refuses: a clear TypeError or RangeError, never a crash', async () => {
  const { angle, angleText, angleBatch } = await load();
  const twelve = [20, 50, 100, 90, 100, 80, 50, 150, 110, 70, 30, 10];
  const refused = [
    [() => angle(1, 2, 3), TypeError, /twelve coordinates/],
    [() => angle(twelve.slice(1)), TypeError, /not 11/],
    [() => angle([...twelve.slice(1), '3']), TypeError, /all numbers or all texts/],
    [() => angle([...twelve.slice(1), null]), TypeError, /coordinate 12 is a object/],
    [() => angle([...twelve.slice(1), 10n]), TypeError, /bigint/],
    [() => angle(twelve, { decimal: '' }), RangeError, /one visible ASCII character/],
    [() => angle(twelve, { decimal: '§' }), RangeError, /one visible ASCII character/],
    [() => angle(twelve, { decimal: 44 }), RangeError, /one visible ASCII character/],
    // What the companion's fields or the numbers already use: the programs' one rule.
    [() => angle(twelve, { decimal: ';' }), RangeError, /other than ';'/],
    [() => angle(twelve, { decimal: 'e' }), RangeError, /other than ';'/],
    [() => angle(twelve, { decimal: '5' }), RangeError, /other than ';'/],
    [() => angleText(twelve, { decimal: ' ' }), RangeError, /other than ';'/],
    [() => angle(twelve, 'x'), TypeError, /options/],
    [() => angleBatch(new Float64Array(13)), RangeError, /13 numbers/],
    [() => angleBatch([['1']]), TypeError, /case 0 is not twelve/],
    [() => angleBatch(new BigInt64Array(12)), TypeError, /Float64Array/],
    [() => angleBatch(42), TypeError, /Float64Array/],
    [() => angleBatch([twelve, twelve.map(String)]), TypeError, /all numbers or all texts/],
  ];
  for (const [call, type, message] of refused) assert.throws(call, (e) => e instanceof type && message.test(e.message), String(call));
  assert.deepEqual(angleBatch([]), new Float64Array(0));
  assert.deepEqual(angleBatch(new Float64Array(0), { texts: true }), { angles: new Float64Array(0), texts: [], kinds: [] });
});

test('docs/javascript.md: the worked example prints what its comments say', async () => {
  await load();
  const page = fs.readFileSync(path.join(root, 'docs', 'javascript.md'), 'utf8');
  const code = /```js\n([\s\S]*?)```/.exec(page)[1];
  const expected = [...code.matchAll(/console\.log\(.*\);\s*\/\/ (.*)$/gm)].map((m) => m[1].replace(/, the stored value$/, ''));
  assert.ok(expected.length >= 8, 'the example prints');
  const file = path.join(project, 'example.mjs');
  fs.writeFileSync(file, code);
  const run = spawnSync(process.execPath, [file], { cwd: project, encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  const printed = run.stdout.replace(/\n(?=[ \]])/g, ' ').trim().split('\n').map((l) => l.replace(/\s+/g, ' '));
  assert.deepEqual(printed, expected.map((l) => l.replace(/\s+/g, ' ')));
});
