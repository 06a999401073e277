"""Diedre's angles over Dask collections, partition by partition.

Each partition is a pandas DataFrame of twelve columns (xa ... zs), numbers
or texts; each is computed by :func:`diedre.angles` where it lies, on the
worker that holds it, and the results keep the partitions' order::

    import dask.dataframe as dd
    import diedre.dask

    cases = diedre.dask.read_cases("cases.csv", blocksize="16MB")
    angles = diedre.dask.angles(cases, decimal=".")        # a dask Series of float64
    diedre.dask.write_lines(cases, "angles.txt", decimal=".")  # what diedre-cli writes

``read_cases`` reads the companion's input format: one case per line, twelve
fields separated by ``;``, every field kept as its text (nothing is parsed
by pandas: the window's reading does it). Every line must have twelve fields
and none may be empty: a line that the companion would answer with "Ligne
vide" or "Ligne de N champs" stops pandas' reader instead, and pandas' reader
ends a field at a NUL byte, where the companion reads the byte.

``decimal`` defaults to the companion's rule on each worker (its regional
settings): give it explicitly when the workers' settings may differ from the
client's.
"""

from __future__ import annotations

import csv

import numpy as np

import diedre

__all__ = ["read_cases", "angles", "texts", "lines", "write_lines"]


def read_cases(path, *, blocksize="64MB", **kwargs):
    """A dask DataFrame of the twelve coordinates' texts of a file (or
    glob, or list of files) in the companion's input format.

    A byte that is not UTF-8 is kept (as Python's surrogateescape keeps it),
    and reaches the window's reading as that byte.
    """
    import dask.dataframe as dd

    options = dict(
        sep=";",
        header=None,
        names=list(diedre.COLUMNS),
        dtype=str,
        na_filter=False,
        keep_default_na=False,
        quoting=csv.QUOTE_NONE,
        skip_blank_lines=False,
        encoding="utf-8",
        encoding_errors="surrogateescape",
        blocksize=blocksize,
    )
    options.update(kwargs)
    return dd.read_csv(path, **options)


def _partition_angles(frame, decimal, threads):
    import pandas as pd

    return pd.Series(diedre.angles(frame, decimal=decimal, threads=threads), index=frame.index, name="angle")


def _partition_texts(frame, decimal, threads):
    import pandas as pd

    _, lines = diedre.angles(frame, decimal=decimal, threads=threads, texts=True)
    return pd.Series(lines, index=frame.index, name="angle", dtype=object)


def angles(frame, *, decimal: str | None = None, threads: int | None = None):
    """The stored angles of a dask DataFrame's cases: a dask Series of float64,
    NaN where a case fails, with the frame's partitions and index."""
    return frame.map_partitions(
        _partition_angles, decimal, threads, meta=("angle", np.float64), align_dataframes=False
    )


def texts(frame, *, decimal: str | None = None, threads: int | None = None):
    """The companion's line of each case (the angle's text, or the message
    with its period): a dask Series of str."""
    return frame.map_partitions(_partition_texts, decimal, threads, meta=("angle", object), align_dataframes=False)


def _partition_lines(frame, decimal, threads):
    return diedre.angle_lines(frame, decimal=decimal, threads=threads)


def lines(frame, *, decimal: str | None = None, threads: int | None = None):
    """One dask Delayed per partition, each the bytes the companion writes
    for that partition's cases, in the partitions' order."""
    import dask

    compute = dask.delayed(_partition_lines, pure=True)
    return [compute(part, decimal, threads) for part in frame.to_delayed()]


def write_lines(frame, path, *, decimal: str | None = None, threads: int | None = None) -> int:
    """Computes every partition (on the current scheduler, a distributed
    Client's if one is set) and writes the companion's lines to `path`, in
    order. Returns the number of bytes written.

    The partitions are computed at once; each is written as soon as it and
    those before it have arrived, so that the client holds only those that
    arrived early.
    """
    import dask

    parts = lines(frame, decimal=decimal, threads=threads)
    written = 0
    try:
        from distributed import as_completed, get_client

        client = get_client()
    except (ImportError, ValueError):
        client = None
    with open(path, "wb") as out:
        if client is None:
            for chunk in dask.compute(*parts):
                written += out.write(chunk)
            return written
        futures = client.compute(parts)
        index = {f.key: i for i, f in enumerate(futures)}
        ready = {}
        next_part = 0
        for future in as_completed(futures):
            ready[index[future.key]] = future.result()
            while next_part in ready:
                written += out.write(ready.pop(next_part))
                next_part += 1
    return written
