// Diedre for JavaScript programs: the angle between two planes that share an
// edge, with the digits the window shows, computed by the core in
// WebAssembly (diedre-web.js and diedre-web.wasm, beside this module). An ES
// module for browsers and Node (18 and later); the core is loaded when the
// module is, so that every function here is synchronous.
//
// A case is twelve coordinates in the order of the window's boxes: a, b, c,
// then S, each x, y, z. Texts are read exactly as the window reads what is
// typed in its boxes, with the decimal separator given. A number is first
// written as the shortest decimal text that reads back as the same number
// (what C++'s std::to_chars writes: 1e+21, 1e-07, 0.5), with the separator in
// place of '.', and that text is then read as the window reads it: so
// angle(20, 50, 100, ...) is what typing 20, 50, 100, ... into the boxes
// shows. NaN and the infinities are texts the window refuses.
import DiedreCore from './diedre-web.js';

const kCoordinates = 12;
// The kinds, numbered as the core numbers them (0 is an angle).
const kKinds = [null, 'convert', 'invalidOp', 'zeroDivide', 'overflow', 'outOfMemory', 'unexpected'];

const isNode = typeof process === 'object' && process !== null && typeof process.versions === 'object'
  && process.versions !== null && typeof process.versions.node === 'string';

// On Node the core's WebAssembly is read from the file beside this module;
// browsers fetch it as the core's loader does.
async function coreOptions() {
  if (!isNode) return {};
  const { readFile } = await import('node:fs/promises');
  return { wasmBinary: await readFile(new URL('diedre-web.wasm', import.meta.url)) };
}
const core = await DiedreCore(await coreOptions());

const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8');

/** The failure of a case: `kind` names it, `message` is the window's French
 * message (without the period its message box adds), `text` the line the
 * companion writes for it (the message with its period). */
export class DiedreError extends Error {
  constructor(kind, message, text) {
    super(message);
    this.name = 'DiedreError';
    this.kind = kind;
    this.text = text;
  }
}

/** The library's version. */
export const version = '1.0.0';

const coreText = (at) => {
  const bytes = core.HEAPU8;
  return decoder.decode(bytes.subarray(at, bytes.indexOf(0, at)));
};

/** The names of the window's boxes, in the order of a case's coordinates
 * ('ed_xa' ... 'ed_zs'). */
export const coordinateBoxes = Object.freeze(coreText(core._diedre_coordinate_boxes()).split(' '));

/** The separator the programs make of a regional setting (the decimal point
 * of a language, as Intl gives it): the setting itself when it is one
 * character the rule accepts, '.' otherwise. */
export function separatorFromSetting(setting) {
  const code = typeof setting === 'string' && setting.length === 1 ? setting.charCodeAt(0) : 0;
  return String.fromCharCode(core._diedre_separator(code));
}

/** The message, with its period, for a failure that left no answer. */
export const unexpectedErrorText = coreText(core._diedre_unexpected_error());

// --- Arguments --------------------------------------------------------------------

// The separator a call gives, by the programs' one rule (the core's): a
// visible ASCII character that is not ';', a digit, a sign or 'e'.
function separatorOf(options, name) {
  if (options === undefined || options === null) return '.';
  if (typeof options !== 'object') throw new TypeError(`${name}: the options are an object ({ decimal: ',' })`);
  const decimal = options.decimal === undefined ? '.' : options.decimal;
  if (typeof decimal !== 'string' || decimal.length !== 1
      || core._diedre_separator(decimal.charCodeAt(0)) !== decimal.charCodeAt(0)) {
    throw new RangeError(`${name}: decimal is one visible ASCII character other than ';', a digit, '+', '-', 'e' or 'E', such as '.' or ','`);
  }
  return decimal;
}

