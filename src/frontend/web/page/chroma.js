// The page's side of the run (linked in front of the program as its --pre-js):
// drive A in the browser's storage, the picture on the canvas, the keys, the
// mouse as the pad, the bell, and the bar. The program's calls to the page
// are the methods of Module.chroma (see web_page.h); what the person does is
// queued there for the run to take.

var DRIVE_A = '/drive-a';

// Event kinds, in the order of web_page.h's PageEvent::Kind.
var PAGE_EVENT = {keyDown: 1, keyUp: 2, pointer: 3, pointerOff: 4, buttonDown: 5, buttonUp: 6, screenshot: 7,
                  focusLost: 8};

Module.chroma = {
  queue: [],
  keys: new Map(),   // KeyboardEvent.code -> the PC's make code
  wake: null,        // ends the run's current wait
  running: false,
  audio: null,
  frame: null,       // the canvas of the adapter's own 640 x 200 pixels

  push(event) {
    if (!this.running) return;
    this.queue.push(event);
    if (this.wake) this.wake();
  },
  takeEvent() { return this.queue.shift(); },
  learnKey(code, makeCode) { this.keys.set(code, makeCode); },

  wait(milliseconds) {
    return new Promise((resolve) => {
      var timer = 0;
      var done = () => {
        clearTimeout(timer);
        this.wake = null;
        resolve();
      };
      if (this.queue.length > 0) return done();
      this.wake = done;
      timer = setTimeout(done, milliseconds);
    });
  },

  showFrame(rgba, width, height) {
    var context = this.frame.getContext('2d');
    context.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
    paintScreen();
  },
  // The title is told only when it changes: the run names its place at every wait.
  showPlace(place) {
    var title = place ? 'Chromatoscribe - ' + place : 'Chromatoscribe';
    if (document.title !== title) document.title = title;
  },

  // When the program began to wait for a key, and the keys sent that it has
  // not taken yet: whoever types on the page's behalf (its test) types when
  // the program listens.
  readyCount: 0,
  readyPlace: '',
  keysInFlight: 0,
  keyWaitBegan(place) {
    ++this.readyCount;
    this.readyPlace = place;
  },

  // The PC speaker's bell: a square wave of 900 Hz for a quarter of a second.
  // The browser's audio runs only while a bell sounds, so that a silent page
  // costs nothing.
  ringBell() {
    var audio = this.audio;
    if (!audio) return;
    if (audio.state === 'suspended') audio.resume();
    var oscillator = audio.createOscillator();
    var gain = audio.createGain();
    oscillator.type = 'square';
    oscillator.frequency.value = 900;
    gain.gain.value = 0.1;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start();
    oscillator.stop(audio.currentTime + 0.25);
    clearTimeout(this.quiet);
    this.quiet = setTimeout(() => audio.suspend(), 2000);
  },
  quiet: 0,

  offerDownload(path, name) {
    var bytes = FS.readFile(path);
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: name.endsWith('.PNG') ? 'image/png' : 'application/octet-stream'}));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  },

  lastError: '',      // the run's last line on standard error
  runEnded(status, message) {
    this.running = false;
    this.queue = [];
    say(status === 0 ? 'The program has ended.'
                     : 'The program stopped: ' + (message || this.lastError || 'exit status ' + status));
    setStartButtons(true);
  },
};

// Drive A: a folder of IDBFS, read from IndexedDB before the program starts and
// written back after each change (a file written and closed, deleted or
// renamed), so that a reload loses nothing.
var driveSync = {busy: false, again: false};

function syncDrive() {
  if (driveSync.busy) {
    driveSync.again = true;
    return;
  }
  driveSync.busy = true;
  FS.syncfs(false, (error) => {
    driveSync.busy = false;
    if (error) say('Drive A could not be kept in the browser: ' + error);
    if (driveSync.again) {
      driveSync.again = false;
      syncDrive();
    }
    listDriveFiles();
  });
}

function onDriveA(path) { return typeof path === 'string' && path.startsWith(DRIVE_A + '/'); }

