// The site step (web/service_worker.cmake) on the page's files: the names
// with their digests and the references to them, what the worker keeps, a
// new worker for any change of any file, the same bytes from the same files,
// the compressed copies, nothing left from an earlier build.
//
//   node tests/web/site_test.js SITE FILES CMAKE STEP [-DNAME=VALUE...]
//
// SITE is the built site, FILES the page's files before the step, CMAKE and
// STEP the step, with the build's own -D options.
'use strict';

const assert = require('assert/strict');
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { describe, test, after } = require('node:test');

const [site, files, cmake, step, ...stepOptions] = process.argv.slice(2);
if (!site || !files || !cmake || !step) {
  console.error('usage: site_test.js SITE FILES CMAKE STEP [-DNAME=VALUE...]');
  process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'diedre-site-'));
after(() => fs.rmSync(work, { recursive: true, force: true }));

const listed = (folder) => fs.readdirSync(folder, { recursive: true })
  .filter((f) => fs.statSync(path.join(folder, f)).isFile()).map((f) => f.split(path.sep).join('/')).sort();
const names = listed(files);
const kPlain = ['index.html', 'manifest.webmanifest', 'sw.js'];
const kDigest = /^(.*)\.([0-9a-f]{16})(\.[a-z]+)$/;

function runStep(from, to, options = stepOptions) {
  const run = spawnSync(cmake, [...options, `-DFROM=${from}`, `-DSITE=${to}`, '-P', step], { encoding: 'utf8' });
  assert.equal(run.status, 0, `${run.stdout}${run.stderr}`);
}
const read = (folder, name) => fs.readFileSync(path.join(folder, name));
const kept = (folder) => JSON.parse(read(folder, 'sw.js').toString().match(/const kFiles = (\[[^\]]*\]);/)[1].replace(/'/g, '"'));
const published = listed(site).filter((f) => !/\.(gz|br)$/.test(f));

describe('the names and the references', () => {
  test('every file but index.html, sw.js and the manifest carries the digest of its content', () => {
    const crypto = require('crypto');
    for (const name of published) {
      if (kPlain.includes(name)) continue;
      const parts = name.match(kDigest);
      assert.ok(parts, name);
      const digest = crypto.createHash('sha256').update(read(site, name)).digest('hex');
      assert.equal(parts[2], digest.slice(0, 16), name);
    }
    // One published file for each of the page's files, and the worker.
    assert.deepEqual(published.map((n) => n.replace(kDigest, '$1$3')).sort(), [...names, 'sw.js'].sort());
  });

  test('index.html, the manifest and the core\'s loader refer to the published names, and to nothing else', () => {
    const html = read(site, 'index.html').toString();
    const refs = [...html.matchAll(/\b(?:href|src)="([^"]+)"/g)].map((m) => m[1]);
    assert.ok(refs.length >= 8, refs.join());
    for (const ref of refs) assert.ok(published.includes(ref), ref);
    const manifest = JSON.parse(read(site, 'manifest.webmanifest'));
    for (const icon of manifest.icons) assert.ok(published.includes(icon.src), icon.src);
    const loader = published.find((n) => /^diedre-web\.[0-9a-f]{16}\.js$/.test(n));
    const wasm = published.find((n) => n.endsWith('.wasm'));
    assert.ok(read(site, loader).toString().includes(`"${wasm}"`), wasm);
    // No plain name of a renamed file is left where the page refers to it.
    for (const name of names.filter((n) => !kPlain.includes(n))) {
      assert.ok(!html.includes(`"${name}"`), name);
      assert.ok(!JSON.stringify(manifest).includes(`"${name}"`), name);
    }
  });

  test('the worker keeps index.html and what the page loads, but not the icons for installing it', () => {
    const list = kept(site);
    for (const name of list) assert.ok(name === './' || published.includes(name), name);
    const html = read(site, 'index.html').toString();
    for (const [, ref] of html.matchAll(/\b(?:href|src)="([^"]+)"/g)) assert.ok(list.includes(ref), ref);
    assert.ok(list.includes('./') && list.includes('index.html'));
    assert.ok(list.some((n) => n.endsWith('.wasm')));
    assert.ok(!list.some((n) => /^icons\/diedre-512\./.test(n)), list.join());
  });
});

describe('a new worker for every change', () => {
  // Without the compressed copies: they follow the files they compress.
  const quick = stepOptions.filter((o) => !/^-D(GZIP|BROTLI)=/.test(o));
  test('one more byte in any one of the page\'s files changes sw.js and, but for the plain names, that file\'s name', () => {
    const base = path.join(work, 'base');
    runStep(files, base, quick);
    const baseWorker = read(base, 'sw.js');
    for (const name of names) {
      const from = path.join(work, 'changed-files');
      const to = path.join(work, 'changed-site');
      fs.rmSync(from, { recursive: true, force: true });
      fs.cpSync(files, from, { recursive: true });
      fs.appendFileSync(path.join(from, name), '\n');
      runStep(from, to, quick);
      assert.notDeepEqual(read(to, 'sw.js'), baseWorker, name);
      if (!kPlain.includes(name)) assert.ok(!listed(to).some((n) => listed(base).includes(n) && n.replace(kDigest, '$1$3') === name), name);
    }
  });

  test('the worker\'s own code changed, its cache is another', () => {
    const cacheName = (folder) => read(folder, 'sw.js').toString().match(/const kCache = '(diedre-[0-9a-f]{16})';/)[1];
    const base = path.join(work, 'base');
    const template = stepOptions.find((o) => o.startsWith('-DTEMPLATE=')).slice('-DTEMPLATE='.length);
    const changed = path.join(work, 'sw.js.in');
    fs.writeFileSync(changed, `${fs.readFileSync(template, 'utf8')}\n`);
    const to = path.join(work, 'changed-worker');
    runStep(files, to, [...quick.filter((o) => !o.startsWith('-DTEMPLATE=')), `-DTEMPLATE=${changed}`]);
    assert.notEqual(cacheName(to), cacheName(base));
  });
});

describe('the same bytes from the same files', () => {
  test('another folder and other file times: the build\'s site, byte for byte', () => {
    const from = path.join(work, 'dated-files');
    fs.cpSync(files, from, { recursive: true });
    const when = new Date('2001-02-03T04:05:06Z');
    for (const name of names) fs.utimesSync(path.join(from, name), when, when);
    const to = path.join(work, 'again');
    runStep(from, to);
    assert.deepEqual(listed(to), listed(site));
    for (const name of listed(site)) assert.ok(read(to, name).equals(read(site, name)), name);
  });

  test('a file left from an earlier build is removed, the others are written again', () => {
    const to = path.join(work, 'again');
    fs.writeFileSync(path.join(to, 'diedre.0123456789abcdef.css'), 'old');
    fs.writeFileSync(path.join(to, 'icons', 'old.png'), 'old');
    fs.writeFileSync(path.join(to, 'index.html'), 'old');
    runStep(files, to);
    assert.deepEqual(listed(to), listed(site));
    assert.ok(read(to, 'index.html').equals(read(site, 'index.html')));
  });
});

describe('the compressed copies', () => {
  test('a .gz without name or time, and a .br where brotli is given, beside each compressible file', () => {
    const brotli = stepOptions.some((o) => o.startsWith('-DBROTLI='));
    const all = listed(site);
    for (const name of published) {
      const compressible = !name.endsWith('.png');
      assert.equal(all.includes(`${name}.gz`), compressible, name);
      assert.equal(all.includes(`${name}.br`), compressible && brotli, name);
      if (!compressible) continue;
      const gz = read(site, `${name}.gz`);
      assert.equal(gz[3] & 0x08, 0, `${name}.gz holds a name`);
      assert.equal(gz.readUInt32LE(4), 0, `${name}.gz holds a time`);
      assert.ok(zlib.gunzipSync(gz).equals(read(site, name)), name);
      if (brotli) assert.ok(zlib.brotliDecompressSync(read(site, `${name}.br`)).equals(read(site, name)), name);
    }
  });
});
