"""The suite's whole runs (tests/e2e/<case>/: the answers piped in, the console,
the dialogue log, the results file and the exit status expected) run by the
program given, compared byte for byte.
Usage: fixtures.py "CANAL" (split at blanks)"""

import os
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e")


def read(path):
    return open(path, "rb").read() if os.path.exists(path) else None


def main():
    # Each run has a folder of its own: a program named by a relative path is found from here.
    command = [os.path.abspath(word) if os.path.exists(word) else word for word in sys.argv[1].split()]
    failed = 0
    cases = sorted(os.listdir(ROOT))
    for case in cases:
        expected = os.path.join(ROOT, case)
        with tempfile.TemporaryDirectory() as folder:
            done = subprocess.run(command, input=read(os.path.join(expected, "answers.txt")), cwd=folder,
                                  capture_output=True, timeout=120)
            wrong = [] if done.returncode == int(read(os.path.join(expected, "status.txt"))) else ["status"]
            for name, actual in (("console.txt", done.stdout), ("DIALOG.DAT", read(os.path.join(folder, "DIALOG.DAT"))),
                                 ("results.txt", read(os.path.join(folder, "results.txt")))):
                if actual != read(os.path.join(expected, name)):
                    wrong.append(name)
            if done.stderr:
                wrong.append("error output")
            print("%-20s %s" % (case, "differs in " + ", ".join(wrong) if wrong else "same bytes"))
            failed += bool(wrong)
    print("%d passed, %d failed" % (len(cases) - failed, failed))
    sys.exit(1 if failed or not cases else 0)


if __name__ == "__main__":
    main()
