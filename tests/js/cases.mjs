// Seeded cases for the library module's tests, and the native companion's
// lines for them.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';

function generator(seed) {
  let s = seed >>> 0;
  return () => {  // mulberry32
    s = (s + 0x6D2B79F5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// The window's invalid operation (two planes that are one) and an overflow.
const kInvalid = ['-50', '22', '-31', '18', '-38', '-4', '-50', '22', '-31', '26', '-44', '-37'];
const kOverflow = ['1e20', '0', '0', '0', '0', '1e20', '0', '1e20', '0', '0', '0', '0'];

// A coordinate's text as a user types it, now and then one the window
// refuses. Never a ';' or a line break: the companion's fields and lines.
function randomText(random, decimal) {
  const r = random();
  const int = () => String(Math.floor(random() * 2001) - 1000);
  if (r < 0.35) return int();
  if (r < 0.7) return `${int()}${decimal}${String(Math.floor(random() * 1e6)).padStart(6, '0')}`;
  if (r < 0.8) return `${int()}${random() < 0.5 ? 'e' : 'E'}${Math.floor(random() * 21) - 10}`;
  if (r < 0.85) return ` ${int()} `;
  const odd = ['', 'abc', decimal === '.' ? '1,5' : '1.5', '--1', 'é', '1e4000', '1e-4000', '+.5', `${decimal}5`, '0x10',
    '１２', 'nan', 'inf', '\t3', '1e', '\u0000'];
  return odd[Math.floor(random() * odd.length)];
}

export function textCases(seed, rows, decimal) {
  const random = generator(seed);
  const cases = [];
  for (let i = 0; i < rows; ++i) {
    if (i % 97 === 5) cases.push(decimal === '.' ? kInvalid : kInvalid.slice());
    else if (i % 89 === 7) cases.push(kOverflow);
    else cases.push(Array.from({ length: 12 }, () => randomText(random, decimal)));
  }
  return cases;
}

// Numbers of every size: small whole numbers, decimals, tiny and huge ones,
// the edges of the forms, NaN, the infinities and -0 now and then.
export function numberCases(seed, rows) {
  const random = generator(seed);
  const values = new Float64Array(rows * 12);
  const odd = [NaN, Infinity, -Infinity, -0, 1e21, 1e20, 1e-7, 5e-324, 1.7976931348623157e308, 2 ** 53 + 2, 0.1];
  for (let i = 0; i < values.length; ++i) {
    const r = random();
    if (r < 0.3) values[i] = Math.floor(random() * 2001) - 1000;
    else if (r < 0.7) values[i] = (random() * 2 - 1) * 1000;
    else if (r < 0.97) values[i] = (random() * 2 - 1) * 10 ** Math.floor(random() * 60 - 30);
    else values[i] = odd[Math.floor(random() * odd.length)];
  }
  return values;
}

// The companion's lines for the cases' texts, read with `decimal`.
export function companionLines(companion, cases, decimal) {
  const input = `${cases.map((c) => c.join(';')).join('\n')}\n`;
  const run = spawnSync(companion, [`--decimal=${decimal}`, '--threads=1'], {
    input, env: { ...process.env, LC_ALL: 'C' }, maxBuffer: 1 << 28,
  });
  // 1 when a line failed.
  assert.ok(run.status === 0 || run.status === 1, run.stderr.toString());
  assert.equal(run.stderr.toString(), '');
  const lines = run.stdout.toString('utf8').split('\n');
  assert.equal(lines.pop(), '');
  assert.equal(lines.length, cases.length);
  return lines;
}

// The kind a companion's line names.
export function kindOfLine(line) {
  if (line === 'Opération flottante incorrecte.') return 'invalidOp';
  if (line === 'Division flottante par zéro.') return 'zeroDivide';
  if (line === 'Débordement flottant.') return 'overflow';
  if (/n'est pas une valeur flottante correcte\.$/.test(line) || line.startsWith('Résultat de Format')) return 'convert';
  return null;
}

