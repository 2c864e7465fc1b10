"""canal.sweep against canal-sweep run: the same table from the same case,
on the default process pool and on a Dask cluster's executor; canal.verify
and canal.fit against canal-sweep verify and fit."""

import json
import os
import subprocess
import tempfile
import threading
import unittest

import pandas.testing

import canal
from canal.report import summary_frame

EXAMPLES = os.environ["CANAL_EXAMPLES"]
SWEEP = os.environ["CANAL_SWEEP_PROGRAM"]
CANAL = os.environ["CANAL_PROGRAM"]


def bound(seconds):
    """A bound on a wait in this suite: ``seconds`` of a native build on an idle
    machine times the suite's factor (longer where the build is slower)."""
    return seconds * float(os.environ.get("CANAL_TEST_SLOWNESS", "1"))


def within(seconds, work):
    """work() in a thread of its own, its result; AssertionError when it has not ended
    after bound(seconds) (the thread is left to the interpreter's exit)."""
    done = {}

    def call():
        try:
            done["result"] = work()
        except BaseException as error:  # re-raised in the test's thread
            done["error"] = error

    thread = threading.Thread(target=call, daemon=True)
    thread.start()
    thread.join(bound(seconds))
    if thread.is_alive():
        raise AssertionError(f"not done after {bound(seconds):g} s")
    if "error" in done:
        raise done["error"]
    return done["result"]


class InFolder(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory(prefix="canal-python-sweep.")
        self.addCleanup(scratch.cleanup)
        self.dir = scratch.name

    def sweep_table(self, path):
        folder = os.path.join(self.dir, "sweep")
        done = subprocess.run([SWEEP, "run", path, "-o", folder, "-j", "2", "--canal", CANAL],
                              capture_output=True, text=True)
        self.assertIn(done.returncode, (0, 3), done.stderr)
        with open(os.path.join(folder, "summary.csv")) as f:
            return summary_frame(f.read())


class SweepTable(InFolder):
    def test_pool_and_dask_give_canal_sweeps_table(self):
        path = os.path.join(EXAMPLES, "roughness.toml")  # a step relative to DTMAX, three variants
        case = canal.Case.load(path)
        theirs = self.sweep_table(path)
        pandas.testing.assert_frame_equal(canal.sweep(case, jobs=2), theirs, check_exact=True)

        import dask
        from distributed import Client, LocalCluster

        # Two workers, each a thread of this process. Every wait is bounded,
        # and the bounds are those of the suite: a busy machine is slower, not
        # failing.
        wait = f"{bound(60):g}s"

        def on_dask():
            with dask.config.set({"distributed.comm.timeouts.connect": wait, "distributed.comm.timeouts.tcp": wait}), \
                    LocalCluster(n_workers=2, threads_per_worker=1, processes=False, dashboard_address=None,
                                 timeout=wait) as cluster, Client(cluster, timeout=wait) as client:
                return canal.sweep(case, executor=client.get_executor())

        pandas.testing.assert_frame_equal(within(120, on_dask), theirs, check_exact=True)

    def test_a_variant_that_stops_is_a_row(self):
        # The coarse step breaks the Courant condition; the fine one ends well.
        with open(os.path.join(EXAMPLES, "courant.toml")) as f:
            text = f.read()
        path = os.path.join(self.dir, "steps.toml")
        with open(path, "w") as f:
            f.write(text + "\n[sweep]\nstep = [5, 0.5]\n")
        table = canal.sweep(canal.Case.load(path), jobs=2)
        pandas.testing.assert_frame_equal(table, self.sweep_table(path), check_exact=True)
        self.assertEqual(list(table.drop_duplicates("variant")["ending"]), ["Courant stop", "normal end"])


class Verify(InFolder):
    def test_verify_gives_canal_sweeps_table(self):
        path = os.path.join(EXAMPLES, "trapezoid.toml")
        folder = os.path.join(self.dir, "theirs")
        done = subprocess.run([SWEEP, "verify", path, "-o", folder, "-j", "2", "--canal", CANAL],
                              capture_output=True, text=True)
        self.assertIn(done.returncode, (0, 3), done.stderr)
        with open(os.path.join(folder, "verify.csv")) as f:
            theirs = summary_frame(f.read())
        ours = canal.verify(canal.Case.load(path), workdir=os.path.join(self.dir, "ours"), jobs=2)
        pandas.testing.assert_frame_equal(ours, theirs, check_exact=True)
        self.assertEqual(ours.attrs["converged"], done.returncode == 0)
        with self.assertRaises(ValueError):  # a folder that holds a verify already
            canal.verify(canal.Case.load(path), workdir=os.path.join(self.dir, "ours"), jobs=2)
        for jobs in (0, 4097):  # the range -j takes
            with self.assertRaises(ValueError):
                canal.verify(canal.Case.load(path), workdir=os.path.join(self.dir, f"jobs{jobs}"), jobs=jobs)
            self.assertFalse(os.path.exists(os.path.join(self.dir, f"jobs{jobs}")))


class Fit(InFolder):
    def test_fit_gives_canal_sweeps_table(self):
        # The trapezoid observed at its middle station with n = 0.03, searched
        # for n between 0.02 and 0.04.
        tables = {"channel": {"B": 3.0, "Z": 1.5, "Jf": 0.0008, "n": 0.03, "hn": 1.2, "LT": 2000.0},
                  "inflow": {"rise": 600, "peak": 30, "fall": 1800}, "grid": {"reaches": 20},
                  "time": {"step": 2, "duration": 3600},
                  "output": {"stations": [1, 11, 21], "every": 30, "results": "trapezoid-results.txt"}}
        with canal.run(canal.Case(tables)) as observed:
            rows = observed.table.query("node == 11")[["time_s", "Q_m3s"]]
        hydrograph = os.path.join(self.dir, "observed.csv")
        rows.to_csv(hydrograph, index=False)
        path = os.path.join(EXAMPLES, "trapezoid.toml")
        arguments = ["--observed", hydrograph, "--station", "11", "--parameter", "n=0.02:0.04", "--most-runs", "8"]
        folder = os.path.join(self.dir, "theirs")
        done = subprocess.run([SWEEP, "fit", path, *arguments, "-o", folder, "--canal", CANAL],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(os.path.join(folder, "fit.csv")) as f:
            theirs = summary_frame(f.read())
        case = canal.Case.load(path)
        ours = canal.fit(case, hydrograph, 11, parameters="n=0.02:0.04", most_runs=8,
                         workdir=os.path.join(self.dir, "ours"))
        pandas.testing.assert_frame_equal(ours, theirs, check_exact=True, check_dtype=False)
        # At most the evaluations allowed, each value run once (one asked
        # again is answered from its run).
        self.assertLessEqual(len(ours), 8)
        self.assertGreaterEqual(len(ours), 3)
        self.assertFalse(ours["n"].duplicated().any())
        self.assertTrue(ours.attrs["fitted"])
        self.assertTrue(os.path.isfile(os.path.join(ours.attrs["best"], "trapezoid-results.txt")))
        # The observed hydrograph given as a DataFrame, in a temporary folder.
        again = canal.fit(case, rows, 11, parameters=["n=0.02:0.04"], most_runs=8)
        pandas.testing.assert_frame_equal(again, ours, check_exact=True)
        self.assertIsNone(again.attrs["best"])
        with self.assertRaises(ValueError):  # not one of the case's stations
            canal.fit(case, hydrograph, 12, most_runs=8)
        for most in (2, 10001):  # the command's range
            with self.assertRaises(ValueError):
                canal.fit(case, hydrograph, 11, most_runs=most)


if __name__ == "__main__":
    unittest.main()
