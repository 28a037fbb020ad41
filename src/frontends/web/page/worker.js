// The program in a worker of the page: it draws and computes here, and the page only shows
// its frames, so that neither waits for the other. The page and the worker talk by
// messages, each { type, ... }:
//
// page -> worker: program { module } (first: the compiled program, or null to fetch and
//   compile it here), run { args, script, watch }, key { key } (already judged the program's),
//   file { name, bytes }, map-fetching, map { bytes }, map-failed, save,
//   gesture { dx, dy, notches }, read { id, name }, helper { port } (a helper worker that
//   carries long runs' orbits, see ahead.js)
// worker -> page: ready { names, keys }, ahead (a loop's orbits went to the helpers),
//   frame { indices, width, height, palette },
//   wait { text, written, keyAt, sentAt, frames }, end { status, text, written }, key { key }, state { keysWanted, readingLine }, title { title },
//   gestures { wanted }, save / final { indices, width, height, palette }, err { line },
//   read { id, bytes }
//
// The program gives this worker the turn about ten times a second while it draws, and
// every few milliseconds while it waits: the page's messages are handled then.
'use strict';

importScripts('orbigon.js', 'ahead.js');

const post = (message, transfer = []) => self.postMessage(message, transfer);
const gesture = { dx: 0, dy: 0, notches: 0 };
let mapArrived = null;   // resolves once the page's fetch of the world map is over
let arriveMap = null;
let module = null;
let watched = [];        // files the run may write, which the page offers once written
const queued = [];       // messages before the program was ready
const clock = () => performance.timeOrigin + performance.now();
let lastKeyAt = null;
let framesSent = 0;

function written() {
  return watched.filter((name) => instance.FS.analyzePath(`/${name}`).exists);
}

const instance = {
  noInitialRun: true,
  ahead: new StatesAhead(() => post({ type: 'ahead' })),
  // The turn, for the page's messages, at most this often while the program draws.
  yieldInterval_ms: 100,
  onRuntimeInitialized() {
    const names = instance.FS.readdir('/')
      .filter((name) => instance.FS.isFile(instance.FS.stat(`/${name}`).mode));
    const keys = instance.UTF8ToString(instance._orbigon_program_keys()).split('\n');
    keys.pop();
    post({ type: 'ready', names, keys });
  },
  showScreen(indices, width, height, palette) {
    framesSent += 1;
    const copy = indices.slice();
    post({ type: 'frame', indices: copy, width, height, palette: palette.slice() }, [copy.buffer]);
  },
  setTitle(title) { post({ type: 'title', title }); },
  onState(keysWanted, readingLine) { post({ type: 'state', keysWanted, readingLine }); },
  // With the times (ms since the epoch) of the last key's arrival and of this message, and
  // the frames sent since that key, for the page's measurement of what it adds.
  onWait(text) {
    post({ type: 'wait', text, written: written(), keyAt: lastKeyAt, sentAt: clock(),
           frames: framesSent });
  },
  onEnd(status, text) { post({ type: 'end', status, text, written: written() }); },
  onKey(key) { post({ type: 'key', key }); },
  wantGestures(wanted) {
    Object.assign(gesture, { dx: 0, dy: 0, notches: 0 });
    post({ type: 'gestures', wanted });
  },
  takeGesture() {
    const taken = [gesture.dx, gesture.dy, gesture.notches];
    Object.assign(gesture, { dx: 0, dy: 0, notches: 0 });
    return taken;
  },
  beforePicture() { return mapArrived ?? Promise.resolve(); },
  onSave(indices, width, height, palette) {
    post({ type: 'save', indices, width, height, palette }, [indices.buffer]);
  },
  onFinalScreen(indices, width, height, palette) {
    post({ type: 'final', indices, width, height, palette }, [indices.buffer]);
  },
  print(line) { post({ type: 'out', line }); },
  printErr(line) { post({ type: 'err', line }); },
};

function handle(message) {
  switch (message.type) {
    case 'run':
      watched = message.watch ?? [];
      if (message.script) instance.FS.writeFile('/tmp/answers.keys', message.script);
      instance.callMain(message.args);
      break;
    case 'key':
      lastKeyAt = clock();
      framesSent = 0;
      instance.stringToUTF8(message.key, instance._orbigon_key_buffer(),
                            instance._orbigon_key_buffer_size());
      instance._orbigon_key_typed();
      break;
    case 'file':
      instance.FS.writeFile(`/${message.name}`, message.bytes);
      break;
    case 'helper':
      instance.ahead.add(message.port);
      break;
    case 'map-fetching':
      mapArrived ??= new Promise((resolve) => { arriveMap = resolve; });
      break;
    case 'map':
      instance.FS.writeFile('/XYZMAP.DAT', message.bytes);
      // falls through
    case 'map-failed':
      arriveMap?.();
      mapArrived = null;
      arriveMap = null;
      break;
    case 'save':
      instance.saveWanted = true;
      break;
    case 'gesture':
      gesture.dx += message.dx;
      gesture.dy += message.dy;
      gesture.notches += message.notches;
      instance.wake?.();
      break;
    case 'read': {
      let bytes = null;
      try {
        // The program gives what it writes the mode of the file it replaced, which in
        // this file system may be none that may be read.
        instance.FS.chmod(`/${message.name}`, 0o644);
        bytes = instance.FS.readFile(`/${message.name}`);
      } catch {
        // not written
      }
      post({ type: 'read', id: message.id, bytes });
      break;
    }
    default:
      break;
  }
}

function begin(compiled) {
  if (compiled) {
    instance.instantiateWasm = (imports, receive) => {
      WebAssembly.instantiate(compiled, imports).then((made) => receive(made, compiled));
      return {};
    };
  }
  createOrbigon(instance).then((ready) => {
    module = ready;
    for (const message of queued.splice(0)) handle(message);
  });
}

let begun = false;
self.onmessage = (event) => {
  if (!begun && event.data.type === 'program') {
    begun = true;
    begin(event.data.module);
  } else if (module) {
    handle(event.data);
  } else {
    queued.push(event.data);
  }
};
