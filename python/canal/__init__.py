"""canal from Python: cases, runs of canal and their reports as pandas tables.

Every rule, check, reader and figure is canal-sweep's and canal-results'
own, bound from their C++ libraries by the extension ``canal._canal``;
this package turns what they give into Python objects and draws with
matplotlib.
"""

from ._canal import CaseError, __version__
from .case import Case, Variant
from .fit import fit
from .report import Report, read_report
from .run import Run, RunError, run
from .sweep import sweep
from .verify import verify

__all__ = ["Case", "CaseError", "Report", "Run", "RunError", "Variant", "fit", "read_report", "run", "sweep", "verify", "__version__"]
