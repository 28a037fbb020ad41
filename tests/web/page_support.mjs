// What the page's tests share: the native program's last snapshot of a key script, the
// page's saved screen against it, and the shown canvas against the screen it shows.
import { spawnSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';

// Runs the native program headless on `keys` (key script text) in `dataDir`, with
// `args`; its snapshots' count and last one, and the run's time.
export function runNative({ orbigon, dataDir, work, keys, args = [], status }) {
  mkdirSync(work, { recursive: true });
  const keysFile = path.join(work, 'keys.txt');
  writeFileSync(keysFile, keys);
  const snapshots = path.join(work, 'snapshots');
  rmSync(snapshots, { recursive: true, force: true });
  mkdirSync(snapshots);
  const run = spawnSync(orbigon, ['--headless', '--keys', keysFile, '--snapshots', snapshots,
                                  ...args], { cwd: dataDir, encoding: 'utf8' });
  if (status !== undefined && run.status !== status) {
    throw new Error(`native run: status ${run.status}, expected ${status}\n${run.stderr}`);
  }
  const names = readdirSync(snapshots).filter((n) => n.endsWith('.txt')).sort();
  const last = names[names.length - 1];
  return {
    count: names.length,
    status: run.status,
    text: readFileSync(path.join(snapshots, last), 'utf8'),
    png: readFileSync(path.join(snapshots, last.replace('.txt', '.png'))),
  };
}

// The key script as keyboard actions: characters typed, named keys pressed.
export function keyActions(script) {
  const names = { up: 'ArrowUp', down: 'ArrowDown', left: 'ArrowLeft', right: 'ArrowRight',
                  esc: 'Escape', backspace: 'Backspace', enter: 'Enter', tab: 'Tab' };
  const actions = [];
  const text = script.replace(/\r\n/g, '\n');
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (c === '\n' || c === '\r') {
      actions.push({ press: 'Enter' });
    } else if (text.startsWith('{{', i)) {
      actions.push({ type: '{' });
      ++i;
    } else if (c === '{') {
      const end = text.indexOf('}', i);
      const name = names[text.slice(i + 1, end).toLowerCase()];
      if (end < 0 || !name) throw new Error(`key script: unknown key at ${i}`);
      actions.push({ press: name });
      i = end;
    } else {
      actions.push({ type: c });
    }
  }
  return actions;
}

// Asks the page to save its screen (without the cursor) and waits for the PNG's bytes.
export async function savedScreen(page) {
  await page.evaluate(() => { window.orbigon.saved = null; });
  await page.click('#save');
  await page.waitForFunction(() => window.orbigon.saved !== null);
  return Buffer.from(await page.evaluate(() => Array.from(window.orbigon.saved)));
}

// The PNG's bit depth and colour type, from its header.
export function pngKind(png) {
  return { width: png.readUInt32BE(16), height: png.readUInt32BE(20), bitDepth: png[24],
           colourType: png[25] };
}

// The pixels of two PNGs compared in the page: a list of differences, or a size mismatch.
export async function comparePngs(page, pngA, pngB) {
  return page.evaluate(async ([a, b]) => {
    const decode = async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
                                             { colorSpaceConversion: 'none',
                                               premultiplyAlpha: 'none' });
      const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return { w: bitmap.width, h: bitmap.height,
               data: context.getImageData(0, 0, bitmap.width, bitmap.height).data };
    };
    const [x, y] = [await decode(a), await decode(b)];
    if (x.w !== y.w || x.h !== y.h) return { size: `${x.w} x ${x.h} against ${y.w} x ${y.h}` };
    const differences = [];
    for (let i = 0; i < x.data.length; i += 4) {
      if (x.data[i] !== y.data[i] || x.data[i + 1] !== y.data[i + 1] ||
          x.data[i + 2] !== y.data[i + 2]) {
        differences.push(`(${(i / 4) % x.w}, ${Math.floor(i / 4 / x.w)})`);
      }
    }
    return { differences };
  }, [pngA.toString('base64'), pngB.toString('base64')]);
}

// The canvas as shown: its backing store in device pixels (its CSS size times the device
// pixel ratio), inside the viewport, and sharp: at a whole scale every device pixel is
// its screen pixel's colour; at a fractional one every device pixel is still one of the
// palette's colours (nothing blended). For the text screen, every row equally high.
export async function checkShownScreen(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const ratio = window.devicePixelRatio;
    const box = canvas.getBoundingClientRect();
    const problems = [];
    const { width: dw, height: dh } = canvas;
    if (Math.abs(box.width * ratio - dw) > 0.5 || Math.abs(box.height * ratio - dh) > 0.5) {
      problems.push(`backing store ${dw} x ${dh} for ${box.width} x ${box.height} CSS px at ` +
                    `ratio ${ratio}`);
    }
    if (box.left < -0.5 || box.top < -0.5 || box.right > innerWidth + 0.5 ||
        box.bottom > innerHeight + 0.5) {
      problems.push(`the screen (${box.left}, ${box.top})-(${box.right}, ${box.bottom}) ` +
                    `leaves the ${innerWidth} x ${innerHeight} viewport`);
    }
    const source = window.orbigon.source;
    const sw = source.width;
    const sh = source.height;
    const shown = canvas.getContext('2d').getImageData(0, 0, dw, dh).data;
    const original = source.getContext('2d').getImageData(0, 0, sw, sh).data;
    const whole = dw % sw === 0 && dh % sh === 0;
    const palette = new Set();
    for (let i = 0; i < original.length; i += 4) {
      palette.add((original[i] << 16) | (original[i + 1] << 8) | original[i + 2]);
    }
    if (sh === 400 && dh >= 400 && dh % 400 !== 0) problems.push(`text rows ${dh / 400} high`);
    let bad = 0;
    for (let y = 0; y < dh; ++y) {
      const sy = Math.floor((y * sh) / dh);
      for (let x = 0; x < dw; ++x) {
        const i = (y * dw + x) * 4;
        const colour = (shown[i] << 16) | (shown[i + 1] << 8) | shown[i + 2];
        if (whole) {
          const j = (sy * sw + Math.floor((x * sw) / dw)) * 4;
          if (colour !== ((original[j] << 16) | (original[j + 1] << 8) | original[j + 2])) ++bad;
        } else if (!palette.has(colour)) {
          ++bad;
        }
      }
    }
    if (bad > 0) {
      problems.push(`${bad} device pixels are not their screen pixel's colour ` +
                    `(${whole ? 'whole' : 'fractional'} scale ${dw / sw} x ${dh / sh})`);
    }
    return { problems, scale: `${(dw / sw).toFixed(3)} x ${(dh / sh).toFixed(3)}`,
             whole, css: `${box.width.toFixed(1)} x ${box.height.toFixed(1)}` };
  });
}