// The twelve values and the options of a call: twelve arguments, or an array
// of twelve, each followed by the options if any.
function caseOf(args, name) {
  let values;
  let options;
  if (args.length >= kCoordinates) {
    values = Array.prototype.slice.call(args, 0, kCoordinates);
    if (args.length > kCoordinates + 1) throw new TypeError(`${name}: twelve coordinates and the options at most`);
    options = args[kCoordinates];
  } else if (args.length <= 2 && args[0] !== null && typeof args[0] === 'object' && typeof args[0].length === 'number') {
    values = args[0];
    options = args[1];
    if (values.length !== kCoordinates) {
      throw new TypeError(`${name}: a case has twelve coordinates (xa ya za xb yb zb xc yc zc xs ys zs), not ${values.length}`);
    }
  } else {
    throw new TypeError(`${name}: a case has twelve coordinates (xa ya za xb yb zb xc yc zc xs ys zs), as arguments or an array`);
  }
  const decimal = separatorOf(options, name);
  let numbers = 0;
  for (let i = 0; i < kCoordinates; ++i) {
    const type = typeof values[i];
    if (type === 'number') ++numbers;
    else if (type !== 'string') throw new TypeError(`${name}: coordinate ${i + 1} is a ${type}, not a number or a text`);
  }
  if (numbers !== 0 && numbers !== kCoordinates) {
    throw new TypeError(`${name}: the twelve coordinates are all numbers or all texts`);
  }
  return { values, numbers: numbers === kCoordinates, decimal };
}

// --- Numbers as texts ---------------------------------------------------------------

const scratch = new Float64Array(1);
const scratchBytes = new Uint8Array(scratch.buffer);

/** The text a number is read as: its shortest decimal text that reads back
 * as the same number, in the form C++'s std::to_chars writes (the fixed or
 * the scientific form, whichever is shorter, fixed on a tie; the exponent
 * with its sign and two digits at least), with `decimal` for the point. */
export function numberText(x, decimal = '.') {
  if (typeof x !== 'number') throw new TypeError('numberText: a number');
  scratch[0] = x;
  const minus = (scratchBytes[7] & 0x80) !== 0 ? '-' : '';
  if (Number.isNaN(x)) return `${minus}nan`;
  if (!Number.isFinite(x)) return `${minus}inf`;
  if (x === 0) return `${minus}0`;
  const a = Math.abs(x);
  if (a >= 1e-4 && a < 1e15) {
    // JavaScript writes these in the fixed form, with the same digits (all
    // of them for a whole number, which is exact below 2^53): kept where the
    // scientific form, one digit, the point and "e+NN", is not shorter.
    const s = String(a);
    const point = s.indexOf('.');
    let p;
    if (point < 0) {
      let end = s.length;
      while (end > 1 && s.charCodeAt(end - 1) === 48) --end;
      p = end;
    } else if (a >= 1) {
      p = s.length - 1;
    } else {
      let first = 2;
      while (s.charCodeAt(first) === 48) ++first;
      p = s.length - first;
    }
    if (s.length <= p + (p > 1 ? 1 : 0) + 4) return minus + (point < 0 || decimal === '.' ? s : s.replace('.', decimal));
  }
  // JavaScript's own shortest digits, which are std::to_chars's: the fewest
  // that read back, the nearest of them to the number.
  const e = Math.abs(x).toExponential();
  const at = e.indexOf('e');
  const digits = e[1] === '.' ? e[0] + e.slice(2, at) : e.slice(0, at);
  const exponent = Number(e.slice(at + 1));
  const p = digits.length;
  const size = Math.abs(exponent);
  const scientific = (p > 1 ? `${digits[0]}${decimal}${digits.slice(1)}` : digits)
    + (exponent < 0 ? 'e-' : 'e+') + (size < 10 ? `0${size}` : `${size}`);
  let fixed;
  if (exponent >= p - 1) {
    fixed = BigInt(Math.abs(x)).toString();  // a whole number: all its digits, exactly
  } else if (exponent >= 0) {
    fixed = `${digits.slice(0, exponent + 1)}${decimal}${digits.slice(exponent + 1)}`;
  } else {
    fixed = `0${decimal}${'0'.repeat(-exponent - 1)}${digits}`;
  }
  return minus + (scientific.length < fixed.length ? scientific : fixed);
}

// --- The core's runs ------------------------------------------------------------------

const heap = () => core.HEAPU8;  // anew after each call that may grow the memory

