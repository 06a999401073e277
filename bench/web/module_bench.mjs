// The library module's batch on Node against the Node companion, 10^5 cases
// of the companion's kind (twelve decimals from -1000 to 1000), alternating,
// median of the runs: texts in and lines out (the companion's work), a
// Float64Array in and lines out, a Float64Array in and angles out. The
// companion runs as its own process on the same lines, one thread.
//
//   node bench/web/module_bench.mjs NPM-PACKAGE-FOLDER NODE-COMPANION [cases] [runs]
//   e.g. node bench/web/module_bench.mjs build/wasm/npm/package build/wasm/cli/diedre-cli.js
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [folder, companion, count = '100000', runs = '5'] = process.argv.slice(2);
if (!folder || !companion) {
  console.error('usage: module_bench.mjs NPM-PACKAGE-FOLDER NODE-COMPANION [cases] [runs]');
  process.exit(2);
}
const { angleBatch } = await import(pathToFileURL(path.resolve(folder, 'diedre-api.js')).href);
const n = Number(count);
let seed = 1;
const random = () => {  // a linear congruential generator: the same cases every run
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
};
const cases = Array.from({ length: n }, () => Array.from({ length: 12 },
  () => `${Math.floor(random() * 2001) - 1000}.${String(Math.floor(random() * 1000)).padStart(3, '0')}`));
const input = `${cases.map((c) => c.join(';')).join('\n')}\n`;
const numbers = new Float64Array(n * 12);
for (let i = 0; i < numbers.length; ++i) numbers[i] = Number(cases[Math.floor(i / 12)][i % 12]);

const times = { texts: [], numbers: [], angles: [], companion: [] };
const time = (name, f) => {
  const start = performance.now();
  const result = f();
  times[name].push(performance.now() - start);
  return result;
};
for (let run = 0; run < Number(runs); ++run) {
  const lines = time('texts', () => angleBatch(cases, { texts: true })).texts;
  time('numbers', () => angleBatch(numbers, { texts: true }));
  time('angles', () => angleBatch(numbers));
  const out = time('companion', () => spawnSync(process.execPath, ['--no-experimental-fetch', companion, '--decimal=.', '--threads=1'],
    { input, maxBuffer: 1 << 28, env: { ...process.env, LC_ALL: 'C' } }));
  if (run === 0 && out.stdout.toString() !== `${lines.join('\n')}\n`) throw new Error('the module\'s lines are not the companion\'s');
}
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)].toFixed(0);
console.log(`${n} cases, median of ${runs} alternating runs, ms:`);
console.log(`  module, texts -> lines          ${median(times.texts)}`);
console.log(`  module, Float64Array -> lines   ${median(times.numbers)}`);
console.log(`  module, Float64Array -> angles  ${median(times.angles)}`);
console.log(`  Node companion, lines -> lines  ${median(times.companion)} (its own process, start included)`);
