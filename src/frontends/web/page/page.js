// The page around the program: the screen's size, the options and the URL, the user's own
// files, the world map fetched on demand, the keys of a touch screen, saving, starting
// again, and working offline.
//
// window.orbigon tells a test what the run did: the last wait's screen text, the number
// of waits so far and when each began (and, from a worker, when its last key reached the
// worker, when the worker told the wait, when the page heard of it and had shown it, in ms
// since the epoch, and the frames the worker sent since that key), when the first frame was drawn (performance.now()
// times), the exit status once the program has ended (null before), the answers typed so
// far as a key script, the last screen saved, how many helpers were started and are ready
// and how many loops had their orbits carried by them.
'use strict';

const $ = (id) => document.getElementById(id);
const screenCanvas = $('screen');
const stage = $('stage');
const panel = $('panel');
const keyRow = $('keys');
const typing = $('typing');
const statusLine = $('status');
const logList = $('log');

const orbigon = {
  waits: 0, waitTimes: [], waitStamps: [], text: '', firstFrameMs: null, ended: null, starts: 0,
  script: '', saved: null, offline: false, helpersStarted: 0, helpers: 0, carriedAhead: 0,
};
window.orbigon = orbigon;

// ---- Messages: the status line shows the last, the log keeps every one.

// `logOnly` for what the user need not see at once.
function say(message, logOnly = false) {
  if (!logOnly) statusLine.textContent = message;
  const item = document.createElement('li');
  item.textContent = message;
  logList.append(item);
  logList.scrollTop = logList.scrollHeight;
}

const touchScreen = new URLSearchParams(location.search).get('touch') === '1' ||
                    matchMedia('(pointer: coarse)').matches;
const typeHint = touchScreen
  ? 'Tap the keys under the screen; \u2328 opens the keyboard for letters and file names.'
  : 'Type on your keyboard (Esc, then Tab, leaves an answer for the page\u2019s buttons).';

// ---- The screen, drawn in whole device pixels.

const source = document.createElement('canvas');
source.width = 640;
source.height = 480;
const sourceContext = source.getContext('2d');
orbigon.source = source;
const screenContext = screenCanvas.getContext('2d');

// The picture at the largest whole number of device pixels a pixel that fits; where that
// leaves more than a third of the largest 4:3 area that fits unused, at the fraction that
// fills it, each pixel still one colour (nearest neighbour). The text screen's 400 rows are
// shown in whole device pixels each, every row as high as the next, 4:3 as a monitor shows
// them (a pixel 5 wide to 6 high).
function screenSize(width, height, rows) {
  const fraction = Math.min(width / 640, height / 480);
  const whole = Math.floor(fraction);
  const scale = whole >= 1 && whole * whole >= (2 / 3) * fraction * fraction ? whole : fraction;
  const box = { w: Math.max(1, Math.floor(640 * scale)), h: Math.max(1, Math.floor(480 * scale)) };
  if (rows === 480) return box;
  const rowHeight = Math.floor(box.h / 400);
  if (rowHeight < 1) return { w: box.w, h: Math.max(1, Math.floor((box.h * 5) / 6)) };
  return { w: Math.min(box.w, Math.round((400 * rowHeight * 4) / 3)), h: 400 * rowHeight };
}

function fitScreen() {
  const ratio = window.devicePixelRatio || 1;
  const width = document.documentElement.clientWidth;
  const whole = document.documentElement.clientHeight - keyRow.offsetHeight;
  // The controls below the screen, unless they would leave it less than 60 % of the
  // height or less than one device pixel a pixel: then they are scrolled to.
  let height = whole - panel.offsetHeight;
  if (height < 0.6 * whole || Math.min(width / 640, height / 480) * ratio < 1) height = whole;
  height = Math.max(1, height);
  stage.style.height = `${height}px`;
  const size = screenSize(Math.floor(width * ratio), Math.floor(height * ratio), source.height);
  if (screenCanvas.width !== size.w || screenCanvas.height !== size.h) {
    screenCanvas.width = size.w;
    screenCanvas.height = size.h;
  }
  screenCanvas.style.width = `${size.w / ratio}px`;
  screenCanvas.style.height = `${size.h / ratio}px`;
  paintScreen();
}

function paintScreen() {
  screenContext.imageSmoothingEnabled = false;
  screenContext.drawImage(source, 0, 0, source.width, source.height,
                          0, 0, screenCanvas.width, screenCanvas.height);
}

window.addEventListener('resize', fitScreen);
// A longer status, the options wrapping, the key row: the screen gets what is left.
new ResizeObserver(fitScreen).observe(panel);
matchMedia('(resolution: 1dppx)').addEventListener?.('change', fitScreen);

// ---- Turning the finished picture: drags, pinches and the wheel on the screen.

