"""Diedre: the angle between two planes that share an edge, with the digits the window shows.

A case is four points given by their twelve coordinates, in the order the
window's boxes are read::

    xa ya za   a, on the first plane
    xb yb zb   b, the shared edge's other end
    xc yc zc   c, on the second plane
    xs ys zs   S, on the shared edge

The angle between the planes (S, a, b) and (S, b, c) is in degrees, from 0 to
180. It is kept in Diedre's six-byte real format: as a float it is that value
exactly, and its text is the window's, 15 significant digits.

Coordinates are numbers or texts. A text is read exactly as the window reads
what is typed in its boxes, with the decimal separator ``decimal``. A number
is first written as the shortest text that reads back as the same float (what
``repr`` writes), then read as that text: ``angle(20, 50, ...)`` is what typing
20, 50, ... into the boxes shows. An ``int`` is read as its digits.

One case::

    >>> import diedre
    >>> diedre.angle_text(20, 50, 100, 90, 100, 80, 50, 150, 110, 70, 30, 10)
    '126.788833558909'
    >>> diedre.angle(20, 50, 100, 90, 100, 80, 50, 150, 110, 70, 30, 10)
    126.78883355890866

Many cases (numpy arrays, pandas DataFrames), computed without the GIL on
the companion's worker threads: :func:`angles` and :func:`angle_lines`.

A case that fails raises an :class:`Error`, whose ``str()`` is the window's
French message; in a batch it gives NaN and the message, and never stops the
others.

``decimal`` is the decimal separator, for the texts read and written: one
visible ASCII character other than ``;``, a digit, ``+``, ``-``, ``e`` or
``E``. By default it is the companion's (``diedre-cli``): that of the user's
regional settings (:func:`default_decimal`).
"""

from __future__ import annotations

import numpy as _np

from . import _diedre
from ._diedre import (
    ConvertError,
    DivisionByZeroError,
    Error,
    FloatOverflowError,
    InvalidOperationError,
)

__version__: str = _diedre.__version__

__all__ = [
    "Error",
    "ConvertError",
    "InvalidOperationError",
    "DivisionByZeroError",
    "FloatOverflowError",
    "angle",
    "angle_text",
    "angles",
    "angle_lines",
    "default_decimal",
    "COLUMNS",
    "__version__",
]

#: The twelve coordinates of a case, in the order they are read.
COLUMNS = ("xa", "ya", "za", "xb", "yb", "zb", "xc", "yc", "zc", "xs", "ys", "zs")

# Integers beyond this are not all held by a float64.
_EXACT_INTEGERS = 2**53


def angle(*coordinates, decimal: str | None = None) -> float:
    """The stored angle of one case, in degrees, as a float.

    ``coordinates`` are the twelve coordinates xa, ya, za, xb, yb, zb, xc, yc,
    zc, xs, ys, zs (a, b, c, then S), or one sequence of twelve: numbers
    (``int``, ``float``, numpy scalars) or texts (``str``, or ``bytes`` read
    as they are). ``decimal`` is the decimal separator the texts are read
    with (by default the companion's, :func:`default_decimal`).

    Raises a subclass of :class:`Error` for a case that fails, with the
    window's French message; ``TypeError`` for a value that is no coordinate
    (``None``, a bool, a list) or a count other than twelve.

    >>> angle(20, 50, 100, 90, 100, 80, 50, 150, 110, 70, 30, 10)
    126.78883355890866
    """
    return _diedre.angle(coordinates, decimal)


def angle_text(*coordinates, decimal: str | None = None) -> str:
    """The angle of one case as the window shows it: 15 significant digits.

    Takes the same arguments as :func:`angle`; ``decimal`` is also the
    separator of the text given back.

    >>> angle_text(20, 50, 100, 90, 100, 80, 50, 150, 110, 70, 30, 10)
    '126.788833558909'
    >>> angle_text("20,5", 50, 100, 90, 100, 80, 50, 150, 110, 70, 30, 10, decimal=",")
    '126,577197426814'
    """
    return _diedre.angle_text(coordinates, decimal)


def default_decimal() -> str:
    """The decimal separator used when none is given: the companion's.

    That of the user's regional settings (LC_NUMERIC), or ``'.'`` where it
    could not be used.
    """
    return _diedre.default_decimal()


def _is_dataframe(obj) -> bool:
    module = type(obj).__module__ or ""
    return module.startswith("pandas") and hasattr(obj, "iloc") and hasattr(obj, "columns")


def _as_array(obj, what: str) -> _np.ndarray:
    if obj is None:
        raise TypeError(f"{what} : None n'est pas un tableau de coordonnées")
    if isinstance(obj, _np.ndarray):
        return obj
    try:
        return _np.asarray(obj)
    except (ValueError, TypeError) as e:
        raise ValueError(f"{what} : pas un tableau de coordonnées ({e})") from None


