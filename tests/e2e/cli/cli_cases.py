#!/usr/bin/env python3
"""Seeded batch input for diedre-cli, for comparing two builds byte for byte.

    cli_cases.py SEED COUNT SEPARATOR > cases.txt

Writes COUNT lines. Most are twelve coordinates written with SEPARATOR as the
decimal point, as a drawing or a survey gives them, so that the comparison
is mostly on the angles' last digits; the rest are what users also type:
long fractions, exponents up to overflow and underflow, the other
separator, signs, spaces, empty fields, words, accents, stray bytes, control
characters, repeated and aligned points, too few or too many fields, empty
lines; CRLF or LF endings, and sometimes no ending on the last line.

Only getrandbits() is drawn from the generator, so that one seed gives the
same file with every Python 3.
"""
import sys


class Draw:
    def __init__(self, seed):
        import random

        self._rng = random.Random(seed)

    def below(self, n):
        """A number from 0 to n - 1 (n at most 2**32)."""
        return (self._rng.getrandbits(32) * n) >> 32

    def chance(self, percent):
        return self.below(100) < percent

    def pick(self, items):
        return items[self.below(len(items))]

    def digits(self, count):
        """`count` decimal digits (nearly uniform: 64 bits more than needed)."""
        if count == 0:
            return ""
        bits = count * 10 // 3 + 64
        return str(self._rng.getrandbits(bits) % 10 ** count).zfill(count)


WORDS = ["abc", "é", "été", "x", "--", "+-1", "1..2", "0x10", "inf", "nan", "NaN",
         "1e", "e5", "1,2,3", "1.2.3", "\u00a0", "½", "Ω😀", "$", "1 2"]
STRAY = [b"\xff", b"\xc3", b"\xe2\x82", b"\xed\xa0\x80", b"\xf4\x90\x80\x80", b"\x00",
         b"\x01", b"\x1a", b"\x7f", b"\t", b"\xc2\x85", b"\xe2\x80\xa8"]


def number(d, sep, clean):
    """One coordinate in one of the forms users write; when `clean`, only in
    the forms that give a value."""
    kind = d.below(82 if clean else 100)
    sign = d.pick(["", "", "", "", "-", "+"])
    if kind < 45:  # a drawing's coordinate: up to four digits, up to six decimals
        whole = str(d.below(10 ** d.pick([1, 2, 3, 4])))
        decimals = d.below(7)
        return sign + whole + (sep + d.digits(decimals) if decimals else "")
    if kind < 60:  # integers, small and large
        return sign + str(d.below(10 ** d.pick([1, 2, 3, 6, 9])))
    if kind < 72:  # long fractions: rounding of the stored format
        return sign + d.digits(d.below(4) + 1) + sep + d.digits(d.below(25) + 1)
    if kind < 82:  # exponents, now and then beyond the format's range
        mantissa = d.digits(d.below(3) + 1)
        if d.chance(60):
            mantissa += sep + d.digits(d.below(8) + 1)
        reach = [d.below(10), d.below(12)] if clean else [d.below(10), d.below(40), d.below(5000)]
        exponent = d.pick(["", "-", "+"]) + str(d.pick(reach))
        return sign + mantissa + d.pick(["e", "E"]) + exponent
    if kind < 86:  # a point or a separator at an end
        return sign + d.pick([sep + d.digits(d.below(5) + 1), d.digits(d.below(4) + 1) + sep])
    if kind < 89:  # many digits
        return sign + d.digits(d.below(60) + 20) + (sep + d.digits(d.below(30)) if d.chance(50) else "")
    if kind < 92:  # zeros
        return sign + d.pick(["0", "0" + sep + "0", "00000", "0e0", "0" + sep + d.digits(3) + "e-9"])
    if kind < 95:  # spaces around
        core = str(d.below(1000)) + sep + d.digits(2)
        return d.pick([" ", "  ", ""]) + core + d.pick([" ", "\t", ""])
    if kind < 97:  # the other system's decimal point
        other = "," if sep == "." else "."
        return sign + str(d.below(100)) + other + d.digits(d.below(4) + 1)
    if kind < 98:
        return ""
    return d.pick(WORDS)


def field_bytes(d, sep, clean=False):
    if not clean and d.chance(1):
        return d.pick(STRAY) + number(d, sep, clean).encode()
    return number(d, sep, clean).encode()


def line(d, sep):
    kind = d.below(100)
    if kind < 2:
        return b""
    if kind < 7:  # wrong field count
        count = d.pick([1, 2, 11, 13, 14, 24, d.below(30)])
        return b";".join(field_bytes(d, sep) for _ in range(count))
    clean = kind >= 40  # most lines give an angle
    fields = [field_bytes(d, sep, clean) for _ in range(12)]
    if kind < 12:  # repeated points: no plane, or no edge
        a, b = d.below(4), d.below(4)
        fields[3 * a:3 * a + 3] = fields[3 * b:3 * b + 3]
    elif kind < 15:  # a point on the edge's line, or aligned integer points
        fields = [str(d.below(5) - 2).encode() for _ in range(12)]
    return b";".join(fields)


def main():
    if len(sys.argv) != 4 or len(sys.argv[3]) != 1:
        sys.exit("usage: cli_cases.py SEED COUNT SEPARATOR > cases.txt")
    seed, count, sep = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    d = Draw(seed)
    out = bytearray()
    for i in range(count):
        text = line(d, sep)
        out += text
        # An empty last line without its ending would be no line at all.
        if i + 1 < count or not text or d.chance(50):
            out += b"\r\n" if d.chance(20) else b"\n"
    sys.stdout.buffer.write(out)


if __name__ == "__main__":
    main()