// What the pointer did since the program last took it, in picture pixels (right and down
// positive) and wheel notches (forward, a pinch outward, positive). The program says when
// it takes them (at the finished picture's wait); otherwise nothing is gathered.
const turn = { wanted: false, dx: 0, dy: 0, notches: 0, wheel: 0, pinch: 0 };
const pointers = new Map();  // pointerId -> its last position, CSS pixels
let pinchDistance = 0;

// Picture pixels per CSS pixel of the screen as it is shown.
function picturePixelsPerCssPixel() {
  const box = screenCanvas.getBoundingClientRect();
  return box.width > 0 ? 640 / box.width : 1;
}

function distanceOfPinch() {
  const [a, b] = [...pointers.values()];
  return Math.hypot(a.x - b.x, a.y - b.y);
}

function wholeNotches(field) {
  // Within a hair of a whole number counts as it: a pinch's ratio comes in pieces.
  const whole = Math.trunc(turn[field] + Math.sign(turn[field]) * 1e-9);
  turn[field] -= whole;
  turn.notches += whole;
}

screenCanvas.addEventListener('pointerdown', (event) => {
  if (!turn.wanted || (event.pointerType === 'mouse' && event.button !== 0)) return;
  screenCanvas.setPointerCapture?.(event.pointerId);
  pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
  if (pointers.size === 2) pinchDistance = distanceOfPinch();
  event.preventDefault();
});
screenCanvas.addEventListener('pointermove', (event) => {
  const last = pointers.get(event.pointerId);
  if (!last) return;
  const moved = { x: event.clientX, y: event.clientY };
  pointers.set(event.pointerId, moved);
  if (!turn.wanted) return;
  if (pointers.size === 1) {
    const scale = picturePixelsPerCssPixel();
    turn.dx += (moved.x - last.x) * scale;
    turn.dy += (moved.y - last.y) * scale;
  } else if (pointers.size === 2) {
    // A pinch: a ratio of 1.25 between two distances is one notch.
    const distance = distanceOfPinch();
    if (pinchDistance > 0 && distance > 0) {
      turn.pinch += Math.log(distance / pinchDistance) / Math.log(1.25);
      wholeNotches('pinch');
    }
    pinchDistance = distance;
  }
  event.preventDefault();
  program?.gesture();
});
for (const name of ['pointerup', 'pointercancel', 'lostpointercapture']) {
  screenCanvas.addEventListener(name, (event) => {
    pointers.delete(event.pointerId);
    pinchDistance = pointers.size === 2 ? distanceOfPinch() : 0;
    if (pointers.size < 2) turn.pinch = 0;
  });
}
screenCanvas.addEventListener('wheel', (event) => {
  if (!turn.wanted) return;
  event.preventDefault();
  // A notch of a mouse wheel is 100 pixels or 3 lines; a touchpad's smaller steps add up.
  const perNotch = event.deltaMode === 0 ? 100 : event.deltaMode === 1 ? 3 : 1;
  turn.wheel -= event.deltaY / perNotch;
  wholeNotches('wheel');
  program?.gesture();
}, { passive: false });

// The program's side: whether it takes gestures now, and what has gathered since it last
// took them ([dx, dy, notches]).
function wantGestures(wanted) {
  if (wanted !== turn.wanted) Object.assign(turn, { dx: 0, dy: 0, notches: 0, wheel: 0, pinch: 0 });
  turn.wanted = wanted;
}
function takeGesture() {
  const taken = [turn.dx, turn.dy, turn.notches];
  Object.assign(turn, { dx: 0, dy: 0, notches: 0 });
  return taken;
}

// ---- Options, from the URL and in the controls; they apply at the next start.

const query = new URLSearchParams(location.search);
const kEphemerisFile = 'EPHEMERIS.CSV';
const kPassesFile = 'PASSES.CSV';
// [query name, the program's option, its control (null: the URL alone)]; a flag is "1".
const kFlags = [['sun', '--sun', $('opt-sun')], ['lines', '--lines', $('opt-lines')],
                ['now', '--now', $('opt-now')], ['ephemeris', '--ephemeris', $('opt-ephemeris')],
                ['passes', '--passes', $('opt-passes')]];
// What a flag's option writes, offered as a download once written.
const kWritten = { ephemeris: kEphemerisFile, passes: kPassesFile };
const kValues = [['propagator', '--propagator', $('opt-propagator')],
                 ['objects', '--objects', $('opt-objects')],
                 ['observer', '--observer', $('opt-observer')],
                 ['min-elevation', '--min-elevation', $('opt-min-elevation')],
                 // Answers of the selection from FILE.
                 ['epoch', '--epoch', null], ['span', '--span', null], ['step', '--step', null],
                 ['zoom', '--zoom', null], ['view', '--view', null], ['map', '--map', null]];
