// Diedre for JavaScript programs: the angle between two planes that share an
// edge, with the digits the window shows. An ES module; the core in
// WebAssembly is loaded when the module is, so every function is synchronous.

/** A coordinate: a number, or a text read as the window reads its boxes. */
export type Coordinate = number | string;

/** The twelve coordinates of a case, in the order of the window's boxes:
 * a, b, c, then S, each x, y, z. All numbers or all texts. */
export type Case = readonly [number, number, number, number, number, number,
  number, number, number, number, number, number]
  | readonly [string, string, string, string, string, string,
    string, string, string, string, string, string];

/** What names a failure: the window's four errors, and the module's own. */
export type ErrorKind = 'convert' | 'invalidOp' | 'zeroDivide' | 'overflow' | 'outOfMemory' | 'unexpected';

export interface Options {
  /** The decimal separator of the texts and of the angle's text: one ASCII
   * character, '.' by default. */
  decimal?: string;
}

export interface BatchOptions extends Options {
  /** Also the companion's line of each case and the kind of each failure. */
  texts?: boolean;
}

/** A failing case. */
export class DiedreError extends Error {
  readonly name: 'DiedreError';
  readonly kind: ErrorKind;
  /** The window's French message, without the period its message box adds. */
  readonly message: string;
  /** The companion's line for the case: the message with its period. */
  readonly text: string;
}

/** One case that never throws for a failing case. */
export interface Result {
  ok: boolean;
  /** The stored angle in degrees; NaN where the case failed. */
  angle: number;
  /** The angle's text, or the message with its period (the companion's line). */
  text: string;
  /** The failure; null where there is none. */
  kind: ErrorKind | null;
}

export interface BatchResult {
  /** The stored angles; NaN where a case failed. */
  angles: Float64Array;
  /** The companion's line of each case. */
  texts: string[];
  /** The kind of each failure; null where a case gave an angle. */
  kinds: (ErrorKind | null)[];
}

/** The library's version, "1.0.0". */
export const version: string;

/** The names of the window's boxes, in the order of a case's coordinates ('ed_xa' ... 'ed_zs'). */
export const coordinateBoxes: readonly string[];

/** The separator the programs make of a regional setting: the setting when it is one character
 * the rule accepts (a visible ASCII character other than ';', a digit, a sign or 'e'), '.' otherwise. */
export function separatorFromSetting(setting: string): string;

/** The message, with its period, for a failure that left no answer. */
export const unexpectedErrorText: string;

type Twelve<T> = [T, T, T, T, T, T, T, T, T, T, T, T];

/** The stored angle in degrees (the six-byte value, exactly). Throws DiedreError. */
export function angle(...args: Twelve<number> | [...Twelve<number>, Options]): number;
export function angle(...args: Twelve<string> | [...Twelve<string>, Options]): number;
export function angle(values: Case | ArrayLike<number>, options?: Options): number;

/** The angle's text as the window shows it (15 significant digits). Throws DiedreError. */
export function angleText(...args: Twelve<number> | [...Twelve<number>, Options]): string;
export function angleText(...args: Twelve<string> | [...Twelve<string>, Options]): string;
export function angleText(values: Case | ArrayLike<number>, options?: Options): string;

/** One case; a failure is a result, not an exception. */
export function tryAngle(...args: Twelve<number> | [...Twelve<number>, Options]): Result;
export function tryAngle(...args: Twelve<string> | [...Twelve<string>, Options]): Result;
export function tryAngle(values: Case | ArrayLike<number>, options?: Options): Result;

/** Many cases: n * 12 numbers case after case (a Float64Array or another
 * array of numbers), or an array of cases. A failing case never stops the
 * others. */
export function angleBatch(cases: ArrayLike<number> | readonly Case[],
  options: BatchOptions & { texts: true }): BatchResult;
export function angleBatch(cases: ArrayLike<number> | readonly Case[],
  options?: BatchOptions & { texts?: false }): Float64Array;
export function angleBatch(cases: ArrayLike<number> | readonly Case[], options?: BatchOptions): Float64Array | BatchResult;

/** The text a number is read as: its shortest decimal text, in the form C++'s
 * std::to_chars writes, with `decimal` for the point. */
export function numberText(x: number, decimal?: string): string;
