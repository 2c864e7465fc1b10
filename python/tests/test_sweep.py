"""canal.sweep against canal-sweep run: the same table from the same case,
on the default process pool and on a Dask cluster's executor."""

import json
import os
import subprocess
import tempfile
import unittest

import pandas.testing

import canal
from canal.report import summary_frame

EXAMPLES = os.environ["CANAL_EXAMPLES"]
SWEEP = os.environ["CANAL_SWEEP_PROGRAM"]
CANAL = os.environ["CANAL_PROGRAM"]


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

        from distributed import Client, LocalCluster

        with LocalCluster(n_workers=2, threads_per_worker=1, processes=False, dashboard_address=None) as cluster, \
                Client(cluster) as client:
            on_dask = canal.sweep(case, executor=client.get_executor())
        pandas.testing.assert_frame_equal(on_dask, theirs, check_exact=True)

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


if __name__ == "__main__":
    unittest.main()
