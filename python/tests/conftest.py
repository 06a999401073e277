"""What the tests of the Python package share: the companion (diedre-cli) to
compare with, and seeded cases drawn as the companion's own comparisons draw
them (tests/e2e/cli/cli_cases.py).

The test command runs them through ctest, which sets DIEDRE_CLI and
PYTHONPATH (the build folder's python/); DIEDRE_SOURCE_DIR is the source tree.
"""
import importlib.util
import os
import pathlib
import subprocess

import pytest

SOURCE_DIR = pathlib.Path(os.environ.get("DIEDRE_SOURCE_DIR", pathlib.Path(__file__).parents[2]))

# The start-up points of the window, and their angle.
START_UP = (20, 50, 100, 90, 100, 80, 50, 150, 110, 70, 30, 10)
START_UP_TEXT = "126.788833558909"


def _cli_cases():
    path = SOURCE_DIR / "tests" / "e2e" / "cli" / "cli_cases.py"
    spec = importlib.util.spec_from_file_location("cli_cases", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


cli_cases = _cli_cases()


@pytest.fixture(scope="session")
def cli():
    path = os.environ.get("DIEDRE_CLI")
    if not path:
        pytest.fail("DIEDRE_CLI names no companion: run the tests through ctest")
    return path


def run_cli(cli_path, data: bytes, decimal: str, threads: int = 1) -> bytes:
    """The companion's output for `data`, its batch input."""
    result = subprocess.run(
        [cli_path, f"--decimal={decimal}", f"--threads={threads}"],
        input=data,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        check=False,
        env={**os.environ, "LC_ALL": "C"},
        timeout=600,
    )
    # 1 when some case failed; each line read gives exactly one line.
    assert result.returncode in (0, 1), result.stderr
    assert result.stdout.count(b"\n") == data.count(b"\n"), result.stderr
    return result.stdout


def twelve_field_lines(seed: int, count: int, sep: str) -> list:
    """Seeded lines of twelve fields, as bytes without their line ending: the
    clean numbers users type and the faults they make (words, stray bytes,
    signs, exponents up to overflow, aligned and repeated points)."""
    d = cli_cases.Draw(seed)
    out = []
    while len(out) < count:
        fields = cli_cases.line(d, sep).split(b";")
        if len(fields) == 12:
            out.append(fields)
    return out