const optionFile = $('opt-file');
const urlValues = new Map();
for (const [name, , control] of kFlags) control.checked = query.get(name) === '1';
for (const [name, , control] of kValues) {
  const value = query.get(name);
  if (value === null) continue;
  if (control) control.value = value;
  else urlValues.set(name, value);
}
// FILE, the file to select from (`orbigon FILE`): one of the program's or the user's.
let selectedFile = query.get('file')?.toUpperCase() || '';

function programArguments() {
  const args = [];
  for (const [name, option, control] of kFlags) {
    if (!control.checked) continue;
    args.push(option);
    if (kWritten[name]) args.push(kWritten[name]);
  }
  for (const [name, option, control] of kValues) {
    const value = control ? control.value.trim() : urlValues.get(name);
    if (value && (control || optionFile.value)) args.push(option, value);
  }
  if (optionFile.value) args.push(optionFile.value);
  return args;
}

function optionsQuery() {
  const q = new URLSearchParams();
  for (const [name, , control] of kFlags) if (control.checked) q.set(name, '1');
  for (const [name, , control] of kValues) {
    const value = control ? control.value.trim() : urlValues.get(name);
    if (value) q.set(name, value);
  }
  if (optionFile.value) q.set('file', optionFile.value);
  return q;
}

for (const control of [...kFlags, ...kValues].map((o) => o[2]).filter(Boolean)
                        .concat([optionFile])) {
  control.addEventListener('change', () => {
    selectedFile = optionFile.value;
    history.replaceState(null, '', `?${optionsQuery()}`);
    say('The options apply when the program starts again ("Start again").');
  });
}

// ---- Files: the program's own, the user's, and the world map.

const kMapFile = 'XYZMAP.DAT';
const builtIn = new Set([kMapFile, kEphemerisFile, kPassesFile]);
const userFiles = new Map();  // name in the program's folder -> bytes
let mapBytes = null;
let mapFetch = null;
// The user's files a shared link needs (its FILE, or files its answers type): asked for
// before the program starts, and put in under the names the link gives.
const askedFiles = [...new Set([...(query.get('files')?.split(',') ?? []),
                                 ...(selectedFile ? [selectedFile] : [])]
                                .map((n) => n.trim().toUpperCase()).filter(Boolean))];
let askedFile = null;

// A name the dialogue can take: letters without their accents, digits and . - _ only, in
// capitals, as the dialogue upper-cases what is typed.
function dialogueName(name) {
  const plain = name.normalize('NFKD').replace(/[\u0300-\u036f]/g, '').toUpperCase()
    .replace(/[^A-Z0-9._-]+/g, '_').replace(/^_+|_+$/g, '');
  return plain || 'FILE.DAT';
}

// A name no file of the program's has: FIVESAT.DAT becomes FIVESAT-2.DAT.
function freeName(name) {
  if (!builtIn.has(name)) return name;
  const dot = name.lastIndexOf('.');
  const [stem, extension] = dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ''];
  for (let n = 2; ; ++n) {
    const candidate = `${stem}-${n}${extension}`;
    if (!builtIn.has(candidate)) return candidate;
  }
}

function showFiles() {
  const names = [...builtIn].filter((n) => ![kEphemerisFile, kPassesFile, kMapFile].includes(n))
    .sort();
  const box = $('files');
  box.textContent = '';
  const add = (text) => {
    const span = document.createElement('span');
    span.textContent = text;
    box.append(span);
  };
  add(`Files: ${names.join(', ')}`);
  add(`${kMapFile} (the world map, ${mapBytes ? 'loaded' : 'loaded when asked for'})`);
  if (userFiles.size > 0) add(`Yours: ${[...userFiles.keys()].join(', ')}`);
  // The choices of FILE: none (the whole dialogue), or any elements file there is.
  const choices = ['', ...names.filter((n) => !/\.KEYS$/.test(n)), ...userFiles.keys()];
  if (selectedFile && !choices.includes(selectedFile)) choices.push(selectedFile);
  optionFile.textContent = '';
  for (const name of choices) {
    const option = document.createElement('option');
    option.value = name;
    option.textContent = name || 'none: the whole dialogue';
    optionFile.append(option);
  }
  optionFile.value = selectedFile;
}

let program = null;  // the running instance (see "The program" below)

function writeFile(name, bytes) {
  if (program?.started) program.writeFile(name, bytes);
}

const pendingFiles = [];  // picked before the program was ready: { original, bytes }

// Puts a picked file into the program's folder under a name the dialogue can take that
// is none of the program's own files, and says so.
function placeFile(original, bytes) {
  const wanted = dialogueName(original);
  const name = freeName(wanted);
  const notes = [];
  if (wanted !== original.toUpperCase()) notes.push('a name that the dialogue can take');
  if (name !== wanted) notes.push(`${wanted} is the program's own file`);
  userFiles.set(name, bytes);
  writeFile(name, bytes);
  showFiles();
  const why = notes.length > 0 ? ` (${notes.join('; ')})` : '';
  say(`"${original}" is in as ${name}${why}: type ${name} at the question for the ` +
      'orbital elements file.');
}

