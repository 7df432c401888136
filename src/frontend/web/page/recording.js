// The session's recording and its time-lapse (the bar's Record and
// Time-lapse). Every run records its input from boot (--record; the run's
// recorder, session_recorder.h), the files the page put on drive A or
// deleted from it among it (chroma.js tells the run of each). Record saves
// the recording so far: the headless runner's script, NAME.txt, or, when
// files were put on drive A during the session, the script and those files'
// bytes in one ustar archive, NAME.tar, so that `tar xf NAME.tar` and
// `chromatoscribe --headless --script NAME.txt` replay the session (the
// files in their folder beside the script, NAME-uploads/). After
// the program has ended, Record saves the whole session.
//
// Time-lapse replays the recording in the page's own WebAssembly as
// `--headless --script NAME.txt --timelapse OUT.png` does (web_timelapse.h),
// then compresses the animation's frames, which the page's PNG encoder
// leaves stored, with the browser's CompressionStream: the same frames, in
// a file some forty times smaller.

var RECORDING_FOLDER = '/recording';

var recording = {
  name: '',         // chromatoscribe-YYYYMMDD-HHMMSS: the run's start; '' before the first run
  asked: [],        // the callers waiting for the run to write it
};

// The --record argument of a run that starts now; the last run's recording goes.
function recordingArguments() {
  if (FS.analyzePath(RECORDING_FOLDER).exists) removeTree(RECORDING_FOLDER);
  FS.mkdir(RECORDING_FOLDER);
  recording.name = nameOfTime(new Date());
  return ['--record', scriptPath()];
}

function removeTree(path) {
  if (!FS.isDir(FS.stat(path).mode)) return FS.unlink(path);
  for (const name of FS.readdir(path)) if (name !== '.' && name !== '..') removeTree(path + '/' + name);
  FS.rmdir(path);
}

function scriptPath() { return RECORDING_FOLDER + '/' + recording.name + '.txt'; }

// The run writes the recording so far between two of the PC's services
// (web_host.h), at the PC's time, and says so; an ended run wrote the whole
// of it as it ended.
function recordingWritten() {
  var chroma = Module.chroma;
  if (!recording.name) return Promise.reject(new Error('there is no session yet: start the program first'));
  if (!chroma.running) {
    return FS.analyzePath(scriptPath()).exists ? Promise.resolve()
                                               : Promise.reject(new Error('the session\'s recording was not written'));
  }
  return new Promise((resolve, reject) => {
    recording.asked.push((error) => (error ? reject(new Error(error)) : resolve()));
    chroma.recordingAsked = true;
    if (chroma.wake) chroma.wake();
  });
}

// The run's answer (web_page.h), or the end of the run, which wrote it last.
function recordingAnswered(error) {
  Module.chroma.recordingAsked = false;
  var asked = recording.asked;
  recording.asked = [];
  asked.forEach((answer) => answer(error));
}

// The script, then the files its upload lines name, in their folder beside
// it (NAME-uploads/1-PIC.BSV ...; the folder first).
function recordingFiles() {
  var script = FS.readFile(scriptPath());
  var files = [{name: recording.name + '.txt', bytes: script}];
  for (const line of new TextDecoder().decode(script).split('\n')) {
    var upload = /^upload \S+ (\S+)$/.exec(line);
    if (!upload) continue;
    var folder = upload[1].substring(0, upload[1].lastIndexOf('/') + 1);
    if (folder && !files.some((file) => file.name === folder)) files.push({name: folder, bytes: null});
    files.push({name: upload[1], bytes: FS.readFile(RECORDING_FOLDER + '/' + upload[1])});
  }
  return files;
}

async function saveRecording() {
  await recordingWritten();
  var files = recordingFiles();
  var uploads = files.filter((file) => file.bytes && file !== files[0]).length;
  if (uploads === 0) {
    offerDownload(new Blob([files[0].bytes], {type: 'text/plain'}), files[0].name);
    return say('Recording: ' + files[0].name + ', the session as a script. Replay it with chromatoscribe --headless --script ' +
               files[0].name + '.');
  }
  var archive = recording.name + '.tar';
  offerDownload(new Blob([ustarArchive(files)], {type: 'application/x-tar'}), archive);
  say('Recording: ' + archive + ', the session as a script with the ' + counted(uploads, 'file') +
      ' put on drive A. Replay it with tar xf ' + archive + ' and chromatoscribe --headless --script ' + files[0].name + '.');
}

async function saveTimelapse() {
  await recordingWritten();
  say('Making the time-lapse of the session...');
  // The message shows before the replay holds the page.
  await new Promise((shown) => requestAnimationFrame(() => setTimeout(shown, 0)));
  var name = recording.name + '-timelapse.png', made = RECORDING_FOLDER + '/' + name;
  Module.chroma.lastError = '';
  var status = makeTimelapse(scriptPath(), made);
  if (status !== 0 || !FS.analyzePath(made).exists)
    throw new Error(Module.chroma.lastError || 'the replay ended with status ' + status);
  var stored = FS.readFile(made);
  FS.unlink(made);
  var animation = await compressedAnimation(stored);
  offerDownload(new Blob([animation], {type: 'image/apng'}), name);
  say('Time-lapse: ' + name + ', ' + animation.length.toLocaleString('en') + ' bytes, the making of the picture as an animated PNG.');
}

