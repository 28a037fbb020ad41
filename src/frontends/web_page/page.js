// The page around the program: the canvas's size, the save button, the user's own files,
// and what the run tells the page. window.orbigon holds the last wait's screen text, the
// number of waits so far, when each began and when the first frame was drawn
// (performance.now() times, in ms since the page began to load), and the exit status
// once the program has ended.
'use strict';

const screenCanvas = document.getElementById('screen');
const statusLine = document.getElementById('status');
const controls = document.getElementById('controls');

const orbigon = { waits: 0, waitTimes: [], text: '', firstFrameMs: null, ended: null };
window.orbigon = orbigon;

// 640 x 480 times the largest whole number that fits beside the controls; a smaller
// view gets the largest 4:3 area that fits. The text screen's 400 rows are stretched over
// the same area, as a monitor shows them.
function fitScreen() {
  const width = document.documentElement.clientWidth;
  const height = document.documentElement.clientHeight - controls.offsetHeight;
  const scale = Math.floor(Math.min(width / 640, height / 480));
  const shown = scale >= 1 ? { w: 640 * scale, h: 480 * scale }
                           : { w: Math.floor(Math.min(width, (height * 4) / 3)),
                               h: Math.floor(Math.min(height, (width * 3) / 4)) };
  screenCanvas.style.width = `${Math.max(shown.w, 1)}px`;
  screenCanvas.style.height = `${Math.max(shown.h, 1)}px`;
}
window.addEventListener('resize', fitScreen);
fitScreen();

function timeStamp(date) {
  const two = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}${two(date.getMonth() + 1)}${two(date.getDate())}-` +
         `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}`;
}

// The canvas holds the screen one pixel per pixel: 640 x 480, or 640 x 400 for the text
// screen, as the snapshots have them.
document.getElementById('save').addEventListener('click', (event) => {
  event.currentTarget.blur();
  screenCanvas.toBlob((blob) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = `orbigon-${timeStamp(new Date())}.png`;
    link.click();
    URL.revokeObjectURL(link.href);
  }, 'image/png');
});

// The dialogue upper-cases the name it is given, so the file goes in under its name in
// capitals: typing that name (in any case) at the question finds it.
document.getElementById('file').addEventListener('change', async (event) => {
  const input = event.currentTarget;
  input.blur();
  const file = input.files[0];
  if (!file) return;
  const name = file.name.toUpperCase();
  if (!/^[\x21-\x7e]+$/.test(name)) {
    statusLine.textContent = `"${file.name}": give the file a name of plain letters, ` +
                             'digits and punctuation, without blanks, to type at the question.';
    return;
  }
  Module.FS.writeFile(`/${name}`, new Uint8Array(await file.arrayBuffer()));
  statusLine.textContent = `${name} is ready: type its name at the question for the ` +
                           'orbital elements file.';
  input.value = '';
});

var Module = {
  canvas: screenCanvas,
  onPresent() {
    if (orbigon.firstFrameMs === null) {
      orbigon.firstFrameMs = performance.now();
      statusLine.textContent = 'Type on your keyboard. Nothing leaves this page.';
    }
  },
  onWait(text) {
    orbigon.waits += 1;
    orbigon.waitTimes.push(performance.now());
    orbigon.text = text;
  },
  onEnd(status, text) {
    orbigon.text = text;
    orbigon.ended = status;
    statusLine.textContent = 'The program has ended. Reload the page to start it again.';
  },
  printErr(line) {
    console.warn(line);
    if (line.startsWith('orbigon: ')) statusLine.textContent = line;
  },
};
