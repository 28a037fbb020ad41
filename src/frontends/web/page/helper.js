// A helper of the page: carries orbits of the program's long runs ahead of it, with the
// program's own code (the same module, its main never run), and sends their states in
// chunks to the program's instance (see ahead.js for the messages).
//
// page -> helper: program { module } (the compiled program), connect { port } (the port of
// a new program instance; whatever was carried for the one before is dropped)
// helper -> page: ready (it can carry orbits)
'use strict';

importScripts('orbigon.js');

// A chunk's steps: a small first one, so that the program starts at once, then larger.
const kFirstChunk = 256;
const kLargestChunk = 8192;
// The most steps carried beyond the ones the program has taken, per orbit.
const kStepsAhead = 65536;

let program = null;
let port = null;
let job = null;       // the orbits being carried: { run, indices, ... }

const nextTurn = () => new Promise((resolve) => {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => resolve();
  channel.port2.postMessage(0);
});

async function carry(current) {
  const k = current.indices.length;
  const heapDoubles = (n) => {
    const at = program._malloc(8 * n);
    if (at === 0) throw new Error('no memory for the states');
    return at >> 3;
  };
  let states = 0;
  let lost = 0;
  let out = 0;
  let chunk = kFirstChunk;
  let step = 1;
  try {
    states = heapDoubles(6 * k);
    lost = heapDoubles(3 * k);
    out = heapDoubles(6 * k * kLargestChunk);
    program.HEAPF64.set(current.states, states);
    program.HEAPF64.fill(0, lost, lost + 3 * k);
    while (job === current) {
      const behind = current.taken.filter((_, j) => !current.sent[j]);
      if (behind.length > 0 && step - 1 - Math.min(...behind) >= kStepsAhead) {
        await new Promise((resolve) => { current.resume = resolve; });
        continue;
      }
      const n = program._orbigon_carry_ahead(current.stepTime, current.finalTime, step, chunk, k,
                                            states << 3, lost << 3, out << 3);
      const heap = program.HEAPF64;
      for (let j = 0; j < k; ++j) {
        const lostStep = heap[lost + 3 * j];
        // An orbit lost in an earlier chunk has had its last state sent.
        if (current.sent[j]) continue;
        // Steps up to the one it was lost in, if it was.
        const upTo = lostStep !== 0 ? Math.min(n, lostStep - step + 1) : n;
        const mine = heap.slice(out + 6 * j * chunk, out + 6 * (j * chunk + upTo));
        const message = { type: 'states', run: current.run, index: current.indices[j], first: step,
                          states: mine, lost: null };
        if (lostStep !== 0) {
          message.lost = { time: heap[lost + 3 * j + 1], outcome: heap[lost + 3 * j + 2] };
          current.sent[j] = true;
        }
        if (upTo > 0 || message.lost) port.postMessage(message, [mine.buffer]);
      }
      step += n;
      if (n < chunk) break;
      chunk = Math.min(2 * chunk, kLargestChunk);
      // The program's messages (taken, end, a new instance) between two chunks.
      await nextTurn();
    }
  } catch (error) {
    // Memory that cannot grow, say: the program carries these orbits on itself.
    if (job === current) port.postMessage({ type: 'failed', run: current.run, message: `${error}` });
    job = null;
  } finally {
    program._free(states << 3);
    program._free(lost << 3);
    program._free(out << 3);
  }
}

function receive(message) {
  switch (message.type) {
    case 'carry':
      stop();
      job = { ...message, taken: message.indices.map(() => 0),
              sent: message.indices.map(() => false), resume: null };
      carry(job);
      break;
    case 'taken':
      if (job?.run !== message.run) break;
      job.taken[job.indices.indexOf(message.index)] += message.steps;
      job.resume?.();
      job.resume = null;
      break;
    case 'end':
      if (job?.run === message.run) stop();
      break;
    default:
      break;
  }
}

function stop() {
  const stopped = job;
  job = null;
  stopped?.resume?.();
}

function connect(newPort) {
  stop();
  port?.close();
  port = newPort;
  port.onmessage = ({ data }) => receive(data);
}

self.onmessage = ({ data }) => {
  if (data.type === 'program') {
    createOrbigon({
      noInitialRun: true,
      instantiateWasm(imports, receiveInstance) {
        WebAssembly.instantiate(data.module, imports).then((made) => receiveInstance(made, data.module));
        return {};
      },
      print() {},
      printErr() {},
    }).then((ready) => {
      program = ready;
      self.postMessage({ type: 'ready' });
    });
  } else if (data.type === 'connect') {
    // Sent only once this helper is ready.
    connect(data.port);
  }
};
