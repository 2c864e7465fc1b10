"""The canal a run uses when none is given."""

import os

# The canal installed with the package by pip (setup.py puts it there).
PACKAGED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bin", "canal")


def program(given=None):
    """The path given; else the canal installed with the package, if any; else ""
    for the extension to choose (the one it was built with, the one beside the
    interpreter, the first on the PATH)."""
    if given:
        return os.fspath(given)
    if os.access(PACKAGED, os.X_OK):
        return PACKAGED
    return ""
