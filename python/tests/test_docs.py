"""The examples of docs/python.md and of the package's docstrings, run as
written; and what help(diedre) shows."""
import doctest
import pydoc

import numpy as np

import diedre
from conftest import SOURCE_DIR

FLAGS = doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE


def test_the_pages_examples():
    np.set_printoptions(legacy=False)
    result = doctest.testfile(str(SOURCE_DIR / "docs" / "python.md"), module_relative=False,
                              optionflags=FLAGS, raise_on_error=False, verbose=False,
                              extraglobs={"__name__": "docs"})
    assert result.attempted >= 15
    assert result.failed == 0


def test_the_docstrings_examples():
    result = doctest.testmod(diedre, optionflags=FLAGS)
    assert result.attempted >= 4
    assert result.failed == 0


def test_help_reads_well():
    text = pydoc.render_doc(diedre, renderer=pydoc.plaintext)
    for name in ("angle(*coordinates", "angle_text(", "angles(", "angle_lines(", "default_decimal(",
                 "class ConvertError", "class FloatOverflowError", "a, on the first plane",
                 "S, on the shared edge", "126.788833558909"):
        assert name in text, name
    # Every public name is documented, and none of the module's inner names shows.
    for name in diedre.__all__:
        assert getattr(diedre, name) is not None
        if callable(getattr(diedre, name)):
            assert getattr(diedre, name).__doc__, name
    assert "_diedre" not in text.split("FUNCTIONS")[1].split("DATA")[0]


def test_the_stubs_name_what_the_package_has():
    import ast
    import pathlib
    stub = pathlib.Path(diedre.__file__).with_suffix(".pyi")
    tree = ast.parse(stub.read_text())
    names = {n.name for n in tree.body if isinstance(n, (ast.FunctionDef, ast.ClassDef))}
    names |= {t.target.id for t in tree.body if isinstance(t, ast.AnnAssign)}
    assert set(diedre.__all__) <= names, set(diedre.__all__) - names
