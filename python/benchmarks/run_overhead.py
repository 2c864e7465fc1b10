"""The cost of canal.run over canal itself, on a case file (the trapezoid
example by default): the median wall time of N runs of each, canal alone
reading its answers from a file in a folder of its own, as canal.run gives
them. Not a test: run it by hand on a quiet machine,

    PYTHONPATH=build/default/python /usr/bin/python3 python/benchmarks/run_overhead.py examples/trapezoid.toml
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

import canal


def main(path, count=50):
    case = canal.Case.load(path)
    with canal.run(case) as first:
        program = first.canal
    answers = case.answers()
    alone, bound, read = [], [], []
    with tempfile.TemporaryDirectory(prefix="canal-overhead.") as folder:
        with open(os.path.join(folder, "answers.txt"), "w") as f:
            f.write(answers)
        for _ in range(count):
            for written in (case.results, "DIALOG.DAT"):  # canal writes them anew, as a run's folder is emptied
                if os.path.exists(os.path.join(folder, written)):
                    os.remove(os.path.join(folder, written))
            began = time.perf_counter()
            with open(os.path.join(folder, "answers.txt")) as given:
                subprocess.run([program], stdin=given, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               cwd=folder, check=True)
            alone.append(time.perf_counter() - began)
            began = time.perf_counter()
            run = canal.run(case, workdir=os.path.join(folder, "bound"))
            bound.append(time.perf_counter() - began)
            began = time.perf_counter()
            run.table, run.summary()
            read.append(time.perf_counter() - began)
    a, b, r = (statistics.median(t) * 1000 for t in (alone, bound, read))
    print(f"{os.path.basename(path)}, median of {count}: canal {a:.2f} ms, canal.run {b:.2f} ms "
          f"(+{b - a:.2f} ms), then table and summary() {r:.2f} ms")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../examples/trapezoid.toml"))
