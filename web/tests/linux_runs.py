"""The runs of this machine's canal that the page's runs are compared with.
Usage: linux_runs.py CANAL ANSWERS FOLDER terminal|screen|interrupt|piped
Runs CANAL in FOLDER with the lines of ANSWERS:
  terminal   at a pseudo-terminal (the interactive dialogue) that neither
             echoes nor adds carriage returns: what is kept is the program's
             output as it wrote it;
  screen     at a pseudo-terminal as a person uses it: each line typed once
             the program waits for it, echoed; what is kept is what the
             terminal shows, a line end being CR LF;
  interrupt  at the terminal, interrupted (SIGINT) in the read of its first
             question (ANSWERS then empty);
  piped      its standard input the file, its output a pipe.
Writes FOLDER/console and FOLDER/status (as a shell shows it: 128 and the
signal for an end by a signal); the program writes its own files there."""

import os
import pty
import select
import signal
import subprocess
import sys
import termios


def waits_for_console(process):
    """Whether the program is in a read of its standard input (Linux)."""
    try:
        with open("/proc/%d/syscall" % process.pid) as f:
            return f.read().startswith("0 0x0 ")
    except OSError:
        return False


def at_terminal(canal, answers, folder, mode):
    master, slave = pty.openpty()
    attributes = termios.tcgetattr(slave)
    if mode != "screen":
        attributes[3] &= ~termios.ECHO
        attributes[1] &= ~termios.OPOST  # the program's bytes as it writes them
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    process = subprocess.Popen([canal], stdin=slave, stdout=slave, stderr=slave, cwd=folder, close_fds=True)
    os.close(slave)
    lines = answers.splitlines(keepends=True)
    if mode == "terminal":
        os.write(master, answers)
        lines = []
    output = b""
    waited = 0.0
    while True:
        if select.select([master], [], [], 0.05)[0]:
            waited = 0.0
            try:
                chunk = os.read(master, 65536)
            except OSError:  # the terminal is gone once the program has ended
                break
            if not chunk:
                break
            output += chunk
            continue
        # Nothing more to read for now.
        if process.poll() is not None:
            continue  # what is left is read until the terminal is gone
        if waits_for_console(process):
            if mode == "interrupt":
                process.send_signal(signal.SIGINT)
                mode = "interrupted"
            elif lines:
                os.write(master, lines.pop(0))
                continue
        waited += 0.05
        if waited > 60:
            process.kill()  # it hangs: what it wrote is kept, and differs
    os.close(master)
    status = process.wait(timeout=60)
    if mode == "screen":
        # The terminal adds a carriage return to each line feed: to the CR LF
        # the program writes, and to the line feed of each answer's echo.
        output = output.replace(b"\r\r\n", b"\r\n")
    return status, output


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
        status, output = at_terminal(canal, text, folder, mode)
    if status < 0:
        status = 128 - status
    with open(os.path.join(folder, "console"), "wb") as f:
        f.write(output)
    with open(os.path.join(folder, "status"), "w") as f:
        f.write(str(status))


if __name__ == "__main__":
    main()