async function takeFile(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (askedFile) {
    // The file a shared link's selection reads, under the name its answers type.
    userFiles.set(askedFile, bytes);
    writeFile(askedFile, bytes);
    say(`"${file.name}" is in as ${askedFile}, as the link's selection asks.`);
    showFiles();
    launch(program);
  } else if (program?.started) {
    placeFile(file.name, bytes);
  } else {
    pendingFiles.push({ original: file.name, bytes });
    say(`"${file.name}" waits until the program is ready.`);
  }
}

$('file').addEventListener('change', async (event) => {
  const input = event.currentTarget;
  for (const file of [...input.files]) await takeFile(file);
  input.value = '';
});

function formatBytes(n) {
  return n >= 1e6 ? `${(n / 1e6).toFixed(2)} MB` : `${Math.round(n / 1e3)} KB`;
}

// Fetches the world map once, showing the bytes as they come.
function fetchMap() {
  if (mapFetch) return mapFetch;
  const bar = $('progress');
  const text = $('progress-text');
  $('loading').hidden = false;
  program?.mapFetching();
  mapFetch = (async () => {
    try {
      const response = await fetch(kMapFile);
      if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
      const total = Number(response.headers.get('Content-Length')) || 0;
      const reader = response.body.getReader();
      const chunks = [];
      let received = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        chunks.push(value);
        received += value.length;
        // The length the server gives is the compressed one when it compresses.
        bar.max = Math.max(total, received);
        bar.value = received;
        text.textContent = `World map: ${formatBytes(received)}`;
      }
      mapBytes = new Uint8Array(received);
      let at = 0;
      for (const chunk of chunks) {
        mapBytes.set(chunk, at);
        at += chunk.length;
      }
      if (program?.started) program.mapLoaded(mapBytes);
      say(`The world map is loaded (${formatBytes(received)}).`);
    } catch (error) {
      mapFetch = null;
      if (program?.started) program.mapFailed();
      say(`The world map could not be loaded (${error.message}).`);
    } finally {
      $('loading').hidden = true;
      showFiles();
    }
  })();
  return mapFetch;
}

// ---- Keys: the page's on-screen keys send what a keyboard sends.

function sendKey(key) {
  window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
}

// Keys on the page's controls are theirs: Enter and Space press a button, Tab moves on,
// a file field, a list or a box takes every key.
document.addEventListener('keydown', (event) => {
  const target = event.target;
  if (target === typing || target === document.body) return;
  if (target instanceof HTMLButtonElement || target instanceof HTMLAnchorElement ||
      target.tagName === 'SUMMARY') {
    if (event.key === 'Enter' || event.key === ' ' || event.key === 'Tab') event.stopPropagation();
  } else if (target instanceof HTMLInputElement || target instanceof HTMLSelectElement) {
    event.stopPropagation();
  }
});

if (touchScreen) keyRow.hidden = false;
for (const button of keyRow.querySelectorAll('button[data-key]')) {
  button.addEventListener('pointerdown', (event) => event.preventDefault());  // keeps focus
  button.addEventListener('click', () => sendKey(button.dataset.key));
}
$('soft-keyboard').addEventListener('click', () => typing.focus());
// What the phone's keyboard types arrives as input (its key events name no key): each
// character goes to the program, and the one blank kept in the box notices Backspace.
typing.addEventListener('input', () => {
  const text = typing.value;
  if (text.length === 0) sendKey('Backspace');
  for (const character of text.slice(1)) sendKey(character === '\n' ? 'Enter' : character);
  typing.value = ' ';
});

// The answers as a key script: characters as they are, Enter a line break, other keys by
// name. Keys a script cannot name (Home, End, ...) are left out.
const kScriptNames = {
  Enter: '\n', Escape: '{Esc}', Backspace: '{Backspace}', Tab: '{Tab}', ArrowUp: '{Up}',
  ArrowDown: '{Down}', ArrowLeft: '{Left}', ArrowRight: '{Right}',
};
function scriptOf(key) {
  if (kScriptNames[key]) return kScriptNames[key];
  if (key === '{') return '{{';
  return /^[\x20-\x7e]$/.test(key) ? key : '';
}

// ---- Saving: the screen without its cursor, as a 4-bit indexed PNG over the palette.

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

