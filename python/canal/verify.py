"""canal.verify: canal-sweep verify of a case, its table as a DataFrame."""

import os
import tempfile

import pandas

from . import _canal
from .program import program


def verify(case, workdir=None, jobs=None, canal=None):
    """Runs every variant of ``case`` at three discretisations refined by 2, as
    ``canal-sweep verify`` does (its progress and table on standard error and
    output), in ``workdir`` (absent or empty) or a temporary folder, and returns
    verify.csv as a DataFrame; ``attrs["converged"]`` tells whether the peak
    discharge converged everywhere (canal-sweep's status 0). Raises ValueError
    for a folder refused, RuntimeError when the runs could not be made. ``jobs`` runs
    at a time, as ``-j`` takes them: by default the cores this process may use."""
    jobs = _canal.default_jobs() if jobs is None else int(jobs)
    if not _canal.fewest_jobs <= jobs <= _canal.most_jobs:
        raise ValueError(f"jobs {jobs}: not in {_canal.fewest_jobs} to {_canal.most_jobs}")
    given = program(canal)
    with tempfile.TemporaryDirectory(prefix="canal-verify.") as scratch:
        folder = os.path.abspath(os.fspath(workdir)) if workdir is not None else os.path.join(scratch, "verify")
        status = _canal.verify_case(case._file, folder, jobs, given)
        if status == 2:
            raise ValueError(f"{folder}: refused by canal-sweep verify (see its message)")
        if status not in (0, 3):
            raise RuntimeError(f"canal-sweep verify could not make the runs in {folder} (see its message)")
        table = pandas.read_csv(os.path.join(folder, _canal.verify_file_name), float_precision="round_trip",
                                keep_default_na=False, na_values=[""], dtype={"variant": str})
    table.attrs["converged"] = status == 0
    return table
