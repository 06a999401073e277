# Type stubs of the compiled part of diedre (used through the package).
from typing import Any, Sequence

import numpy as np
import numpy.typing as npt

from . import ConvertError as ConvertError
from . import DivisionByZeroError as DivisionByZeroError
from . import Error as Error
from . import FloatOverflowError as FloatOverflowError
from . import InvalidOperationError as InvalidOperationError

__version__: str

def angle(args: tuple[Any, ...], decimal: str | None = ...) -> float: ...
def angle_text(args: tuple[Any, ...], decimal: str | None = ...) -> str: ...
def batch(columns: Sequence[npt.NDArray[Any]], decimal: str | None, threads: int | None, want: int) -> Any: ...
def default_decimal() -> str: ...
