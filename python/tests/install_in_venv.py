"""The package installed as a user installs it, with no network:

    PYTHON -m venv --system-site-packages V
    V/bin/pip install --no-build-isolation PACKAGE

in a temporary folder, then imported from the venv (not from the source
tree nor from a build's folder), a case run with the canal pip installed in
the package, and the notebook executed by a kernel on the venv's
interpreter. Arguments: PYTHON, the package's source folder (python/), the
notebook."""

import os
import subprocess
import sys
import tempfile

CHECK = r"""
import os, sys
import canal
venv = sys.argv[1]
assert canal.__file__.startswith(venv + os.sep), canal.__file__
with canal.run(canal.Case.load(os.path.join(os.environ["CANAL_EXAMPLES"], "trapezoid.toml"))) as run:
    assert run.canal == os.path.join(os.path.dirname(canal.__file__), "bin", "canal"), run.canal
    assert (run.status, run.ending, run.stable) == (0, "normal end", True), (run.status, run.ending)
    assert len(run.table) == 3 * 61, len(run.table)
    assert list(run.summary()["station"]) == [1, 2, 3]
print(f"canal {canal.__version__} from {os.path.dirname(canal.__file__)}: {run.ending}")
"""


def tree(folder):
    return sorted(os.path.relpath(os.path.join(d, name), folder) for d, dirs, files in os.walk(folder)
                  for name in dirs + files if "__pycache__" not in d and name != "__pycache__")


def main(python, package, notebook):
    environment = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONHOME")}
    environment.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", str(len(os.sched_getaffinity(0))))
    environment["PIP_DISABLE_PIP_VERSION_CHECK"] = "1"
    environment["PIP_NO_INPUT"] = "1"
    before = tree(package)
    with tempfile.TemporaryDirectory(prefix="canal-install.") as folder:
        venv = os.path.join(folder, "V")

        def step(*command):
            print("+", " ".join(command), flush=True)
            subprocess.run(command, cwd=folder, env=environment, check=True)

        step(python, "-m", "venv", "--system-site-packages", venv)
        step(os.path.join(venv, "bin", "pip"), "install", "--no-index", "--no-build-isolation", package)
        step(os.path.join(venv, "bin", "python"), "-c", CHECK, venv)
        step(os.path.join(venv, "bin", "python"), os.path.join(os.path.dirname(__file__), "run_notebook.py"),
             notebook)
    after = tree(package)
    if after != before:
        sys.exit(f"pip left files in {package}: {sorted(set(after) - set(before))}")


if __name__ == "__main__":
    main(*sys.argv[1:])
