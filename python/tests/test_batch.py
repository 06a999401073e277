"""diedre for Python: batches against the companion, line for line, and the
batch's arguments."""
import math
import sys
import tracemalloc

import numpy as np
import pytest

import diedre
from conftest import START_UP, START_UP_TEXT, run_cli, twelve_field_lines

SEEDS = (20261222, 7)
COUNT = 3000


def companion_lines(cli, rows, sep, threads=1):
    data = b"".join(b";".join(fields) + b"\n" for fields in rows)
    return run_cli(cli, data, sep, threads)


# A case of each kind of failure a case can give (a division by zero is
# never one: both normals zero give 0), among the seeded ones.
FIXED = [
    ["-50", "22", "-31", "18", "-38", "-4", "-50", "22", "-31", "26", "-44", "-37"],  # coincident planes
    ["-3", "-3", "-3", "1", "0", "0", "3", "3", "3", "0", "0", "0"],  # cosine just above one
    ["1e20", "0", "0", "0", "0", "1e20", "0", "1e20", "0", "0", "0", "0"],  # a product overflows
    ["1e39", "0", "0", "0", "0", "1", "0", "1", "0", "0", "0", "0"],  # a text beyond the format
    ["-3", "-3", "-3", "1", "2", "3", "3", "3", "3", "0", "0", "0"],  # the smallest angle, E-5
    ["abc", "0", "0", "0", "0", "1", "0", "1", "0", "0", "0", "0"],
]


def fixed_rows(sep):
    return [[f.replace(".", sep).encode() for f in row] for row in FIXED]


def as_texts(rows):
    """The fields as str, a byte that is not UTF-8 kept by surrogateescape."""
    return [[f.decode("utf-8", "surrogateescape") for f in fields] for fields in rows]


@pytest.mark.parametrize("sep", [".", ","])
@pytest.mark.parametrize("seed", SEEDS)
def test_texts_line_for_line_with_the_companion(cli, seed, sep):
    rows = twelve_field_lines(seed, COUNT, sep) + fixed_rows(sep)
    expected = companion_lines(cli, rows, sep)
    texts = as_texts(rows)
    forms = {
        "str array": np.array(texts, dtype=str),
        "object array of str": np.array(texts, dtype=object),
        "object array of bytes": np.array(rows + [[b""] * 12], dtype=object)[:-1],
        "list of lists": texts,
    }
    for name, cases in forms.items():
        got = diedre.angle_lines(cases, decimal=sep)
        assert got == expected, name
    angles, lines = diedre.angles(forms["str array"], decimal=sep, texts=True)
    assert "".join(line + "\n" for line in lines).encode() == expected
    # NaN exactly where the companion wrote a message; the digits elsewhere.
    for value, line in zip(angles, lines):
        assert math.isnan(value) == line.endswith("."), line
    assert np.array_equal(diedre.angles(forms["str array"], decimal=sep), angles, equal_nan=True)
    # Some of each: angles, messages of every kind the seeded lines give.
    assert any(line.endswith("correcte.") for line in lines)
    assert any(line == "Débordement flottant." for line in lines)
    assert any(line == "Opération flottante incorrecte." for line in lines)
    assert sum(not math.isnan(v) for v in angles) > COUNT // 2


def number_rows(seed, count):
    """Seeded float64 cases: a drawing's coordinates, rounded ones, large and
    tiny magnitudes up to overflow, repeated points, and now and then NaN or
    an infinity."""
    rng = np.random.default_rng(seed)
    x = rng.uniform(-1000, 1000, size=(count, 12))
    rounded = rng.random(count) < 0.3
    x[rounded] = np.round(x[rounded], 1)
    scaled = rng.random(count) < 0.15
    x[scaled] *= 10.0 ** rng.integers(-45, 45, size=(int(scaled.sum()), 1))
    repeated = rng.random(count) < 0.05
    x[repeated, 3:6] = x[repeated, 9:12]  # b on S: no edge
    special = rng.random((count, 12)) < 0.003
    x[special] = rng.choice([np.nan, np.inf, -np.inf], size=int(special.sum()))
    return x


