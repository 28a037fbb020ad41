// The program's side of the page's helpers (ahead.js) in node, with real message ports: a
// loop's orbits handed out one after the other to the helpers, their chunks taken in order
// across chunk and capacity boundaries, the step an orbit was lost in, a failed helper's
// orbits (-1 once what it sent is taken), a helper gone silent while the program waits
// for it, and what comes for an earlier loop dropped.
//
// Usage: node ahead_test.mjs
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = readFileSync(path.join(here, '..', '..', 'src', 'frontends', 'web', 'page',
                                      'ahead.js'), 'utf8');
const context = vm.createContext({ Float64Array, Promise, setTimeout, clearTimeout, performance });
vm.runInContext(`${source}\nthis.StatesAhead = StatesAhead;`, context);
const { StatesAhead } = context;

// Two helpers' far ends: what the program sent each, and a way to answer as the helper.
const helpers = [0, 1].map(() => {
  const channel = new MessageChannel();
  const helper = { port: channel.port1, got: [] };
  helper.port.onmessage = ({ data }) => helper.got.push(data);
  helper.programPort = channel.port2;
  return helper;
});
const settle = () => new Promise((resolve) => setTimeout(resolve, 20));
// Step n of orbit i has the values 1000 i + n + e / 10, e = 0..5.
const chunk = (i, first, count) => Float64Array.from(
  { length: 6 * count }, (_, k) => 1000 * i + first + Math.floor(k / 6) + (k % 6) / 10);

const begun = [];
const ahead = new StatesAhead(() => begun.push(true));
assert.equal(ahead.begin(new Float64Array(18), 60, 1e6), false, 'no helpers, no carrying');
for (const helper of helpers) ahead.add(helper.programPort);

// Three orbits: 0 and 2 to the first helper, 1 to the second.
const states = Float64Array.from({ length: 18 }, (_, k) => k);
assert.equal(ahead.begin(states, 60, 1e6), true);
assert.equal(begun.length, 1);
await settle();
const carry = helpers.map((h) => h.got.find((m) => m.type === 'carry'));
assert.deepEqual(carry.map((c) => c.indices), [[0, 2], [1]]);
assert.deepEqual([...carry[0].states], [...states.subarray(0, 6), ...states.subarray(12, 18)]);
assert.deepEqual([...carry[1].states], [...states.subarray(6, 12)]);
assert.equal(carry[0].stepTime, 60);

const send = (h, message) => helpers[h].port.postMessage({ run: carry[0].run, ...message });
send(0, { type: 'states', index: 0, first: 1, states: chunk(0, 1, 3), lost: null });
send(0, { type: 'states', index: 0, first: 4, states: chunk(0, 4, 2),
          lost: { time: 250.5, outcome: 2 } });
send(1, { type: 'states', index: 1, first: 1, states: chunk(1, 1, 2), lost: null });
await settle();

const heap = new Float64Array(64);
const lost = 60;
// Orbit 0: four steps fit, across the two chunks; then the last, the one it was lost in.
assert.equal(ahead.take(0, heap, 0, 4, lost), 4);
assert.deepEqual([...heap.subarray(0, 24)], [...chunk(0, 1, 4)]);
assert.equal(heap[lost], 0, 'not lost yet');
assert.equal(ahead.take(0, heap, 0, 4, lost), 1);
assert.deepEqual([...heap.subarray(0, 6)], [...chunk(0, 5, 1)]);
assert.deepEqual([...heap.subarray(lost, lost + 3)], [1, 250.5, 2]);
// The helper hears of each chunk taken.
await settle();
assert.deepEqual(helpers[0].got.filter((m) => m.type === 'taken').map((m) => [m.index, m.steps]),
                 [[0, 3], [0, 2]]);

// Orbit 2 has nothing yet: none taken, and wait() resolves when something comes.
assert.equal(ahead.take(2, heap, 0, 4, lost), 0);
const waited = ahead.wait();
send(0, { type: 'states', index: 2, first: 1, states: chunk(2, 1, 1), lost: null });
await waited;
assert.equal(ahead.take(2, heap, 0, 4, lost), 1);

// The second helper fails: orbit 1 gives what it sent, then -1.
send(1, { type: 'failed', message: 'out of memory' });
await settle();
assert.equal(ahead.take(1, heap, 0, 8, lost), 2);
assert.deepEqual([...heap.subarray(0, 12)], [...chunk(1, 1, 2)]);
assert.equal(ahead.take(1, heap, 0, 8, lost), -1);
assert.equal(ahead.take(2, heap, 0, 8, lost), 0, 'the first helper\'s orbits go on');

// The loop ends; what comes for it afterwards is dropped, and the next loop starts clean.
ahead.end();
await settle();
assert.ok(helpers.every((h) => h.got.some((m) => m.type === 'end' && m.run === carry[0].run)));
assert.equal(ahead.begin(states.subarray(0, 6), 60, 1e6), true);
send(0, { type: 'states', index: 0, first: 1, states: chunk(0, 1, 2), lost: null });
await settle();
assert.equal(ahead.take(0, heap, 0, 8, lost), 0, 'a chunk of the ended loop');

// A helper that stops answering (stopped by the browser, say) while the program waits for
// it: after the silence its orbits are failed, while those of a helper that still talks
// are not, and the program integrates the silent one's itself.
const silence_ms = 200;
const watched = new StatesAhead(() => {}, silence_ms);
for (const helper of helpers) watched.add(helper.programPort);
assert.equal(watched.begin(states.subarray(0, 12), 60, 1e6), true);
await settle();
const watchedRun = helpers[1].got.filter((m) => m.type === 'carry').at(-1).run;
const started = performance.now();
const talking = setInterval(() => helpers[1].port.postMessage(
  { type: 'states', run: watchedRun, index: 1, first: 1, states: chunk(1, 1, 1), lost: null }), 40);
while (watched.take(0, heap, 0, 8, lost) === 0) await watched.wait();
clearInterval(talking);
assert.equal(watched.take(0, heap, 0, 8, lost), -1, 'the silent helper\'s orbit is failed');
assert.ok(performance.now() - started >= silence_ms * 0.9, 'not before the silence');
assert.ok(watched.take(1, heap, 0, 8, lost) > 0, 'the talking helper\'s orbit goes on');
assert.ok(!watched.orbits[1].failed);
watched.end();

for (const helper of helpers) {
  helper.port.close();
  helper.programPort.close();
}
console.log('the program\'s side of the helpers takes their states in order');
