// The page as its users meet it, in the system's chromium (headless): a table of
// viewports and device pixel ratios (phone, tablet, desktop) with a selection given in the
// URL; a whole selection typed on the touch screen's keys; a link to a typed selection
// opened again; a fatal error with an ephemeris; keys typed while a picture grows; files
// given before the program is ready, under the program's own names and under names the
// dialogue cannot take; starting again; Tab and the browser's shortcuts; the finished
// picture turned by mouse, finger and key script; a reload without the server. Every
// picture is compared with the native program's of the same keys.
//
// Usage: node page_test.mjs --page DIR --orbigon BIN --data DIR --modules DIR --work DIR
//                           [--thread worker|page]
// The program runs in the page's worker, or with --thread page on the page's own thread
// (the page's fallback, asked for by ?worker=0 in every address the test opens).
import { cpSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

import { serve } from '../../tools/serve-web.mjs';
import { checkShownScreen, comparePngs, keyActions, pngKind, runNative,
         savedScreen } from './page_support.mjs';

const options = { thread: 'worker' };
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i].slice(2);
  options[name] = name === 'thread' ? process.argv[i + 1] : path.resolve(process.argv[i + 1]);
}
const require = createRequire(path.join(options.modules, 'node_modules', '/'));
const { chromium } = require('playwright-core');

// A quick picture: one satellite, an hour, no map; the script ends at the picture's wait.
const kPicture = ' n\n12,22,2026\n0,0,0\n0\n60\n1\n1\nONESAT.DAT\nn\n35\n330\n';
// A picture of the five samples with the map, from the user's file NAME.
const withFive = (name) => ` y\n12,22,2026\n0,0,0\n0\n1440\n2\n1.5\n${name}\nn\n-20\n30\n`;
// About four years in minute steps: long enough to type during it.
const kLong = ' y\n12,22,2026\n0,0,0\n0\n2000000\n1\n1\nFIVESAT.DAT\nn\n35\n330\n';

const failures = [];
const check = (what, condition, detail = '') => {
  if (!condition) failures.push(`${what}${detail ? `: ${detail}` : ''}`);
};

const natives = new Map();
function native(keys, args = [], dataDir = options.data) {
  const key = JSON.stringify([keys, args, dataDir]);
  if (!natives.has(key)) {
    natives.set(key, runNative({ orbigon: options.orbigon, dataDir, keys, args, status: 3,
                                 work: path.join(options.work, `native-${natives.size}`) }));
  }
  return natives.get(key);
}

// The page's saved screen against the native program's last one.
async function samePicture(what, page, reference) {
  const png = await savedScreen(page);
  const kind = pngKind(png);
  check(`${what}: the save is a 4-bit indexed PNG`, kind.bitDepth === 4 && kind.colourType === 3,
        JSON.stringify(kind));
  const result = await comparePngs(page, png, reference.png);
  check(`${what}: the picture matches the native program's`,
        !result.size && result.differences.length === 0,
        result.size ?? `${result.differences.length} pixels differ: ` +
                       result.differences.slice(0, 20).join(' '));
  return png;
}

const waitsReached = (page, n) =>
  page.waitForFunction((count) => window.orbigon.waits >= count || window.orbigon.ended !== null,
                       n);

async function typeScript(page, script) {
  for (const action of keyActions(script)) {
    if (action.press) await page.keyboard.press(action.press);
    else await page.keyboard.type(action.type);
  }
}

rmSync(options.work, { recursive: true, force: true });
mkdirSync(options.work, { recursive: true });
let { server, url } = await serve(options.page);
const browser = await chromium.launch({
  executablePath: process.env.ORBIGON_CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: process.getuid?.() === 0 ? ['--no-sandbox'] : [],
});

// The page's address with `query`, on the thread the test runs the program on.
function address(query = '') {
  const q = new URLSearchParams(query);
  if (options.thread === 'page') q.set('worker', '0');
  return `${url}${q.size > 0 ? `?${q}` : ''}`;
}