@pytest.mark.parametrize("sep", [".", ","])
@pytest.mark.parametrize("seed", SEEDS)
def test_numbers_line_for_line_with_the_companion(cli, seed, sep):
    x = number_rows(seed, COUNT)
    # A number is its shortest text (repr), with the separator for '.'.
    rows = [[repr(float(v)).replace(".", sep).encode() for v in row] for row in x]
    expected = companion_lines(cli, rows, sep)
    assert diedre.angle_lines(x, decimal=sep) == expected
    angles, lines = diedre.angles(x, decimal=sep, texts=True)
    assert "".join(line + "\n" for line in lines).encode() == expected
    # The angles from the numbers are those from their texts.
    assert np.array_equal(diedre.angles(x, decimal=sep), angles, equal_nan=True)
    text_angles = diedre.angles(np.array(as_texts(rows)), decimal=sep)
    assert np.array_equal(angles, text_angles, equal_nan=True)
    assert any(line.startswith("'nan'") or line.startswith("'inf'") or line.startswith("'-inf'") for line in lines)


def test_each_case_alone_is_the_batchs_line():
    x = number_rows(3, 300)
    angles, lines = diedre.angles(x, decimal=".", texts=True)
    for row, value, line in zip(x, angles, lines):
        try:
            assert diedre.angle_text(row, decimal=".") == line
            assert diedre.angle(row) == value
        except diedre.Error as e:
            assert str(e) + "." == line
            assert math.isnan(value)


@pytest.mark.parametrize("threads", [2, 3, 8, None])
def test_threads_give_the_same_bytes_as_one(threads):
    x = number_rows(11, 20000)
    texts = np.array(as_texts(twelve_field_lines(11, 20000, ".")))
    for cases in (x, texts):
        one = diedre.angles(cases, decimal=".", threads=1)
        assert diedre.angles(cases, decimal=".", threads=threads).tobytes() == one.tobytes()
        lines_one = diedre.angle_lines(cases, decimal=".", threads=1)
        assert diedre.angle_lines(cases, decimal=".", threads=threads) == lines_one


def test_layouts_of_float64_give_the_same_angles():
    x = number_rows(12, 4000)
    expected = diedre.angles(x, decimal=".")
    layouts = {
        "Fortran order": np.asfortranarray(x),
        "every other row": np.repeat(x, 2, axis=0)[::2],
        "rows reversed, then back": x[::-1][::-1],
        "columns of a wider array": np.hstack([x, x])[:, :12],
        "float32 is exact in float64": None,
        "int64": None,
    }
    for name, cases in layouts.items():
        if cases is None:
            continue
        assert diedre.angles(cases, decimal=".").tobytes() == expected.tobytes(), name
    reversed_rows = diedre.angles(x[::-1], decimal=".")
    assert reversed_rows.tobytes() == expected[::-1].tobytes()
    small = np.round(np.random.default_rng(3).uniform(-1e6, 1e6, size=(100, 12))).astype(np.int64)
    assert diedre.angles(small).tobytes() == diedre.angles(small.astype(np.float64)).tobytes()
    # The other byte order, of numbers and of texts.
    assert diedre.angles(x.astype(">f8")).tobytes() == expected.tobytes()
    texts = x[:200].astype(str)
    assert diedre.angle_lines(texts.astype(texts.dtype.newbyteorder(">")), decimal=".") == \
        diedre.angle_lines(texts, decimal=".")
    f32 = np.random.default_rng(4).uniform(-1e3, 1e3, size=(100, 12)).astype(np.float32)
    assert diedre.angles(f32).tobytes() == diedre.angles(f32.astype(np.float64)).tobytes()


def test_four_arrays_are_the_twelve_columns():
    x = number_rows(13, 2000)
    a, b, c, s = x[:, 0:3], x[:, 3:6], x[:, 6:9], x[:, 9:12]
    expected = diedre.angle_lines(x, decimal=".")
    assert diedre.angle_lines(a=a, b=b, c=c, s=s, decimal=".") == expected
    assert diedre.angle_lines(a=a.copy(), b=b.copy(), c=c.copy(), s=s.copy(), decimal=".") == expected
    got = diedre.angles(a=a.tolist(), b=b, c=c, s=s)
    assert got.tobytes() == diedre.angles(x).tobytes()
    # The points named as their roles say: a on the first plane, b the edge's
    # other end, c on the second plane, S on the edge.
    one = diedre.angles(a=[START_UP[0:3]], b=[START_UP[3:6]], c=[START_UP[6:9]], s=[START_UP[9:12]], texts=True,
                        decimal=".")
    assert one[1] == [START_UP_TEXT]
    # Around the edge S-b, the planes (S, a, b) and (S, b, c): swapping a and c
    # gives the same angle, swapping a and b does not.
    assert diedre.angle_lines(a=c, b=b, c=a, s=s, decimal=".") == expected
    assert diedre.angle_lines(a=b, b=a, c=c, s=s, decimal=".") != expected