async function encodePng(indices, width, height, palette) {
  const rowBytes = width / 2;
  const raw = new Uint8Array((rowBytes + 1) * height);
  for (let y = 0; y < height; ++y) {
    const row = y * (rowBytes + 1);
    for (let x = 0; x < width; x += 2) {
      raw[row + 1 + x / 2] = (indices[y * width + x] << 4) | indices[y * width + x + 1];
    }
  }
  const deflated = new Uint8Array(await new Response(
    new Blob([raw]).stream().pipeThrough(new CompressionStream('deflate'))).arrayBuffer());
  const chunk = (type, data) => {
    const out = new Uint8Array(12 + data.length);
    const view = new DataView(out.buffer);
    view.setUint32(0, data.length);
    for (let i = 0; i < 4; ++i) out[4 + i] = type.charCodeAt(i);
    out.set(data, 8);
    view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
    return out;
  };
  const header = new Uint8Array(13);
  const headerView = new DataView(header.buffer);
  headerView.setUint32(0, width);
  headerView.setUint32(4, height);
  header.set([4, 3, 0, 0, 0], 8);  // 4 bits, indexed colour
  return new Blob([new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
                   chunk('IHDR', header), chunk('PLTE', palette), chunk('IDAT', deflated),
                   chunk('IEND', new Uint8Array(0))], { type: 'image/png' });
}