// Writes the UTF-8 of `texts[from, from + count)` at `at`: their byte counts
// (32 bits, little-endian) first, then the texts. The room is enough:
// encodeTextsSize() gave it.
function encodeTexts(texts, from, count, at, room) {
  const bytes = heap();
  const lengths = new DataView(bytes.buffer, at, 4 * count);
  let to = at + 4 * count;
  const end = at + room;
  if (count > kCoordinates) {
    // Many texts: encoded at once. Where all are ASCII, as they mostly are,
    // each text's byte count is its length (any other character takes more
    // bytes than it has UTF-16 units).
    const all = from === 0 && count === texts.length ? texts.join('') : texts.slice(from, from + count).join('');
    const { written } = encoder.encodeInto(all, bytes.subarray(to, end));
    if (written === all.length) {
      const counts = new Uint32Array(count);
      for (let i = 0; i < count; ++i) counts[i] = texts[from + i].length;
      if (new Uint8Array(new Uint32Array([1]).buffer)[0] === 1) {
        bytes.set(new Uint8Array(counts.buffer), at);
      } else {
        for (let i = 0; i < count; ++i) lengths.setUint32(4 * i, counts[i], true);
      }
      return;
    }
  }
  for (let i = 0; i < count; ++i) {
    const { written } = encoder.encodeInto(texts[from + i], bytes.subarray(to, end));
    lengths.setUint32(4 * i, written, true);
    to += written;
  }
}

// Bytes enough for the UTF-8 of the texts: at most three a UTF-16 unit.
function encodedSizeBound(texts, from, count) {
  let size = 0;
  for (let i = 0; i < count; ++i) size += 3 * texts[from + i].length;
  return size;
}

// One case: { ok, angle, text, kind }.
function run(c) {
  let failed;
  if (c.noInput) {
    failed = core._diedre_run(c.decimal.charCodeAt(0)) !== 0;
  } else {
    const texts = c.numbers ? Array.from(c.values, (x) => numberText(x, c.decimal)) : c.values;
    const size = encodedSizeBound(texts, 0, kCoordinates);
    const at = core._diedre_input(size);
    // Where the core has no room (a null buffer, or one that would not hold
    // the texts), nothing is written and the run answers that memory ran out.
    const end = at + 4 * kCoordinates + size;
    if (Number.isSafeInteger(at) && at > 0 && end <= heap().length) encodeTexts(texts, 0, kCoordinates, at, end - at);
    failed = core._diedre_run(c.decimal.charCodeAt(0)) !== 0;
  }
  const from = core._diedre_answer();
  const text = decoder.decode(heap().subarray(from, from + core._diedre_answer_size()));
  return { ok: !failed, angle: core._diedre_angle(), text, kind: failed ? (kKinds[core._diedre_kind()] || 'unexpected') : null };
}

// The error of a failed run: its line is the message and the period the
// message box adds (every message of the core ends in a letter).
function errorOf(result) {
  return new DiedreError(result.kind, result.text.endsWith('.') ? result.text.slice(0, -1) : result.text, result.text);
}

function fail(result) {
  throw errorOf(result);
}

/** The stored angle, in degrees: a number (the six-byte value exactly).
 * angle(xa, ya, za, xb, yb, zb, xc, yc, zc, xs, ys, zs[, { decimal }]) or
 * angle([twelve values][, { decimal }]); the values are all numbers or all
 * texts. Throws DiedreError. */
export function angle(...args) {
  const result = run(caseOf(args, 'angle'));
  if (!result.ok) fail(result);
  return result.angle;
}

/** The angle's text as the window shows it (15 significant digits), with
 * the decimal separator of the options ('.' by default). Throws
 * DiedreError. */
export function angleText(...args) {
  const result = run(caseOf(args, 'angleText'));
  if (!result.ok) fail(result);
  return result.text;
}

/** One case that never throws for a failing case: { ok, angle, text, kind },
 * angle NaN and text the companion's line (the message with its period)
 * where it failed, kind null where it did not. */
export function tryAngle(...args) {
  return run(caseOf(args, 'tryAngle'));
}

// --- Many cases ------------------------------------------------------------------------

// The core's own failure when memory runs out: a run with no texts given
// answers it.
function outOfMemory() {
  return errorOf(run({ numbers: false, values: null, decimal: '.', noInput: true }));
}

/** Many cases, on the calling thread; a failing case never stops the others.
 * `cases` is a Float64Array (or an array of numbers) of n * 12 numbers, case
 * after case, or an array of n cases, each an array of twelve texts (or of
 * twelve numbers). Gives a Float64Array of the n stored angles, NaN where a
 * case failed; with { texts: true }, { angles, texts, kinds }: the line the
 * companion writes for each case (the angle's text, or the message with its
 * period) and the kind of each failure (null where none). */
