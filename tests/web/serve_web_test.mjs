// The page's server against hostile and ordinary requests, sent as raw bytes on a socket so
// that nothing on the way tidies them up; after every one it must still answer. Then the
// start's refusals: a bad port, a port in use, a missing folder.
//
// Usage: node serve_web_test.mjs --work DIR
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, rmSync, symlinkSync, utimesSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gunzipSync, gzipSync } from 'node:zlib';

import { serve } from '../../tools/serve-web.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const serverScript = path.join(here, '..', '..', 'tools', 'serve-web.mjs');
const work = path.resolve(process.argv[process.argv.indexOf('--work') + 1] ?? 'serve-web-work');

// The served folder: a page, a script with a compressed copy beside it, a subfolder, a
// symlink inside, symlinks that leave the folder, and a loop.
rmSync(work, { recursive: true, force: true });
const root = path.join(work, 'root');
mkdirSync(path.join(root, 'sub'), { recursive: true });
writeFileSync(path.join(work, 'secret.txt'), 'outside\n');
const index = '<!doctype html><title>page</title>\n'.repeat(40);
writeFileSync(path.join(root, 'index.html'), index);
writeFileSync(path.join(root, 'sub', 'index.html'), 'sub page\n');
writeFileSync(path.join(root, 'a b é.txt'), 'spaced\n');
const script = 'console.log("from the compressed copy");\n';
writeFileSync(path.join(root, 'page.js'), 'console.log("plain");\n');
writeFileSync(path.join(root, 'page.js.gz'), gzipSync(script));
const later = new Date(Date.now() + 5000);
utimesSync(path.join(root, 'page.js.gz'), later, later);
writeFileSync(path.join(root, 'picture.png'), Buffer.from([0x89, 0x50, 0x4e, 0x47]));
symlinkSync('index.html', path.join(root, 'inside-link.html'));
symlinkSync(path.join(work, 'secret.txt'), path.join(root, 'outside-link.txt'));
symlinkSync(work, path.join(root, 'outside-folder'));
symlinkSync('loop-b', path.join(root, 'loop-a'));
symlinkSync('loop-a', path.join(root, 'loop-b'));

// One request as bytes; the answer's status, headers (lower-case names) and body.
function raw(port, text) {
  return new Promise((resolve, reject) => {
    const socket = connect(port, '127.0.0.1');
    const chunks = [];
    socket.on('data', (chunk) => chunks.push(chunk));
    // The server may answer and close before it has read all of a long request.
    socket.on('error', (error) => { if (chunks.length === 0) reject(error); });
    socket.on('close', () => {
      const all = Buffer.concat(chunks);
      const split = all.indexOf('\r\n\r\n');
      const head = all.subarray(0, split < 0 ? all.length : split).toString('latin1').split('\r\n');
      const status = Number(/^HTTP\/1\.1 (\d{3})/.exec(head[0])?.[1]);
      const headers = {};
      for (const line of head.slice(1)) {
        const colon = line.indexOf(':');
        headers[line.slice(0, colon).toLowerCase()] = line.slice(colon + 1).trim();
      }
      resolve({ status, headers, body: split < 0 ? Buffer.alloc(0) : all.subarray(split + 4) });
    });
    // Written, not ended: the server closes the connection once it has answered.
    socket.write(text);
  });
}

const get = (target, extra = '') =>
  `GET ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n${extra}\r\n`;

