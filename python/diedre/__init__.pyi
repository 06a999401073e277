# Type stubs of the diedre package.
from typing import Any, Literal, Sequence, Tuple, Union, overload

import numpy as np
import numpy.typing as npt

__version__: str
__all__: list[str]

COLUMNS: Tuple[str, str, str, str, str, str, str, str, str, str, str, str]

# One coordinate: a number (int, float, numpy scalar) or a text (str, or
# bytes read as they are).
Coordinate = Union[float, int, str, bytes, np.number[Any]]

class Error(Exception):
    """A case that fails: str() is the window's French message."""

class ConvertError(Error, ValueError):
    """A coordinate that is not a number."""

class InvalidOperationError(Error, ArithmeticError):
    """Opération flottante incorrecte."""

class DivisionByZeroError(Error, ZeroDivisionError):
    """Division flottante par zéro."""

class FloatOverflowError(Error, OverflowError):
    """Débordement flottant."""

@overload
def angle(*coordinates: Coordinate, decimal: str | None = ...) -> float: ...
@overload
def angle(coordinates: Sequence[Coordinate] | npt.NDArray[Any], /, *, decimal: str | None = ...) -> float: ...
@overload
def angle_text(*coordinates: Coordinate, decimal: str | None = ...) -> str: ...
@overload
def angle_text(coordinates: Sequence[Coordinate] | npt.NDArray[Any], /, *, decimal: str | None = ...) -> str: ...
def default_decimal() -> str: ...

# An (n, 12) array-like of numbers or texts, or a pandas DataFrame of twelve
# columns; or four (n, 3) arrays a, b, c, s.
Cases = Union[npt.ArrayLike, Any]

@overload
def angles(
    cases: Cases | None = ...,
    *,
    a: npt.ArrayLike | None = ...,
    b: npt.ArrayLike | None = ...,
    c: npt.ArrayLike | None = ...,
    s: npt.ArrayLike | None = ...,
    decimal: str | None = ...,
    threads: int | None = ...,
    texts: Literal[False] = ...,
) -> npt.NDArray[np.float64]: ...
@overload
def angles(
    cases: Cases | None = ...,
    *,
    a: npt.ArrayLike | None = ...,
    b: npt.ArrayLike | None = ...,
    c: npt.ArrayLike | None = ...,
    s: npt.ArrayLike | None = ...,
    decimal: str | None = ...,
    threads: int | None = ...,
    texts: Literal[True],
) -> Tuple[npt.NDArray[np.float64], list[str]]: ...
def angle_lines(
    cases: Cases | None = ...,
    *,
    a: npt.ArrayLike | None = ...,
    b: npt.ArrayLike | None = ...,
    c: npt.ArrayLike | None = ...,
    s: npt.ArrayLike | None = ...,
    decimal: str | None = ...,
    threads: int | None = ...,
) -> bytes: ...
