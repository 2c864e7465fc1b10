"""Runs two builds of the program (for two machines, or one under an emulator)
on the same random answer sets, many of them with data that make the
arithmetic fail (zeros, negative values, values near the end of single
precision), and compares the console, the error output, the dialogue log, the
results file and the exit status byte for byte.
Usage: compare_machines.py "CANAL_A" "CANAL_B" [RUNS] [SEED]; each command is
split at blanks. The answer sets run side by side, as many at a time as this
process has cores."""

import concurrent.futures
import os
import random
import subprocess
import sys
import tempfile

# Answers for each question in dialogue order: the first one good, the
# others near or past what the arithmetic can take. Every run is short.
POOLS = [
    ["2", "0", "5", "-1", "abc", "1e40", "0.5", "3e38", "-2", "1e-30"],        # B
    ["1", "0", "1.5", "x", "3e38", "-1", "1e-20"],                              # Z
    ["0.001", "0", "0.0005", "-0.001", "1e-30", "3e38", "0.5"],                 # Jf
    ["0.02", "0.025", "0", "-0.02", "1e-30", "3e38", "1e-20"],                  # n
    ["1", "2", "0.5", "0", "-1", "3e38", "1e-30", "1e-44"],                     # hn
    ["100", "20", "1000", "0", "-5", "1e4", "3e38", "1e-30"],                   # LT
    ["20", "0", "-10", "100", "3e38", "1e-30"],                                 # TASC
    ["6", "0", "50", "-3", "1e3", "3e38", "1e30", "-3e38", "1e20", "-1e20"],     # QMAX
    ["40", "0", "-10", "200", "3e38"],                                          # TDEP
    ["S", "N", "n"],                                                            # space step
    ["4", "2", "1", "100", "3"],                                                # NDIV
    ["1", "0.5", "0.1", "0.01", "0.3", "2"],                                    # DT
    ["4", "2", "0.5", "1", "10", "50"],                                         # TMAX
    ["1 2 3", "1 1 1", "5 5 5", "1 3 5", "3 2 1"],                              # stations
    ["1", "2", "3", "100"],                                                     # FREQ
    ["out.txt"],                                                                # results file
]


def answers(rng):
    text = ""
    for pool in POOLS:
        text += (pool[0] if rng.random() < 0.5 else rng.choice(pool)) + "\n"
    # Good answers to go on with after rejections, and one line for a stop's wait.
    for _ in range(rng.randrange(3)):
        text += "".join(pool[0] + "\n" for pool in POOLS[9:])
    return text + "\n"


def run(command, text):
    with tempfile.TemporaryDirectory() as folder:
        # Every run is short, under the emulator too: one that takes longer
        # than this has hung, and counts as a difference.
        try:
            done = subprocess.run(command, input=text.encode("ascii"), cwd=folder, capture_output=True, timeout=60)
        except subprocess.TimeoutExpired:
            return "timed out", b"", b"", None, None

        def content(name):
            path = os.path.join(folder, name)
            return open(path, "rb").read() if os.path.exists(path) else None

        return done.returncode, done.stdout, done.stderr, content("DIALOG.DAT"), content("out.txt")


def main():
    # Each run has a folder of its own: a program named by a relative path is found from here.
    a, b = ([os.path.abspath(word) if os.path.exists(word) else word for word in arg.split()]
            for arg in sys.argv[1:3])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 1)
    failed = 0
    ends = {}
    texts = [answers(rng) for _ in range(runs)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0))) as pool:
        done = list(pool.map(lambda text: (run(a, text), run(b, text)), texts))
    for text, (first, second) in zip(texts, done):
        report = first[2].split(b"\r\n")
        end = (str(first[0]), report[1].decode("ascii", "replace") if len(report) > 1 else "")
        ends[end] = ends.get(end, 0) + 1
        if first != second:
            failed += 1
            parts = [name for name, x, y in zip(("status", "console", "errors", "log", "results"), first, second)
                     if x != y]
            print("differs in %s for answers %r" % (", ".join(parts), text))
    for (status, report), count in sorted(ends.items(), key=lambda item: -item[1]):
        print("%5d ended with status %s %s" % (count, status, report))
    print("%d passed, %d failed" % (runs - failed, failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