export function angleBatch(cases, options) {
  const decimal = separatorOf(options, 'angleBatch');
  const wantTexts = Boolean(options && options.texts);
  if (cases === null || typeof cases !== 'object' || typeof cases.length !== 'number') {
    throw new TypeError('angleBatch: the cases are a Float64Array of n * 12 numbers or an array of cases of twelve texts');
  }
  let rows;
  let flat = null;   // n * 12 numbers
  let texts = null;  // n * 12 texts
  if (ArrayBuffer.isView(cases) || (cases.length > 0 && typeof cases[0] === 'number')) {
    if (cases instanceof DataView || cases instanceof BigInt64Array || cases instanceof BigUint64Array) {
      throw new TypeError('angleBatch: the numbers are a Float64Array (or another array of numbers)');
    }
    if (cases.length % kCoordinates !== 0) {
      throw new RangeError(`angleBatch: ${cases.length} numbers is not a whole number of cases of twelve`);
    }
    rows = cases.length / kCoordinates;
    flat = cases;
    if (!ArrayBuffer.isView(cases)) {
      for (let i = 0; i < cases.length; ++i) {
        if (typeof cases[i] !== 'number') throw new TypeError(`angleBatch: number ${i} is a ${typeof cases[i]}, not a number`);
      }
    }
  } else {
    rows = cases.length;
    let numbers = 0;
    let strings = 0;
    for (let r = 0; r < rows; ++r) {
      const c = cases[r];
      if (c === null || typeof c !== 'object' || c.length !== kCoordinates) {
        throw new TypeError(`angleBatch: case ${r} is not twelve coordinates`);
      }
      for (let k = 0; k < kCoordinates; ++k) {
        const type = typeof c[k];
        if (type === 'number') ++numbers;
        else if (type === 'string') ++strings;
        else throw new TypeError(`angleBatch: coordinate ${k + 1} of case ${r} is a ${type}, not a number or a text`);
      }
    }
    if (numbers !== 0 && strings !== 0) throw new TypeError('angleBatch: the coordinates are all numbers or all texts');
    texts = new Array(rows * kCoordinates);
    for (let r = 0; r < rows; ++r) {
      const c = cases[r];
      for (let k = 0; k < kCoordinates; ++k) {
        texts[r * kCoordinates + k] = numbers !== 0 ? numberText(c[k], decimal) : c[k];
      }
    }
  }
  if (flat !== null) {
    texts = new Array(flat.length);
    for (let i = 0; i < flat.length; ++i) texts[i] = numberText(flat[i], decimal);
  }
  const angles = new Float64Array(rows);
  if (rows === 0) return wantTexts ? { angles, texts: [], kinds: [] } : angles;

  const cells = rows * kCoordinates;
  const size = encodedSizeBound(texts, 0, cells);
  const at = core._diedre_batch_texts(rows, size);
  if (!at) throw outOfMemory();
  encodeTexts(texts, 0, cells, at, 4 * cells + size);
  try {
    if (core._diedre_batch_run(decimal.charCodeAt(0), wantTexts ? 1 : 0) < 0) throw outOfMemory();
    const bytes = heap();
    angles.set(new Float64Array(bytes.buffer, core._diedre_batch_angles(), rows));
    if (!wantTexts) return angles;
    const codes = bytes.subarray(core._diedre_batch_kinds(), core._diedre_batch_kinds() + rows);
    const kinds = new Array(rows);
    for (let i = 0; i < rows; ++i) kinds[i] = kKinds[codes[i]] === undefined ? 'unexpected' : kKinds[codes[i]];
    const sizes = new Uint32Array(bytes.buffer, core._diedre_batch_line_sizes(), rows);
    const from = core._diedre_batch_lines();
    const lines = new Array(rows);
    if (core._diedre_batch_lines_ascii()) {
      // One decoding; each line's byte count is then its length.
      const all = decoder.decode(bytes.subarray(from, from + core._diedre_batch_lines_size()));
      let at = 0;
      for (let i = 0; i < rows; ++i) {
        lines[i] = all.slice(at, at + sizes[i]);
        at += sizes[i];
      }
    } else {
      let at = from;
      for (let i = 0; i < rows; ++i) {
        lines[i] = decoder.decode(bytes.subarray(at, at + sizes[i]));
        at += sizes[i];
      }
    }
    return { angles, texts: lines, kinds };
  } finally {
    core._diedre_batch_free();
  }
}
