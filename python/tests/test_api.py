"""The package canal against the programs it binds: canal-sweep's words for a
refused case, canal-results' table and summary of the same report."""

import gc
import io
import json
import os
import re
import stat
import subprocess
import sys
import tempfile
import unittest

import pandas
import pandas.testing

import canal

EXAMPLES = os.environ["CANAL_EXAMPLES"]
SWEEP = os.environ["CANAL_SWEEP_PROGRAM"]
CANAL = os.environ["CANAL_PROGRAM"]
RESULTS = os.environ.get("CANAL_RESULTS_PROGRAM")

TRAPEZOID = {
    "channel": {"B": 3.0, "Z": 1.5, "Jf": 0.0008, "n": 0.025, "hn": 1.2, "LT": 2000.0},
    "inflow": {"rise": 600, "peak": 30, "fall": 1800},
    "grid": {"reaches": 20},
    "time": {"step": 2, "duration": 3600},
    "output": {"stations": [1, 11, 21], "every": 30, "results": "trapezoid-results.txt"},
}


def toml_text(tables):
    """A case file of simple values (numbers, strings, lists of them), for the tests."""
    lines = []
    for table, keys in tables.items():
        lines.append(f"[{table}]")
        for key, value in keys.items():
            lines.append(f"{key} = {json.dumps(value)}")
    return "\n".join(lines) + "\n"


def changed(edit):
    tables = json.loads(json.dumps(TRAPEZOID))
    edit(tables)
    return tables


class TempFolder(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="canal-python-test.")
        self.addCleanup(self.scratch.cleanup)
        self.dir = self.scratch.name


class CaseErrors(TempFolder):
    # Each case refused by canal-sweep for a reason of its own: the form of
    # the file, then the values against canal's rules.
    BAD = {
        "missing key": lambda t: t["inflow"].pop("rise"),
        "unknown key": lambda t: t["channel"].update(W=1.0),
        "unknown table": lambda t: t.update(pump={"power": 1}),
        "string for a number": lambda t: t["channel"].update(B="3"),
        "negative width": lambda t: t["channel"].update(B=-3.0),
        "station beyond the grid": lambda t: t["output"].update(stations=[1, 11, 22]),
        "two stations only": lambda t: t["output"].update(stations=[1, 11]),
        "bad step text": lambda t: t["time"].update(step="DTMAX/0.5"),
        "value swept twice": lambda t: t.update(sweep={"n": [0.02, 0.02]}),
        "sweep of a name": lambda t: t.update(sweep={"results": ["a", "b"]}),
    }

    def sweep_words(self, path):
        done = subprocess.run([SWEEP, "answers", path], capture_output=True, text=True)
        self.assertEqual(done.returncode, 2, done.stderr)
        lines = done.stderr.splitlines()
        self.assertEqual(len(lines), 1, done.stderr)
        self.assertTrue(lines[0].startswith("canal-sweep: "), lines[0])
        return lines[0][len("canal-sweep: "):]

    def test_words_are_canal_sweeps_for_a_file_and_a_dict(self):
        for name, edit in self.BAD.items():
            with self.subTest(name):
                tables = changed(edit)
                path = os.path.join(self.dir, "bad.toml")
                with open(path, "w") as f:
                    f.write(toml_text(tables))
                words = self.sweep_words(path)
                with self.assertRaises(canal.CaseError) as loaded:
                    canal.Case.load(path)
                self.assertEqual(str(loaded.exception), words)
                with self.assertRaises(canal.CaseError) as made:
                    canal.Case(tables)
                self.assertEqual(str(made.exception), words.replace(path, "<dict>", 1))

    def test_python_values_without_a_case_file_counterpart(self):
        with self.assertRaises(canal.CaseError) as refused:
            canal.Case(changed(lambda t: t["channel"].update(B=None)))
        self.assertEqual(str(refused.exception), "<dict>: channel.B: a Python NoneType has no counterpart in a case file")
        with self.assertRaises(canal.CaseError) as refused:
            canal.Case(changed(lambda t: t["grid"].update(reaches=2 ** 70)))
        self.assertEqual(str(refused.exception), "<dict>: grid.reaches: an integer too large for a case file")
        self.assertIsInstance(refused.exception, ValueError)

    def test_unreadable_file(self):
        path = os.path.join(self.dir, "absent.toml")
        with self.assertRaises(canal.CaseError) as refused:
            canal.Case.load(path)
        self.assertEqual(str(refused.exception), self.sweep_words(path))


