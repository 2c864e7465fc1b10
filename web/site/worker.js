// One run of canal: the page starts a worker for each run (the program runs
// once per process) and gives it the shared block through which the
// terminal's lines and the interrupt key reach the waiting program:
//   control[0]  the length of the line waiting in `line`, 0 when none, -1
//               for Ctrl+D on an empty line (the end of input for the one
//               read that takes it: at a terminal the next read waits again),
//               or for the pipe closed when standard input is one (`piped`:
//               then `line` holds what the page wrote into the pipe);
//   control[1]  1 when Ctrl+C was pressed and the program has not taken it.
// The program's output, its end and its files come back as messages.
'use strict';
importScripts('canal-page.js');

onmessage = function (event) {
  const { shared, piped } = event.data;
  const control = new Int32Array(shared, 0, 2);
  const line = new Uint8Array(shared, 8);
  let ended = false;

  function finish(status) {
    if (ended) return;
    ended = true;
    const files = [];
    for (const name of module.FS.readdir('.')) {
      const path = name;
      if (name === '.' || name === '..') continue;
      if (!module.FS.isFile(module.FS.stat(path).mode)) continue;
      files.push({ name, bytes: module.FS.readFile(path) });
    }
    postMessage({ kind: 'end', status, files });
  }

  const module = {
    noInitialRun: false,
    canalPiped: !!piped,
    canalWrite(bytes) { postMessage({ kind: 'output', bytes }); },
    canalReadLine() {
      postMessage({ kind: 'reading' });
      for (;;) {
        const length = Atomics.load(control, 0);
        if (length < 0) {
          Atomics.store(control, 0, 0);
          postMessage({ kind: 'taken' });
          return null;
        }
        if (length > 0) {
          const bytes = line.slice(0, length);
          Atomics.store(control, 0, 0);
          postMessage({ kind: 'taken' });
          return bytes;
        }
        // Ctrl+C while the program waits for a line: taken inside the read.
        if (Atomics.load(control, 1)) module._canal_take_pending_interrupt();
        Atomics.wait(control, 0, 0, 250);
      }
    },
    canalTakeInterrupt() { return Atomics.exchange(control, 1, 0) === 1; },
    onExit(status) { finish(status); },
    print() {},
    printErr() {},
  };
  createCanal(module).then(function () {
    // main returned without exit (it does not): the run ended all the same.
    finish(0);
  });
};
