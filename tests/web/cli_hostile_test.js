// The companion on Node against the native one on hostile input: the same
// standard output, standard error and exit code, byte for byte, for invalid
// UTF-8, NUL bytes, a line of 10 MB and one past the companion's limit, CRLF
// and lone CR line ends, no final line end, an empty input, and a reader of
// its output that goes away.
//
//   node tests/web/cli_hostile_test.js NATIVE-COMPANION NODE-COMPANION.js
'use strict';

const assert = require('assert/strict');
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { test } = require('node:test');

const [native, companion] = process.argv.slice(2);
if (!native || !companion) {
  console.error('usage: cli_hostile_test.js NATIVE-COMPANION NODE-COMPANION.js');
  process.exit(2);
}
const kStartup = '20;50;100;90;100;80;50;150;110;70;30;10';

// Runs a program with `input` on a pipe; its output whole.
function run(command, args, input, env = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(command[0], [...command.slice(1), ...args],
      { env: { ...process.env, LC_ALL: 'C.UTF-8', ...env }, stdio: ['pipe', 'pipe', 'pipe'] });
    const out = [];
    const err = [];
    child.stdout.on('data', (d) => out.push(d));
    child.stderr.on('data', (d) => err.push(d));
    child.on('error', reject);
    child.on('close', (code, signal) => resolve({ code, signal, out: Buffer.concat(out), err: Buffer.concat(err) }));
    child.stdin.on('error', () => {});
    child.stdin.end(input);
  });
}
const programs = { native: [native], node: [process.execPath, companion] };

async function same(input, args = [], env = {}) {
  const a = await run(programs.native, args, input, env);
  const b = await run(programs.node, args, input, env);
  assert.equal(b.code, a.code, `exit code; native stderr ${a.err}`);
  assert.ok(b.out.equals(a.out), `standard output differs: native ${a.out.subarray(0, 200)} / node ${b.out.subarray(0, 200)}`);
  assert.ok(b.err.equals(a.err), `standard error differs: native ${a.err} / node ${b.err}`);
  return a;
}

const line = (text) => Buffer.from(`${text}\n`, 'latin1');
const cases = [
  ['invalid UTF-8', Buffer.concat([Buffer.from('20;50;\xff\xfe;90;100;80;50;150;110;70;30;10\n', 'latin1'),
    Buffer.from([0x32, 0x30, 0xc3, 0x3b]), line(';50;100;90;100;80;50;150;110;70;30;10'),
    Buffer.from([0xed, 0xa0, 0x80]), line(';1;2;3;4;5;6;7;8;9;1;2')])],
  ['NUL bytes', Buffer.concat([Buffer.from('20\x00;50;100;90;100;80;50;150;110;70;30;10\n\x00\n', 'latin1'), line(kStartup)])],
  ['CRLF and lone CR', Buffer.from(`${kStartup}\r\n${kStartup}\r${kStartup}\r\n\r\n`, 'latin1')],
  ['no final line end', Buffer.from(`${kStartup}\n1;2;3`, 'latin1')],
  ['empty input', Buffer.alloc(0)],
  ['only line ends', Buffer.from('\n\r\n\n', 'latin1')],
  ['a line of 10 MB', Buffer.concat([Buffer.from('1'.repeat(10 * 1024 * 1024)), line(';50;100;90;100;80;50;150;110;70;30;10'),
    line(kStartup)])],
  ['a line past the limit', Buffer.concat([Buffer.alloc(16 * 1024 * 1024 + 10, 0x35), line(''), line(kStartup)])],
];

for (const [name, input] of cases) {
  test(`${name}: the same bytes and exit code`, async () => {
    const a = await same(input);
    if (input.length > 0) assert.ok(a.out.length + a.err.length > 0, 'the native companion answered');
  });
}

test('arguments of invalid UTF-8 and a French locale: the same bytes and exit code', async () => {
  await same(Buffer.alloc(0), ['20', '\xff'.repeat(3), '100', '90', '100', '80', '50', '150', '110', '70', '30', '10']);
  await same(Buffer.from(`${kStartup.replace(/;/g, ';')}\n20,5;50;100;90;100;80;50;150;110;70;30;10\n`), [], { LC_ALL: 'fr_FR.UTF-8' });
  await same(Buffer.from('20,5;50;100;90;100;80;50;150;110;70;30;10\n'), [], { LC_ALL: '', LC_NUMERIC: 'de_DE.UTF-8', LANG: 'C' });
  await same(Buffer.from('20,5;50;100;90;100;80;50;150;110;70;30;10\n'), [], { LC_ALL: 'xx_YY.UTF-8' });
});

// The reader goes away after the first line: both end quietly with the same
// code and the same standard error. A real pipe, through the shell (Node's
// own child pipes are sockets, where a write can fail otherwise).
function brokenPipe(command, input) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'diedre-pipe-'));
  try {
    fs.writeFileSync(path.join(dir, 'in'), input);
    const script = '"$@" <"$D/in" 2>"$D/err" | head -n 1 >"$D/first"; echo "${PIPESTATUS[0]}" >"$D/code"';
    const run = spawnSync('bash', ['-c', script, 'bash', ...command],
      { env: { ...process.env, LC_ALL: 'C.UTF-8', D: dir } });
    assert.equal(run.status, 0, String(run.stderr));
    const read = (name) => fs.readFileSync(path.join(dir, name), 'utf8');
    return { code: Number(read('code')), first: read('first').trim(), err: read('err') };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

test('a reader that goes away: the same exit code and standard error', () => {
  // Enough lines that the program is still writing when the reader leaves.
  const input = Buffer.from(`${kStartup}\n`.repeat(1000000));
  const a = brokenPipe(programs.native, input);
  const b = brokenPipe(programs.node, input);
  assert.equal(a.first, '126.788833558909');
  assert.equal(a.code, 2);
  assert.deepEqual(b, a);
});
