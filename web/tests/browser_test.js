// The page in a real browser (Debian's chromium, headless, driven by
// puppeteer-core), its runs compared byte for byte with this machine's canal:
// the trapezoid example typed at the terminal, a Courant stop, an answers
// file replayed as piped input, the unstable example with the report
// library's summary and warning, a case file's runs piped as canal-sweep
// gives them (and the cases left to canal-sweep refused), the 200000-step run to its end and again
// cut by Ctrl+C, Ctrl+C and Ctrl+D at the first question, names of the
// results file that are no file of the run's own, the hydrographs drawn. Screenshots of the page are left in
// SHOTS for a person to look at.
// Usage: node browser_test.js LINUX-CANAL SITE SHOTS   (NODE_PATH: the npm folder of the build)
'use strict';
const { spawn, spawnSync, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [linuxCanal, site, shots] = process.argv.slice(2).map((p) => path.resolve(p));
const source = path.resolve(__dirname, '..', '..');
const answersOf = (name) => path.join(source, name);
let failures = 0;

function check(condition, what) {
  console.log((condition ? 'ok     ' : 'FAILED ') + what);
  if (!condition) failures++;
}

function sameBytes(actual, expected, what) {
  if (actual.equals(expected)) return check(true, what);
  let i = 0;
  while (i < actual.length && i < expected.length && actual[i] === expected[i]) i++;
  check(false, `${what}: first difference at byte ${i} of ${expected.length} (page has ${actual.length})` +
    `\n  expected ${JSON.stringify(expected.subarray(Math.max(0, i - 30), i + 30).toString('latin1'))}` +
    `\n  page     ${JSON.stringify(actual.subarray(Math.max(0, i - 30), i + 30).toString('latin1'))}`);
}

// This machine's run of the same answers, in a folder of its own.
function linuxRun(answers, mode) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'canal-linux-'));
  execFileSync('python3', [path.join(__dirname, 'linux_runs.py'), linuxCanal, answers, folder, mode]);
  const read = (name) => (fs.existsSync(path.join(folder, name)) ? fs.readFileSync(path.join(folder, name)) : null);
  return { status: Number(read('status').toString()), console: read('console'), file: read, folder };
}

function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(source, 'scripts', 'serve-web'), '0', site], { stdio: ['ignore', 'pipe', 'inherit'] });
    server.stdout.once('data', (data) => {
      const found = /localhost:(\d+)/.exec(data.toString());
      found ? resolve({ server, url: `http://localhost:${found[1]}/` }) : reject(new Error(data.toString()));
    });
    server.once('exit', (code) => reject(new Error('serve-web ended with ' + code)));
  });
}

