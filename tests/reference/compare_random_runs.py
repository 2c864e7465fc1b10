"""Runs the built program and the reference model on random valid answer sets
and compares the console, the dialogue log, the results file and the exit status
byte for byte.  Usage: compare_random_runs.py CANAL_EXE [RUNS] [SEED]"""

import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference_model as model


def answersFor(rng):
    """A random channel, flood and grid, with DT a fraction of DTMAX; None when the data fail."""
    B = rng.choice([0, 0.5, 1, 2, 3.7, 5, 10])
    Z = rng.choice([0, 0.5, 1, 1.5, 2, 3]) if B > 0 else rng.choice([0.5, 1, 2, 3])
    Jf = rng.choice([0.0001, 0.0005, 0.001, 0.002, 0.005, 0.01])
    n = rng.choice([0.012, 0.015, 0.02, 0.025, 0.03, 0.04])
    hn = rng.choice([0.3, 0.5, 0.8, 1, 1.2, 2, 3.5])
    LT = rng.choice([50, 100, 333, 500, 1000, 2000, 5000])
    NDIV = rng.choice([1, 2, 3, 4, 7, 10, 20, 50, 100])
    TASC = rng.choice([10, 60, 300, 600])
    peak = rng.choice([1.2, 1.5, 2, 3])
    TDEP = rng.choice([0, 30, 120, 900, 1800])
    s = model.RunState()
    s.B, s.Z, s.Jf, s.n, s.hn = (model.stored(float(v)) for v in (B, Z, Jf, n, hn))
    model.computeUniformFlow(s)
    DTMAX = model.dtmaxOf(B, Z, Jf, n, hn, LT, NDIV)
    DT = "%.6g" % (DTMAX * rng.choice([0.05, 0.1, 0.2, 0.24, 0.3, 0.5]))
    if not 0 < float(DT) <= DTMAX:
        return None
    TMAX = "%.6g" % (float(DT) * rng.choice([5, 20, 100, 400]))
    stations = " ".join(str(rng.randint(1, NDIV + 1)) for _ in range(3))
    FREQ = str(rng.choice([1, 1, 2, 3, 7]))
    return [str(B), str(Z), str(Jf), str(n), str(hn), str(LT), str(TASC), "%.6g" % (s.Qo * peak),
            str(TDEP), "N", str(NDIV), DT, TMAX, stations, FREQ, "results.txt"]


def expected(answers):
    """What the model says, with the extra line an error stop waits for; None when the
    answers take the dialogue where the model does not follow (a rejected FREQ, say)."""
    for text in ("\n".join(answers) + "\n", "\n".join(answers) + "\n\n"):
        try:
            console, log, results, status, _ = model.runProgram(text)
            return text, (console, log, results, status)
        except SystemExit:
            continue
    return None


def actual(canal, text):
    with tempfile.TemporaryDirectory() as folder:
        run = subprocess.run([canal], input=text.encode("ascii"), cwd=folder, capture_output=True, timeout=120)

        def content(name):
            path = os.path.join(folder, name)
            return open(path, "rb").read() if os.path.exists(path) else b""

        return (run.stdout, content("DIALOG.DAT"), content("results.txt"), run.returncode), run.stderr


def main():
    canal = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    compared = failed = 0
    while compared < runs:
        answers = answersFor(rng)
        model_run = expected(answers) if answers else None
        if model_run is None:
            continue
        text, want = model_run
        got, stderr = actual(canal, text)
        compared += 1
        if got != want:
            failed += 1
            parts = [name for name, a, b in zip(("console", "log", "results", "status"), got, want) if a != b]
            print("differs in %s for answers %r %s" % (", ".join(parts), answers, stderr[:200]))
    print("%d passed, %d failed" % (compared - failed, failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