class Answers(TempFolder):
    def sweep_answers(self, path, variant=None):
        command = [SWEEP, "answers", path, "--canal", CANAL] + (["--variant", variant] if variant else [])
        return subprocess.run(command, capture_output=True, text=True, check=True).stdout

    def test_a_dict_answers_as_its_case_file(self):
        path = os.path.join(EXAMPLES, "trapezoid.toml")
        self.assertEqual(canal.Case(TRAPEZOID).answers(), self.sweep_answers(path))
        self.assertEqual(canal.Case.load(path).answers(), self.sweep_answers(path))

    def test_variants_follow_the_order_of_the_dict(self):
        # The first swept key varies slowest, in the dict as in the file.
        tables = changed(lambda t: t.update(sweep={"peak": [20, 30], "n": [0.03, 0.02]}))
        path = os.path.join(self.dir, "swept.toml")
        with open(path, "w") as f:
            f.write(toml_text(tables))
        from_dict, from_file = canal.Case(tables), canal.Case.load(path)
        self.assertEqual(from_dict.swept, ["peak", "n"])
        self.assertEqual(from_dict.variants(), from_file.variants())
        self.assertEqual([v.values for v in from_dict.variants()],
                         [{"peak": "20", "n": "0.03"}, {"peak": "20", "n": "0.02"},
                          {"peak": "30", "n": "0.03"}, {"peak": "30", "n": "0.02"}])
        last = from_dict.variants()[-1].name
        self.assertEqual(from_dict.answers(last), self.sweep_answers(path, last))
        with self.assertRaises(ValueError):
            from_dict.answers()  # a sweep: the variant must be named

    def test_relative_step_is_asked_of_canal(self):
        path = os.path.join(EXAMPLES, "roughness.toml")
        case = canal.Case.load(path)
        first = case.variants()[0].name
        self.assertEqual(case.answers(first), self.sweep_answers(path, first))
        self.assertEqual(case.answers(first, canal=CANAL), self.sweep_answers(path, first))

    def test_auto_step_is_found_by_trial_runs_as_canal_sweep_finds_it(self):
        tables = changed(lambda t: t["time"].update(step="auto"))
        path = os.path.join(self.dir, "auto.toml")
        with open(path, "w") as f:
            f.write(toml_text(tables))
        answers = canal.Case(tables).answers()
        self.assertEqual(answers, self.sweep_answers(path))
        step = answers.split("\n")[11]  # after the space step's "N" and its 20 reaches
        self.assertGreater(float(step), 0.0)
        self.assertLess(float(step), 6.427)  # below DTMAX, where the flood stops canal
        with canal.run(canal.Case(tables), canal=CANAL) as run:
            self.assertEqual((run.status, run.ending, run.stable), (0, "normal end", True))
            with open(run.files["answers"]) as f:
                self.assertEqual(f.read(), answers)


