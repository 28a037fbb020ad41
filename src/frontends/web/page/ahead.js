// The program's side of its helper workers (helper.js): where the page has them, the
// orbits of a long run are carried there, ahead of the program, and their states come
// here in chunks as transferable buffers, which the program takes in order (see
// web_states_ahead.hpp). Loaded by worker.js, and by the page for a program on its own
// thread, which adds a MessagePort to each helper as the helper becomes ready.
//
// program -> helper: carry { run, indices, states, stepTime, finalTime } (the orbits to
//   carry, their states at time 0), taken { run, index, steps } (the program is done with
//   so many more of an orbit's steps), end { run }
// helper -> program: states { run, index, first, states, lost } (six values a step from
//   step `first` on; `lost` { time, outcome } when the last of them is the step the orbit
//   was lost in), failed { run, message } (it cannot carry its orbits on: the program
//   integrates them itself from the last state it sent)
'use strict';

// eslint-disable-next-line no-unused-vars
class StatesAhead {
  // `begun` is told of every loop whose orbits go to the helpers. A helper that the program
  // waits for and that has said nothing for `silence_ms` is taken for gone (a worker the
  // browser stopped, an error it could not report): its orbits are failed, and the program
  // integrates them itself to the same bits, rather than waiting for ever.
  constructor(begun = () => {}, silence_ms = 5000) {
    this.begun = begun;
    this.silence_ms = silence_ms;
    this.heard = [];    // per helper: when it last sent anything for the loop
    this.ports = [];
    this.run = 0;       // the loop's number: what a helper sends for an earlier one is dropped
    this.orbits = [];   // per orbit: its chunks as they came, where its next step is in the first
    this.woken = null;
  }

  // A helper that is ready, for the loops that begin from now on.
  add(port) {
    const helper = this.ports.length;
    port.onmessage = ({ data }) => this.receive(data, helper);
    this.ports.push(port);
  }

  // The loop's orbits (six values each) go to the helpers, one orbit after the other to
  // each in turn.
  begin(states, stepTime, finalTime) {
    if (this.ports.length === 0) return false;
    this.run += 1;
    const count = states.length / 6;
    const helpers = Math.min(count, this.ports.length);
    this.orbits = Array.from({ length: count },
                             (_, i) => ({ chunks: [], next: 0, helper: i % helpers, failed: false }));
    this.heard = this.ports.map(() => performance.now());
    for (let h = 0; h < helpers; ++h) {
      const indices = [];
      for (let i = h; i < count; i += helpers) indices.push(i);
      const mine = new Float64Array(indices.length * 6);
      indices.forEach((i, j) => mine.set(states.subarray(6 * i, 6 * i + 6), 6 * j));
      this.ports[h].postMessage({ type: 'carry', run: this.run, indices, states: mine,
                                  stepTime, finalTime }, [mine.buffer]);
    }
    this.begun();
    return true;
  }

  receive(message, helper) {
    if (message.run !== this.run) return;
    this.heard[helper] = performance.now();
    if (message.type === 'failed') {
      for (const orbit of this.orbits) if (orbit.helper === helper) orbit.failed = true;
    } else if (message.type === 'states') {
      this.orbits[message.index].chunks.push(message);
    }
    this.woken?.();
  }

  // Copies up to `capacity` steps of orbit i into `heap` (a Float64Array) from `at`; the
  // steps copied, or -1 when no more will come (its helper failed). heap[lost] to
  // heap[lost + 2] get [1, time, outcome] when the last of them is the step the orbit was
  // lost in.
  take(i, heap, at, capacity, lost) {
    const orbit = this.orbits[i];
    let copied = 0;
    while (copied < capacity && orbit.chunks.length > 0) {
      const chunk = orbit.chunks[0];
      const steps = chunk.states.length / 6;
      const n = Math.min(steps - orbit.next, capacity - copied);
      heap.set(chunk.states.subarray(6 * orbit.next, 6 * (orbit.next + n)), at + 6 * copied);
      copied += n;
      orbit.next += n;
      if (orbit.next < steps) break;
      orbit.chunks.shift();
      orbit.next = 0;
      this.ports[orbit.helper].postMessage({ type: 'taken', run: this.run, index: i, steps });
      if (chunk.lost) {
        heap[lost] = 1;
        heap[lost + 1] = chunk.lost.time;
        heap[lost + 2] = chunk.lost.outcome;
        break;
      }
    }
    return copied === 0 && orbit.failed ? -1 : copied;
  }

  // Resolves when a helper sends something, or after `silence_ms`. An orbit with nothing
  // left to take whose helper has been silent that long is failed first (and wait()
  // resolves at once): a helper held back because it is far ahead still has states here.
  wait() {
    const now = performance.now();
    let failed = false;
    for (const orbit of this.orbits) {
      if (!orbit.failed && orbit.chunks.length === 0 &&
          now - this.heard[orbit.helper] >= this.silence_ms) {
        orbit.failed = true;
        failed = true;
      }
    }
    if (failed) return Promise.resolve();
    return new Promise((resolve) => {
      const timer = setTimeout(() => this.woken?.(), this.silence_ms);
      this.woken = () => {
        clearTimeout(timer);
        this.woken = null;
        resolve();
      };
    });
  }

  end() {
    for (const port of this.ports) port.postMessage({ type: 'end', run: this.run });
    this.run += 1;
    this.orbits = [];
  }
}
