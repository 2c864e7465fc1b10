"""canal.run: canal as a child process on the answers of a case."""

import os
import tempfile

from . import _canal
from .program import program
from .report import Report


class RunError(RuntimeError):
    """canal failed at run time (or was killed): no report tells how the run ended.

    ``status`` is canal's exit status, ``ending`` canal-sweep's words for it,
    ``errors`` what canal wrote on its standard error, and ``run`` the
    :class:`Run` with its files (kept while the error is)."""

    def __init__(self, run):
        self.run = run
        self.status = run.status
        self.ending = run.ending
        self.errors = run.errors()
        super().__init__(f"canal ended with status {self.status} ({self.ending}): {self.errors.strip()}")


class Run(Report):
    """One run of canal in its folder and its results report.

    A run that canal stops (the Courant condition, a depth, the time step)
    is a Run like one that ends normally: ``ending`` tells which, ``stable``
    whether the hydrographs can be trusted, ``normal`` both at once.

    A temporary folder (no ``workdir`` given) lasts as long as the Run: it is
    removed by ``close()``, at the end of a ``with`` block, when the object is
    collected, or at the latest when the interpreter exits.
    """

    def __init__(self, described, scratch):
        self._scratch = scratch
        self.folder = described["folder"]
        self.status = described["status"]
        self.ending = described["ending"]
        self.normal = described["normal"]
        self.canal = described["canal"]
        names = _canal.run_file_names
        self.files = {key: os.path.join(self.folder, name) for key, name in names.items()}
        self.files["results"] = os.path.join(self.folder, described["results"])
        if described["have_report"]:
            super().__init__(self.files["results"], described)
        else:
            self.path = self.files["results"]
            self._described = described

    def errors(self):
        """What canal wrote on its standard error."""
        with open(self.files["errors"], encoding="utf-8", errors="replace") as f:
            return f.read()

    def console(self):
        """canal's dialogue on its console, as it wrote it (CR LF line ends)."""
        with open(self.files["console"], "rb") as f:
            return f.read().decode("latin-1")

    def close(self):
        """Removes the temporary folder, if the run has one."""
        if self._scratch is not None:
            self._scratch.cleanup()
            self._scratch = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __repr__(self):
        return f"canal.Run({self.folder!r}, status {self.status}, {self.ending!r})"


def run(case, workdir=None, canal=None, variant=None):
    """Runs canal on the answers of ``case`` (a :class:`canal.Case`; ``variant``, by name,
    for a sweep) in the folder ``workdir`` (made if absent; a run's files left there
    are replaced) or in a temporary one, as canal-sweep runs a variant: answers.txt,
    console.txt, errors.txt, status.txt, canal's DIALOG.DAT and its report.

    ``canal`` is the program; by default the one the package was built with, else
    the canal beside the interpreter, else the first on the PATH. Returns a
    :class:`Run`; raises :class:`RunError` when canal fails at run time.
    """
    scratch = None
    if workdir is None:
        scratch = tempfile.TemporaryDirectory(prefix="canal-run.")
        workdir = scratch.name
    parent, leaf = os.path.split(os.path.abspath(os.fspath(workdir)))
    try:
        described = _canal.run_variant(case._file, variant or "", program(canal), parent, leaf)
    except BaseException:
        if scratch is not None:
            scratch.cleanup()
        raise
    result = Run(described, scratch)
    if not described["reported"]:
        raise RunError(result)
    return result