function watchDriveA() {
  var close = FS.close, unlink = FS.unlink, rename = FS.rename;
  FS.close = function(stream) {
    var written = onDriveA(stream.path) && (stream.flags & 3) !== 0;  // opened for writing
    var result = close.apply(this, arguments);
    if (written) syncDrive();
    return result;
  };
  FS.unlink = function() {
    var result = unlink.apply(this, arguments);
    syncDrive();
    return result;
  };
  FS.rename = function(from, to) {
    var result = rename.apply(this, arguments);
    syncDrive();
    return result;
  };
}

Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  FS.mkdir(DRIVE_A);
  FS.mount(IDBFS, {}, DRIVE_A);
  addRunDependency('drive-a');
  FS.syncfs(true, function(error) {
    if (error) say('Drive A could not be read from the browser: ' + error);
    watchDriveA();
    removeRunDependency('drive-a');
  });
});

Module.onRuntimeInitialized = function() {
  listDriveFiles();
  setStartButtons(true);
  say('Choose Stand Alone or Resident to start.');
};

Module.print = function(text) { console.log(text); };
Module.printErr = function(text) {
  console.error(text);
  if (text.startsWith('chromatoscribe: ')) Module.chroma.lastError = text.substring('chromatoscribe: '.length);
};

// The page.

function element(id) { return document.getElementById(id); }
function say(text) { element('status').textContent = text; }

function setStartButtons(enabled) {
  element('stand-alone').disabled = !enabled;
  element('resident').disabled = !enabled;
  element('screenshot').disabled = enabled;
}

// The picture at 4:3, as large as the window allows, sharp: the frame is
// first enlarged to whole pixels (the smallest multiple of 640 x 200 that
// covers the picture), then smoothed down to the picture's size, so that
// every row is equally high and an edge is soft by a pixel at most.
var enlarged = document.createElement('canvas');

function paintScreen() {
  var screen = element('screen');
  var area = element('screen-area');
  var ratio = window.devicePixelRatio || 1;
  var roomWidth = area.clientWidth, roomHeight = area.clientHeight;
  var width = Math.min(roomWidth, Math.floor(roomHeight * 4 / 3));
  var height = Math.floor(width * 3 / 4);
  screen.style.width = width + 'px';
  screen.style.height = height + 'px';
  var pixelsWide = Math.max(1, Math.round(width * ratio)), pixelsHigh = Math.max(1, Math.round(height * ratio));
  if (screen.width !== pixelsWide || screen.height !== pixelsHigh) {
    screen.width = pixelsWide;
    screen.height = pixelsHigh;
  }
  var frame = Module.chroma.frame;
  var times = Math.max(1, Math.ceil(pixelsWide / frame.width), Math.ceil(pixelsHigh / frame.height));
  if (enlarged.width !== frame.width * times) {
    enlarged.width = frame.width * times;
    enlarged.height = frame.height * times;
  }
  var big = enlarged.getContext('2d');
  big.imageSmoothingEnabled = false;
  big.drawImage(frame, 0, 0, enlarged.width, enlarged.height);
  var context = screen.getContext('2d');
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = 'low';
  context.drawImage(enlarged, 0, 0, pixelsWide, pixelsHigh);
}

function start(tail) {
  var chroma = Module.chroma;
  if (chroma.running) return;
  // Made at the person's click, which a browser asks for before it plays a sound; silent until a bell.
  if (!chroma.audio && window.AudioContext) {
    chroma.audio = new AudioContext();
    chroma.audio.suspend();
  }
  var args = ['--drive', 'A=' + DRIVE_A, '--device', 'pad'];
  // ?clock=YYYY-MM-DD HH:MM:SS starts the PC's clock there, as a script's clock line does.
  var clock = new URLSearchParams(location.search).get('clock');
  if (clock) {
    FS.writeFile('/start.script', 'clock ' + clock + '\n');
    args.push('--script', '/start.script');
  }
  if (tail) args.push(tail);
  chroma.queue = [];
  chroma.lastError = '';
  chroma.running = true;
  setStartButtons(false);
  say(tail ? 'Resident: the virtual DOS prompt runs CHROMA ' + tail + '.' : 'Stand Alone.');
  element('screen').focus();
  Module.callMain(args);
}

