"""diedre for Python: one case, its errors, and its arguments."""
import math
import os
import subprocess
import sys

import numpy as np
import pytest

import diedre
from conftest import START_UP, START_UP_TEXT

NOT_A_FLOAT = "'{}' n'est pas une valeur flottante correcte"
INVALID = "Opération flottante incorrecte"
OVERFLOW = "Débordement flottant"

# Cases from the window's own table: texts, separator, the text or the error.
CASES = [
    ("start_up", ["20", "50", "100", "90", "100", "80", "50", "150", "110", "70", "30", "10"], ".",
     "126.788833558909", None),
    ("start_up_comma", ["20", "50", "100", "90", "100", "80", "50", "150", "110", "70", "30", "10"], ",",
     "126,788833558909", None),
    ("right_angle", ["1", "0", "0", "0", "0", "1", "0", "1", "0", "0", "0", "0"], ".", "90", None),
    ("smallest_angle", ["-3", "-3", "-3", "1", "2", "3", "3", "3", "3", "0", "0", "0"], ".",
     "7.72747692624476E-5", None),
    ("smallest_angle_comma", ["-3", "-3", "-3", "1", "2", "3", "3", "3", "3", "0", "0", "0"], ",",
     "7,72747692624476E-5", None),
    ("coincident_planes", ["-50", "22", "-31", "18", "-38", "-4", "-50", "22", "-31", "26", "-44", "-37"],
     ".", INVALID, diedre.InvalidOperationError),
    ("cross_product_overflows", ["1e20", "0", "0", "0", "0", "1e20", "0", "1e20", "0", "0", "0", "0"],
     ".", OVERFLOW, diedre.FloatOverflowError),
    ("text_overflows", ["1e39", "50", "100", "90", "100", "80", "50", "150", "110", "abc", "30", "10"],
     ".", OVERFLOW, diedre.FloatOverflowError),
    ("empty_box", ["", "50", "100", "90", "100", "80", "50", "150", "110", "70", "30", "10"], ".",
     NOT_A_FLOAT.format(""), diedre.ConvertError),
    ("comma_with_point", ["20", "50", "100", "90", "100", "80", "50", "150", "110", "70", "30", "12,5"],
     ".", NOT_A_FLOAT.format("12,5"), diedre.ConvertError),
    ("first_bad_text", ["20", "x", "100", "90", "100", "80", "50", "150", "110", "abc", "30", "10"], ".",
     NOT_A_FLOAT.format("x"), diedre.ConvertError),
]


@pytest.mark.parametrize("name,texts,sep,expected,error", CASES, ids=[c[0] for c in CASES])
def test_one_case_from_texts(name, texts, sep, expected, error):
    if error is None:
        assert diedre.angle_text(*texts, decimal=sep) == expected
        assert diedre.angle_text(texts, decimal=sep) == expected  # one sequence of twelve
        value = diedre.angle(*texts, decimal=sep)
        assert type(value) is float
        # The stored value's 15 significant digits are the text.
        assert float(expected.replace(",", ".")) == pytest.approx(value, rel=1e-14)
    else:
        for f in (diedre.angle, diedre.angle_text):
            with pytest.raises(error) as raised:
                f(*texts, decimal=sep)
            assert str(raised.value) == expected
            assert isinstance(raised.value, diedre.Error)


def test_done_when():
    assert diedre.angle_text(20, 50, 100, 90, 100, 80, 50, 150, 110, 70, 30, 10) == "126.788833558909"


def test_numbers_read_as_their_shortest_text():
    # A float is its repr, read as the window reads it: the same as typing it.
    rng = np.random.default_rng(5)
    for row in rng.uniform(-1000, 1000, size=(200, 12)):
        numbers = [float(x) for x in row]
        texts = [repr(x) for x in numbers]
        assert diedre.angle_text(*numbers, decimal=".") == diedre.angle_text(*texts, decimal=".")
        assert diedre.angle(*numbers) == diedre.angle(*texts, decimal=".")
        with_comma = [t.replace(".", ",") for t in texts]
        assert diedre.angle_text(*numbers, decimal=",") == diedre.angle_text(*with_comma, decimal=",")


def test_numbers_of_every_kind_are_coordinates():
    expected = START_UP_TEXT
    assert diedre.angle_text(*[float(x) for x in START_UP], decimal=".") == expected
    assert diedre.angle_text(*np.array(START_UP, dtype=np.int64), decimal=".") == expected
    assert diedre.angle_text(*np.array(START_UP, dtype=np.float32), decimal=".") == expected
    assert diedre.angle_text(np.array(START_UP), decimal=".") == expected
    # Mixed numbers and texts; bytes read as they are.
    mixed = [str(x) if i % 2 else x for i, x in enumerate(START_UP)]
    assert diedre.angle_text(*mixed, decimal=".") == expected
    assert diedre.angle_text(*[str(x).encode() for x in START_UP], decimal=".") == expected
    # An int beyond 2**53 is read as its digits, every one of them.
    big = 10**30 + 1
    as_int = diedre.angle_text(big, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, decimal=".")
    assert as_int == diedre.angle_text(str(big), 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, decimal=".")


def test_nan_and_infinities_are_refused_as_the_window_refuses_their_text():
    for value, text in ((math.nan, "nan"), (math.inf, "inf"), (-math.inf, "-inf")):
        with pytest.raises(diedre.ConvertError) as raised:
            diedre.angle(value, *START_UP[1:])
        assert str(raised.value) == NOT_A_FLOAT.format(text)


