#!/usr/bin/env bash
# The wheel, built offline from a build folder's module with Debian's pip,
# setuptools and wheel, installed into a fresh virtual environment (numpy
# from Debian's site-packages), then the package's tests of one case and its
# documentation's examples run there, from the installed package alone.
#
#   wheel_test.sh PYTHON BUILD_DIR SOURCE_DIR DIEDRE_CLI
set -euo pipefail
python=$1 build=$2 source=$3 cli=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# pip builds in the source folder; a copy keeps the tree clean.
cp -r "$source/python" "$work/src"
rm -rf "$work/src/build" "$work/src/"*.egg-info
DIEDRE_BUILD_DIR=$build "$python" -m pip wheel --no-build-isolation --no-deps --no-index \
  --disable-pip-version-check --no-cache-dir -q -w "$work/dist" "$work/src"
wheels=("$work"/dist/diedre-1.0.0-*.whl)
[ ${#wheels[@]} -eq 1 ] && [ -f "${wheels[0]}" ] || { echo "wheel_test: expected one wheel: ${wheels[*]}" >&2; exit 1; }
echo "wheel_test: ${wheels[0]##*/}, $(stat -c %s "${wheels[0]}") bytes"
"$python" -m venv --system-site-packages "$work/env"
"$work/env/bin/pip" install --no-index --disable-pip-version-check --no-cache-dir -q "${wheels[0]}"
cd "$work"
env -u PYTHONPATH "$work/env/bin/python" - <<'PY'
import diedre, sys
assert diedre.__file__.startswith(sys.prefix), diedre.__file__
assert diedre.angle_text(20, 50, 100, 90, 100, 80, 50, 150, 110, 70, 30, 10) == '126.788833558909'
print("wheel_test: installed at", diedre.__file__)
PY
# The stubs and the marker of a typed package are installed with it.
ls "$work"/env/lib/python3*/site-packages/diedre/__init__.pyi "$work"/env/lib/python3*/site-packages/diedre/py.typed >/dev/null
env -u PYTHONPATH DIEDRE_CLI="$cli" DIEDRE_SOURCE_DIR="$source" PYTHONDONTWRITEBYTECODE=1 \
  "$work/env/bin/python" -m pytest -q -p no:cacheprovider --rootdir="$source/python/tests" \
  "$source/python/tests/test_api.py" "$source/python/tests/test_docs.py"
