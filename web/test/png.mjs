// PNG files of 8-bit RGB (the screenshots the headless runner and the page
// write; a browser's RGBA is read as its RGB), read and written with Node's own zlib.
import zlib from 'node:zlib';

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

// {width, height, rgb}: three bytes a pixel, row by row.
export function readPng(bytes) {
  if (!bytes.subarray(0, 8).equals(SIGNATURE)) throw new Error('not a PNG file');
  let at = 8, width = 0, height = 0, depth = 0, colourType = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      colourType = body[9];
      if (body[12] !== 0) throw new Error('interlaced PNGs are not read here');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  if (depth !== 8 || (colourType !== 2 && colourType !== 6))
    throw new Error(`a PNG of ${depth}-bit colour type ${colourType}, not 8-bit RGB or RGBA`);
  const channels = colourType === 2 ? 3 : 4;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const upLeft = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      } else if (filter !== 0) throw new Error(`unknown PNG filter ${filter}`);
      pixels[y * stride + x] = value & 0xff;
    }
  }
  if (channels === 3) return {width, height, rgb: pixels};
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) pixels.copy(rgb, 3 * i, 4 * i, 4 * i + 3);
  return {width, height, rgb};
}

function crc32(bytes) {
  let crc = 0xffffffff;
  for (const b of bytes) {
    crc ^= b;
    for (let k = 0; k < 8; ++k) crc = crc & 1 ? 0xedb88320 ^ (crc >>> 1) : crc >>> 1;
  }
  return (crc ^ 0xffffffff) >>> 0;
}

function chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, 'latin1');
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
  return Buffer.concat([head, body, tail]);
}

export function writePng({width, height, rgb}) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; ++y) rgb.copy(raw, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
  return Buffer.concat([SIGNATURE, chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

// How many pixels differ, and the first that does.
export function differences(a, b) {
  if (a.width !== b.width || a.height !== b.height) return {count: Infinity, first: 'the sizes differ'};
  let count = 0, first = null;
  for (let i = 0; i < a.width * a.height; ++i) {
    if (a.rgb[3 * i] !== b.rgb[3 * i] || a.rgb[3 * i + 1] !== b.rgb[3 * i + 1] || a.rgb[3 * i + 2] !== b.rgb[3 * i + 2]) {
      if (!first) first = `(${i % a.width}, ${Math.floor(i / a.width)})`;
      ++count;
    }
  }
  return {count, first};
}

// An animated PNG's frames, each the whole canvas as it stands after the
// frame (the page's and the runner's time-lapses: every frame replaces the
// pixels of its area, none disposed), and how long each shows, as the
// fraction of a second its fcTL gives.
export function readAnimation(bytes) {
  if (!bytes.subarray(0, 8).equals(SIGNATURE)) throw new Error('not a PNG file');
  const chunks = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    chunks.push({type: bytes.toString('latin1', at + 4, at + 8), body: bytes.subarray(at + 8, at + 8 + length)});
    at += 12 + length;
  }
  const header = chunks.find((c) => c.type === 'IHDR').body;
  const width = header.readUInt32BE(0), height = header.readUInt32BE(4);
  const canvas = Buffer.alloc(width * height * 3);
  const frames = [];
  let frame = null;
  const finish = () => {
    if (!frame) return;
    const own = Buffer.from(header);
    own.writeUInt32BE(frame.width, 0);
    own.writeUInt32BE(frame.height, 4);
    const picture = readPng(Buffer.concat([SIGNATURE, chunk('IHDR', own), chunk('IDAT', Buffer.concat(frame.data)), chunk('IEND', Buffer.alloc(0))]));
    for (let y = 0; y < frame.height; ++y)
      picture.rgb.copy(canvas, ((frame.y + y) * width + frame.x) * 3, y * frame.width * 3, (y + 1) * frame.width * 3);
    frames.push({rgb: Buffer.from(canvas), delay: frame.delay});
    frame = null;
  };
  for (const {type, body} of chunks) {
    if (type === 'fcTL') {
      finish();
      frame = {width: body.readUInt32BE(4), height: body.readUInt32BE(8), x: body.readUInt32BE(12), y: body.readUInt32BE(16),
               delay: [body.readUInt16BE(20), body.readUInt16BE(22)], data: []};
    } else if (type === 'IDAT' && frame) frame.data.push(body);
    else if (type === 'fdAT') frame.data.push(body.subarray(4));
  }
  finish();
  return {width, height, frames};
}
