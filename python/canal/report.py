"""canal.Report: a results report read by canal-results' report library."""

import functools
import io
import os
import tempfile

import pandas

from . import _canal

# The columns of `canal-results csv`.
TABLE_TYPES = {"time_s": "float64", "station": "int64", "node": "int64", "x_m": "float64",
               "Q_m3s": "float64", "H_m": "float64", "U_ms": "float64"}


def _table(path):
    with tempfile.TemporaryDirectory(prefix="canal-table.") as scratch:
        csv = os.path.join(scratch, "table.csv")
        _canal.write_table(path, csv)
        return pandas.read_csv(csv, dtype=TABLE_TYPES, float_precision="round_trip")


def summary_frame(text):
    """summary.csv's text as a DataFrame: its empty cells NaN, the variant's name a string."""
    return pandas.read_csv(io.StringIO(text), float_precision="round_trip", keep_default_na=False,
                           na_values=[""], dtype={"variant": str})


class Report:
    """The results report at ``path``: its header values, how it ends, its table and
    its summary figures."""

    def __init__(self, path, described=None):
        self.path = os.fspath(path)
        self._described = described if described is not None else _canal.read_report(self.path)

    @property
    def header(self):
        """The header's values by name (B, n, Z, hn, Jf, LT, Qo, Uo, Co, TASC, QMAX, TDEP,
        NDIV, DX, NN, DT, TMAX, FREQ, stations, x); LT and x computed where the header shows
        asterisks, None where nothing gives them."""
        return dict(self._described.get("header", {}))

    @property
    def end(self):
        """How the report ends: "normal end", "Courant stop", ..."""
        return self._described.get("end")

    @property
    def stable(self):
        """False when a station's hydrograph oscillates: the results are not to be used."""
        return self._described.get("stable")

    @property
    def warning(self):
        """canal-results' stability warning, empty for a stable run."""
        return self._described.get("warning", "")

    @property
    def outflow_share(self):
        """The flood volume at the last station over that at the first, None when unknown."""
        return self._described.get("outflow_share")

    @functools.cached_property
    def table(self):
        """The rows as ``canal-results csv`` gives them: time_s, station, node, x_m, Q_m3s,
        H_m, U_ms; NaN where the report shows asterisks. Read from the report when first
        asked for, then kept: the same DataFrame each time."""
        return _table(self.path)

    def summary(self):
        """The summary figures, one row per station, with summary.csv's columns;
        empty cells (NaN) where the rows do not support a figure."""
        return summary_frame(self._described["summary_csv"])

    def summary_text(self):
        """canal-results' summary of the report, as its text."""
        return _canal.summary_text(self.path)

    def plot(self, axes=None):
        """Draws discharge, depth and velocity against time, a line per station, in three
        panels (a new figure, or the three matplotlib ``axes`` given); returns the figure."""
        from .plot import plot_report

        return plot_report(self, axes)


def read_report(path):
    """The results report at ``path``, made by canal anywhere."""
    return Report(path)