// Called directly, as files.js calls the converter: ccall would take the
// sleeping run's wait for this call's own.
function makeTimelapse(script, animation) {
  var texts = [script, animation].map((text) => {
    var size = lengthBytesUTF8(text) + 1, at = _malloc(size);
    stringToUTF8(text, at, size);
    return at;
  });
  try {
    return _chroma_make_timelapse(texts[0], texts[1]);
  } finally {
    texts.forEach((at) => _free(at));
  }
}

// --- ustar: a header of 512 bytes before each file's bytes, each padded to
// 512, and two empty blocks at the end; a folder (a name ending in /, no
// bytes) is a header alone ---

function ustarArchive(files) {
  var padded = (file) => (file.bytes ? Math.ceil(file.bytes.length / 512) * 512 : 0);
  var size = 1024;
  for (const file of files) size += 512 + padded(file);
  var archive = new Uint8Array(size), at = 0;
  var seconds = Math.floor(Date.now() / 1000);
  for (const file of files) {
    archive.set(ustarHeader(file.name, file.bytes, seconds), at);
    if (file.bytes) archive.set(file.bytes, at + 512);
    at += 512 + padded(file);
  }
  return archive;
}

function ustarHeader(name, bytes, seconds) {
  var header = new Uint8Array(512);
  var put = (text, offset) => { for (let i = 0; i < text.length; ++i) header[offset + i] = text.charCodeAt(i); };
  var octal = (value, digits) => value.toString(8).padStart(digits, '0');
  put(name, 0);                      // names of ASCII, under 100 characters
  put(octal(bytes ? 0o644 : 0o755, 7), 100);  // mode
  put(octal(0, 7), 108);             // owner
  put(octal(0, 7), 116);             // group
  put(octal(bytes ? bytes.length : 0, 11), 124);
  put(octal(seconds, 11), 136);      // modified
  put('        ', 148);              // the checksum's room counts as blanks
  put(bytes ? '0' : '5', 156);       // a regular file, or a folder
  put('ustar\u000000', 257);          // magic and version
  var sum = header.reduce((total, byte) => total + byte, 0);
  put(octal(sum, 6) + '\u0000 ', 148);
  return header;
}

// --- the animated PNG's frames compressed ---

// Each frame's image data (IDAT for the first, fdAT after its sequence
// number for the others) inflated and deflated again into one chunk; the
// sequence numbers of the fcTL and fdAT chunks counted anew; every other
// chunk as it was.
async function compressedAnimation(png) {
  var chunks = pngChunks(png);
  var out = [png.subarray(0, 8)];
  var sequence = 0, frame = null;
  var flush = async () => {
    if (!frame) return;
    var data = await throughStream(await throughStream(joined(frame.parts), new DecompressionStream('deflate')),
                                   new CompressionStream('deflate'));
    if (frame.type === 'IDAT') out.push(pngChunk('IDAT', data));
    else out.push(pngChunk('fdAT', joined([bigEndian32(sequence++), data])));
    frame = null;
  };
  for (const chunk of chunks) {
    if (chunk.type === 'IDAT' || chunk.type === 'fdAT') {
      var part = chunk.type === 'IDAT' ? chunk.data : chunk.data.subarray(4);
      if (!frame) frame = {type: chunk.type, parts: []};
      frame.parts.push(part);
      continue;
    }
    await flush();
    if (chunk.type === 'fcTL') {
      var control = chunk.data.slice();
      control.set(bigEndian32(sequence++), 0);
      out.push(pngChunk('fcTL', control));
    } else {
      out.push(pngChunk(chunk.type, chunk.data));
    }
  }
  await flush();
  return joined(out);
}

function pngChunks(png) {
  var view = new DataView(png.buffer, png.byteOffset, png.byteLength), chunks = [];
  for (let at = 8; at + 12 <= png.length;) {
    var length = view.getUint32(at);
    chunks.push({type: String.fromCharCode(...png.subarray(at + 4, at + 8)), data: png.subarray(at + 8, at + 8 + length)});
    at += 12 + length;
  }
  return chunks;
}

function pngChunk(type, data) {
  var chunk = new Uint8Array(12 + data.length), view = new DataView(chunk.buffer);
  view.setUint32(0, data.length);
  for (let i = 0; i < 4; ++i) chunk[4 + i] = type.charCodeAt(i);
  chunk.set(data, 8);
  view.setUint32(8 + data.length, crc32(chunk.subarray(4, 8 + data.length)));
  return chunk;
}

function bigEndian32(value) {
  var bytes = new Uint8Array(4);
  new DataView(bytes.buffer).setUint32(0, value);
  return bytes;
}

function joined(parts) {
  var all = new Uint8Array(parts.reduce((total, part) => total + part.length, 0)), at = 0;
  for (const part of parts) {
    all.set(part, at);
    at += part.length;
  }
  return all;
}

async function throughStream(bytes, stream) {
  return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());
}

var CRC_TABLE = null;
function crc32(bytes) {
  if (!CRC_TABLE) {
    CRC_TABLE = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      var c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
      CRC_TABLE[n] = c >>> 0;
    }
  }
  var crc = 0xFFFFFFFF;
  for (const byte of bytes) crc = CRC_TABLE[(crc ^ byte) & 0xFF] ^ (crc >>> 8);
  return (crc ^ 0xFFFFFFFF) >>> 0;
}
