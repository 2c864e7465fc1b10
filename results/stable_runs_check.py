"""The stability check on the runs of the test suite: the random valid runs of
tests/reference/compare_random_runs.py (same generator, same seed), each run
by canal and summarised by canal-results. A run that ends normally must not
be flagged unstable (summary exit status 3); the largest oscillation seen is
printed. Usage: stable_runs_check.py CANAL_EXE CANAL_RESULTS_EXE [RUNS] [SEED]"""

import os
import random
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "reference"))
import compare_random_runs as runs  # noqa: E402


def oscillations(summary):
    """The oscillation column of the summary's flood volume table."""
    found, inTable = [], False
    for line in summary.splitlines():
        if line.startswith("Station  Node     Flood volume"):
            inTable = True
            continue
        if inTable:
            words = line.split()
            if len(words) < 6 or not words[0].isdigit():
                break
            found.append(float(words[5]))
    return found


def main():
    canal, results = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 150
    rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 20261222)
    checked = normal = failed = 0
    largest = 0.0
    while checked < count:
        answers = runs.answersFor(rng)
        model_run = runs.expected(answers) if answers else None
        if model_run is None:
            continue
        text = model_run[0]
        checked += 1
        with tempfile.TemporaryDirectory() as folder:
            run = subprocess.run([canal], input=text.encode("ascii"), cwd=folder, capture_output=True, timeout=120)
            report = os.path.join(folder, "results.txt")
            if run.returncode != 0 or not os.path.exists(report):
                continue  # stopped by the scheme: not a stable run
            normal += 1
            summary = subprocess.run([results, "summary", report], capture_output=True, timeout=60)
            out = summary.stdout.decode("ascii", "replace")
            values = oscillations(out)
            largest = max([largest] + values)
            if summary.returncode != 0 or "WARNING" in out:
                failed += 1
                print("flagged (status %d, oscillations %s) for answers %r" % (summary.returncode, values, answers))
    print("%d runs, %d ended normally, %d flagged; largest oscillation %.3f" % (checked, normal, failed, largest))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
