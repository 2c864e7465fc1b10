"""canal.Case: the answers of canal's dialogue under the names of a case file."""

import os
from typing import NamedTuple

from . import _canal
from .program import program


class Variant(NamedTuple):
    """One run of a sweep: its folder name and the text of each swept value, by key."""

    name: str
    values: dict


class Case:
    """A case, checked as canal-sweep checks a case file.

    ``Case(tables)`` takes a dict of the case file's tables and keys,
    ``{"channel": {"B": 3.0, ...}, "inflow": {...}, ...}``, in the order the
    file would have them; ``Case.load(path)`` reads a case file. A key or a
    value that canal-sweep refuses raises :class:`canal.CaseError` with
    canal-sweep's line ("SOURCE: KEY: reason"), the source named ``<dict>``
    for a dict.
    """

    def __init__(self, tables):
        if not isinstance(tables, dict):
            raise TypeError("a case is made from a dict of the case file's tables, or by Case.load(path)")
        self._file = _canal.case_from_dict(tables)

    @classmethod
    def load(cls, path):
        """Reads the case file at ``path``."""
        case = cls.__new__(cls)
        case._file = _canal.load_case(os.fspath(path))
        return case

    @property
    def source(self):
        """The case file's path, or ``<dict>``."""
        return self._file.path

    @property
    def results(self):
        """The name of the results report canal writes."""
        return self._file.results

    @property
    def swept(self):
        """The swept keys, in the order of the case."""
        return list(self._file.swept)

    def variants(self):
        """The sweep's variants (one, named after the case file, when nothing is swept)."""
        return [Variant(name, values) for name, values in self._file.variants()]

    def answers(self, variant=None, canal=None):
        """The answer stream given to canal, one answer per line, as ``canal-sweep answers``
        prints it. A step relative to DTMAX asks canal for its DTMAX (``canal``: the
        program, see :func:`canal.run`)."""
        return self._file.answers(variant or "", program(canal))

    def run(self, workdir=None, canal=None, variant=None):
        """:func:`canal.run` of this case."""
        from .run import run

        return run(self, workdir=workdir, canal=canal, variant=variant)

    def __reduce__(self):
        # Sent to another process as the case file's bytes, read there again.
        return (_from_text, (self._file.path, self._file.text))

    def __repr__(self):
        return f"canal.Case({self.source!r}, {len(self._file.variants())} variant(s))"


def _from_text(source, text):
    case = Case.__new__(Case)
    case._file = _canal.case_from_text(source, text)
    return case
