"""The package canal for pip: the extension canal._canal built by the
project's own CMake build, the same targets and flags as in a developer's
build (one set of rules, whatever the compiler or the options), with the
canal program it runs by default installed inside the package.

    /usr/bin/python3 -m venv --system-site-packages V
    V/bin/pip install --no-build-isolation ./python

needs Debian's python3-pybind11 (its CMake files), python3-setuptools,
cmake, a C++20 compiler, toml++ and CLI11 (as canal-sweep does); numpy,
pandas and matplotlib at run time.
"""

import atexit
import os
import re
import shutil
import subprocess
import sys
import tempfile

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))
PROJECT = os.path.dirname(HERE)


def project_version():
    with open(os.path.join(PROJECT, "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.search(r"^project\(canal VERSION ([0-9.]+)", f.read(), re.M)
    if found is None:
        raise RuntimeError(f"{PROJECT}: no project(canal VERSION ...) in CMakeLists.txt: not canal's source tree")
    return found.group(1)


# setuptools' own folders (build/, canal.egg-info) in a scratch folder, not
# in the source tree, which may be read-only or shared by builds.
SCRATCH = tempfile.mkdtemp(prefix="canal-setup.")
atexit.register(shutil.rmtree, SCRATCH, ignore_errors=True)


class CMakeBuild(build_ext):
    """canal._canal and canal from the project's CMake build: the companions'
    libraries position-independent as the extension links them, no tests,
    no manual, no plotting program."""

    def build_extension(self, ext):
        import pybind11

        build = os.path.join(SCRATCH, "cmake")
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(len(os.sched_getaffinity(0)))
        configure = ["cmake", "-S", PROJECT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                     "-DBUILD_TESTING=OFF", "-DCANAL_BENCHMARKS=OFF", "-DCANAL_MANUAL=OFF",
                     "-DCANAL_RESULTS=OFF", "-DCANAL_SWEEP=ON", "-DCANAL_PYTHON=ON",
                     "-DCANAL_PYTHON_PACKAGED=ON", f"-DPython_EXECUTABLE={sys.executable}",
                     f"-Dpybind11_DIR={pybind11.get_cmake_dir()}"]
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", build, "--target", "canal_python", "canal", "-j", jobs], check=True)
        built = os.path.join(build, "python", "canal")
        extension = [name for name in os.listdir(built) if name.startswith("_canal") and name.endswith(".so")]
        if len(extension) != 1:
            raise RuntimeError(f"{built}: not one extension _canal*.so but {extension}")
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(built, extension[0]), target)
        program = os.path.join(os.path.dirname(target), "bin", "canal")
        os.makedirs(os.path.dirname(program), exist_ok=True)
        shutil.copy2(os.path.join(build, "app", "canal"), program)


setup(
    name="canal",
    version=project_version(),
    description="canal from Python: cases, runs and reports of the open-channel flow program as pandas tables",
    python_requires=">=3.11",
    packages=["canal"],
    package_dir={"canal": "canal"},
    ext_modules=[Extension("canal._canal", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    install_requires=["numpy", "pandas"],
    extras_require={"plot": ["matplotlib"], "cluster": ["distributed"]},
    zip_safe=False,
    options={"build": {"build_base": os.path.join(SCRATCH, "build")},
             "egg_info": {"egg_base": SCRATCH}},
)
