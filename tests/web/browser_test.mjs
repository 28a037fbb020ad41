// The web page in the system's chromium (headless), driven by playwright-core: it types a
// whole selection and compares the page's final screen with the native headless
// program's final snapshot of the same keys: the text row by row, the picture pixel by
// pixel. Prints the page's size, its first frame's time and the selection's time against
// the native program's.
//
// Usage: node browser_test.mjs --page DIR --orbigon BIN --data DIR --keys FILE
//                              --status N --modules DIR --work DIR [--thread worker|page]
// N is the native run's exit status: 3 when the script ends at a wait (the page then
// waits there too), else the status with which the program ends (the page ends too).
// With --upload FILE:NAME the page is given FILE through its file picker as NAME before
// the keys are typed, and the native program finds it as NAME beside the data files.
// The program runs in the page's worker, or with --thread page on the page's own thread
// (the page's fallback, asked for by ?worker=0). --query Q adds Q to the page's address
// (helpers=0: the program carries its orbits alone).
//
// The speed: a selection that ends at a wait is typed six times, each time after a
// native run of the same keys, so that both meet the machine's load alike; the best of
// each is compared (the page from the last answer's Enter key to the picture's wait, the
// native program's whole headless run, its start and the dialogue included), with the
// machine's load average before and after. The loads share one browser profile, as a
// returning visitor's do: the first compiles the program (its time is printed apart, and
// left out of the best), the others find the compiled code the browser kept. For the best
// run in a worker it prints where the time went: the worker's drawing and the frames it
// sent, the page's showing of the last, and the messages' way between them.
import { spawnSync } from 'node:child_process';
import { copyFileSync, cpSync, existsSync, mkdirSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { loadavg } from 'node:os';
import path from 'node:path';
import { gzipSync } from 'node:zlib';

import { serve } from '../../tools/serve-web.mjs';
import { comparePngs, keyActions, pngKind, savedScreen } from './page_support.mjs';

// The page's maths library is musl's, not glibc's: a sine or an arctangent may differ by
// one unit in the last place, and now and then that moves a marker or a map point across
// a pixel boundary, changing two pixels (where it was, where it is). The five-satellite
// day with the world map moved none on this machine; a few are allowed.
const kAllowedPixelDifferences = 16;
const kSizeLimitBytes = 1024 * 1024;  // .wasm + .js, gzip-compressed
const kStepTimeout_ms = 120_000;
// Page loads of a selection that ends at a wait, each after a native run of it.
const kSpeedRuns = 6;

function parseArguments(argv) {
  const options = { thread: 'worker' };
  for (let i = 0; i < argv.length; i += 2) {
    if (!argv[i].startsWith('--') || argv[i + 1] === undefined) {
      throw new Error(`bad argument ${argv[i]}`);
    }
    options[argv[i].slice(2)] = argv[i + 1];
  }
  for (const name of ['page', 'orbigon', 'data', 'keys', 'status', 'modules', 'work']) {
    if (!options[name]) throw new Error(`missing --${name}`);
    if (name !== 'status') options[name] = path.resolve(options[name]);
  }
  if (!['worker', 'page'].includes(options.thread)) {
    throw new Error(`--thread is worker or page, not ${options.thread}`);
  }
  options.status = Number(options.status);
  if (options.upload) {
    const [file, name] = options.upload.split(':');
    options.upload = { file: path.resolve(file), name };
  }
  return options;
}

// Runs the native program headless on the same keys; the time of the whole run.
function runNative(options, snapshotDir) {
  const args = ['--headless', '--keys', options.keys];
  if (snapshotDir) args.push('--snapshots', snapshotDir);
  const start = process.hrtime.bigint();
  const run = spawnSync(options.orbigon, args, { cwd: options.nativeDir, encoding: 'utf8' });
  const elapsed_ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (run.status !== options.status) {
    throw new Error(`native run: status ${run.status}, expected ${options.status}\n` +
                    `${run.error ?? run.stderr}`);
  }
  return elapsed_ms;
}

function lastSnapshot(directory) {
  const names = readdirSync(directory).filter((n) => n.endsWith('.txt')).sort();
  const last = names[names.length - 1];
  return {
    count: names.length,
    text: readFileSync(path.join(directory, last), 'utf8'),
    png: readFileSync(path.join(directory, last.replace('.txt', '.png'))),
  };
}

function compareTexts(pageText, nativeText) {
  const page = pageText.split('\n');
  const native = nativeText.split('\n');
  const rows = [];
  for (let i = 0; i < Math.max(page.length, native.length); ++i) {
    if (page[i] !== native[i]) {
      rows.push(`  row ${i + 1}:\n    page:   ${JSON.stringify(page[i])}\n` +
                `    native: ${JSON.stringify(native[i])}`);
    }
  }
  return rows;
}

const options = parseArguments(process.argv.slice(2));
const require = createRequire(path.join(options.modules, 'node_modules', '/'));
const { chromium } = require('playwright-core');
const failures = [];

if (!existsSync(path.join(options.page, 'index.html'))) {
  console.error(`no page in ${options.page}: build it with make web`);
  process.exit(1);
}

// Size.
const bytes = ['orbigon.wasm', 'orbigon.js', 'orbigon.data']
  .map((name) => gzipSync(readFileSync(path.join(options.page, name)), { level: 9 }).length);
const gzipped = bytes.reduce((a, b) => a + b, 0);
console.log(`page size: orbigon.wasm ${bytes[0]} + orbigon.js ${bytes[1]} + orbigon.data ` +
            `${bytes[2]} = ${gzipped} bytes gzip before the map`);
if (gzipped >= kSizeLimitBytes) failures.push(`page is ${gzipped} bytes gzip, limit 1 MB`);

// The native program's snapshots, and its time for the same selection.
const snapshotDir = path.join(options.work, 'native');
rmSync(snapshotDir, { recursive: true, force: true });
mkdirSync(snapshotDir, { recursive: true });
options.nativeDir = options.data;
if (options.upload) {
  options.nativeDir = path.join(options.work, 'data');
  rmSync(options.nativeDir, { recursive: true, force: true });
  cpSync(options.data, options.nativeDir, { recursive: true });
  copyFileSync(options.upload.file, path.join(options.nativeDir, options.upload.name));
}
runNative(options, snapshotDir);
const native = lastSnapshot(snapshotDir);
const nativeTimes = [];

const { server, url } = await serve(options.page);
const browser = await chromium.launch({
  executablePath: process.env.ORBIGON_CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  // Chromium refuses to run as root inside its sandbox.
  args: process.getuid?.() === 0 ? ['--no-sandbox'] : [],
});
// Opens the page, types the script, and waits for the native run's last wait (or end).
const profile = await browser.newContext({ viewport: { width: 1400, height: 1100 } });
async function typeSelection(waits, scriptEndsAtWait, log) {
  const page = await profile.newPage();
  page.on('console', (message) => log.push(`console: ${message.text()}`));
  page.on('pageerror', (error) => log.push(`page error: ${error.message}`));
  page.setDefaultTimeout(kStepTimeout_ms);

  const query = new URLSearchParams(options.query ?? '');
  if (options.thread === 'page') query.set('worker', '0');
  await page.goto(query.size > 0 ? `${url}?${query}` : url);
  const thread = await page.evaluate(() => window.orbigon.thread);
  if (thread !== options.thread) failures.push(`the program ran on the ${thread} thread`);
  // The title screen waits for a key: the program's first wait. The helpers are ready
  // before the first key, as they are for a user who reads the title screen.
  await page.waitForFunction(() => window.orbigon.waits >= 1 &&
                                   window.orbigon.helpers === window.orbigon.helpersStarted);
  const firstFrame_ms = await page.evaluate(() => window.orbigon.firstFrameMs);
  if (options.upload) {
    await page.setInputFiles('#file', { name: options.upload.name, mimeType: 'text/plain',
                                        buffer: readFileSync(options.upload.file) });
  }
  await page.evaluate(() => {
    window.addEventListener('keydown', () => { window.lastKeyDownMs = performance.now(); }, true);
  });
  for (const action of keyActions(readFileSync(options.keys, 'utf8'))) {
    if (action.press) await page.keyboard.press(action.press);
    else await page.keyboard.type(action.type);
  }
  await page.waitForFunction(
    ([n, atWait]) => (atWait ? window.orbigon.waits >= n : false) || window.orbigon.ended !== null,
    [waits, scriptEndsAtWait]);
  const state = await page.evaluate(() => ({
    waits: window.orbigon.waits, ended: window.orbigon.ended, text: window.orbigon.text,
    times: window.orbigon.waitTimes, lastKey: window.lastKeyDownMs,
    stamps: window.orbigon.waitStamps, helpers: window.orbigon.helpers,
    carried: window.orbigon.carriedAhead,
  }));
  // From the last answer's Enter to the next wait (the program may still be busy with the
  // keys before it when the Enter is typed).
  const last_ms = state.times[waits - 1] - state.lastKey;
  // Where a worker ran it, each measured on one thread's clock: the worker's time from the
  // key to its wait, the page's from the wait's message to its picture shown, and the
  // rest, the messages' way between them.
  const stamp = state.stamps[waits - 1];
  const parts = stamp?.keyAt == null ? null : {
    worker_ms: stamp.sentAt - stamp.keyAt,
    shown_ms: stamp.shownAt - stamp.receivedAt,
    frames: stamp.frames,
  };
  if (parts) parts.messages_ms = last_ms - parts.worker_ms - parts.shown_ms;
  return { page, state, firstFrame_ms, last_ms, parts };
}

try {
  const log = [];
  // The native run's last snapshot is the end; the one before it, its last wait.
  const waits = native.count - 1;
  const scriptEndsAtWait = options.status === 3;
  const endedWith = scriptEndsAtWait ? null : options.status;
  // Times on a shared machine vary from run to run: the best of three page loads is
  // printed, as the best of three native runs is. The last load is the one compared.
  let run;
  const firstFrames = [];
  const lasts = [];
  const runs = [];
  const loadBefore = loadavg();
  for (let i = 0; i < (scriptEndsAtWait ? kSpeedRuns : 1); ++i) {
    if (run) await run.page.close();
    nativeTimes.push(runNative(options, null));
    run = await typeSelection(waits, scriptEndsAtWait, log);
    firstFrames.push(run.firstFrame_ms);
    lasts.push(run.last_ms);
    runs.push(run);
  }
  const loadAfter = loadavg();
  const { page, state } = run;
  const shown = (times) => times.map((t) => t.toFixed(0)).join(', ');
  console.log(`first frame: ${Math.min(...firstFrames).toFixed(0)} ms after the page began ` +
              `to load (runs: ${shown(firstFrames)})`);
  if (state.waits !== waits || state.ended !== endedWith) {
    failures.push(`page: ${state.waits} waits, ended with ${state.ended}; ` +
                  `expected ${waits} waits, ended with ${endedWith}`);
  } else if (scriptEndsAtWait) {
    const page_ms = Math.min(...lasts.slice(1));
    const native_ms = Math.min(...nativeTimes);
    console.log(`selection (${options.thread} thread): page ${page_ms.toFixed(0)} ms ` +
                `(runs: ${shown(lasts)}; the first compiled the program), native ` +
                `${native_ms.toFixed(0)} ms (whole headless run; runs: ${shown(nativeTimes)}), ` +
                `ratio ${(page_ms / native_ms).toFixed(2)}; load average ` +
                `${loadBefore.map((l) => l.toFixed(1)).join(' ')} before, ` +
                `${loadAfter.map((l) => l.toFixed(1)).join(' ')} after`);
    const best = runs[1 + lasts.slice(1).indexOf(page_ms)];
    console.log(`  helpers: ${best.state.helpers} ready, ${best.state.carried ? '' : 'not '}` +
                'used for the orbits');
    if (best.parts) {
      const p = best.parts;
      console.log(`  in the best run: the worker drew for ${p.worker_ms.toFixed(1)} ms from ` +
                  `the key to its wait and sent ${p.frames} frames; the page showed the ` +
                  `wait's picture ${p.shown_ms.toFixed(1)} ms after the wait came; the ` +
                  `messages' way took the other ${p.messages_ms.toFixed(1)} ms`);
    }
  }

  const textRows = compareTexts(state.text, native.text);
  if (textRows.length > 0) failures.push(`screen text differs:\n${textRows.join('\n')}`);

  // The screen as the page saves it (without the cursor) against the native snapshot.
  const saved = await savedScreen(page);
  const kind = pngKind(saved);
  if (kind.bitDepth !== 4 || kind.colourType !== 3) {
    failures.push(`the page saves ${JSON.stringify(kind)}, not a 4-bit indexed PNG`);
  }
  const pixels = await comparePngs(page, saved, native.png);
  if (pixels.size) {
    failures.push(`screen size differs: page ${pixels.size} native`);
  } else {
    console.log(`pixels differing from the native snapshot: ${pixels.differences.length} ` +
                `(allowed ${kAllowedPixelDifferences})`);
    if (pixels.differences.length > kAllowedPixelDifferences) {
      failures.push(`${pixels.differences.length} pixels differ, at most ` +
                    `${kAllowedPixelDifferences} allowed:\n  ` +
                    pixels.differences.slice(0, 200).join('\n  '));
    }
  }
  if (failures.length > 0 && log.length > 0) failures.push(log.join('\n'));
} finally {
  await browser.close();
  server.close();
}

if (failures.length > 0) {
  console.error(`FAILED:\n${failures.join('\n')}`);
  process.exit(1);
}
console.log('the page matches the native program');
