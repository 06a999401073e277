#!/usr/bin/env python3
"""diedre for Python beside what a Python user writes today: not a test.

    bench/python/run.sh [LINES]       builds the release module, then runs this

Each comparison runs its two sides alternately, ROUNDS times each, in one
run, and gives the best time of each side and their ratio:

1. text to text, one thread: the companion's input as an (n, 12) array of
   str, to the companion's lines (diedre.angle_lines), beside pandas'
   read_csv of the same lines, the normals and arccos in numpy, and
   to_csv('%.15g');
2. float64 to float64: diedre.angles on an (n, 12) float64 array, one thread
   and the default threads, beside numpy's double formula (compute only);
3. peak memory of diedre.angles over its input and output, each in a
   process of its own (the peak resident size, reset once the input is made).
"""
import argparse
import io
import os
import subprocess
import sys
import time

import numpy as np

import diedre


def numpy_formula(x):
    """The angle in double precision, as numpy users write it."""
    a, b, c, s = x[:, 0:3], x[:, 3:6], x[:, 6:9], x[:, 9:12]
    sa, sb, sc = a - s, b - s, c - s
    n1 = np.cross(sb, sa)
    n2 = np.cross(sc, sb)
    cos = np.einsum("ij,ij->i", n1, n2) / (np.linalg.norm(n1, axis=1) * np.linalg.norm(n2, axis=1))
    return np.degrees(np.arccos(np.clip(cos, -1.0, 1.0)))


def pandas_pipeline(data: bytes):
    import pandas as pd

    t0 = time.perf_counter()
    frame = pd.read_csv(io.BytesIO(data), sep=";", header=None, dtype=np.float64)
    t1 = time.perf_counter()
    angles = numpy_formula(frame.to_numpy())
    t2 = time.perf_counter()
    out = io.StringIO()
    pd.Series(angles).to_csv(out, index=False, header=False, float_format="%.15g")
    t3 = time.perf_counter()
    return out.getvalue(), (t1 - t0, t2 - t1, t3 - t2)


def alternate(rounds, **sides):
    """Best time of each side, the sides run one after the other, ROUNDS times."""
    best = {name: float("inf") for name in sides}
    for _ in range(rounds):
        for name, f in sides.items():
            t0 = time.perf_counter()
            f()
            best[name] = min(best[name], time.perf_counter() - t0)
    return best


def peak_memory(kind, lines):
    """Run in a process of its own: the peak resident size while computing,
    over the input and the output."""
    code = f"""
import numpy as np, diedre, resource
def status(key):
    for line in open('/proc/self/status'):
        if line.startswith(key):
            return int(line.split()[1]) * 1024
x = np.random.default_rng(1).uniform(-1000, 1000, size=({lines}, 12)).round(3)
if {kind!r} == 'text':
    x = x.astype(str)
base = status('VmRSS:')
open('/proc/self/clear_refs', 'w').write('5')
if {kind!r} == 'text':
    out = diedre.angle_lines(x, decimal='.', threads=1)
else:
    out = diedre.angles(x)
peak = status('VmHWM:')
print(x.nbytes, len(out) if isinstance(out, bytes) else out.nbytes, peak - base)
"""
    result = subprocess.run([sys.executable, "-c", code], stdout=subprocess.PIPE, check=True, text=True)
    return [int(v) for v in result.stdout.split()]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cases", help="the companion's input (bench_cli_cases)")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    with open(args.cases, "rb") as f:
        data = f.read()
    rows = [line.split(";") for line in data.decode().splitlines()]
    n = len(rows)
    texts = np.array(rows, dtype=str)
    numbers = texts.astype(np.float64)
    del rows
    print(f"{n} lines, {texts.nbytes / 1e6:.0f} MB as an (n, 12) str array "
          f"({texts.dtype}), {numbers.nbytes / 1e6:.0f} MB as float64; {os.cpu_count()} processors; "
          f"default threads {min(8, os.cpu_count())}")

    # The two agree on the digits they share.
    ours = diedre.angles(numbers)
    theirs = numpy_formula(numbers)
    ok = np.isfinite(ours)
    print(f"largest difference from numpy's double formula: {np.max(np.abs(ours[ok] - theirs[ok])):.3g} degrees")

    # 1. text to text, one thread.
    split = {}

    def reference():
        split["parts"] = pandas_pipeline(data)[1]

    best = alternate(args.rounds,
                     diedre=lambda: diedre.angle_lines(texts, decimal=".", threads=1),
                     diedre_list=lambda: diedre.angles(texts, decimal=".", threads=1, texts=True),
                     diedre_threads=lambda: diedre.angle_lines(texts, decimal="."),
                     pandas=reference)
    read, compute, write = split["parts"]
    print("\n== text (n, 12) array to the companion's lines, one thread")
    print(f"diedre.angle_lines                   {best['diedre'] * 1e3:8.0f} ms")
    print(f"diedre.angles(texts=True), a list    {best['diedre_list'] * 1e3:8.0f} ms")
    print(f"diedre.angle_lines, default threads  {best['diedre_threads'] * 1e3:8.0f} ms")
    print(f"pandas read_csv + numpy + to_csv     {best['pandas'] * 1e3:8.0f} ms "
          f"(read {read * 1e3:.0f}, compute {compute * 1e3:.0f}, write {write * 1e3:.0f})")
    print(f"ratio (pandas / diedre.angle_lines)  {best['pandas'] / best['diedre']:8.2f} x   (target >= 5)")
    print(f"ratio (pandas / list of str)         {best['pandas'] / best['diedre_list']:8.2f} x")

    # 2. float64 to float64.
    best = alternate(args.rounds,
                     one=lambda: diedre.angles(numbers, threads=1),
                     default=lambda: diedre.angles(numbers),
                     numpy=lambda: numpy_formula(numbers))
    print("\n== float64 (n, 12) array to float64 angles")
    print(f"diedre.angles, one thread            {best['one'] * 1e3:8.0f} ms")
    print(f"diedre.angles, default threads       {best['default'] * 1e3:8.0f} ms")
    print(f"numpy's double formula               {best['numpy'] * 1e3:8.0f} ms")
    print(f"ratio one thread                     {best['numpy'] / best['one']:8.2f} x   (target >= 1.0)")
    print(f"ratio default threads                {best['numpy'] / best['default']:8.2f} x   (target >= 4)")

    # 3. peak memory.
    print("\n== peak memory while computing, over input + output")
    for kind in ("float", "text"):
        inp, out, peak = peak_memory(kind, n)
        print(f"{kind:5}: input {inp / 1e6:7.1f} MB, output {out / 1e6:6.1f} MB, peak above the input "
              f"{peak / 1e6:7.1f} MB: {(peak + inp) / (inp + out):.2f} x (input + output)  (target <= 2)")


if __name__ == "__main__":
    main()
