// The page's side of the run, first of the page's scripts linked in front of
// the program (--pre-js): the calls the program makes on the page (the
// methods of Module.chroma, see web_page.h), the queue of what the person
// does, which the run takes at its service points, and a run's start and end.
// The other scripts: screen.js (the picture), drive.js (drive A, shared by
// the page's tabs), files.js (files in and out), input.js (keys, mouse,
// touch), recording.js (the session's recording and time-lapse), bar.js (the
// bar, the dialogs, and the wiring of it all).

// Event kinds, in the order of web_page.h's PageEvent::Kind.
var PAGE_EVENT = {keyDown: 1, keyUp: 2, pointer: 3, pointerOff: 4, buttonDown: 5, buttonUp: 6, focusLost: 7, character: 8,
                  touchDown: 9, touchUp: 10, fileChanged: 11};

function element(id) { return document.getElementById(id); }
function say(text) { element('status').textContent = text; }

Module.chroma = {
  queue: [],
  keys: new Map(),   // KeyboardEvent.code -> the place's number in the run's table of key places
  wake: null,        // ends the run's current wait
  running: false,
  resident: false,   // the run is the virtual DOS's prompt with CHROMA resident
  audio: null,

  push(event) {
    if (!this.running) return;
    this.queue.push(event);
    if (this.wake) this.wake();
  },
  takeEvent() { return this.queue.shift(); },

  // The page put a file on drive A or deleted one while the program runs:
  // the run's recorder notes it when the run takes the event (web_host.h).
  changedFiles: [],
  fileChanged(name) {
    if (!this.running) return;
    this.changedFiles.push(name);
    this.push([PAGE_EVENT.fileChanged]);
  },

  // The page asks the run for the recording so far (recording.js); the run
  // writes it and answers, with the frame buffer as it stood then.
  recordingAsked: false,
  frameBufferAtRecording: null,
  recordingWritten(error, frameBuffer) {
    this.frameBufferAtRecording = frameBuffer;
    recordingAnswered(error);
  },
  learnKey(code, place) { this.keys.set(code, place); },

  // The run's wait: `milliseconds`, or less when `untilAnEvent` and the
  // person does something (or has done, since the run last took the queue).
  wait(milliseconds, untilAnEvent) {
    return new Promise((resolve) => {
      var timer = 0;
      var done = () => {
        clearTimeout(timer);
        this.wake = null;
        resolve();
      };
      if (untilAnEvent && this.queue.length > 0) return done();
      if (untilAnEvent) this.wake = done;
      timer = setTimeout(done, milliseconds);
    });
  },

  showFrame(rgba, x, y, width, height) { showFrameArea(rgba, x, y, width, height); },
  showNote(text) { showNote(text); },
  workAtRisk: false,  // leaving the page now may lose work (the run tells)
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
  padReadings: 0,    // the program's readings of the game port so far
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

  lastError: '',      // the run's last line on standard error
  runEnded(status, message) {
    this.running = false;
    this.queue = [];
    this.changedFiles = [];
    recordingAnswered(FS.analyzePath(scriptPath()).exists ? '' : 'the session\'s recording was not written');
    runHasEnded(status === 0 ? '' : message || this.lastError || 'exit status ' + status);
  },
};

// The WebAssembly, compiled as its bytes arrive (boot.js fetches it, counting them).
Module.instantiateWasm = function(imports, receive) {
  var response = Module.wasmResponse || fetch('chromatoscribe.wasm');
  response.then((arrived) => WebAssembly.instantiateStreaming(arrived, imports))
      .then((result) => receive(result.instance, result.module))
      .catch((error) => Module.loadFailed('chromatoscribe.wasm', error));
  return {};
};
Module.loadFailed = Module.loadFailed || function(what, error) { console.error(what, error); };

Module.print = function(text) { console.log(text); };
Module.printErr = function(text) {
  console.error(text);
  if (text.startsWith('chromatoscribe: ')) Module.chroma.lastError = text.substring('chromatoscribe: '.length);
};

Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  addRunDependency('drive-a');
  openDriveA().finally(() => removeRunDependency('drive-a'));
});
Module.onRuntimeInitialized = function() { pageIsReady(); };

// A run of the program: the command line the window's would be, drive A the
// page's, the mouse the pad's puck; `tail` is the DOS command tail ('/b' for
// resident).
function startRun(tail) {
  var chroma = Module.chroma;
  if (chroma.running) return;
  // Made at the person's click, which a browser asks for before it plays a sound; silent until a bell.
  if (!chroma.audio && window.AudioContext) {
    chroma.audio = new AudioContext();
    chroma.audio.suspend();
  }
  var args = ['--drive', 'A=' + DRIVE_A, '--device', 'pad', ...recordingArguments()];
  var clock = clockParameter();
  if (clock) {
    FS.writeFile('/start.script', 'clock ' + clock + '\n');
    args.push('--script', '/start.script');
  }
  if (tail) args.push(tail);
  chroma.queue = [];
  chroma.changedFiles = [];
  chroma.lastError = '';
  chroma.running = true;
  chroma.resident = tail !== '';
  chroma.startArguments = args;
  runHasStarted();
  Module.callMain(args);
}

// ?clock=YYYY-MM-DD HH:MM:SS starts the PC's clock there, as a script's clock
// line does: only a date and time the script's clock line takes, as that
// line alone. Anything else is left out, with a warning on the console: no
// parameter of the page can add to what the run is given.
function clockParameter() {
  var value = new URLSearchParams(location.search).get('clock');
  return value === null ? null : checkedClock(value);
}

var CLOCK_SHAPE = /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/;
function checkedClock(value) {
  if (CLOCK_SHAPE.test(value) && ccall('chroma_clock_is_valid', 'number', ['string'], [value]) === 1) return value;
  console.warn('Chromatoscribe: the page\'s clock parameter ' + JSON.stringify(value) +
               ' is not a date and time YYYY-MM-DD HH:MM:SS of the years 1980 to 2099; the PC keeps the browser\'s time.');
  return null;
}