def test_a_dataframe_of_twelve_columns():
    pd = pytest.importorskip("pandas")
    x = number_rows(14, 2000)
    frame = pd.DataFrame(x, columns=diedre.COLUMNS)
    assert diedre.angle_lines(frame, decimal=".") == diedre.angle_lines(x, decimal=".")
    texts = as_texts(twelve_field_lines(14, 2000, ","))
    text_frame = pd.DataFrame(texts, columns=list(diedre.COLUMNS))
    assert diedre.angle_lines(text_frame, decimal=",") == diedre.angle_lines(np.array(texts), decimal=",")
    # Columns of different kinds: numbers and texts side by side.
    mixed = frame.copy()
    mixed["ya"] = [repr(v) for v in x[:, 1]]
    assert diedre.angle_lines(mixed, decimal=".") == diedre.angle_lines(x, decimal=".")
    with pytest.raises(ValueError, match="12 colonnes"):
        diedre.angles(frame.iloc[:, :11])


def test_a_float64_input_is_not_copied():
    # Peak memory while computing: the output and small per-thread state,
    # never a copy of the input (9.6 MB here).
    x = np.random.default_rng(1).uniform(-100, 100, size=(100_000, 12))
    tracemalloc.start()
    try:
        tracemalloc.reset_peak()
        base = tracemalloc.get_traced_memory()[0]
        out = diedre.angles(x)
        peak = tracemalloc.get_traced_memory()[1] - base
    finally:
        tracemalloc.stop()
    assert out.nbytes == 800_000
    assert peak < out.nbytes + x.nbytes // 4, peak


def test_empty_batches():
    assert diedre.angles(np.empty((0, 12))).shape == (0,)
    assert diedre.angle_lines(np.empty((0, 12), dtype=str)) == b""
    angles, lines = diedre.angles(np.empty((0, 12)), texts=True)
    assert angles.shape == (0,) and lines == []


@pytest.mark.parametrize("cases,error,what", [
    (np.zeros((5, 11)), ValueError, r"\(n, 12\)"),
    (np.zeros(12), ValueError, r"\(n, 12\)"),
    (np.zeros((2, 12, 1)), ValueError, r"\(n, 12\)"),
    (5.0, ValueError, r"\(n, 12\)"),
    ([[1] * 12, [1] * 11], ValueError, ""),
    (np.zeros((3, 12), dtype=bool), TypeError, "bool"),
    (np.zeros((3, 12), dtype=complex), TypeError, "complex"),
    (np.zeros((3, 12), dtype="datetime64[s]"), TypeError, "datetime64"),
    (np.zeros((3, 12), dtype=np.longdouble), TypeError, "perdrait des chiffres"),
    (np.full((3, 12), 2**60, dtype=np.int64), ValueError, "2\\*\\*53"),
    (np.array([[None] * 12] * 2, dtype=object), TypeError, "None n'est pas une coordonnée"),
    (np.array([[1.0] * 11 + [[1]]] * 2, dtype=object), TypeError, "list n'est pas une coordonnée"),
])
def test_bad_cases_raise_a_clear_exception(cases, error, what):
    with pytest.raises(error, match=what):
        diedre.angles(cases)
    with pytest.raises(error, match=what):
        diedre.angle_lines(cases)


def test_none_names_its_row_and_column():
    cases = np.array([[str(v) for v in START_UP]] * 3, dtype=object)
    cases[2, 4] = None
    with pytest.raises(TypeError, match="ligne 2, colonne yb"):
        diedre.angles(cases)