async function goto(page, query) {
  await page.goto(address(query));
  const thread = await page.evaluate(() => window.orbigon.thread);
  check(`the program runs on the ${options.thread} thread`, thread === options.thread, thread);
}

async function open(contextOptions, query = '') {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  page.setDefaultTimeout(60_000);
  page.on('pageerror', (error) => failures.push(`page error: ${error.message}`));
  await goto(page, query);
  return { context, page };
}

try {
  // ---- Viewports and ratios: the title screen and a picture given by the URL.
  const viewports = [
    ['phone, portrait', { width: 390, height: 844 }, 3, true, ''],
    ['phone, landscape', { width: 844, height: 390 }, 3, true, ''],
    ['tablet', { width: 820, height: 1180 }, 2, true, ''],
    ['desktop, maximised', { width: 1920, height: 947 }, 1, false, 'sun=1&'],
    ['desktop at 125 %', { width: 1536, height: 758 }, 1.25, false, 'propagator=j2&'],
    ['small window', { width: 700, height: 560 }, 1, false, ''],
  ];
  for (const [what, viewport, ratio, touch, extra] of viewports) {
    const contextOptions = { viewport, deviceScaleFactor: ratio, hasTouch: touch,
                             isMobile: touch };
    let { context, page } = await open(contextOptions);
    await waitsReached(page, 1);
    let shown = await checkShownScreen(page);
    for (const p of shown.problems) failures.push(`${what}, title screen: ${p}`);
    const status = await page.textContent('#status');
    check(`${what}: the status says how to type`, touch ? /Tap the keys/.test(status)
                                                        : /Type on your keyboard/.test(status),
          status);
    check(`${what}: the key row is shown on a touch screen only`,
          (await page.isVisible('#keys')) === touch);
    await context.close();

    const args = [];
    if (extra.includes('sun')) args.push('--sun');
    if (extra.includes('j2')) args.push('--propagator', 'j2');
    const reference = native(kPicture, args);
    ({ context, page } = await open(contextOptions,
                                    `?${extra}answers=${encodeURIComponent(kPicture)}`));
    await waitsReached(page, reference.count - 1);
    shown = await checkShownScreen(page);
    for (const p of shown.problems) failures.push(`${what}, picture: ${p}`);
    console.log(`${what} (${viewport.width} x ${viewport.height} at ${ratio}): the picture ` +
                `${shown.css} CSS px, ${shown.whole ? 'whole' : 'fractional'} scale ${shown.scale}`);
    check(`${what}: the options of the URL are in the controls`,
          (await page.isChecked('#opt-sun')) === extra.includes('sun'));
    await samePicture(`${what}, picture from the URL`, page, reference);
    await context.close();
  }

  // ---- A selection from a file with its options, all from the URL (orbigon FILE).
  {
    const options = ['--lines', '--objects', 'ISS (ZARYA),CBERS 2'];
    const answers = ['--epoch', '2026-12-22T00:00:00Z', '--span', '90'];
    const reference = native('', [...options, 'SAMPLES.TLE', ...answers]);
    const q = new URLSearchParams({ lines: '1', objects: options[2], file: 'SAMPLES.TLE',
                                    epoch: answers[1], span: answers[3] });
    const { context, page } = await open({ viewport: { width: 1280, height: 900 } }, `?${q}`);
    await waitsReached(page, reference.count - 1);
    check('FILE and its options from the URL are in the controls',
          (await page.inputValue('#opt-file')) === 'SAMPLES.TLE' &&
          (await page.inputValue('#opt-objects')) === options[2] &&
          (await page.isChecked('#opt-lines')));
    await samePicture('a selection from a file, given by the URL', page, reference);
    await context.close();
  }

  // ---- An observer and its passes from the URL; the passes offered as a download.
  {
    const dataCopy = path.join(options.work, 'data-observer');
    cpSync(options.data, dataCopy, { recursive: true });
    const script = `${kPicture} n\n`;
    runNative({ orbigon: options.orbigon, dataDir: dataCopy, keys: script, status: 0,
                args: ['--observer', '35,330', '--passes', 'PASSES.CSV'],
                work: path.join(options.work, 'native-observer') });
    const q = new URLSearchParams({ observer: '35,330', passes: '1', answers: script });
    const { context, page } = await open({ viewport: { width: 1280, height: 900 } }, `?${q}`);
    await page.waitForFunction(() => window.orbigon.ended !== null);
    check('the selection with an observer ends as the native one does',
          (await page.evaluate(() => window.orbigon.ended)) === 0);
    await page.click('#downloads [data-file="PASSES.CSV"]');
    // The program's files are read where it runs, a worker: the download follows.
    await page.waitForFunction(() => window.orbigon.downloaded !== undefined);
    check('the passes offered for download are the native program\'s',
          (await page.evaluate(() => window.orbigon.downloaded)) ===
          readFileSync(path.join(dataCopy, 'PASSES.CSV'), 'utf8'));
    await context.close();
  }

  // ---- A fatal error in the middle of a selection, with --ephemeris: the page ends as the
  // native program does, with its message, and the ephemeris holds the rows written
  // before the error. The second satellite's orbit has a negative semi-latus rectum.
  {
    const noOrbit = readFileSync(path.join(options.data, 'ONESAT.DAT'), 'utf8')
      .replace(/^1\r?\n(?=Satellite 1 colour)/m, '2\n')
      .concat('Satellite 2 colour\n10\nSemimajor axis (km)\n-7000\nEccentricity\n0.5\n',
              'Inclination (deg)\n10\nArgument of perigee (deg)\n0\n',
              'Right ascension of ascending node (deg)\n0\nTrue anomaly (deg)\n0\n');
    const dataCopy = path.join(options.work, 'data-fatal');
    cpSync(options.data, dataCopy, { recursive: true });
    writeFileSync(path.join(dataCopy, 'NOORBIT.DAT'), noOrbit);
    const script = kPicture.replace('ONESAT.DAT', 'NOORBIT.DAT');
    const reference = runNative({ orbigon: options.orbigon, dataDir: dataCopy, keys: script,
                                  status: 1, args: ['--ephemeris', 'EPHEMERIS.CSV'],
                                  work: path.join(options.work, 'native-fatal') });
    const written = readFileSync(path.join(dataCopy, 'EPHEMERIS.CSV'), 'utf8');
    check('the native run wrote the first satellite\'s epoch row before the error',
          written.trim().split('\n').length === 2, written);
    const { context, page } = await open({ viewport: { width: 1280, height: 900 } },
                                         '?ephemeris=1');
    await waitsReached(page, 1);
    await page.setInputFiles('#file', [{ name: 'NOORBIT.DAT', mimeType: 'text/plain',
                                         buffer: Buffer.from(noOrbit) }]);
    await page.waitForFunction(() => /NOORBIT\.DAT/.test(document.getElementById('files')
                                                             .textContent));
    await typeScript(page, script);
    await page.waitForFunction(() => window.orbigon.ended !== null);
    const ended = await page.evaluate(() => ({ status: window.orbigon.ended,
                                               text: window.orbigon.text }));
    check('a fatal error ends the page\'s run with status 1', ended.status === 1,
          JSON.stringify(ended.status));
    check('the page ends on the native program\'s last screen', ended.text === reference.text,
          `${JSON.stringify(ended.text)} against ${JSON.stringify(reference.text)}`);
    const log = await page.$$eval('#log li', (items) => items.map((i) => i.textContent));
    check('the page\'s messages give the error',
          log.some((m) => m === 'Satellite 2: its elements give no orbit'), log.join(' | '));
    await page.click('#downloads [data-file="EPHEMERIS.CSV"]');
    await page.waitForFunction(() => window.orbigon.downloaded !== undefined);
    const downloaded = await page.evaluate(() => window.orbigon.downloaded);
    // The page's maths library may give the last digit of an angle otherwise.
    const sameRows = (a, b) => {
      const [ra, rb] = [a.split('\n'), b.split('\n')];
      return ra.length === rb.length && ra.every((row, i) => {
        const [fa, fb] = [row.split(','), rb[i].split(',')];
        return fa.length === fb.length && fa.every((f, j) => f === fb[j] ||
          Math.abs(Number(f) - Number(fb[j])) <= 1e-12 * Math.abs(Number(fb[j])));
      });
    };
    check('the ephemeris of the ended run holds the native program\'s rows',
          sameRows(downloaded, written),
          `${JSON.stringify(downloaded)} against ${JSON.stringify(written)}`);
    await context.close();
  }

  // ---- A week of the five samples in minute steps with the ephemeris: the orbits carried
  // by the page's helpers and by the program alone (?helpers=0) give the same ephemeris
  // byte for byte, and the native program's picture.
  {
    const script = ' n\n12,22,2026\n0,0,0\n0\n10080\n1\n1\nFIVESAT.DAT\nn\n35\n330\n';
    const dataCopy = path.join(options.work, 'data-week');
    cpSync(options.data, dataCopy, { recursive: true });
    const reference = native(script, ['--ephemeris', 'EPHEMERIS.CSV'], dataCopy);
    const ephemerides = [];
    for (const helpers of ['', '0']) {
      const { context, page } = await open({ viewport: { width: 1280, height: 900 } },
                                           `?ephemeris=1${helpers ? `&helpers=${helpers}` : ''}`);
      await waitsReached(page, 1);
      if (!helpers) await page.waitForFunction(() => window.orbigon.helpers > 0);
      await typeScript(page, script);
      await waitsReached(page, reference.count - 1);
      const carried = await page.evaluate(() => window.orbigon.carriedAhead);
      check(`the week's orbits are carried by ${helpers ? 'the program alone' : 'the helpers'}`,
            carried === (helpers ? 0 : 1), `${carried} loops carried by helpers`);
      await samePicture(`the week, helpers=${helpers || 'all'}`, page, reference);
      // The ephemeris is written at the run's end.
      await typeScript(page, ' n\n');
      await page.waitForFunction(() => window.orbigon.ended !== null);
      await page.click('#downloads [data-file="EPHEMERIS.CSV"]');
      await page.waitForFunction(() => window.orbigon.downloaded !== undefined);
      ephemerides.push(await page.evaluate(() => window.orbigon.downloaded));
      await context.close();
    }
    const rows = ephemerides[0].split('\n').length;
    check('the week\'s ephemeris has a row for every satellite and step', rows > 5 * 10080, rows);
    check('the helpers\' ephemeris is the program\'s own', ephemerides[0] === ephemerides[1]);
  }

  // ---- A whole selection on the touch screen's keys and the phone's keyboard.
  {
    const { context, page } = await open({ viewport: { width: 390, height: 844 },
                                           deviceScaleFactor: 3, hasTouch: true,
                                           isMobile: true });
    await waitsReached(page, 1);
    const touchScript = `\n${kPicture.slice(2)}`;
    for (const c of touchScript) {
      if (/[A-Z]/.test(c)) {
        await page.tap('#soft-keyboard');
        await page.keyboard.insertText(c);
      } else {
        await page.tap(`#keys button[data-key="${c === '\n' ? 'Enter' : c}"]`);
      }
    }
    const reference = native(touchScript);
    await waitsReached(page, reference.count - 1);
    check('touch: the selection reached its picture',
          (await page.evaluate(() => window.orbigon.waits)) === reference.count - 1);
    await samePicture('touch selection', page, reference);
    await context.close();
  }

  // ---- A typed selection, its link, and the link opened.
  {
    const desktop = { viewport: { width: 1280, height: 900 } };
    let { context, page } = await open(desktop);
    await waitsReached(page, 1);
    const script = kPicture.replace('ONESAT.DAT', 'onesat.daX{Backspace}T');
    await typeScript(page, script);
    const reference = native(script);
    await waitsReached(page, reference.count - 1);
    const typed = await samePicture('typed selection', page, reference);
    await page.click('#link');
    const link = await page.getAttribute('#link-out', 'href');
    check('the link holds the answers as a key script',
          new URL(link).searchParams.get('answers') === script,
          link);
    await context.close();
    ({ context, page } = await open(desktop, new URL(link).search));
    await waitsReached(page, reference.count - 1);
    const replayed = await samePicture('replayed link', page, reference);
    check('the replayed link shows the typed picture', typed.equals(replayed));
    await context.close();
  }

  // ---- Keys typed while the picture grows are dropped; the finished picture waits.
  {
    const { context, page } = await open({ viewport: { width: 1024, height: 800 } });
    await waitsReached(page, 1);
    await typeScript(page, kLong);
    await page.waitForFunction(() => / %$/.test(document.title));
    const waits = await page.evaluate(() => window.orbigon.waits);
    check('the tab title shows the progress', / \d+ %$/.test(await page.title()));
    for (const key of ['x', ' ', 'Enter', 'Escape', 'q']) await page.keyboard.press(key);
    check('the run was still going when its keys were typed',
          / %$/.test(await page.title()), await page.title());
    await page.waitForFunction((n) => window.orbigon.waits > n, waits);
    await page.waitForTimeout(500);
    const after = await page.evaluate(() => ({ waits: window.orbigon.waits, title: document.title,
                                               ended: window.orbigon.ended }));
    check('the finished picture still waits after keys typed during its run',
          after.waits === waits + 1 && after.ended === null &&
          after.title === 'ORBIGON - press any key', JSON.stringify(after));

    // "Start again" in the middle of a run ends it and begins anew.
    await page.keyboard.press(' ');
    await typeScript(page, `y\n${kLong}`);
    await page.waitForFunction(() => / %$/.test(document.title));
    await page.click('#restart');
    await page.waitForFunction(() => window.orbigon.starts === 2 && window.orbigon.waits >= 1);
    check('a run stopped to start again shows the title screen',
          /press any key/.test(await page.title()), await page.title());
    await context.close();
  }

  // ---- Files given before the program is ready; the program's own names stay its own.
  {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    const page = await context.newPage();
    page.setDefaultTimeout(60_000);
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    await page.route('**/orbigon.data', async (route) => {
      await held;
      await route.continue();
    });
    await goto(page, '');
    const five = readFileSync(path.join(options.data, 'FIVESAT.DAT'));
    await page.setInputFiles('#file', [
      { name: 'fivesat.dat', mimeType: 'text/plain', buffer: five },
      { name: 'My five é.dat', mimeType: 'text/plain', buffer: five },
    ]);
    await page.waitForFunction(() => document.querySelectorAll('#log li').length >= 2);
    release();
    await waitsReached(page, 1);
    const log = await page.$$eval('#log li', (items) => items.map((i) => i.textContent));
    check('the files were picked before the program was ready',
          log.some((m) => /"fivesat\.dat" waits until the program is ready/.test(m)),
          log.join(' | '));
    check('a picked FIVESAT.DAT goes in as FIVESAT-2.DAT, saying so',
          log.some((m) => /"fivesat\.dat" is in as FIVESAT-2\.DAT.*program's own/.test(m)),
          log.join(' | '));
    check('a name with a blank and an accent is offered as one the dialogue takes',
          log.some((m) => /"My five é\.dat" is in as MY_FIVE_E\.DAT/.test(m)),
          log.join(' | '));
    const dataCopy = path.join(options.work, 'data-files');
    cpSync(options.data, dataCopy, { recursive: true });
    cpSync(path.join(options.data, 'FIVESAT.DAT'), path.join(dataCopy, 'MY_FIVE_E.DAT'));
    const script = withFive('my_five_e.dat');
    const reference = native(script, [], dataCopy);
    await typeScript(page, script);
    await waitsReached(page, reference.count - 1);
    await samePicture('the renamed file', page, reference);
    check('the files beside the screen list the user\'s',
          /Yours: FIVESAT-2\.DAT, MY_FIVE_E\.DAT/.test(await page.textContent('#files')));

    // The end of the program, then "Start again" from the keyboard: the files are kept.
    await typeScript(page, ' n\n');
    await page.waitForFunction(() => window.orbigon.ended === 0);
    check('the end offers to start again',
          await page.evaluate(() => document.getElementById('restart').classList
                                      .contains('offered')));
    // A button takes Enter.
    await page.focus('#restart');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.orbigon.starts === 2 && window.orbigon.waits >= 1);
    check('starting again keeps the picked files',
          /MY_FIVE_E\.DAT/.test(await page.textContent('#files')));

    // Tab: the page's at a key wait, the program's in an answer, the page's after Esc.
    await page.evaluate(() => {
      window.prevented = [];
      window.addEventListener('keydown', (e) => window.prevented.push(e.defaultPrevented));
      document.activeElement.blur();
    });
    await page.keyboard.press('Tab');
    check('Tab at a key wait moves to the page\'s controls',
          await page.evaluate(() => document.activeElement !== document.body));
    await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.press(' ');
    await page.waitForFunction(() => window.orbigon.waits >= 2);
    await page.keyboard.press('Tab');
    check('Tab in an answer is the program\'s',
          await page.evaluate(() => document.activeElement === document.body));
    await page.keyboard.press('Escape');
    await page.keyboard.press('Tab');
    check('Esc then Tab leaves the answer for the page\'s controls',
          await page.evaluate(() => document.activeElement !== document.body));
    await page.evaluate(() => { document.activeElement.blur(); window.prevented = []; });
    await page.keyboard.press('Alt+ArrowLeft');
    await page.keyboard.press('Control+l');
    check('Alt and Ctrl shortcuts stay the browser\'s',
          await page.evaluate(() => window.prevented.every((p) => !p)),
          JSON.stringify(await page.evaluate(() => window.prevented)));
    await context.close();
  }

  // ---- The finished picture turned by hand: a mouse drag and the wheel, a finger drag and
  // a pinch, and a key script's gestures from the URL, each against the native program's
  // picture for the same gestures in its key script.
  {
    const picture = withFive('FIVESAT.DAT');
    const drags = '{Drag 32,16}{Drag 32,16}';
    const gestures = `${drags}{Wheel -1}`;
    const reference = native(picture + gestures);
    const beforeTurning = native(picture);
    check('the drags and the notch each change the native picture',
          !beforeTurning.png.equals(native(picture + drags).png) &&
          !native(picture + drags).png.equals(reference.png));
    // One move of (dx, dy) picture pixels, then the redraw it causes.
    const turned = async (page, move) => {
      const waits = await page.evaluate(() => window.orbigon.waits);
      await move();
      await waitsReached(page, waits + 1);
    };
    const canvasBox = async (page) => page.evaluate(() => {
      const box = document.getElementById('screen').getBoundingClientRect();
      return { x: box.left, y: box.top, scale: box.width / 640 };
    });

    // The mouse, on a desktop where the picture is shown at twice its size.
    let { context, page } = await open({ viewport: { width: 1300, height: 1500 } },
                                       `?answers=${encodeURIComponent(picture)}`);
    await waitsReached(page, beforeTurning.count - 1);
    let box = await canvasBox(page);
    console.log(`turning by mouse: the picture at ${box.scale} CSS px a pixel`);
    let at = { x: box.x + 200 * box.scale, y: box.y + 150 * box.scale };
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    for (let i = 0; i < 2; ++i) {
      at = { x: at.x + 32 * box.scale, y: at.y + 16 * box.scale };
      await turned(page, () => page.mouse.move(at.x, at.y));
    }
    await page.mouse.up();
    await turned(page, () => page.mouse.wheel(0, 100));
    await samePicture('turned by mouse drags and the wheel', page, reference);
    await context.close();

    // A finger on a phone, where a picture pixel is a fraction of a CSS pixel.
    ({ context, page } = await open({ viewport: { width: 390, height: 844 },
                                      deviceScaleFactor: 3, hasTouch: true, isMobile: true },
                                    `?answers=${encodeURIComponent(picture)}`));
    await waitsReached(page, beforeTurning.count - 1);
    check('touch: the screen never scrolls the page',
          await page.evaluate(() =>
            getComputedStyle(document.getElementById('screen')).touchAction === 'none'));
    box = await canvasBox(page);
    const touch = await context.newCDPSession(page);
    const fingers = (type, points) =>
      touch.send('Input.dispatchTouchEvent',
                 { type, touchPoints: points.map((p, id) => ({ x: p.x, y: p.y, id })) });
    at = { x: box.x + 200 * box.scale, y: box.y + 150 * box.scale };
    await fingers('touchStart', [at]);
    for (let i = 0; i < 2; ++i) {
      at = { x: at.x + 32 * box.scale, y: at.y + 16 * box.scale };
      await turned(page, () => fingers('touchMove', [at]));
    }
    await fingers('touchEnd', []);
    // Two fingers 125 CSS px apart move to 100 apart: one notch back.
    const centre = { x: box.x + 320 * box.scale, y: box.y + 240 * box.scale };
    const pair = (d) => [{ x: centre.x - d / 2, y: centre.y }, { x: centre.x + d / 2, y: centre.y }];
    await fingers('touchStart', pair(125));
    await turned(page, () => fingers('touchMove', pair(100)));
    await fingers('touchEnd', []);
    check('touch: the page did not scroll', (await page.evaluate(() => window.scrollY)) === 0);
    await samePicture('turned by a finger drag and a pinch', page, reference);
    await context.close();

    // The same gestures in the answers of the URL.
    ({ context, page } = await open({ viewport: { width: 1280, height: 900 } },
                                    `?answers=${encodeURIComponent(picture + gestures)}`));
    await waitsReached(page, beforeTurning.count - 1 + 3);
    await samePicture('turned by the key script\'s gestures', page, reference);
    await context.close();
  }

  // ---- A worker that cannot start (here its file is missing): the program runs on the
  // page's own thread instead, with the same picture.
  if (options.thread === 'worker') {
    const context = await browser.newContext({ viewport: { width: 1024, height: 800 } });
    const page = await context.newPage();
    page.setDefaultTimeout(60_000);
    page.on('pageerror', (error) => failures.push(`page error: ${error.message}`));
    await page.route('**/worker.js', (route) => route.fulfill({ status: 404, body: '' }));
    await page.goto(`${url}?answers=${encodeURIComponent(kPicture)}`);
    const reference = native(kPicture);
    await waitsReached(page, reference.count - 1);
    check('without its worker the program runs on the page\'s thread',
          (await page.evaluate(() => window.orbigon.thread)) === 'page');
    await samePicture('without the worker', page, reference);
    await context.close();
  }

  // ---- Offline: once loaded, the page and the map it fetched come back without a server.
  {
    const { context, page } = await open({ viewport: { width: 1024, height: 800 } });
    await page.waitForFunction(() => window.orbigon.offline &&
                                     navigator.serviceWorker.controller !== null);
    const script = withFive('fivesat.dat');
    await waitsReached(page, 1);
    await typeScript(page, script);
    const reference = native(script);
    await waitsReached(page, reference.count - 1);
    await samePicture('online', page, reference);
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
    await page.reload();
    await waitsReached(page, 1);
    await typeScript(page, script);
    await waitsReached(page, reference.count - 1);
    await samePicture('reloaded without the server', page, reference);
    await context.close();
  }
} catch (error) {
  failures.push(error.stack);
} finally {
  await browser.close();
  server.close();
}

if (failures.length > 0) {
  console.error(`FAILED:\n  ${failures.join('\n  ')}`);
  process.exit(1);
}
console.log('the page behaved in every case');