const { server, url } = await serve(root);
const port = new URL(url).port;
const failures = [];
try {
  const page = await raw(port, get('/'));
  assert.equal(page.status, 200);
  const tag = page.headers.etag;

  // [what, request bytes, expected status, further check of the answer]
  const cases = [
    ['a lone percent sign', get('/%'), 400],
    ['a cut-off escape', get('/%E0%A4%A'), 400],
    ['an escape that is not UTF-8', get('/%ff.html'), 400],
    ['a NUL byte', get('/index.html%00.png'), 400],
    ['a backslash', get('/sub%5c..%5c..%5csecret.txt'), 400],
    ['two slashes', get('//'), 200, (a) => assert.equal(a.body.toString(), index)],
    ['dot dot', get('/../secret.txt'), 403],
    ['escaped dot dot', get('/%2e%2e/%2e%2e/secret.txt'), 403],
    ['escaped slashes and dot dot', get('/sub%2f..%2f..%2fsecret.txt'), 403],
    ['a symlink out of the folder', get('/outside-link.txt'), 403],
    ['a file through a symlinked folder outside', get('/outside-folder/secret.txt'), 403],
    ['a symlink loop', get('/loop-a'), 500],
    ['a symlink inside', get('/inside-link.html'), 200,
     (a) => assert.equal(a.body.toString(), index)],
    ['a missing file', get('/nothing.js'), 404],
    ['below a file', get('/index.html/more'), 404],
    ['a subfolder', get('/sub/'), 200, (a) => assert.equal(a.body.toString(), 'sub page\n')],
    ['a name with a blank and a letter outside ASCII', get('/a%20b%20%C3%A9.txt'), 200,
     (a) => assert.equal(a.body.toString(), 'spaced\n')],
    ['a query and a fragment', get('/index.html?sun=1&x=%#top'), 200],
    ['the absolute form', get('http://127.0.0.1/index.html'), 200],
    ['an absolute form that is not a URL', get('http:'), 400],
    ['the asterisk form', 'OPTIONS * HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n', 405],
    ['a POST', 'POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n',
     405, (a) => assert.equal(a.headers.allow, 'GET, HEAD')],
    ['garbage for a request line', 'HELLO\r\n\r\n', 400],
    ['a header without a colon', 'GET / HTTP/1.1\r\nbroken header\r\n\r\n', 400],
    ['a URL of 100 000 characters', get(`/${'a'.repeat(100_000)}`), 431],
    ['HEAD', `HEAD /index.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n`, 200, (a) => {
      assert.equal(Number(a.headers['content-length']), index.length);
      assert.equal(a.body.length, 0);
    }],
    ['revalidation by ETag', get('/', `If-None-Match: ${tag}\r\n`), 304],
    ['revalidation by another ETag', get('/', 'If-None-Match: "other"\r\n'), 200],
    ['revalidation by date', get('/', `If-Modified-Since: ${page.headers['last-modified']}\r\n`),
     304],
    ['gzip on the fly', get('/', 'Accept-Encoding: br, gzip\r\n'), 200, (a) => {
      assert.equal(a.headers['content-encoding'], 'gzip');
      assert.equal(a.headers.vary, 'Accept-Encoding');
      assert.equal(gunzipSync(a.body).toString(), index);
    }],
    ['the compressed copy beside the file', get('/page.js', 'Accept-Encoding: gzip\r\n'), 200,
     (a) => assert.equal(gunzipSync(a.body).toString(), script)],
    ['no gzip when not accepted', get('/page.js'), 200,
     (a) => assert.equal(a.body.toString(), 'console.log("plain");\n')],
    ['no gzip for an image', get('/picture.png', 'Accept-Encoding: gzip\r\n'), 200, (a) => {
      assert.equal(a.headers['content-encoding'], undefined);
      assert.equal(a.headers['content-type'], 'image/png');
    }],
  ];
  for (const [what, request, status, check] of cases) {
    try {
      const answer = await raw(port, request);
      assert.equal(answer.status, status, `status ${answer.status}`);
      if (check) check(answer);
      // Still serving after it.
      assert.equal((await raw(port, get('/sub/'))).status, 200, 'the server stopped answering');
    } catch (error) {
      failures.push(`${what}: ${error.message}`);
    }
  }
  for (const [name, value] of [['cache-control', 'no-cache'], ['etag', /^"[\w-]{22}"$/],
                               ['last-modified', /GMT$/],
                               ['cross-origin-opener-policy', 'same-origin'],
                               ['cross-origin-embedder-policy', 'require-corp']]) {
    if (value instanceof RegExp ? !value.test(page.headers[name]) : page.headers[name] !== value) {
      failures.push(`header ${name}: ${page.headers[name]}`);
    }
  }
} finally {
  server.close();
}

// The start's refusals: one line on standard error, a failing status, no listening.
const start = (args) => spawnSync(process.execPath, [serverScript, ...args],
                                  { encoding: 'utf8', timeout: 10_000 });
const busy = await serve(root);
try {
  const busyPort = new URL(busy.url).port;
  for (const [what, args, pattern] of [
    ['a port that is not a number', [root, 'eighty'], /not "eighty"/],
    ['a port too large', [root, '70000'], /from 0 to 65535/],
    ['a port in use', [root, busyPort], new RegExp(`port ${busyPort} is in use`)],
    ['a missing folder', [path.join(work, 'no-such-folder'), '0'], /no folder .*no-such-folder/],
    ['a file for a folder', [path.join(root, 'index.html'), '0'], /no folder/],
  ]) {
    const run = start(args);
    const lines = run.stderr.trim().split('\n');
    if (run.status === 0 || run.status === null || lines.length !== 1 || !pattern.test(lines[0])) {
      failures.push(`${what}: status ${run.status}, standard error ${JSON.stringify(run.stderr)}`);
    }
  }
} finally {
  busy.server.close();
}

if (failures.length > 0) {
  console.error(`FAILED:\n  ${failures.join('\n  ')}`);
  process.exit(1);
}
console.log('the server answered every request and refused every bad start');
