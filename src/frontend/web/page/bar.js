// The page around the picture: the bar's controls, the start panel over the
// picture (before the program starts and after it ends), the dialogs (Help,
// the page's questions, Screenshot), files dropped on the page, the question
// before leaving while work may be lost, and the wiring of it all. Every
// control is a button or a list: Tab reaches it, Enter and Space work it,
// and none of its keys reach the PC, which has the keyboard only while the
// picture has the focus.

function pageIsReady() {
  showDriveFiles();
  element('loading').hidden = true;
  element('stand-alone').disabled = element('resident').disabled = false;
  element('start-message').textContent = 'Paint a picture, or start the virtual DOS and paint over its programs.';
}

function runHasStarted() {
  element('start-panel').hidden = true;
  element('screen-area').classList.remove('ended');
  element('screenshot').disabled = false;
  element('record').disabled = element('timelapse').disabled = false;
  element('record-state').textContent = 'recording';
  element('record-state').classList.remove('done');
  element('record-state').hidden = false;
  element('hot-key').disabled = !Module.chroma.resident;
  say(Module.chroma.resident ? 'The virtual DOS\'s prompt: type DEMO and Enter, then press the hot key (HELP lists the commands).'
                             : '');
  element('screen').focus();
}

// The picture stays as the program left it, dimmed, with the start buttons over it.
function runHasEnded(problem) {
  Module.chroma.workAtRisk = false;
  element('hot-key').disabled = true;
  element('record-state').textContent = 'recorded';
  element('record-state').classList.add('done');
  element('start-message').textContent = problem ? 'The program stopped: ' + problem : 'The program has ended.';
  element('screen-area').classList.add('ended');
  element('start-panel').hidden = false;
  say(element('start-message').textContent);
  element('stand-alone').focus();
}

// The dialogs give the focus back to where it was.
function openDialog(id) {
  var before = document.activeElement;
  var dialog = element(id);
  dialog.returnValue = '';
  dialog.showModal();
  dialog.addEventListener('close', () => before && before.focus && before.focus(), {once: true});
  return dialog;
}

// A question of the page's own, answered with one of two buttons (Esc: the second).
function ask(question, yes, no) {
  element('ask-question').textContent = question;
  element('ask-yes').textContent = yes;
  element('ask-no').textContent = no;
  var dialog = openDialog('ask');
  return new Promise((resolve) => dialog.addEventListener('close', () => resolve(dialog.returnValue === 'yes'), {once: true}));
}

// The hot key: Ctrl, Alt and the keypad's Plus pressed, then let go, in
// that order; the resident copy's keyboard interrupt sees them one by one.
var HOT_KEY = ['ControlLeft', 'AltLeft', 'NumpadAdd'];
function pressHotKey() {
  HOT_KEY.forEach((code) => stripKey(code, true));
  HOT_KEY.slice().reverse().forEach((code) => stripKey(code, false));
  element('screen').focus();
}

function wireBar() {
  element('stand-alone').addEventListener('click', () => startRun(''));
  element('resident').addEventListener('click', () => startRun('/b'));
  element('help-button').addEventListener('click', () => openDialog('help'));
  element('hot-key').addEventListener('click', pressHotKey);
  element('upload-button').addEventListener('click', () => element('upload').click());
  element('upload').addEventListener('change', (event) => {
    var files = Array.from(event.target.files);
    event.target.value = '';
    putOnDriveA(files).catch((error) => say('Upload failed: ' + error.message));
  });
  element('dither').addEventListener('click', (event) => {
    var button = event.currentTarget;
    button.setAttribute('aria-pressed', String(button.getAttribute('aria-pressed') !== 'true'));
  });
  element('download').addEventListener('click', downloadChosenFile);
  element('delete').addEventListener('click', () => deleteChosenFile().catch((error) => say('Delete failed: ' + error.message)));
  element('files').addEventListener('focus', showDriveFiles);
  element('record').addEventListener('click', () => saveRecording().catch((error) => say('No recording: ' + error.message)));
  element('timelapse').addEventListener('click', () => saveTimelapse().catch((error) => say('No time-lapse: ' + error.message)));
  element('screenshot').addEventListener('click', () => {
    var dialog = openDialog('screenshot-choice');
    dialog.addEventListener('close', () => dialog.returnValue && dialog.returnValue !== 'cancel' && takeScreenshot(dialog.returnValue),
                            {once: true});
  });
}

// Files dropped anywhere on the page go on drive A, as Upload puts them.
function wireDropping() {
  var dragging = (on) => document.body.classList.toggle('dragging', on);
  var carriesFiles = (event) => event.dataTransfer && Array.from(event.dataTransfer.types).includes('Files');
  document.addEventListener('dragover', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
    dragging(true);
  });
  document.addEventListener('dragleave', (event) => event.relatedTarget === null && dragging(false));
  document.addEventListener('drop', (event) => {
    dragging(false);
    if (!carriesFiles(event)) return;
    event.preventDefault();
    if (!drive.loaded) return say('Drive A is not ready yet.');
    putOnDriveA(Array.from(event.dataTransfer.files)).catch((error) => say('Upload failed: ' + error.message));
  });
}

// Before a reload or a closed tab, while work may be lost: anything the
// person did since the program last wrote a picture file whole or read one.
function wireLeaving() {
  window.addEventListener('beforeunload', (event) => {
    if (!Module.chroma.running || !Module.chroma.workAtRisk) return;
    event.preventDefault();
    event.returnValue = '';
  });
}

function wirePage() {
  Module.chroma.workAtRisk = false;
  wireBar();
  wireKeyboard();
  wireKeyStrip();
  wirePointer();
  wireDropping();
  wireLeaving();
  // The picture's room changes with the window and with the bar (a message, the key strip).
  new ResizeObserver(layOutScreen).observe(element('screen-area'));
  layOutScreen();
}

wirePage();