// DOS names: up to eight characters, a dot and up to three more.
var DOS_NAME = /^[A-Z0-9!#$%&'()@^_`{}~-]{1,8}(\.[A-Z0-9!#$%&'()@^_`{}~-]{0,3})?$/;

async function upload(files) {
  var kept = [];
  for (var file of files) {
    var name = file.name.toUpperCase();
    if (!DOS_NAME.test(name)) {
      say('"' + file.name + '" is not a DOS file name (eight characters, a dot and three at most); nothing was put on drive A.');
      return;
    }
    FS.writeFile(DRIVE_A + '/' + name, new Uint8Array(await file.arrayBuffer()));
    kept.push(name);
  }
  syncDrive();
  if (kept.length) say('On drive A: ' + kept.join(', ') + '.');
}

function listDriveFiles() {
  var select = element('files');
  var chosen = select.value;
  select.textContent = '';
  var names = FS.readdir(DRIVE_A).filter((name) => FS.isFile(FS.stat(DRIVE_A + '/' + name).mode)).sort();
  for (var name of names) {
    var option = document.createElement('option');
    option.value = option.textContent = name;
    select.appendChild(option);
  }
  if (names.includes(chosen)) select.value = chosen;
  element('download').disabled = names.length === 0;
}

function pointerAt(event) {
  var screen = element('screen');
  var x = Math.floor(event.offsetX * screen.width / screen.clientWidth);
  var y = Math.floor(event.offsetY * screen.height / screen.clientHeight);
  return [PAGE_EVENT.pointer, x, y, screen.width, screen.height];
}

function wirePage() {
  var chroma = Module.chroma;
  chroma.frame = element('frame');
  var screen = element('screen');
  element('stand-alone').onclick = () => start('');
  element('resident').onclick = () => start('/b');
  element('upload').onchange = (event) => {
    upload(Array.from(event.target.files)).catch((error) => say('Upload failed: ' + error));
    event.target.value = '';
  };
  element('download').onclick = () => {
    var name = element('files').value;
    if (name) chroma.offerDownload(DRIVE_A + '/' + name, name);
  };
  element('files').onfocus = listDriveFiles;
  element('screenshot').onclick = () => chroma.push([PAGE_EVENT.screenshot]);
  // The bar's buttons give the keyboard back to the picture.
  for (var button of document.querySelectorAll('#bar button, #bar input')) button.addEventListener('click', () => screen.focus());

  // The PC's keys: the browser's own use of them (shortcuts, scrolling, the
  // menu bar on Alt, F5's reload) is held off while the page has the keyboard.
  // Keys the PC lacks (F11, F12 among them) stay the browser's.
  var onKey = (down) => (event) => {
    if (event.target instanceof HTMLSelectElement) return;
    var make = chroma.keys.get(event.code);
    if (make === undefined || !chroma.running) return;
    event.preventDefault();
    if (down && event.repeat) return;  // the PC's keyboard repeats a held key itself
    chroma.push([down ? PAGE_EVENT.keyDown : PAGE_EVENT.keyUp, make]);
  };
  document.addEventListener('keydown', onKey(true));
  document.addEventListener('keyup', onKey(false));
  window.addEventListener('blur', () => chroma.push([PAGE_EVENT.focusLost]));

  // The mouse over the picture is the pad's pen, its left button the pad's button.
  screen.addEventListener('pointermove', (event) => chroma.push(pointerAt(event)));
  screen.addEventListener('pointerleave', () => chroma.push([PAGE_EVENT.pointerOff]));
  screen.addEventListener('pointerdown', (event) => {
    screen.focus();
    if (event.button !== 0) return;
    // The pen stays the page's until the button comes up, on the picture or off it.
    screen.setPointerCapture(event.pointerId);
    chroma.push(pointerAt(event));
    chroma.push([PAGE_EVENT.buttonDown]);
  });
  screen.addEventListener('pointerup', (event) => {
    if (event.button === 0) chroma.push([PAGE_EVENT.buttonUp]);
  });
  screen.addEventListener('contextmenu', (event) => event.preventDefault());
  window.addEventListener('resize', paintScreen);
  setStartButtons(false);
  element('stand-alone').disabled = element('resident').disabled = true;
  say('Loading...');
  paintScreen();
}

wirePage();