@unittest.skipUnless(RESULTS, "canal-results is not built")
class TrapezoidRun(TempFolder):
    @classmethod
    def setUpClass(cls):
        cls.trapezoid = canal.run(canal.Case.load(os.path.join(EXAMPLES, "trapezoid.toml")))

    @classmethod
    def tearDownClass(cls):
        cls.trapezoid.close()

    def results(self, *arguments):
        return subprocess.run([RESULTS, *arguments, self.trapezoid.files["results"]], capture_output=True,
                              text=True, check=True).stdout

    def test_run_ends_normally_with_its_files(self):
        self.assertEqual((self.trapezoid.status, self.trapezoid.ending, self.trapezoid.stable, self.trapezoid.normal),
                         (0, "normal end", True, True))
        for name in ("answers", "console", "errors", "status", "log", "results"):
            self.assertTrue(os.path.isfile(self.trapezoid.files[name]), name)
        with open(self.trapezoid.files["answers"]) as f:
            self.assertEqual(f.read(), canal.Case(TRAPEZOID).answers())
        header = self.trapezoid.header
        self.assertEqual((header["B"], header["LT"], header["NDIV"], header["stations"], header["x"]),
                         (3.0, 2000.0, 20.0, (1.0, 11.0, 21.0), (0.0, 1000.0, 2000.0)))

    def test_table_is_canal_results_csv(self):
        theirs = pandas.read_csv(io.StringIO(self.results("csv")), dtype=canal.report.TABLE_TYPES,
                                 float_precision="round_trip")
        ours = self.trapezoid.table
        self.assertEqual(list(ours.columns), ["time_s", "station", "node", "x_m", "Q_m3s", "H_m", "U_ms"])
        self.assertEqual(len(ours), 3 * 61)
        pandas.testing.assert_frame_equal(ours, theirs, check_exact=True)

    def test_summary_is_canal_results_summary(self):
        text = self.results("summary")
        summary = self.trapezoid.summary()
        self.assertEqual(list(summary["station"]), [1, 2, 3])
        # "      1     1      0.000 m      30.000 m3/s   600.00 s         2.462 m ..."
        peaks = re.findall(r"^ +(\d) +(\d+) +[\d.]+ m +([\d.]+) m3/s +([\d.]+) s +([\d.]+) m ", text, re.M)
        self.assertEqual(len(peaks), 3, text)
        volumes = re.findall(r"^ +(\d) +\d+ +([\d.]+) m3 +(yes|no) +([\d.]+)$", text, re.M)
        self.assertEqual(len(volumes), 3, text)
        for k, row in summary.iterrows():
            self.assertEqual((row["node"], row["peak_Q_m3s"], row["peak_time_s"], row["largest_H_m"]),
                             tuple(float(v) for v in peaks[k][1:]))
            self.assertEqual((row["flood_volume_m3"], row["flood_passed"], row["oscillation"]),
                             (float(volumes[k][1]), volumes[k][2], float(volumes[k][3])))
        # The travel of the peak to a station is on that station's row: from
        # the station above it, and from the inflow.
        along, inflow = text.split("Peak travel from the inflow")
        travel = re.findall(r"^ +(\d+) +(\d+) +[\d.]+ m +([\d.]+) s +([\d.]+) %$", along, re.M)
        from_inflow = re.findall(r"^ +(\d+) +[\d.]+ m +([\d.]+) s +([\d.]+) %$", inflow, re.M)
        self.assertEqual((len(travel), len(from_inflow)), (2, 2), text)
        by_node = summary.set_index("node")
        for _, to, time, attenuation in travel:
            self.assertEqual((by_node.loc[int(to), "travel_time_s"], by_node.loc[int(to), "attenuation_pct"]),
                             (float(time), float(attenuation)))
        for to, time, attenuation in from_inflow:
            self.assertEqual((by_node.loc[int(to), "inflow_travel_time_s"],
                              by_node.loc[int(to), "inflow_attenuation_pct"]), (float(time), float(attenuation)))
        self.assertTrue(pandas.isna(summary["attenuation_pct"].iloc[0]))  # no station above the first
        self.assertEqual(self.trapezoid.summary_text().replace("\r\n", "\n"), text)

    def test_report_read_alone_gives_the_same_figures(self):
        alone = canal.read_report(self.trapezoid.files["results"])
        figures = ["peak_Q_m3s", "peak_time_s", "largest_H_m", "flood_volume_m3", "oscillation", "stability"]
        pandas.testing.assert_frame_equal(alone.summary()[figures], self.trapezoid.summary()[figures])
        self.assertEqual((alone.end, alone.stable), ("normal end", True))
        pandas.testing.assert_frame_equal(alone.table, self.trapezoid.table)

    def test_plot_draws_a_line_per_station_in_three_panels(self):
        import matplotlib

        matplotlib.use("Agg")
        figure = self.trapezoid.plot()
        self.assertEqual(len(figure.axes), 3)
        for ax in figure.axes:
            self.assertGreaterEqual(len(ax.lines), 3)
        x, y = figure.axes[0].lines[0].get_data()
        self.assertEqual(list(y), list(self.trapezoid.table.query("station == 1")["Q_m3s"]))


class OtherEndings(TempFolder):
    def test_a_stopped_run_is_a_result(self):
        with canal.run(canal.Case.load(os.path.join(EXAMPLES, "courant.toml"))) as run:
            self.assertEqual((run.status, run.ending, run.normal), (2, "Courant stop", False))
            self.assertGreater(len(run.table), 0)

    def test_an_unstable_run_tells_it(self):
        with canal.run(canal.Case.load(os.path.join(EXAMPLES, "unstable.toml"))) as run:
            self.assertEqual((run.status, run.ending, run.stable), (0, "normal end, unstable", False))
            self.assertIn("unstable", run.warning)
            self.assertIn("unstable", list(run.summary()["stability"]))

    def test_a_run_time_failure_raises(self):
        failing = os.path.join(self.dir, "failing-canal")
        with open(failing, "w") as f:
            f.write("#!/bin/sh\ncat > /dev/null\necho 'run-time error F6501: READ(CON)' >&2\nexit 1\n")
        os.chmod(failing, stat.S_IRWXU)
        with self.assertRaises(canal.RunError) as failed:
            canal.run(canal.Case(TRAPEZOID), canal=failing)
        error = failed.exception
        self.assertEqual((error.status, error.ending), (1, "run-time failure F6501"))
        self.assertIn("READ(CON)", error.errors)
        error.run.close()

    def test_folders_given_and_temporary(self):
        workdir = os.path.join(self.dir, "trapezoid")
        run = canal.run(canal.Case(TRAPEZOID), workdir=workdir)
        self.assertEqual(run.folder, workdir)
        self.assertTrue(os.path.isfile(os.path.join(workdir, "trapezoid-results.txt")))
        run.close()
        self.assertTrue(os.path.isdir(workdir))  # the user's folder stays
        again = canal.run(canal.Case(TRAPEZOID), workdir=workdir)  # a run's files are replaced
        self.assertEqual(again.ending, "normal end")
        with canal.run(canal.Case(TRAPEZOID)) as temporary:
            folder = temporary.folder
            self.assertTrue(os.path.isdir(folder))
        self.assertFalse(os.path.exists(folder))
        collected = canal.run(canal.Case(TRAPEZOID))
        folder = collected.folder
        del collected
        gc.collect()
        self.assertFalse(os.path.exists(folder))


if __name__ == "__main__":
    unittest.main()