async function main() {
  fs.mkdirSync(shots, { recursive: true });
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'canal-downloads-'));
  const { server, url } = await serve();
  const browser = await puppeteer.launch({
    executablePath: process.env.CANAL_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // Chromium refuses to start its sandbox as root (a container's CI).
    args: (process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []).concat(['--window-size=1280,1000']),
    defaultViewport: { width: 1280, height: 1000 },
  });
  const outside = [];
  try {
    const page = await browser.newPage();
    // Nothing leaves the page: every request is for the page's own files.
    page.on('request', (request) => { if (!request.url().startsWith(url)) outside.push(request.url()); });
    page.on('pageerror', (error) => check(false, 'no error in the page: ' + error.message));
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });

    async function fresh() {
      await page.goto(url);
      await page.waitForFunction(() => window.canalPage && window.canalPage.running);
      await page.click('#terminal');
    }
    const status = () => page.evaluate(() => window.canalPage.status);
    // Each line typed once the program asks for it, as a person answers; a
    // line of Ctrl+D alone is Ctrl+D on an empty line (no Enter).
    async function type(answers) {
      for (const line of fs.readFileSync(answers, 'latin1').split('\n').slice(0, -1)) {
        await page.waitForFunction(() => window.canalPage.waiting || window.canalPage.status !== null, { timeout: 60000 });
        if (await status() !== null) break;  // it needs no more
        if (line === '\x04') {
          await page.keyboard.down('Control');
          await page.keyboard.press('d');
          await page.keyboard.up('Control');
          continue;
        }
        await page.keyboard.type(line);
        await page.keyboard.press('Enter');
      }
    }
    // The answers of `lines` in a file, as the terminal receives them: Ctrl+D
    // on an empty line is that byte alone.
    function answersFile(name, lines) {
      const file = path.join(downloads, name);
      fs.writeFileSync(file, lines.map((l) => (l === '\x04' ? l : l + '\n')).join(''), 'latin1');
      return file;
    }
    const ended = () => page.waitForFunction(() => window.canalPage.status !== null && window.canalPage.shown, { timeout: 240000 });
    const output = async (what = 'output') => Buffer.from(await page.evaluate((what) => {
      const all = window.canalPage[what];
      let text = '';
      for (const bytes of all) for (const b of bytes) text += String.fromCharCode(b);
      return btoa(text);
    }, what), 'base64');
    // The file as the browser downloads it from the page's link.
    async function download(name) {
      const target = path.join(downloads, name);
      if (fs.existsSync(target)) fs.unlinkSync(target);
      await page.click(`#files a[download="${name}"]`);
      for (let i = 0; i < 200 && !fs.existsSync(target); i++) await new Promise((r) => setTimeout(r, 50));
      return fs.existsSync(target) ? fs.readFileSync(target) : Buffer.alloc(0);
    }
    async function sameRun(what, linux, resultsName) {
      check((await status()) === linux.status, `${what}: exit status ${linux.status}`);
      sameBytes(await output(), linux.console, `${what}: the terminal's output`);
      sameBytes(await download('DIALOG.DAT'), linux.file('DIALOG.DAT'), `${what}: DIALOG.DAT downloaded`);
      sameBytes(await download(resultsName), linux.file(resultsName), `${what}: ${resultsName} downloaded`);
    }
    // A drawn plot has many pixels that are neither blank nor the background.
    const drawn = async () => (await page.waitForFunction(() => window.canalPage.drawn, { timeout: 60000 }), page.evaluate(() => Array.from(document.querySelectorAll('#plots canvas')).map((canvas) => {
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let coloured = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i + 3] > 0 && !(data[i] > 240 && data[i + 1] > 240 && data[i + 2] > 240)) coloured++;
      return coloured;
    })));

    // The trapezoid example typed at the terminal: the interactive dialogue.
    const trapezoid = answersOf('tests/e2e/trapezoid_normal/answers.txt');
    await fresh();
    check(await page.evaluate(() => window.crossOriginIsolated), 'the page is cross-origin isolated');
    await type(trapezoid);
    await ended();
    await sameRun('trapezoid at the terminal', linuxRun(trapezoid, 'terminal'), 'results.txt');
    // What the terminal shows, each answer typed after its question.
    sameBytes(await output('screen'), linuxRun(trapezoid, 'screen').console, 'trapezoid at the terminal: the screen');
    const pixels = await drawn();
    check(pixels.length === 3 && pixels.every((n) => n > 500), `the hydrographs drawn (${pixels.join(', ')} coloured pixels)`);
    await page.screenshot({ path: path.join(shots, 'trapezoid.png') });

    // A Courant stop, and the Enter it waits for.
    const courant = answersOf('tests/e2e/rectangle_courant/answers.txt');
    await fresh();
    await type(courant);
    await ended();
    await sameRun('Courant stop at the terminal', linuxRun(courant, 'terminal'), 'results.txt');
    sameBytes(await output('screen'), linuxRun(courant, 'screen').console, 'Courant stop at the terminal: the screen');
    await page.screenshot({ path: path.join(shots, 'courant.png') });

    // An answers file replayed as piped input (the re-asks of the triangle).
    const reasks = answersOf('tests/e2e/triangle_reasks/answers.txt');
    await fresh();
    const chooser = await page.$('#answers-file');
    await chooser.uploadFile(reasks);
    await page.waitForFunction(() => window.canalPage.piped && window.canalPage.status !== null && window.canalPage.shown, { timeout: 60000 });
    await sameRun('answers file replayed', linuxRun(reasks, 'piped'), 'results.txt');

    // The unstable example replayed: the report library's judgement shown
    // with the plot, the same summary as canal-results gives of the file.
    const unstable = answersOf('examples/unstable.txt');
    await fresh();
    await (await page.$('#answers-file')).uploadFile(unstable);
    await page.waitForFunction(() => window.canalPage.piped && window.canalPage.status !== null && window.canalPage.shown, { timeout: 120000 });
    const linuxUnstable = linuxRun(unstable, 'piped');
    await sameRun('the unstable example replayed', linuxUnstable, 'unstable-results.txt');
    const unstablePixels = await drawn();
    check(unstablePixels.length === 3 && unstablePixels.every((n) => n > 500), `the unstable run's hydrographs drawn (${unstablePixels.join(', ')} coloured pixels)`);
    const judged = await page.evaluate(() => ({
      warning: (document.querySelector('#plots .warning') || {}).textContent || '',
      ending: (document.querySelector('#plots .ending') || {}).textContent || '',
      summary: (document.querySelector('#plots pre') || {}).textContent || '',
    }));
    const results = path.join(path.dirname(linuxCanal), '..', 'results', 'canal-results');
    // (Its exit status is 3 for an unstable run.)
    const linuxSummary = spawnSync(results, ['summary', 'unstable-results.txt'], { cwd: linuxUnstable.folder }).stdout.toString('latin1');
    const nonEmpty = (text) => text.split(/\r?\n/).filter((l) => l !== '');
    const differing = nonEmpty(judged.summary).findIndex((l, i) => l !== nonEmpty(linuxSummary)[i]);
    check(differing < 0 && nonEmpty(judged.summary).length === nonEmpty(linuxSummary).length, 'the unstable example: the summary canal-results gives' +
      (differing < 0 ? '' : `: line ${differing + 1} is\n  ${JSON.stringify(nonEmpty(judged.summary)[differing])}, not\n  ${JSON.stringify(nonEmpty(linuxSummary)[differing])}`));
    check(judged.warning.length > 0 && nonEmpty(linuxSummary).join(' ').replace(/ +/g, ' ').includes(judged.warning.split(' ').slice(0, 6).join(' ')),
      `the unstable example: its warning shown (${JSON.stringify(judged.warning.slice(0, 60))}...)`);
    check(/unstable-results\.txt: normal end/.test(judged.ending), `the unstable example: its ending shown (${judged.ending})`);
    await page.screenshot({ path: path.join(shots, 'unstable.png'), fullPage: true });

    // The trapezoid example replayed: the picture of the page in docs/web-page.png.
    const example = answersOf('examples/trapezoid.txt');
    await fresh();
    await (await page.$('#answers-file')).uploadFile(example);
    await page.waitForFunction(() => window.canalPage.piped && window.canalPage.status !== null && window.canalPage.shown, { timeout: 120000 });
    const linuxExample = linuxRun(example, 'piped');
    const exampleResults = fs.readdirSync(linuxExample.folder).find((n) => !['DIALOG.DAT', 'console', 'status'].includes(n));
    await sameRun('the trapezoid example replayed', linuxExample, exampleResults);
    const examplePixels = await drawn();
    check(examplePixels.length === 3 && examplePixels.every((n) => n > 500), 'the trapezoid example: its hydrographs drawn');
    await page.screenshot({ path: path.join(shots, 'web-page.png') });

    // A case file: its runs (a [sweep] of three roughnesses, the step a
    // fraction of the DTMAX canal shows), each run with the answers
    // canal-sweep gives canal, piped, as canal-sweep's own run of it. The
    // roughness example gives its base flow as Q0, which the page leaves to
    // canal-sweep: here it gives the depth, as the trapezoid example does.
    const roughness = answersFile('roughness.toml', fs.readFileSync(answersOf('examples/roughness.toml'), 'latin1').split('\n')
      .map((l) => (/^Q0\s*=/.test(l) ? 'hn = 1.2' : l)).slice(0, -1));
    const sweepFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'canal-sweep-'));
    const sweep = path.join(path.dirname(linuxCanal), '..', 'sweep', 'canal-sweep');
    execFileSync(sweep, ['run', roughness, '-o', path.join(sweepFolder, 'r'), '--canal', linuxCanal], { stdio: 'ignore' });
    await fresh();
    await (await page.$('#case-file')).uploadFile(roughness);
    for (const [index, name] of [[0, 'n-0.02'], [2, 'n-0.03']]) {
      if (index) await page.select('#case-runs', String(index));
      await page.waitForFunction(() => window.canalPage.piped && window.canalPage.status !== null && window.canalPage.shown, { timeout: 120000 });
      const variant = (file) => fs.readFileSync(path.join(sweepFolder, 'r', name, file));
      check(JSON.stringify(await page.evaluate(() => window.canalPage.caseRuns)) === JSON.stringify(['n-0.02', 'n-0.025', 'n-0.03']),
        'the case file: its three runs offered');
      const given = Buffer.from(await page.evaluate(() => btoa(window.canalPage.input.map((b) => String.fromCharCode(...b)).join(''))), 'base64');
      sameBytes(given, variant('answers.txt'), `the case file's run ${name}: the answers canal-sweep gives`);
      const linuxCase = { status: Number(variant('status.txt').toString()), console: Buffer.concat([variant('console.txt'), variant('errors.txt')]),
        file: (n) => variant(n) };
      await sameRun(`the case file's run ${name}`, linuxCase, 'results.txt');
      const casePixels = await drawn();
      check(casePixels.length === 3 && casePixels.every((n) => n > 500), `the case file's run ${name}: its hydrographs drawn`);
    }
    await page.screenshot({ path: path.join(shots, 'case.png'), fullPage: true });
    // A file that holds no case: the library's line, no run.
    await fresh();
    const notCase = answersFile('broken.toml', ['[channel]', 'B = "wide"']);
    await (await page.$('#case-file')).uploadFile(notCase);
    await page.waitForFunction(() => window.canalPage.caseError, { timeout: 30000 });
    const caseError = await page.evaluate(() => window.canalPage.caseError);
    check(caseError === 'broken.toml: channel.B: expected a number, found a string', `a file that holds no case: ${caseError}`);
    // What canal-sweep finds by its own means is refused, each with its key:
    // the depth of a Q0 given in place of hn, a step found by trial runs.
    const trapezoidCase = fs.readFileSync(answersOf('examples/trapezoid.toml'), 'latin1').split('\n').slice(0, -1);
    const replaced = (key, line) => trapezoidCase.map((l) => (new RegExp(`^${key}\\s*=`).test(l) ? line : l));
    const refusals = [
      ['a case that gives Q0', 'q0.toml', replaced('hn', 'Q0 = 5.5'), /^q0\.toml: channel\.Q0: not in the page/],
      ['a case whose step is "auto"', 'auto.toml', replaced('step', 'step = "auto"'),
        /^auto\.toml: time\.step: "auto" is not in the page/],
    ];
    for (const [what, name, lines, refusal] of refusals) {
      await fresh();
      await (await page.$('#case-file')).uploadFile(answersFile(name, lines));
      await page.waitForFunction(() => window.canalPage.caseError || window.canalPage.caseRuns, { timeout: 30000 });
      const refused = await page.evaluate(() => ({ error: window.canalPage.caseError, runs: window.canalPage.caseRuns }));
      check(refusal.test(refused.error || '') && refused.runs === undefined, `${what}: ${JSON.stringify(refused)}`);
    }
    // An "auto" step that a [sweep] of steps replaces in every run is no
    // trial run: the runs are offered.
    await fresh();
    await (await page.$('#case-file')).uploadFile(
      answersFile('auto-swept.toml', replaced('step', 'step = "auto"').concat(['[sweep]', 'step = [2, 3]'])));
    await page.waitForFunction(() => window.canalPage.caseError || window.canalPage.caseRuns, { timeout: 30000 });
    const swept = await page.evaluate(() => ({ error: window.canalPage.caseError, runs: window.canalPage.caseRuns }));
    check(JSON.stringify(swept) === JSON.stringify({ runs: ['step-2', 'step-3'] }), `"auto" swept over: ${JSON.stringify(swept)}`);

    // The 200000-step run, to its end, timed from the last answer.
    const long = answersOf('web/tests/long_run.txt');
    const linuxLong = linuxRun(long, 'terminal');
    await fresh();
    await type(long);
    const started = Date.now();
    await ended();
    const longRunTime = Date.now() - started;
    console.log(`       the 200000-step run took ${(longRunTime / 1000).toFixed(1)} s in the page`);
    await sameRun('the 200000-step run', linuxLong, 'long.txt');

    // The same run cut by Ctrl+C a third into the march: the results file
    // ends on a complete record, the first part of the whole run's.
    await fresh();
    await type(long);
    // A third into the march, as long as the whole run took here.
    await new Promise((r) => setTimeout(r, longRunTime / 3));
    await page.keyboard.down('Control');
    await page.keyboard.press('c');
    await page.keyboard.up('Control');
    await ended();
    check((await status()) === 130, 'interrupted run: the status of an end by the interrupt (130)');
    const cut = await download('long.txt');
    const whole = linuxLong.file('long.txt');
    const rows = cut.toString('latin1').split('\r\n').filter((r) => /^ +[0-9]*\.[0-9]+ +[0-9]*\.[0-9]+/.test(r)).length;
    check(rows >= 2, `interrupted run: cut during the march (${rows} rows of results)`);
    check(cut.length > 0 && cut.length < whole.length && cut.equals(whole.subarray(0, cut.length)) &&
      cut.subarray(-2).toString() === '\r\n', `interrupted run: long.txt is the first ${cut.length} bytes of the whole run's, up to a record's end`);
    await page.screenshot({ path: path.join(shots, 'interrupted.png') });

    // Names of the results file that are no file of the run's own, each
    // followed by a good one, and Ctrl+D at the first question (the end of
    // input for that read alone, at a terminal): as on Linux.
    const lines = fs.readFileSync(trapezoid, 'latin1').split('\n').slice(0, -1);
    const cases = ['DIALOG.DAT', 'sub/none.txt', '/dev/null', 'CON', '.'].map((name, i) =>
      [`results file named ${JSON.stringify(name)}`, lines.slice(0, -1).concat([name, 'ok.txt']), 'ok.txt']);
    cases.push(['Ctrl+D at the first question', ['\x04'].concat(lines), 'results.txt']);
    for (const [what, answers, resultsName] of cases) {
      const file = answersFile('answers.txt', answers);
      await fresh();
      await type(file);
      await ended();
      const linux = linuxRun(file, 'terminal');
      const names = await page.evaluate(() => window.canalPage.files.map((f) => f.name).sort().join(' '));
      check(names === ['DIALOG.DAT', resultsName].filter((n) => linux.file(n)).sort().join(' '), `${what}: the files ${names}`);
      await sameRun(what, linux, linux.file(resultsName) ? resultsName : 'DIALOG.DAT');
    }

    // Ctrl+C while the program waits for the first answer.
    const none = answersFile('no-answers.txt', []);
    await fresh();
    await page.waitForFunction(() => window.canalPage.waiting, { timeout: 60000 });
    await page.keyboard.down('Control');
    await page.keyboard.press('c');
    await page.keyboard.up('Control');
    await ended();
    const linuxCut = linuxRun(none, 'interrupt');
    check((await status()) === linuxCut.status, `interrupted read: exit status ${linuxCut.status}`);
    sameBytes(await output(), linuxCut.console, 'interrupted read: the terminal\'s output');
    sameBytes(await download('DIALOG.DAT'), linuxCut.file('DIALOG.DAT'), 'interrupted read: DIALOG.DAT downloaded');

    check(outside.length === 0, 'no request outside the page' + (outside.length ? ': ' + outside.join(' ') : ''));
  } finally {
    await browser.close();
    server.kill();
  }
  console.log(failures ? `${failures} failed` : 'all passed');
  process.exit(failures ? 1 : 0);
}

main().catch((error) => { console.error(error); process.exit(1); });