function timeStamp(date) {
  const two = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}${two(date.getMonth() + 1)}${two(date.getDate())}-` +
         `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}`;
}

function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

let finalScreen = null;
async function saveScreen(indices, width, height, palette) {
  const blob = await encodePng(indices, width, height, palette);
  orbigon.saved = new Uint8Array(await blob.arrayBuffer());
  const name = `orbigon-${timeStamp(new Date())}.png`;
  download(blob, name);
  say(`The screen is saved as ${name}.`);
}

// The buttons give the keyboard back to the program once pressed.
$('save').addEventListener('click', (event) => {
  event.currentTarget.blur();
  if (program && orbigon.ended === null) program.save();
  else if (finalScreen) saveScreen(...finalScreen);
});

// ---- The link to this selection.

$('link').addEventListener('click', async (event) => {
  event.currentTarget.blur();
  const q = optionsQuery();
  const needed = [];
  for (const name of userFiles.keys()) {
    if (orbigon.script.toUpperCase().includes(name)) needed.push(name);
  }
  if (needed.length > 0) q.set('files', needed.join(','));
  if (orbigon.script) q.set('answers', orbigon.script);
  const url = new URL(`?${q}`, location.href).href;
  const out = $('link-out');
  out.href = url;
  out.textContent = url;
  out.hidden = false;
  try {
    await navigator.clipboard.writeText(url);
    say('The link to this selection is copied; opening it types the same answers.');
  } catch {
    say('The link to this selection is below; opening it types the same answers.');
  }
});

// ---- Downloads of what the run wrote.

function offerDownloads(instance) {
  const box = $('downloads');
  for (const [flag, , control] of kFlags) {
    const name = kWritten[flag];
    if (!name || !control.checked || box.querySelector(`[data-file="${name}"]`)) continue;
    if (!instance.written(name)) continue;
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.file = name;
    button.textContent = `Download ${name}`;
    button.addEventListener('click', async (event) => {
      event.currentTarget.blur();
      const bytes = await instance.readFile(name);
      if (!bytes) return;
      download(new Blob([bytes], { type: 'text/csv' }), name);
      orbigon.downloaded = new TextDecoder().decode(bytes);
    });
    box.append(button);
  }
}

// ---- The program: a new instance at every start, in a worker of the page (worker.js)
// where the browser has workers, else on the page's own thread (?worker=0 asks for that).
// In a worker the program computes and draws while the page shows its frames and takes
// the keys; on the page's thread it gives the page the turn now and then (ASYNCIFY).
//
// Either kind of instance offers: addHelper(port) (a helper that carries its long runs'
// orbits, see "Helpers" below), started (its files can be written), writeFile(name,
// bytes), mapFetching(), mapLoaded(bytes), mapFailed(), run(args), key(event) (true when
// the key is the program's, which the browser then does not get), save(), stop(),
// written(name) (whether the run wrote that file, as of its last wait), readFile(name)
// (a promise of its bytes, or null), gesture() (what the pointer did is there to take).

let inWorker = typeof Worker === 'function' && query.get('worker') !== '0';
orbigon.thread = inWorker ? 'worker' : 'page';

let restartWanted = false;
let frame = null;
let replay = query.get('answers');

// The screen's palette indices into one image for the screen's size, each pixel one store
// of its 32-bit colour (little-endian RGBA) from a table of the sixteen.
const colours = new Uint32Array(16);
let frameWords = null;
function showIndices(indices, width, height, palette) {
  for (let i = 0; i < 16; ++i) {
    colours[i] = (0xff000000 | (palette[3 * i + 2] << 16) | (palette[3 * i + 1] << 8) |
                  palette[3 * i]) >>> 0;
  }
  if (frame?.width !== width || frame?.height !== height) {
    frame = new ImageData(width, height);
    frameWords = new Uint32Array(frame.data.buffer);
  }
  const n = width * height;
  for (let i = 0; i < n; ++i) frameWords[i] = colours[indices[i] & 15];
  sourceContext.putImageData(frame, 0, 0);
}

// The program's code, compiled once for the page's life: every start on either thread
// instantiates it, and the browser keeps the compiled code for the next visit. Null when
// it cannot be compiled here: each instance then fetches and compiles it itself.
let compiled = null;
function compiledProgram() {
  compiled ??= WebAssembly.compileStreaming(fetch('orbigon.wasm'))
    .catch(async () => WebAssembly.compile(await (await fetch('orbigon.wasm')).arrayBuffer()))
    .catch(() => null);
  return compiled;
}

function instantiateFrom(module) {
  return (imports, receive) => {
    WebAssembly.instantiate(module, imports).then((made) => receive(made, module));
    return {};
  };
}

// What an instance tells the page, whichever thread it runs on; an instance that is no
// longer the page's (it was stopped to start again) is not heard.
function pageSide(instance) {
  const current = (f) => (...args) => { if (program === instance) f(...args); };
  // A worker's frames come faster than the display shows them, while it draws on: the
  // last one is drawn at the display's next refresh, and at once when a wait or the end
  // comes, so that what the program waits on is on the screen.
  let later = null;
  const drawLater = () => {
    if (!later) return;
    const frame = later;
    later = null;
    side.frame(...frame);
  };
  const side = {
    ready: current((names) => {
      for (const name of names) builtIn.add(name);
      for (const [name, bytes] of userFiles) instance.writeFile(name, bytes);
      if (mapBytes) instance.mapLoaded(mapBytes);
      else if (mapFetch) instance.mapFetching();
      for (const { original, bytes } of pendingFiles.splice(0)) placeFile(original, bytes);
      showFiles();
      launch(instance);
    }),
    frame: current((indices, width, height, palette) => {
      if (source.width !== width || source.height !== height) {
        source.width = width;
        source.height = height;
        fitScreen();
      }
      showIndices(indices, width, height, palette);
      paintScreen();
      if (orbigon.firstFrameMs === null) {
        orbigon.firstFrameMs = performance.now();
        say(`Ready. ${typeHint} Nothing leaves this page.`);
      }
    }),
    frameLater: current((...frame) => {
      // A frame of another size (the picture after the text screen) is shown at once: the
      // screen is fitted to it while the worker draws on.
      const [, width, height] = frame;
      if (source.width !== width || source.height !== height) {
        later = null;
        side.frame(...frame);
        return;
      }
      if (!later) requestAnimationFrame(drawLater);
      later = frame;
    }),
    title: current((title) => { document.title = title; }),
    wantGestures: current((wanted) => wantGestures(wanted)),
    key: current((key) => {
      orbigon.script += scriptOf(key);
      if ((key === 'y' || key === 'Y') && !mapBytes) fetchMap();
    }),
    wait: current((text, stamps = {}) => {
      drawLater();
      // The helpers start once the title screen is there, not to delay it.
      startHelpers();
      orbigon.waits += 1;
      orbigon.waitTimes.push(performance.now());
      orbigon.waitStamps.push({ ...stamps, shownAt: performance.timeOrigin + performance.now() });
      orbigon.text = text;
      offerDownloads(instance);
    }),
    save: current((indices, width, height, palette) => saveScreen(indices, width, height, palette)),
    final: current((indices, width, height, palette) => {
      finalScreen = [indices, width, height, palette];
    }),
    end: current((status, text) => {
      drawLater();
      orbigon.text = text;
      orbigon.ended = status;
      offerDownloads(instance);
      if (restartWanted) {
        start();
        return;
      }
      say(status === 0 ? 'The program has ended: "Start again" begins a new selection.'
                       : 'The program has ended (see the messages): "Start again" begins anew.');
      $('restart').classList.add('offered');
    }),
    out: (line) => console.log(line),
    err: (line) => {
      console.warn(line);
      if (program === instance && line.startsWith('orbigon: ')) say(line.slice('orbigon: '.length));
    },
  };
  return side;
}

// The program on the page's own thread, the runtime's FS at hand.
function pageThreadInstance(script) {
  const instance = { started: false, script };
  const tell = pageSide(instance);
  const module = {
    // The program runs once the files it needs are there (launch).
    noInitialRun: true,
    ahead: new StatesAhead(() => { orbigon.carriedAhead += 1; }),
    onRuntimeInitialized() {
      instance.started = true;
      const names = module.FS.readdir('/')
        .filter((name) => module.FS.isFile(module.FS.stat(`/${name}`).mode));
      if (script) module.FS.writeFile('/tmp/answers.keys', script);
      tell.ready(names);
    },
    setTitle: tell.title,
    showScreen: tell.frame,
    wantGestures: tell.wantGestures,
    takeGesture: () => (program === instance ? takeGesture() : [0, 0, 0]),
    beforePicture: () => mapFetch ?? Promise.resolve(),
    onKey: tell.key,
    onWait: tell.wait,
    onSave: tell.save,
    onFinalScreen: tell.final,
    onEnd: tell.end,
    print: tell.out,
    printErr: tell.err,
  };
  const readable = (name) => {
    try {
      module.FS.stat(`/${name}`);
      return true;
    } catch {
      return false;
    }
  };
  Object.assign(instance, {
    writeFile: (name, bytes) => module.FS.writeFile(`/${name}`, bytes),
    mapFetching() {},
    mapLoaded: (bytes) => module.FS.writeFile(`/${kMapFile}`, bytes),
    mapFailed() {},
    run: (args) => module.callMain(args),
    key(event) {
      if (!instance.started) return false;
      module.stringToUTF8(event.key, module._orbigon_key_buffer(), module._orbigon_key_buffer_size());
      return module._orbigon_key_pressed(event.altKey, event.ctrlKey, event.metaKey) !== 0;
    },
    save() { module.saveWanted = true; },
    // The running program stops at its next turn, and its end starts the next one.
    stop() {
      restartWanted = true;
      module.stopWanted = true;
    },
    written: readable,
    readFile: async (name) => {
      if (!readable(name)) return null;
      // The program gives what it writes the mode of the file it replaced, which in the
      // page's file system may be none that the page may read.
      module.FS.chmod(`/${name}`, 0o644);
      return module.FS.readFile(`/${name}`);
    },
    // The program takes it, at once if it sleeps.
    gesture() { module.wake?.(); },
    addHelper: (port) => module.ahead.add(port),
  });
  compiledProgram().then((code) => {
    if (code) module.instantiateWasm = instantiateFrom(code);
    createOrbigon(module);
  });
  return instance;
}

// The program in a worker. The page judges each key while its event is still the page's,
// as the program's host would: keys with Alt, Ctrl or Cmd (but AltGr, both Ctrl and Alt)
// stay the browser's; Tab is the program's only while it reads an answer line and not
// right after Esc; any other key is the program's when it has a key of the program's. A
// key the program does not want now (a picture drawn straight through) is dropped here.
function workerInstance(script) {
  const worker = new Worker('worker.js');
  const instance = { started: false, script };
  const tell = pageSide(instance);
  const state = { keysWanted: true, readingLine: false, afterEscape: false };
  let programKeys = new Set();
  let written = new Set();
  const reads = new Map();
  let nextRead = 0;
  const post = (message) => worker.postMessage(message);
  compiledProgram().then((module) => post({ type: 'program', module }));
  worker.onmessage = ({ data }) => {
    switch (data.type) {
      case 'ready':
        instance.started = true;
        programKeys = new Set(data.keys);
        tell.ready(data.names);
        break;
      case 'frame': tell.frameLater(data.indices, data.width, data.height, data.palette); break;
      case 'title': tell.title(data.title); break;
      case 'ahead': orbigon.carriedAhead += 1; break;
      case 'state':
        state.keysWanted = data.keysWanted;
        state.readingLine = data.readingLine;
        break;
      case 'gestures': tell.wantGestures(data.wanted); break;
      case 'key': tell.key(data.key); break;
      case 'wait':
        written = new Set(data.written);
        tell.wait(data.text, { keyAt: data.keyAt, sentAt: data.sentAt, frames: data.frames,
                               receivedAt: performance.timeOrigin + performance.now() });
        break;
      case 'end':
        written = new Set(data.written);
        tell.end(data.status, data.text);
        break;
      case 'save': tell.save(data.indices, data.width, data.height, data.palette); break;
      case 'final': tell.final(data.indices, data.width, data.height, data.palette); break;
      case 'read':
        reads.get(data.id)?.(data.bytes);
        reads.delete(data.id);
        break;
      case 'out': tell.out(data.line); break;
      case 'err': tell.err(data.line); break;
      default: break;
    }
  };
  // A worker that cannot start (its file missing, workers refused by the site's policy)
  // leaves the program to the page's own thread.
  worker.onerror = (event) => {
    if (program !== instance) return;
    if (instance.started) {
      tell.err(`orbigon: the program's worker failed (${event.message ?? 'no reason given'}).`);
      return;
    }
    worker.terminate();
    inWorker = false;
    orbigon.thread = 'page';
    say('The program runs on the page itself: its worker could not start.', true);
    program = pageThreadInstance(script);
    for (const helper of helpers) if (helper.ready) connectHelper(helper);
  };
  Object.assign(instance, {
    writeFile: (name, bytes) => post({ type: 'file', name, bytes }),
    mapFetching: () => post({ type: 'map-fetching' }),
    mapLoaded: (bytes) => post({ type: 'map', bytes }),
    mapFailed: () => post({ type: 'map-failed' }),
    run(args) {
      instance.running = true;
      post({ type: 'run', args, script, watch: Object.values(kWritten) });
    },
    key(event) {
      // Before the run (a link's file still asked for) and after it, keys are the page's.
      if (!instance.running || orbigon.ended !== null) return false;
      if (event.metaKey || event.ctrlKey !== event.altKey) return false;
      if (event.key === 'Tab') {
        const programs = state.readingLine && !state.afterEscape;
        state.afterEscape = false;
        if (!programs) return false;
      }
      if (!programKeys.has(event.key)) return false;
      state.afterEscape = event.key === 'Escape';
      if (state.keysWanted) {
        // The map is on its way before the program hears the answer that asks for it.
        if ((event.key === 'y' || event.key === 'Y') && !mapBytes) fetchMap();
        post({ type: 'key', key: event.key });
      }
      return true;
    },
    save: () => post({ type: 'save' }),
    // Ends the run at once; the next instance starts.
    stop() {
      worker.terminate();
      start();
    },
    written: (name) => written.has(name),
    readFile: (name) => new Promise((resolve) => {
      reads.set(nextRead, resolve);
      post({ type: 'read', id: nextRead++, name });
    }),
    gesture() {
      const [dx, dy, notches] = takeGesture();
      if (dx !== 0 || dy !== 0 || notches !== 0) post({ type: 'gesture', dx, dy, notches });
    },
    addHelper: (port) => worker.postMessage({ type: 'helper', port }, [port]),
  });
  return instance;
}

