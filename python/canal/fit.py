"""canal.fit: canal-sweep fit of a case to an observed hydrograph, its table as a DataFrame."""

import os
import tempfile

import pandas

from . import _canal
from .program import program


def fit(case, observed, station, parameters=None, most_runs=None, workdir=None, canal=None):
    """Searches the values of a few keys of ``case`` (a case without a sweep) that make
    canal's discharge at the node ``station`` agree best with the ``observed``
    hydrograph (a CSV file with the header time_s,Q_m3s, or a DataFrame with those
    columns), as ``canal-sweep fit`` does: the least 1 - NSE on the observed times,
    each evaluation a canal run.

    ``parameters`` are canal-sweep's "KEY=LOW:HIGH" (by default the roughness,
    {default_parameter}), ``most_runs`` the most evaluations ({fewest} to {most},
    {default_runs} by default). The runs
    are made in ``workdir`` (absent or empty: it keeps them, fit.csv and the best
    run's folder ``best``) or in a temporary folder. Returns fit.csv as a
    DataFrame, one row per run; ``attrs["fitted"]`` tells whether a best fit was
    found (canal-sweep's status 0) and ``attrs["best"]`` is the best run's folder
    when ``workdir`` keeps it. Raises ValueError for a case, observed file,
    station, parameter or folder refused (canal-sweep's message on standard
    error), RuntimeError when the runs could not be made."""
    given = [parameters] if isinstance(parameters, str) else list(parameters or [])
    most = _canal.fit_default_most_runs if most_runs is None else int(most_runs)
    # The bounds of canal-sweep fit's --most-runs; its search takes any count.
    if not _canal.fit_fewest_runs <= most <= _canal.fit_most_runs:
        raise ValueError(f"most_runs {most}: not in {_canal.fit_fewest_runs} to {_canal.fit_most_runs}")
    with tempfile.TemporaryDirectory(prefix="canal-fit.") as scratch:
        if isinstance(observed, pandas.DataFrame):
            path = os.path.join(scratch, "observed.csv")
            observed[["time_s", "Q_m3s"]].to_csv(path, index=False)
        else:
            path = os.path.abspath(os.fspath(observed))
        folder = os.path.abspath(os.fspath(workdir)) if workdir is not None else os.path.join(scratch, "fit")
        status = _canal.fit_case(case._file, folder, path, int(station), given, most, program(canal))
        if status == 2:
            raise ValueError(f"{folder}: refused by canal-sweep fit (see its message)")
        if status not in (0, 3):
            raise RuntimeError(f"canal-sweep fit could not make the runs in {folder} (see its message)")
        table = pandas.read_csv(os.path.join(folder, _canal.fit_file_name), float_precision="round_trip",
                                keep_default_na=False, na_values=[""])
    table.attrs["fitted"] = status == 0
    best = os.path.join(folder, _canal.fit_best_name)
    table.attrs["best"] = best if workdir is not None and status == 0 else None
    return table


# The bounds and defaults told as canal-sweep has them (no docstrings under -OO).
if fit.__doc__:
    fit.__doc__ = fit.__doc__.format(default_parameter=_canal.fit_default_parameter, fewest=_canal.fit_fewest_runs,
                                     most=_canal.fit_most_runs, default_runs=_canal.fit_default_most_runs)
