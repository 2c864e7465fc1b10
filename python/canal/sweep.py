"""canal.sweep: every variant of a case, on a process pool or any executor."""

import concurrent.futures
import os
import tempfile

from . import _canal
from .program import program
from .report import summary_frame


def _variant_lines(case, variant, canal):
    """Runs one variant in a temporary folder of the worker (with the canal given, else
    the worker's own); its lines of summary.csv. A variant that fails is its line with
    its ending, as in summary.csv."""
    canal = program(canal)
    with tempfile.TemporaryDirectory(prefix="canal-variant.") as folder:
        parent, leaf = os.path.split(folder)
        described = _canal.run_variant(case._file, variant, canal, parent, leaf)
    header, _, lines = described["summary_csv"].partition("\n")
    return header, lines


def sweep(case, jobs=None, executor=None, canal=None):
    """Runs every variant of ``case`` and returns summary.csv's table as a DataFrame,
    one row per variant and station, in the order of the variants.

    The variants run on a local process pool of ``jobs`` processes (the cores by
    default), or on the ``concurrent.futures.Executor`` given, such as a Dask
    client's ``get_executor()``: each runs in a temporary folder on its worker,
    which sends back its rows. ``canal`` is the program, as for :func:`canal.run`
    (on a worker, a path valid there). KeyboardInterrupt stops the runs not yet
    started and is raised again."""
    given = os.fspath(canal) if canal else ""
    names = [v.name for v in case.variants()]
    own = executor is None
    if own:
        executor = concurrent.futures.ProcessPoolExecutor(max_workers=_canal.default_jobs() if jobs is None else jobs)
    futures = []
    try:
        futures = [executor.submit(_variant_lines, case, name, given) for name in names]
        results = [future.result() for future in futures]
    except BaseException:
        for future in futures:
            future.cancel()
        if own:
            executor.shutdown(wait=True, cancel_futures=True)
            own = False
        raise
    finally:
        if own:
            executor.shutdown(wait=True)
    text = results[0][0] + "\n" + "".join(lines for _, lines in results)
    return summary_frame(text)
