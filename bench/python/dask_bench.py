#!/usr/bin/env python3
"""diedre.dask on a LocalCluster of 1, 2 and 4 worker processes (one thread
each): the companion's input file to its output, every byte checked against
diedre-cli's own output for the file. Not a test.

    dask_bench.py CASES DIEDRE_CLI      (bench/python/run.sh --dask runs it)
"""
import os
import subprocess
import sys
import tempfile
import time

import distributed

import diedre.dask


def main():
    cases, cli = sys.argv[1], sys.argv[2]
    size = os.path.getsize(cases)
    with tempfile.TemporaryDirectory() as work:
        expected_path = os.path.join(work, "expected.txt")
        t0 = time.perf_counter()
        with open(cases, "rb") as src, open(expected_path, "wb") as dst:
            # 1 when some case failed, as some do.
            rc = subprocess.run([cli, "--decimal=.", "--threads=1"], stdin=src, stdout=dst, check=False).returncode
            if rc not in (0, 1):
                sys.exit(f"diedre-cli ended with {rc}")
        print(f"{size / 1e6:.0f} MB of cases; diedre-cli --threads=1: {time.perf_counter() - t0:.1f} s")
        with open(expected_path, "rb") as f:
            expected = f.read()
        for workers in (1, 2, 4):
            with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                                          dashboard_address=None, memory_limit="6GiB") as cluster, \
                    distributed.Client(cluster):
                out = os.path.join(work, f"angles-{workers}.txt")
                t0 = time.perf_counter()
                frame = diedre.dask.read_cases(cases, blocksize="32MB")
                diedre.dask.write_lines(frame, out, decimal=".", threads=1)
                elapsed = time.perf_counter() - t0
            with open(out, "rb") as f:
                same = f.read() == expected
            print(f"{workers} worker(s): {elapsed:6.1f} s, {frame.npartitions} partitions, "
                  f"the same bytes as diedre-cli: {same}")
            if not same:
                sys.exit(1)


if __name__ == "__main__":
    main()