def test_errors_are_one_family_beside_the_builtins():
    assert issubclass(diedre.ConvertError, diedre.Error) and issubclass(diedre.ConvertError, ValueError)
    assert issubclass(diedre.InvalidOperationError, diedre.Error)
    assert issubclass(diedre.InvalidOperationError, ArithmeticError)
    assert issubclass(diedre.DivisionByZeroError, diedre.Error)
    assert issubclass(diedre.DivisionByZeroError, ZeroDivisionError)
    assert issubclass(diedre.FloatOverflowError, diedre.Error)
    assert issubclass(diedre.FloatOverflowError, OverflowError)
    assert issubclass(diedre.Error, Exception)
    for cls in (diedre.Error, diedre.ConvertError, diedre.InvalidOperationError,
                diedre.DivisionByZeroError, diedre.FloatOverflowError):
        assert cls.__module__ == "diedre"
        assert cls.__doc__
    # No builtin is shadowed by the package's names.
    import builtins
    assert not set(diedre.__all__) & set(dir(builtins))


def test_bytes_that_are_not_utf8_give_the_companions_message(cli):
    from conftest import run_cli
    for raw in (b"\xff1", b"1\xc3", b"\xed\xa0\x80", b"\xf4\x90\x80\x80", b"a\x00b", b"a\x01b"):
        fields = [raw] + [str(x).encode() for x in START_UP[1:]]
        line = run_cli(cli, b";".join(fields) + b"\n", ".")
        assert diedre.angle_lines([fields], decimal=".") == line
        with pytest.raises(diedre.ConvertError) as raised:
            diedre.angle(*fields, decimal=".")
        if b"\x00" not in raw and b"\x01" not in raw:
            # A byte that is not UTF-8 is shown as U+FFFD, as the companion shows it.
            assert (str(raised.value) + ".\n").encode() == line
        else:
            # The window's message quotes the control character itself; the
            # companion's line shows U+FFFD in its place.
            assert str(raised.value) == NOT_A_FLOAT.format(raw.decode())
        # The same text decoded with surrogateescape is the same bytes again.
        with pytest.raises(diedre.ConvertError) as again:
            diedre.angle(raw.decode("utf-8", "surrogateescape"), *START_UP[1:], decimal=".")
        assert str(again.value) == str(raised.value)
        as_str = np.array([[raw.decode("utf-8", "surrogateescape")] + [str(x) for x in START_UP[1:]]])
        assert diedre.angle_lines(as_str, decimal=".") == line


@pytest.mark.parametrize("args,what", [
    ((), "douze coordonnées"),
    (START_UP[:11], "11 données"),
    (START_UP + (1,), "13 données"),
    ((list(START_UP[:11]),), "11 données"),
])
def test_wrong_count(args, what):
    with pytest.raises(TypeError, match=what):
        diedre.angle(*args)


@pytest.mark.parametrize("bad,what", [
    (None, "None n'est pas une coordonnée"),
    (True, "booléen"),
    ([1], "list n'est pas une coordonnée"),
    (object(), "object n'est pas une coordonnée"),
    (1j, "complex n'est pas une coordonnée"),
])
def test_a_value_that_is_no_coordinate(bad, what):
    with pytest.raises(TypeError, match=what) as raised:
        diedre.angle_text(20, bad, *START_UP[2:])
    assert "ya" in str(raised.value)  # names the coordinate


@pytest.mark.parametrize("decimal", ["", "..", ";", "5", "+", "-", "e", "E", " ", "é", "\x7f"])
def test_unusable_separators(decimal):
    with pytest.raises(ValueError, match="decimal"):
        diedre.angle_text(*START_UP, decimal=decimal)


def test_separator_must_be_a_str():
    with pytest.raises(TypeError, match="decimal"):
        diedre.angle_text(*START_UP, decimal=b".")


@pytest.mark.skipif(os.environ.get("DIEDRE_UNDER_EMULATOR") == "1",
                    reason="under qemu-user the interpreter cannot start itself again")
def test_default_separator_is_the_companions(cli):
    # The user's regional settings, read as the companion reads them.
    # The program's locale is left as it was (Python's own here).
    code = ("import diedre, locale\nbefore = locale.setlocale(locale.LC_ALL)\n"
            "print(diedre.default_decimal())\ntry:\n"
            "    print(diedre.angle_text('20,5', 50, 100, 90, 100, 80, 50, 150, 110, 70, 30, 10))\n"
            "except diedre.Error as e:\n    print(str(e) + '.')\n"
            "assert locale.setlocale(locale.LC_ALL) == before, (before, locale.setlocale(locale.LC_ALL))\n"
            "assert locale.localeconv()['decimal_point'] == '.'\n")
    args = ["20,5", "50", "100", "90", "100", "80", "50", "150", "110", "70", "30", "10"]
    for locale, sep in (("fr_FR.UTF-8", ","), ("C", "."), ("de_DE.UTF-8", ","), ("en_US.UTF-8", ".")):
        env = {**os.environ, "LC_ALL": locale}
        out = subprocess.run([sys.executable, "-c", code], env=env, stdout=subprocess.PIPE,
                             check=True, text=True).stdout.split("\n")
        assert out[0] == sep, locale
        companion = subprocess.run([cli] + args, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   check=False, text=True)
        assert out[1] + "\n" == companion.stdout, locale


def test_version():
    assert diedre.__version__ == "1.0.0"


def test_errors_cross_processes():
    # Raised on a Dask worker, an error is pickled to the client.
    import pickle
    with pytest.raises(diedre.FloatOverflowError) as raised:
        diedre.angle(1e20, 0, 0, 0, 0, 1e20, 0, 1e20, 0, 0, 0, 0)
    again = pickle.loads(pickle.dumps(raised.value))
    assert type(again) is diedre.FloatOverflowError
    assert str(again) == OVERFLOW
