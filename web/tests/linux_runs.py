"""The runs of this machine's canal that the page's runs are compared with.
Usage: linux_runs.py CANAL ANSWERS FOLDER terminal|piped
Runs CANAL in FOLDER with the lines of ANSWERS: at a pseudo-terminal (the
interactive dialogue; the terminal neither echoes nor adds carriage
returns, so that what is kept is the program's output as it wrote it) or piped. Writes FOLDER/console (the program's
output) and FOLDER/status; the program writes its own files there."""

import os
import pty
import select
import signal
import subprocess
import sys
import termios
import time


def at_terminal(canal, answers, folder, interrupt=False):
    master, slave = pty.openpty()
    attributes = termios.tcgetattr(slave)
    attributes[3] &= ~termios.ECHO
    attributes[1] &= ~termios.OPOST  # the program's bytes as it writes them
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    process = subprocess.Popen([canal], stdin=slave, stdout=slave, stderr=slave, cwd=folder, close_fds=True)
    os.close(slave)
    os.write(master, answers)
    output = b""
    while True:
        if interrupt and b"= " in output and process.poll() is None:
            time.sleep(0.2)  # the program is in its read
            process.send_signal(signal.SIGINT)
            interrupt = False
        if not select.select([master], [], [], 60)[0]:
            process.kill()  # it hangs: what it wrote is kept, and differs
            break
        try:
            chunk = os.read(master, 65536)
        except OSError:  # the terminal is gone once the program has ended
            break
        if not chunk:
            break
        output += chunk
    os.close(master)
    return process.wait(timeout=60), output


def piped(canal, answers, folder):
    done = subprocess.run([canal], input=answers, cwd=folder, capture_output=True, timeout=60)
    return done.returncode, done.stdout + done.stderr


def main():
    canal, answers, folder, mode = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    with open(answers, "rb") as f:
        text = f.read()
    if mode == "piped":
        status, output = piped(canal, text, folder)
    else:
        status, output = at_terminal(canal, text, folder, interrupt=mode == "interrupt")
        if status < 0:
            status = 128 - status  # as a shell shows an end by a signal
    with open(os.path.join(folder, "console"), "wb") as f:
        f.write(output)
    with open(os.path.join(folder, "status"), "w") as f:
        f.write(str(status))


if __name__ == "__main__":
    main()