function start() {
  restartWanted = false;
  orbigon.waits = 0;
  orbigon.waitTimes = [];
  orbigon.waitStamps = [];
  orbigon.ended = null;
  orbigon.script = '';
  orbigon.starts += 1;
  wantGestures(false);
  finalScreen = null;
  $('restart').classList.remove('offered');
  $('downloads').textContent = '';
  document.title = 'ORBIGON';
  const script = replay;
  replay = null;
  if (script) {
    orbigon.script = script;
    if (/y/i.test(script)) fetchMap();
  }
  program = inWorker ? workerInstance(script) : pageThreadInstance(script);
  for (const helper of helpers) if (helper.ready) connectHelper(helper);
}

// ---- Helpers: workers that carry the orbits of a long run ahead of the program, one or
// more orbits each, with the program's own code (helper.js, ahead.js), so that the
// program only draws. One fewer than the processors, at most one for each of the five
// satellites, started at the program's first wait (the title screen); none with
// ?helpers=0 or where there are no workers, and the program then integrates the orbits
// itself. Each program instance gets a port to every helper that is ready.

const helpers = [];

function connectHelper(helper) {
  const channel = new MessageChannel();
  helper.worker.postMessage({ type: 'connect', port: channel.port1 }, [channel.port1]);
  program.addHelper(channel.port2);
}

