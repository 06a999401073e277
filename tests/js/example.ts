// A program that uses the module's types: tsc --noEmit checks it against the
// declarations of the installed package, and refuses the misuses below.
import { angle, angleText, angleBatch, tryAngle, numberText, DiedreError, type ErrorKind } from 'diedre';

const text: string = angleText(20, 50, 100, 90, 100, 80, 50, 150, 110, 70, 30, 10);
const value: number = angle(['20', '50', '100', '90', '100', '80', '50', '150', '110', '70', '30', '10'], { decimal: ',' });
const angles: Float64Array = angleBatch(new Float64Array(24));
const lines: string[] = angleBatch(new Float64Array(24), { texts: true }).texts;
const kinds: (ErrorKind | null)[] = angleBatch([[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]], { texts: true }).kinds;
const result = tryAngle(20, 50, 100, 90, 100, 80, 50, 150, 110, 70, 30, 10, { decimal: '.' });
const line: string = result.text;
const one: string = numberText(1e21);
try {
  angle(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
} catch (e) {
  if (e instanceof DiedreError) {
    const kind: ErrorKind = e.kind;
    console.log(kind, e.message, e.text);
  }
}
console.log(text, value, angles, lines, kinds, line, one);

// @ts-expect-error eleven coordinates
angle(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
// @ts-expect-error numbers and texts mixed
angle(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, '12');
// @ts-expect-error the batch without texts is a Float64Array
angleBatch(new Float64Array(12)).texts;
// @ts-expect-error a kind that is none
const wrong: ErrorKind = 'divide';
console.log(wrong);
