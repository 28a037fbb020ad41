#!/usr/bin/env node
// Serves a folder (the web page that `make web` builds) on 127.0.0.1 only, read-only.
// Usage: tools/serve-web.mjs DIR [PORT]   (PORT 0 picks a free one; default 8080)
//
// Every answer carries an ETag (a hash of the bytes) and Last-Modified, so that a reload
// revalidates and gets 304 instead of the bytes again; text, scripts, WebAssembly and the
// data package go gzip-compressed to a browser that takes it (a FILE.gz beside FILE is sent
// as it is, else the file is compressed once and kept). The page is served cross-origin
// isolated (COOP/COEP), which lets it share memory with a worker.
//
// A request never ends the server: a malformed URL is 400, a path that leaves the folder
// (by .. or by a symlink that resolves outside it) is 403, a missing file 404, any other
// failure to read 500.
import { createHash } from 'node:crypto';
import { promises as fs } from 'node:fs';
import { createServer } from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
};
// Worth compressing; images are compressed already.
const kCompressible = new Set(['.html', '.js', '.mjs', '.css', '.json', '.webmanifest', '.wasm',
                               '.data', '.svg', '.txt']);
const kCommonHeaders = {
  // Revalidate on every use (a 304 when unchanged), so a rebuilt page is never stale.
  'Cache-Control': 'no-cache',
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
  'Cross-Origin-Resource-Policy': 'same-origin',
  'X-Content-Type-Options': 'nosniff',
};

class HttpError extends Error {
  constructor(status) {
    super(String(status));
    this.status = status;
  }
}

// The request target's path, decoded, as a list of segments; 400 when it is not one.
function requestSegments(target) {
  let pathname;
  if (target.startsWith('/')) {
    pathname = target.split(/[?#]/, 1)[0];
  } else {
    // The absolute form (http://host/path), which a proxy may send.
    try {
      pathname = new URL(target).pathname;
    } catch {
      throw new HttpError(400);
    }
    if (!pathname.startsWith('/')) throw new HttpError(400);
  }
  let decoded;
  try {
    decoded = decodeURIComponent(pathname);
  } catch {
    throw new HttpError(400);
  }
  if (/[\0\\]/.test(decoded)) throw new HttpError(400);
  const segments = [];
  for (const segment of decoded.split('/')) {
    if (segment === '' || segment === '.') continue;
    if (segment === '..') throw new HttpError(403);
    segments.push(segment);
  }
  return { segments, folder: decoded.endsWith('/') };
}

function isInside(root, file) {
  return file === root || file.startsWith(root + path.sep);
}

// What a file system error means for the request.
function statusOf(error) {
  if (error instanceof HttpError) return error.status;
  if (error?.code === 'ENOENT' || error?.code === 'ENOTDIR') return 404;
  return 500;
}

function entityTag(bytes) {
  return `"${createHash('sha256').update(bytes).digest('base64url').slice(0, 22)}"`;
}

// Starts serving `root`; resolves to { server, url } once it listens. Rejects when `root`
// is not a folder, or the port cannot be had.
export async function serve(root, port = 0) {
  const base = await fs.realpath(root);
  if (!(await fs.stat(base)).isDirectory()) throw new Error(`${root} is not a folder`);
  // Read files by real path, size and time: { tag, bytes, gzip }.
  const cache = new Map();

  async function load(file) {
    const real = await fs.realpath(file);
    if (!isInside(base, real)) throw new HttpError(403);
    let stat = await fs.stat(real);
    let target = real;
    if (stat.isDirectory()) {
      target = path.join(real, 'index.html');
      stat = await fs.stat(target);
    }
    if (!stat.isFile()) throw new HttpError(404);
    const key = `${target}\0${stat.size}\0${stat.mtimeMs}`;
    let entry = cache.get(key);
    if (!entry) {
      const bytes = await fs.readFile(target);
      entry = { bytes, tag: entityTag(bytes), modified: stat.mtime, gzip: null,
                type: kTypes[path.extname(target)] ?? 'application/octet-stream',
                compressible: kCompressible.has(path.extname(target)) };
      if (entry.compressible) {
        // A compressed copy made beside the file, when it is newer than the file.
        const packed = await fs.stat(`${target}.gz`).catch(() => null);
        if (packed?.isFile() && packed.mtimeMs >= stat.mtimeMs) {
          entry.gzip = await fs.readFile(`${target}.gz`).catch(() => null);
        }
      }
      for (const old of cache.keys()) {
        if (old.startsWith(`${target}\0`)) cache.delete(old);
      }
      cache.set(key, entry);
    }
    return entry;
  }

  async function answer(request, response) {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD', 'Content-Type': 'text/plain' });
      response.end('405\n');
      return;
    }
    const { segments } = requestSegments(request.url ?? '');
    const entry = await load(path.join(base, ...segments));
    const headers = {
      ...kCommonHeaders,
      'Content-Type': entry.type,
      ETag: entry.tag,
      'Last-Modified': entry.modified.toUTCString(),
    };
    if (entry.compressible) headers.Vary = 'Accept-Encoding';
    const match = request.headers['if-none-match'];
    const since = Date.parse(request.headers['if-modified-since'] ?? '');
    const unchanged = match !== undefined
                      ? match.split(',').some((t) => t.trim().replace(/^W\//, '') === entry.tag)
                      : since >= Math.floor(entry.modified.getTime() / 1000) * 1000;
    if (unchanged) {
      response.writeHead(304, headers);
      response.end();
      return;
    }
    let body = entry.bytes;
    if (entry.compressible && /\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
      entry.gzip ??= gzipSync(entry.bytes, { level: 9 });
      body = entry.gzip;
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  }

  const server = createServer((request, response) => {
    answer(request, response).catch((error) => {
      const status = statusOf(error);
      if (status === 500) console.error(`serve-web: ${request.url}: ${error.message}`);
      if (response.headersSent) {
        response.destroy();
        return;
      }
      response.writeHead(status, { 'Content-Type': 'text/plain' });
      response.end(`${status}\n`);
    });
  });
  // A request the parser cannot read at all: 400 on that connection alone.
  server.on('clientError', (error, socket) => {
    if (socket.writable && !socket.writableEnded) {
      const status = error.code === 'HPE_HEADER_OVERFLOW' ? 431 : 400;
      socket.end(`HTTP/1.1 ${status} Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
    } else {
      socket.destroy();
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      server.off('error', reject);
      server.on('error', (error) => console.error(`serve-web: ${error.message}`));
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

// The start's refusals, each one line on standard error.
async function main(argv) {
  const [root, portText = '8080', extra] = argv;
  if (!root || extra !== undefined) {
    console.error('usage: serve-web.mjs DIR [PORT]');
    return 64;
  }
  if (!/^\d{1,5}$/.test(portText) || Number(portText) > 65535) {
    console.error(`serve-web: the port must be a whole number from 0 to 65535, not "${portText}"`);
    return 64;
  }
  const stat = await fs.stat(root).catch(() => null);
  if (!stat?.isDirectory()) {
    console.error(`serve-web: there is no folder ${root} to serve (make web builds it)`);
    return 66;
  }
  try {
    const { url } = await serve(root, Number(portText));
    console.log(`Serving ${root} at ${url} (Ctrl+C stops)`);
    return null;
  } catch (error) {
    if (error.code === 'EADDRINUSE') {
      console.error(`serve-web: port ${portText} is in use; give another (make serve-web PORT=N)`);
    } else {
      console.error(`serve-web: cannot listen on port ${portText}: ${error.message}`);
    }
    return 69;
  }
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const status = await main(process.argv.slice(2));
  if (status !== null) process.exit(status);
}
