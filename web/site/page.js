// The page: canal at a terminal. Each run is a fresh program in a worker
// (worker.js); the terminal here does what a terminal's line discipline does
// for a program at a real one: it echoes what is typed, lets the line be
// edited until Enter, sends it whole, turns Ctrl+C into the interrupt and
// Ctrl+D on an empty line into the end of input. When the run ends its files
// can be downloaded and the hydrographs of its results file are drawn.
'use strict';

(function () {
  const terminal = new Terminal({ cols: 132, rows: 34, fontSize: 13, scrollback: 100000, cursorBlink: true });
  terminal.open(document.getElementById('terminal'));

  const state = document.getElementById('state');
  const filesBox = document.getElementById('files');
  const plotsBox = document.getElementById('plots');
  const encoder = new TextEncoder();

  // What the tests of the page look at (tests/browser_test.js).
  // waiting: the program waits for a line and none is typed ahead; shown:
  // the terminal has drawn all the program's output.
  const page = (window.canalPage = { running: false, waiting: false, shown: true, status: null, files: [], output: [] });
  // screen: all that the terminal was given, in order (the program's output
  // and the echo of what was typed).
  page.screen = [];
  let unshown = 0;
  function show(bytes) {
    if (typeof bytes === 'string') bytes = encoder.encode(bytes);
    page.screen.push(bytes);
    unshown++;
    page.shown = false;
    terminal.write(bytes, () => { page.shown = --unshown === 0; });
  }

  let worker = null;
  let shared = null;
  let control = null;
  let lineBox = null;
  let queue = [];       // the lines ended with Enter that the program has not read yet
  let editing = [];     // the line being typed, as characters
  let afterCR = false;

  function hand() {
    if (!control || Atomics.load(control, 0) !== 0 || !queue.length) return;
    const next = queue.shift();
    if (next === null) {
      Atomics.store(control, 0, -1);
    } else {
      lineBox.set(next.subarray(0, Math.min(next.length, lineBox.length)));
      Atomics.store(control, 0, Math.min(next.length, lineBox.length));
    }
    Atomics.notify(control, 0);
  }

  function interrupt() {
    if (!page.running) return;
    show('^C');
    editing = [];
    queue = [];
    Atomics.store(control, 1, 1);
    Atomics.notify(control, 0);
  }

  function typed(data) {
    if (!page.running || page.piped) return;
    for (const c of data) {
      if (c === '\n' && afterCR) { afterCR = false; continue; }
      afterCR = c === '\r';
      if (c === '\r' || c === '\n') {
        show('\r\n');
        queue.push(encoder.encode(editing.join('') + '\n'));
        editing = [];
        page.waiting = false;  // until the program asks again
      } else if (c === '\x7f' || c === '\b') {
        if (editing.length) { editing.pop(); show('\b \b'); }
      } else if (c === '\x03') {
        interrupt();
      } else if (c === '\x04') {
        if (editing.length) { queue.push(encoder.encode(editing.join(''))); editing = []; } else queue.push(null);
        page.waiting = false;
      } else if (c === '\x15') {
        while (editing.length) { editing.pop(); show('\b \b'); }
      } else if (c >= ' ' || c === '\t') {
        editing.push(c);
        show(c);
      }
    }
    hand();
  }
  terminal.onData(typed);

  function link(file) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([file.bytes], { type: 'application/octet-stream' }));
    a.download = file.name;
    a.textContent = 'Download ' + file.name;
    return a;
  }

  // The results file's table: the rows of the time and of Q, H, U at the
  // three stations; a row the program could not write in numbers (a field
  // of stars) ends what can be drawn.
  function resultsOf(bytes) {
    const text = new TextDecoder('latin1').decode(bytes);
    if (!text.includes('ESTACAO 1')) return null;
    const rows = [];
    const number = /^-?[0-9]*\.[0-9]+$/;
    let table = false;
    for (const record of text.split('\r\n')) {
      if (/^\s+\(s\)/.test(record)) { table = true; continue; }
      if (!table) continue;
      const fields = record.trim().split(/\s+/);
      if (fields.length !== 10 || !fields.every((f) => number.test(f))) {
        if (record.trim() !== '') break;
        continue;
      }
      rows.push(fields.map(Number));
    }
    return rows;
  }

  function draw(name, rows) {
    if (!rows.length) return;
    const width = Math.min(560, Math.max(300, window.innerWidth - 60));
    const t = rows.map((r) => r[0]);
    const series = (k) => rows.map((r) => r[k]);
    const colours = ['#1b6ac9', '#d9480f', '#2b8a3e'];
    for (const [title, unit, first] of [['Discharge', 'Q (m3/s)', 1], ['Depth', 'H (m)', 2]]) {
      const figure = document.createElement('figure');
      const caption = document.createElement('figcaption');
      caption.textContent = title + ' at the three stations (' + name + ')';
      figure.append(caption);
      plotsBox.append(figure);
      new uPlot({
        width, height: 260,
        scales: { x: { time: false } },
        axes: [{ label: 'T (s)' }, { label: unit }],
        series: [{ label: 'T (s)' }].concat([0, 1, 2].map((s) => ({ label: 'station ' + (s + 1), stroke: colours[s], width: 2 }))),
      }, [t, series(first), series(first + 3), series(first + 6)], figure);
    }
  }

  function ended(status, files) {
    page.running = false;
    page.waiting = false;
    page.status = status;
    page.files = files;
    state.textContent = 'canal ended, exit status ' + status + '.';
    for (const file of files) filesBox.append(link(file));
    for (const file of files) {
      const rows = resultsOf(file.bytes);
      if (rows) draw(file.name, rows);
    }
  }

  function start(piped) {
    if (worker) worker.terminate();
    terminal.reset();
    filesBox.replaceChildren();
    plotsBox.replaceChildren();
    queue = [];
    editing = [];
    shared = new SharedArrayBuffer(8 + 4096);
    control = new Int32Array(shared, 0, 2);
    lineBox = new Uint8Array(shared, 8);
    Object.assign(page, { running: true, waiting: false, piped: !!piped, status: null, files: [], output: [], screen: [] });
    state.textContent = piped ? 'canal is running with the answers file as its input.' : 'canal is running.';
    worker = new Worker('worker.js');
    worker.onmessage = (event) => {
      const m = event.data;
      if (m.kind === 'output') { page.output.push(m.bytes); show(m.bytes); }
      else if (m.kind === 'reading') { page.waiting = !queue.length; hand(); }
      else if (m.kind === 'taken') { page.waiting = false; hand(); }
      else if (m.kind === 'end') ended(m.status, m.files);
    };
    worker.onerror = (event) => { page.running = false; state.textContent = 'canal failed in the page: ' + event.message; };
    worker.postMessage({ shared, piped });
    terminal.focus();
  }

  document.getElementById('new-run').addEventListener('click', () => start(null));
  document.getElementById('answers-file').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    if (file) start(await file.arrayBuffer());
    event.target.value = '';
  });
  document.getElementById('key-enter').addEventListener('click', () => typed('\r'));
  document.getElementById('key-interrupt').addEventListener('click', interrupt);
  document.getElementById('key-paste').addEventListener('click', async () => {
    try { typed(await navigator.clipboard.readText()); } catch (e) { state.textContent = 'The clipboard cannot be read here.'; }
  });

  if (!window.crossOriginIsolated) {
    state.textContent = 'This page must be served with cross-origin isolation (scripts/serve-web does it).';
  } else {
    start(null);
  }
})();