def _column(col: _np.ndarray, name: str) -> _np.ndarray:
    """A column as the extension reads it: float64, texts or objects."""
    kind = col.dtype.kind
    if kind == "f":
        if col.dtype.itemsize > 8:
            raise TypeError(
                f"colonne {name} : {col.dtype} perdrait des chiffres en float64 ; "
                "donnez des float64 ou des textes"
            )
        if col.dtype == _np.float64 and col.dtype.isnative and col.flags.aligned:
            return col  # read where it stands, no copy
        return col.astype(_np.float64)
    if kind in "iu":
        if col.size and int(_np.max(_np.abs(col.astype(_np.float64)))) > _EXACT_INTEGERS:
            raise ValueError(
                f"colonne {name} : un entier au-delà de 2**53 ne tient pas exactement "
                "dans un float64 ; donnez-le comme texte"
            )
        return col.astype(_np.float64)
    if kind == "U" and not col.dtype.isnative:
        return col.astype(col.dtype.newbyteorder("="))  # the characters in this machine's order
    if kind in "USO":
        return col
    raise TypeError(
        f"colonne {name} : le type {col.dtype} n'est pas une coordonnée "
        "(des nombres ou des textes sont attendus)"
    )


def _columns(cases, a, b, c, s) -> list:
    points = (a, b, c, s)
    if cases is not None:
        if any(p is not None for p in points):
            raise TypeError("donnez soit cases, soit les quatre tableaux a, b, c et s, pas les deux")
        if _is_dataframe(cases):
            if cases.shape[1] != 12:
                raise ValueError(
                    f"un DataFrame de 12 colonnes est attendu (xa ... zs), il en a {cases.shape[1]}"
                )
            return [_column(cases.iloc[:, k].to_numpy(), COLUMNS[k]) for k in range(12)]
        arr = _as_array(cases, "cases")
        if arr.ndim != 2 or arr.shape[1] != 12:
            raise ValueError(
                f"cases : un tableau de forme (n, 12) est attendu, un cas par ligne, "
                f"pas de forme {arr.shape}"
            )
        return [_column(arr[:, k], COLUMNS[k]) for k in range(12)]
    if all(p is None for p in points):
        raise TypeError("angles() attend cases, ou les quatre tableaux a, b, c et s")
    arrays = []
    for name, p in zip("abcs", points):
        if p is None:
            raise TypeError(f"le tableau {name} manque : a, b, c et s vont ensemble")
        arr = _as_array(p, name)
        if arr.ndim != 2 or arr.shape[1] != 3:
            raise ValueError(
                f"{name} : un tableau de forme (n, 3) est attendu, un point par ligne, "
                f"pas de forme {arr.shape}"
            )
        arrays.append(arr)
    if len({arr.shape[0] for arr in arrays}) != 1:
        raise ValueError(
            "a, b, c et s n'ont pas le même nombre de points : "
            + ", ".join(str(arr.shape[0]) for arr in arrays)
        )
    return [
        _column(arr[:, j], COLUMNS[3 * i + j]) for i, arr in enumerate(arrays) for j in range(3)
    ]


def angles(
    cases=None,
    *,
    a=None,
    b=None,
    c=None,
    s=None,
    decimal: str | None = None,
    threads: int | None = None,
    texts: bool = False,
):
    """The stored angles of many cases, as a float64 array, NaN where a case fails.

    The cases are given either as ``cases``:

    * an ``(n, 12)`` array-like, one case per row, columns xa ... zs: numbers,
      texts (numpy ``str_`` or ``bytes_``), or objects (``str``, ``bytes``,
      numbers);
    * a pandas ``DataFrame`` with twelve columns, in that order;

    or as four ``(n, 3)`` arrays of points, one point per row (x, y, z):

    * ``a``, on the first plane;
    * ``b``, the shared edge's other end;
    * ``c``, on the second plane;
    * ``s``, the point S on the shared edge.

    (A library that takes its four points as p0, p1, p2, p3 around the edge
    p1-p2 maps onto this as a = p0, s = p1, b = p2, c = p3.)

    A float64 array, or column, is read where it stands, without a copy;
    other numbers are converted to float64 first (an integer beyond 2**53
    is refused). NaN and infinities are coordinates the window refuses: those
    cases fail with :class:`ConvertError`'s message.

    ``threads`` is the number of worker threads, from 1 to 64; by default the
    companion's (one per processor, at most 8). The results are the same
    whatever the count. The GIL is released while the cases are computed.

    With ``texts=True``, gives ``(angles, lines)``, where ``lines[i]`` is the
    line the companion (``diedre-cli``) writes for case i: the angle's text
    with ``decimal``, or the window's message with its period.

    A failing case never stops the others. Bad input raises ``TypeError`` or
    ``ValueError`` (shapes, types, ``None``), and nothing is computed.
    """
    columns = _columns(cases, a, b, c, s)
    if texts:
        return _diedre.batch(columns, decimal, threads, 1)
    return _diedre.batch(columns, decimal, threads, 0)


def angle_lines(
    cases=None,
    *,
    a=None,
    b=None,
    c=None,
    s=None,
    decimal: str | None = None,
    threads: int | None = None,
) -> bytes:
    """What the companion writes for these cases: one line per case, as bytes.

    Takes the same arguments as :func:`angles`. Each line is the angle's text
    or the window's message with its period, in UTF-8, ending with ``\\n``:
    for cases read from a file of ``diedre-cli``'s input, these are the bytes
    ``diedre-cli`` writes.
    """
    columns = _columns(cases, a, b, c, s)
    return _diedre.batch(columns, decimal, threads, 2)[1]
