"""Builds the diedre wheel: the Python files of diedre/ and the extension
module, which CMake builds with the rest of Diedre.

    DIEDRE_BUILD_DIR=build/package pip wheel --no-build-isolation --no-deps python/

takes the module of that CMake build folder (already built: the same module
the python3-diedre package ships). Without DIEDRE_BUILD_DIR, the module is
built here first, by CMake in build/python-wheel, with the release options
and nothing but the library and the module.
"""
import os
import pathlib
import shutil
import subprocess
import sysconfig

from setuptools import Distribution, setup
from setuptools.command.build_py import build_py

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = HERE.parent


def built_module() -> pathlib.Path:
    suffix = sysconfig.get_config_var("EXT_SUFFIX")
    build = os.environ.get("DIEDRE_BUILD_DIR")
    if build:
        build_dir = pathlib.Path(build)
        if not build_dir.is_absolute():
            build_dir = SOURCE / build_dir
    else:
        build_dir = SOURCE / "build" / "python-wheel"
        subprocess.run(
            ["cmake", "-S", str(SOURCE), "-B", str(build_dir), "-G", "Ninja",
             "-DCMAKE_BUILD_TYPE=Release", "-DDIEDRE_BUILD_GUI=OFF", "-DDIEDRE_BUILD_TESTS=OFF",
             "-DDIEDRE_BUILD_BENCH=OFF", "-DDIEDRE_WERROR=ON",
             "-DCMAKE_CXX_FLAGS=-D_FORTIFY_SOURCE=2 -fstack-protector-strong",
             "-DCMAKE_SHARED_LINKER_FLAGS=-Wl,-z,relro -Wl,-z,now",
             f"-DPython3_EXECUTABLE={os.environ.get('PYTHON', shutil.which('python3') or 'python3')}"],
            check=True)
        subprocess.run(["cmake", "--build", str(build_dir), "--target", "diedre_python"], check=True)
    module = build_dir / "python" / "diedre" / f"_diedre{suffix}"
    if not module.is_file():
        raise SystemExit(f"setup.py: no extension module {module}: build the diedre_python target first")
    return module


class BuildPy(build_py):
    """The Python files, and the module beside them."""

    def run(self):
        super().run()
        module = built_module()
        target = pathlib.Path(self.build_lib) / "diedre" / module.name
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(module, target)
        # The module as shipped: no debugging sections, as in the Debian package.
        strip = os.environ.get("STRIP", "strip")
        subprocess.run([strip, "--strip-unneeded", "--remove-section=.comment",
                        "--remove-section=.note", str(target)], check=True)


class BinaryDistribution(Distribution):
    """A wheel for this platform and this Python: it holds a compiled module."""

    def has_ext_modules(self):
        return True


setup(cmdclass={"build_py": BuildPy}, distclass=BinaryDistribution)