let helpersBegun = false;
function startHelpers() {
  const count = Math.min(5, (navigator.hardwareConcurrency || 1) - 1);
  if (helpersBegun || typeof Worker !== 'function' || query.get('helpers') === '0' ||
      count < 1) {
    return;
  }
  helpersBegun = true;
  orbigon.helpersStarted = count;
  compiledProgram().then((module) => {
    if (!module) {
      orbigon.helpersStarted = 0;
      return;
    }
    for (let i = 0; i < count; ++i) {
      const helper = { worker: new Worker('helper.js'), ready: false };
      helper.worker.onmessage = ({ data }) => {
        if (data.type !== 'ready') return;
        helper.ready = true;
        orbigon.helpers += 1;
        if (program) connectHelper(helper);
      };
      // A helper that cannot start is never given to a program.
      helper.worker.onerror = () => helper.worker.terminate();
      helper.worker.postMessage({ type: 'program', module });
      helpers.push(helper);
    }
  });
}

// The page's keys go to the program, in the bubbling phase: the page's controls keep
// theirs (see above).
window.addEventListener('keydown', (event) => {
  if (program?.key(event)) event.preventDefault();
});

$('restart').addEventListener('click', (event) => {
  event.currentTarget.blur();
  if (program && orbigon.ended === null) program.stop();
  else start();
});

// ---- Offline: a service worker keeps the page's files.

if ('serviceWorker' in navigator) {
  navigator.serviceWorker.register('sw.js').then(() => navigator.serviceWorker.ready)
    .then(() => {
      orbigon.offline = true;
      say('The page is kept for working offline.', true);
    })
    .catch((error) => say(`The page cannot be kept for offline use (${error.message}).`));
}

// Runs the program once every file the link needs is there, else asks for the first
// missing one (its pick launches again).
async function launch(instance) {
  askedFile = askedFiles.find((n) => !builtIn.has(n) && !userFiles.has(n)) ?? null;
  if (askedFile) {
    say(`This link's selection reads your file ${askedFile}: give it with "Your elements file".`);
    $('file').focus();
    return;
  }
  const args = programArguments();
  if (instance.script) args.push('--keys', '/tmp/answers.keys');
  // A selection from FILE draws the map unless told not to: it is fetched first.
  if (optionFile.value && !/^n/i.test(urlValues.get('map') ?? '')) await fetchMap();
  instance.run(args);
}

showFiles();
fitScreen();
start();
