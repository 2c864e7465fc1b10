// The page: canal at a terminal. Each run is a fresh program in a worker
// (worker.js); the terminal here does what a terminal's line discipline does
// for a program at a real one: it echoes what is typed, lets the line be
// edited until Enter, sends it whole, turns Ctrl+C into the interrupt and
// Ctrl+D on an empty line into the end of input. An answers file, or the
// answers of a case file's run, is written into the program's standard input
// as into a pipe instead. When the run ends its files can be downloaded, and
// the hydrographs of its results file are drawn with its ending and the
// warning of an unstable run, as the report library (canal-library.js, the
// companions' own code) reads and judges the file: the page has no rule of
// its own about what a results file or a case file holds.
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

  // The companions' libraries (canal-library.js): the case file's runs and
  // the results file's rows and judgement, as JSON.
  const library = createCanalLibrary();
  const latin1 = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));

  // The report library on a file of the run: null when it is no results file.
  async function reportOf(file) {
    const lib = await library;
    // Under its own name, which the summary shows.
    if (!lib.FS.analyzePath('/reports').exists) lib.FS.mkdir('/reports');
    const path = '/reports/' + file.name;
    lib.FS.writeFile(path, file.bytes);
    try {
      const report = JSON.parse(lib.ccall('canal_report', 'string', ['string'], [path]));
      return report.error === undefined ? report : null;
    } finally {
      lib.FS.unlink(path);
    }
  }

  function draw(name, report) {
    const box = document.createElement('div');
    box.className = 'report';
    const ending = document.createElement('p');
    ending.className = 'ending';
    ending.textContent = name + ': ' + report.end + ', ' + report.T.length + ' rows.';
    box.append(ending);
    if (report.warning) {
      const warning = document.createElement('p');
      warning.className = 'warning';
      warning.setAttribute('role', 'alert');
      warning.textContent = report.warning;
      box.append(warning);
    }
    const summary = document.createElement('details');
    const title = document.createElement('summary');
    title.textContent = 'Summary';
    const text = document.createElement('pre');
    text.textContent = report.summary;
    summary.append(title, text);
    box.append(summary);
    plotsBox.append(box);
    if (!report.T.length) return;
    const width = Math.min(560, Math.max(300, window.innerWidth - 60));
    const colours = ['#1b6ac9', '#d9480f', '#2b8a3e'];
    const station = (s) => 'node ' + report.stations[s].node + ', x = ' + report.stations[s].x + ' m';
    for (const [title, unit, key] of [['Discharge', 'Q (m3/s)', 'Q'], ['Depth', 'H (m)', 'H'], ['Velocity', 'U (m/s)', 'U']]) {
      const figure = document.createElement('figure');
      const caption = document.createElement('figcaption');
      caption.textContent = title + ' at the three stations (' + name + ')';
      figure.append(caption);
      plotsBox.append(figure);
      new uPlot({
        width, height: 240,
        scales: { x: { time: false } },
        axes: [{ label: 'T (s)' }, { label: unit }],
        series: [{ label: 'T (s)' }].concat([0, 1, 2].map((s) => ({ label: station(s), stroke: colours[s], width: 2 }))),
      }, [report.T].concat(report[key]), figure);
    }
  }

  function ended(status, files) {
    page.running = false;
    page.waiting = false;
    page.status = status;
    page.files = files;
    state.textContent = 'canal ended, exit status ' + status + '.';
    for (const file of files) filesBox.append(link(file));
    (async () => {
      for (const file of files) {
        const report = await reportOf(file);
        if (report) draw(file.name, report);
      }
      page.drawn = true;
    })().catch((error) => { state.textContent = 'The results cannot be read in the page: ' + error.message; page.drawn = true; });
  }

  // piped: what is written into the program's standard input, a pipe,
  // instead of the terminal: `answers` (bytes) whole, or a case's `head`,
  // then the answer to the step question for DTMAX / `divisor` in the case's
  // run `run` (once the program has shown DTMAX) and the answers after it;
  // the pipe is closed after them.
  async function start(piped) {
    if (worker) worker.terminate();
    terminal.reset();
    filesBox.replaceChildren();
    plotsBox.replaceChildren();
    queue = [];
    editing = [];
    shared = new SharedArrayBuffer(8 + 4096);
    control = new Int32Array(shared, 0, 2);
    lineBox = new Uint8Array(shared, 8);
    Object.assign(page, { running: true, waiting: false, piped: !!piped, status: null, files: [], output: [], screen: [], drawn: false, input: [] });
    let watching = null;
    if (piped) {
      const write = (bytes) => {
        page.input.push(bytes);
        for (let at = 0; at < bytes.length; at += lineBox.length) queue.push(bytes.subarray(at, at + lineBox.length));
      };
      if (piped.answers) {
        write(piped.answers);
        queue.push(null);
      } else {
        write(piped.head);
        const lib = await library;
        lib.ccall('canal_case_watch', null, ['number', 'number'], [piped.divisor, piped.run]);
        watching = (bytes) => {
          const found = lib.ccall('canal_case_step', 'string', ['array', 'number'], [bytes, bytes.length]);
          if (!found) return;
          watching = null;
          const step = JSON.parse(found);
          if (step.error !== undefined) state.textContent = 'The case\'s time step cannot be given: ' + step.error;
          else write(latin1(step.step + '\n' + step.tail));
          queue.push(null);
          hand();
        };
      }
    }
    state.textContent = piped ? 'canal is running with ' + (piped.what || 'the answers file') + ' as its input.' : 'canal is running.';
    worker = new Worker('worker.js');
    worker.onmessage = (event) => {
      const m = event.data;
      if (m.kind === 'output') { page.output.push(m.bytes); show(m.bytes); if (watching) watching(m.bytes); }
      else if (m.kind === 'reading') { page.waiting = !queue.length; hand(); }
      else if (m.kind === 'taken') { page.waiting = false; hand(); }
      else if (m.kind === 'end') ended(m.status, m.files);
    };
    worker.onerror = (event) => { page.running = false; state.textContent = 'canal failed in the page: ' + event.message; };
    worker.postMessage({ shared, piped: !!piped });
    terminal.focus();
  }

  // A case file: its runs (one, or one per variant of its [sweep]); the
  // chosen one is run with its answers piped, as canal-sweep gives them.
  const caseRuns = document.getElementById('case-runs');
  let runs = [];
  function runCase(index) {
    const run = runs[index];
    const what = 'the answers of ' + (runs.length > 1 ? 'the run ' + run.name : 'the case');
    if (run.relative) start({ what, head: latin1(run.head), divisor: run.divisor, run: index });
    else start({ what, answers: latin1(run.answers) });
  }
  document.getElementById('case-file').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (!file) return;
    const lib = await library;
    // Read by the library under its own name, in a folder of the library's.
    if (!lib.FS.analyzePath('/case').exists) lib.FS.mkdir('/case');
    lib.FS.chdir('/case');
    lib.FS.writeFile(file.name, new Uint8Array(await file.arrayBuffer()));
    let found;
    try {
      found = JSON.parse(lib.ccall('canal_case_runs', 'string', ['string'], [file.name]));
    } finally {
      lib.FS.unlink(file.name);
    }
    caseRuns.replaceChildren();
    caseRuns.hidden = true;
    if (found.error !== undefined) {
      if (worker) worker.terminate();
      page.running = false;
      state.textContent = found.error;
      page.caseError = found.error;
      return;
    }
    runs = found.runs;
    page.caseRuns = runs.map((r) => r.name);
    for (const [i, run] of runs.entries()) caseRuns.append(new Option(run.name + ' (' + run.results + ')', String(i)));
    caseRuns.hidden = runs.length < 2;
    runCase(0);
  });
  caseRuns.addEventListener('change', () => runCase(Number(caseRuns.value)));

  document.getElementById('new-run').addEventListener('click', () => start(null));
  document.getElementById('answers-file').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    if (file) start({ answers: new Uint8Array(await file.arrayBuffer()) });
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
