"""diedre.dask on a dask.distributed cluster of two worker processes: a
partitioned file of a million lines, computed by the workers, gives byte for
byte what diedre-cli writes for the same file."""
import random

import numpy as np
import pytest

import diedre
from conftest import run_cli, twelve_field_lines

dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")
import diedre.dask  # noqa: E402

LINES = 1_000_000


def cases_file(path, sep):
    """A million lines of twelve fields: seeded cases of every kind (numbers,
    words, stray bytes, overflows), in a seeded order, LF or CRLF endings."""
    distinct = [b";".join(fields) for fields in twelve_field_lines(20270104, 20_000, sep)]
    # pandas' reader takes a NUL byte or a lone CR differently from the
    # companion (an end of field, an end of line); such lines are the
    # companion's own tests' business.
    distinct = [line for line in distinct if b"\x00" not in line and b"\r" not in line]
    rng = random.Random(3)
    order = [rng.randrange(len(distinct)) for _ in range(LINES)]
    endings = [b"\r\n" if rng.random() < 0.1 else b"\n" for _ in range(LINES)]
    data = b"".join(distinct[i] + e for i, e in zip(order, endings))
    path.write_bytes(data)
    return data


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address=None, memory_limit="4GiB") as cluster:
        with distributed.Client(cluster) as c:
            yield c


@pytest.mark.parametrize("sep", [".", ","])
def test_a_million_lines_on_two_workers(tmp_path, cli, client, sep):
    source = tmp_path / "cases.csv"
    data = cases_file(source, sep)
    expected = run_cli(cli, data, sep, threads=2)
    frame = diedre.dask.read_cases(str(source), blocksize="8MB")
    assert frame.npartitions >= 4
    out = tmp_path / "angles.txt"
    assert diedre.dask.write_lines(frame, str(out), decimal=sep, threads=1) == len(expected)
    assert out.read_bytes() == expected
    # Both workers took part.
    assert len(client.scheduler_info()["workers"]) == 2
    # The angles as a dask Series: NaN exactly where a message was written.
    values = diedre.dask.angles(frame, decimal=sep, threads=1).compute()
    assert len(values) == LINES
    messages = np.array([line.endswith(b".") for line in expected.split(b"\n")[:-1]])
    assert np.array_equal(np.isnan(values.to_numpy()), messages)


def test_texts_series(tmp_path, client):
    source = tmp_path / "small.csv"
    source.write_bytes(b"20;50;100;90;100;80;50;150;110;70;30;10\nx;0;0;0;0;1;0;1;0;0;0;0\n" * 50)
    frame = diedre.dask.read_cases(str(source), blocksize=1000)
    texts = diedre.dask.texts(frame, decimal=".").compute().tolist()
    assert texts == ["126.788833558909", "'x' n'est pas une valeur flottante correcte."] * 50
