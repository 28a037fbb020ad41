// Writes the world map file XYZMAP.DAT from Natural Earth's land outlines (world-atlas).
//
// Output: plain text, one polyline after the other. Each polyline is a header line
// "first,last" (always 1,n) followed by n lines "x,y,z": unit vectors in the Earth-fixed
// frame (axis 1 toward latitude 0 longitude 0, axis 2 toward latitude 0 longitude 90 E,
// axis 3 toward the north pole), six decimals.
//
// Natural Earth cuts land polygons at the antimeridian and closes Antarctica along the
// bottom edge of the map (near latitude -90). Those edges are not coastline: on a globe they
// would show as lines down the 180-degree meridian and to the south pole, so rings are
// broken wherever a segment runs along such an edge, and only real coastline is written.
//
// Usage: node make-xyzmap.mjs [--resolution 50m|110m] [--output FILE]

import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { feature } from 'topojson-client';

// A polyline's indices are 16-bit signed integers in the reader.
const MAX_POINTS_PER_POLYLINE = 32767;
const DECIMALS = 6;
// The antimeridian cut lies exactly on +-180 degrees; the closing edge of Antarctica lies
// at -89.999 degrees (the southern bound of the quantised topology), far south of any coast.
const ANTIMERIDIAN_TOLERANCE_DEG = 1e-6;
const SOUTH_EDGE_LATITUDE_DEG = -89.99;

function parseArguments(argv) {
  const here = dirname(fileURLToPath(import.meta.url));
  const options = { resolution: '50m', output: resolve(here, '../../data/XYZMAP.DAT') };
  for (let i = 0; i < argv.length; i++) {
    const value = argv[i + 1];
    if (argv[i] === '--resolution' && value) {
      options.resolution = value;
      i++;
    } else if (argv[i] === '--output' && value) {
      options.output = resolve(value);
      i++;
    } else {
      throw new Error(`unknown argument: ${argv[i]}`);
    }
  }
  if (!['10m', '50m', '110m'].includes(options.resolution)) {
    throw new Error(`resolution must be 10m, 50m or 110m, not ${options.resolution}`);
  }
  return options;
}

function loadRings(resolution) {
  const require = createRequire(import.meta.url);
  const path = require.resolve(`world-atlas/land-${resolution}.json`);
  const topology = JSON.parse(readFileSync(path, 'utf8'));
  const land = feature(topology, topology.objects.land);
  const features = land.type === 'FeatureCollection' ? land.features : [land];
  const rings = [];
  for (const { geometry } of features) {
    const polygons = geometry.type === 'Polygon' ? [geometry.coordinates] : geometry.coordinates;
    for (const polygon of polygons) for (const ring of polygon) rings.push(ring);
  }
  return rings;
}

const onAntimeridian = ([lon]) => Math.abs(Math.abs(lon) - 180) < ANTIMERIDIAN_TOLERANCE_DEG;
const onSouthEdge = ([, lat]) => lat < SOUTH_EDGE_LATITUDE_DEG;

// A segment along the map's cut lines rather than along a coast.
function isCutSegment(a, b) {
  return (onAntimeridian(a) && onAntimeridian(b)) || (onSouthEdge(a) && onSouthEdge(b));
}

// The pieces of a closed ring between its cut segments. A ring without cuts stays whole
// (still closed); otherwise it is rotated to start just after a cut so that no piece of
// coastline is broken at the ring's arbitrary starting point.
function coastlinePieces(ring) {
  const segments = ring.length - 1;
  let start = -1;
  for (let s = 0; s < segments; s++) {
    if (isCutSegment(ring[s], ring[s + 1])) {
      start = s + 1;
      break;
    }
  }
  if (start < 0) return [ring];

  const pieces = [];
  let piece = [ring[start % segments]];
  for (let step = 0; step < segments; step++) {
    const s = (start + step) % segments;
    const a = ring[s];
    const b = ring[s + 1];
    if (isCutSegment(a, b)) {
      if (piece.length > 1) pieces.push(piece);
      piece = [b];
    } else {
      piece.push(b);
    }
  }
  if (piece.length > 1) pieces.push(piece);
  return pieces;
}

function formatCoordinate(value) {
  const text = value.toFixed(DECIMALS);
  return text === `-${(0).toFixed(DECIMALS)}` ? (0).toFixed(DECIMALS) : text;
}

// The point lines of a lon/lat piece, with repeats (after rounding) dropped.
function pointLines(piece) {
  const radiansPerDegree = Math.PI / 180;
  const lines = [];
  for (const [lon, lat] of piece) {
    const phi = lat * radiansPerDegree;
    const lambda = lon * radiansPerDegree;
    const line = [
      Math.cos(phi) * Math.cos(lambda),
      Math.cos(phi) * Math.sin(lambda),
      Math.sin(phi),
    ]
      .map(formatCoordinate)
      .join(',');
    if (lines.length === 0 || lines[lines.length - 1] !== line) lines.push(line);
  }
  return lines;
}

// Splits a long piece into polylines of at most MAX_POINTS_PER_POLYLINE points; each
// continues from the last point of the one before, so the coastline stays joined.
function polylines(lines) {
  const result = [];
  let begin = 0;
  while (begin < lines.length - 1) {
    const end = Math.min(begin + MAX_POINTS_PER_POLYLINE, lines.length);
    result.push(lines.slice(begin, end));
    begin = end - 1;
  }
  return result;
}

function main() {
  const options = parseArguments(process.argv.slice(2));
  const out = [];
  let polylineCount = 0;
  let pointCount = 0;
  for (const ring of loadRings(options.resolution)) {
    for (const piece of coastlinePieces(ring)) {
      for (const polyline of polylines(pointLines(piece))) {
        out.push(`1,${polyline.length}`, ...polyline);
        polylineCount++;
        pointCount += polyline.length;
      }
    }
  }
  writeFileSync(options.output, out.join('\n') + '\n');
  console.log(`${options.output}: ${polylineCount} polylines, ${pointCount} points`);
}

main();
