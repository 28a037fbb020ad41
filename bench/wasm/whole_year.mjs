// The page's program in node, as the page's worker runs it (the same orbigon.js and
// orbigon.wasm, its frames sent on and dropped), against the native headless program on
// the same keys, the two alternated in one run: a year of the five samples in minute
// steps (tests/web/year_of_five.keys) and a day of them with the world map
// (tests/web/day_of_five.keys). Each time runs from the start of the program to the wait
// after the finished picture; the best of each, and their ratio. With --lanes, the
// integrator's own year (orbigon_wasm_lanes_bench.js) follows: the propagation alone.
//
//   node bench/wasm/whole_year.mjs --page web --orbigon build/orbigon --data data
//        [--rounds N] [--lanes build-web/bench/wasm/orbigon_wasm_lanes_bench.js]
import { spawnSync } from 'node:child_process';
import { copyFileSync, cpSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const here = path.dirname(fileURLToPath(import.meta.url));
const options = { rounds: 5, keysDir: path.join(here, '../../tests/web') };
for (let i = 2; i < process.argv.length; i += 2) {
  options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
}
for (const name of ['page', 'orbigon', 'data']) {
  if (!options[name]) {
    console.error(`usage: whole_year.mjs --page DIR --orbigon PROGRAM --data DIR [--rounds N] [--lanes JS]`);
    process.exit(64);
  }
}
const rounds = Number(options.rounds);

// orbigon.js is built for the page and its worker: it is evaluated here as a worker's
// script, without node's globals, and given the program and its data package as bytes.
globalThis.importScripts = () => {};
globalThis.self = globalThis;
globalThis.location = { href: `file://${path.resolve(options.page)}/`, pathname: `${path.resolve(options.page)}/` };
const createOrbigon = vm.runInThisContext(
  `(function (process, require) {${readFileSync(path.join(options.page, 'orbigon.js'), 'utf8')}
  return createOrbigon; })`)(undefined, undefined);
const compiled = new WebAssembly.Module(readFileSync(path.join(options.page, 'orbigon.wasm')));
const data = readFileSync(path.join(options.page, 'orbigon.data'));
const map = readFileSync(path.join(options.data, 'XYZMAP.DAT'));
// The native program runs in a copy of the data, beside the files the keys name.
const nativeData = mkdtempSync(path.join(tmpdir(), 'orbigon-bench-'));
cpSync(options.data, nativeData, { recursive: true });

// The selections: their keys, and the number of waits up to the finished picture's (each
// answer line read is one).
const selections = [
  { name: 'a year of the five samples in minute steps', keys: 'year_of_five.keys', waits: 13 },
  { name: 'a day of them with the world map', keys: 'day_of_five.keys', waits: 13,
    files: { 'myfive.dat': 'FIVESAT.DAT' } },
];

// One run of the page's program: milliseconds from its start to the picture's wait.
function pageRun(selection) {
  return new Promise((resolve, reject) => {
    let start = 0;
    let waits = 0;
    const instance = {
      noInitialRun: true,
      yieldInterval_ms: 100,  // as in the page's worker
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(compiled, imports).then((made) => receive(made, compiled));
        return {};
      },
      getPreloadedPackage: () => data.buffer.slice(data.byteOffset, data.byteOffset + data.length),
      showScreen(indices) { indices.slice(); },  // the worker's copy of a frame
      onWait() {
        if (++waits < selection.waits) return;
        const elapsed = performance.now() - start;
        instance.stopWanted = true;
        instance.wake?.();
        resolve(elapsed);
      },
      onEnd: (status) => reject(new Error(`the page's program ended with status ${status}`)),
      print() {},
      printErr: (line) => console.error(line),
    };
    createOrbigon(instance).then((program) => {
      program.FS.writeFile('/tmp/answers.keys', readFileSync(path.join(options.keysDir, selection.keys)));
      program.FS.writeFile('/XYZMAP.DAT', map);
      for (const [name, from] of Object.entries(selection.files ?? {})) {
        program.FS.writeFile(`/${name}`, readFileSync(path.join(options.data, from)));
        copyFileSync(path.join(options.data, from), path.join(nativeData, name));
      }
      start = performance.now();
      program.callMain(['--keys', '/tmp/answers.keys']);
    });
  });
}

// One native headless run of the same keys, its start included (status 3: the keys end at
// the picture's wait).
function nativeRun(selection) {
  const start = performance.now();
  const run = spawnSync(path.resolve(options.orbigon), ['--headless', '--keys', path.resolve(options.keysDir, selection.keys)],
                        { cwd: nativeData, encoding: 'utf8' });
  const elapsed = performance.now() - start;
  if (run.status !== 3) throw new Error(`native run: status ${run.status}\n${run.stderr}`);
  return elapsed;
}

const load = () => loadavg()[0].toFixed(1);
console.log(`load average ${load()} at the start; best of ${rounds}, the page's program and the native one in turn`);
for (const selection of selections) {
  await pageRun(selection);  // the engine's optimised code, as a returning visitor has it
  let page = Infinity;
  let native = Infinity;
  for (let round = 0; round < rounds; ++round) {
    page = Math.min(page, await pageRun(selection));
    native = Math.min(native, nativeRun(selection));
  }
  console.log(`${selection.name}: WebAssembly in node ${page.toFixed(0)} ms, native ${native.toFixed(0)} ms, ` +
              `ratio ${(page / native).toFixed(2)} (load ${load()})`);
}
if (options.lanes) {
  const run = spawnSync(process.execPath, [options.lanes], { encoding: 'utf8' });
  const lines = run.stdout.trim().split('\n');
  console.log(`the integrator alone in WebAssembly: ${lines[lines.length - 1]} (load ${load()})`);
}
rmSync(nativeData, { recursive: true, force: true });
process.exit(0);