def test_bad_point_arrays():
    p = np.zeros((4, 3))
    with pytest.raises(TypeError, match="le tableau c manque"):
        diedre.angles(a=p, b=p, s=p)
    with pytest.raises(TypeError, match="pas les deux"):
        diedre.angles(np.zeros((4, 12)), a=p, b=p, c=p, s=p)
    with pytest.raises(TypeError, match="attend cases"):
        diedre.angles()
    with pytest.raises(ValueError, match=r"\(n, 3\)"):
        diedre.angles(a=p, b=p, c=np.zeros((4, 2)), s=p)
    with pytest.raises(ValueError, match="même nombre de points : 4, 4, 5, 4"):
        diedre.angles(a=p, b=p, c=np.zeros((5, 3)), s=p)


@pytest.mark.parametrize("threads,error", [(0, ValueError), (65, ValueError), (-1, ValueError),
                                           ("2", TypeError), (True, TypeError), (2.0, TypeError)])
def test_bad_thread_counts(threads, error):
    with pytest.raises(error, match="threads"):
        diedre.angles(np.zeros((2, 12)), threads=threads)


def test_huge_arrays_are_refused_before_any_work():
    # A view of one row repeated a hundred thousand billion times: no memory
    # holds its results.
    huge = np.broadcast_to(np.array(START_UP, dtype=np.float64), (10**14, 12))
    for want_texts in (False, True):
        with pytest.raises(MemoryError, match="mémoire"):
            diedre.angles(huge, texts=want_texts)
    with pytest.raises(MemoryError, match="mémoire"):
        diedre.angle_lines(huge)
    # A view that fits is computed, each row where it stands.
    many = np.broadcast_to(np.array(START_UP, dtype=np.float64), (100_000, 12))
    assert diedre.angle_lines(many, decimal=".") == (START_UP_TEXT + "\n").encode() * 100_000


def test_the_gil_is_released():
    x = np.random.default_rng(2).uniform(-100, 100, size=(300_000, 12))
    texts = x[:150_000].astype(str)
    # Hand-overs of the GIL between Python threads within a millisecond, so
    # that the only long gap a run can show is a batch that holds it.
    interval = sys.getswitchinterval()
    sys.setswitchinterval(0.001)
    try:
        _gil_free_while_each_runs(x, texts)
    finally:
        sys.setswitchinterval(interval)


def _gil_free_while_each_runs(x, texts):
    import threading
    import time
    for run in (lambda: diedre.angles(x, threads=1),
                lambda: diedre.angles(texts, decimal=".", threads=1),
                lambda: diedre.angle_lines(x, decimal=".", threads=1)):
        window = []

        def compute():
            window.append(time.perf_counter())
            run()
            window.append(time.perf_counter())

        t = threading.Thread(target=compute)
        ticks = []
        t.start()
        while t.is_alive():
            ticks.append(time.perf_counter())
        t.join()
        # This thread kept running Python code while the batch ran, up to its
        # end: held, the GIL would have stopped it from the batch's start to
        # its end, a gap as long as the batch between two of its ticks (or
        # between its last one and the batch's end).
        points = [window[0]] + [tick for tick in ticks if window[0] <= tick <= window[1]] + [window[1]]
        longest = max(b - a for a, b in zip(points, points[1:]))
        assert longest < (window[1] - window[0]) / 3, (longest, window[1] - window[0])


def test_long_texts_in_small_blocks(cli):
    # Cells of 100,000 characters: the blocks are cut short to keep their
    # buffers small; each line is still the companion's.
    long = ["1" * 100_000, "2" * 99_999 + "x", "0." + "3" * 99_998] + [str(v) for v in START_UP[3:]]
    rows = [long, [str(v) for v in START_UP]] * 40
    expected = run_cli(cli, b"".join(";".join(r).encode() + b"\n" for r in rows), ".")
    assert diedre.angle_lines(np.array(rows), decimal=".") == expected


def test_the_compiled_batch_checks_its_columns():
    from diedre import _diedre
    with pytest.raises(TypeError, match="tableau numpy"):
        _diedre.batch([[1.0]] * 12, ".", None, 0)
    with pytest.raises(ValueError, match="douze colonnes"):
        _diedre.batch([np.zeros(2)] * 11, ".", None, 0)
    with pytest.raises(ValueError, match="2 valeurs sont attendues"):
        _diedre.batch([np.zeros(2)] * 11 + [np.zeros(3)], ".", None, 0)
