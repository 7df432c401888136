// The person's input for the PC: the keyboard while the picture has the
// focus, the on-screen key strip and a phone's own keyboard, the mouse over
// the picture as the pad's puck, and touch.

// --- The keyboard ---

// While the picture has the focus, the PC's keys are the PC's, and the
// browser's own use of them (shortcuts, scrolling, the menu bar on Alt, F5's
// reload) is held off; keys the PC lacks (F11, F12 among them) stay the
// browser's, and so does Tab, which the program has no use for: it takes the
// focus on to the page's controls.
// A key goes to the run by its place, with the character the browser's
// layout gives it (the run's host keyboard decides which counts) and whether
// Ctrl and Alt are held: Ctrl+Alt+= is the hot key too.
function keyForPc(event) {
  var chroma = Module.chroma;
  if (event.code === 'Tab' || !chroma.running) return;
  var place = chroma.keys.get(event.code);
  if (place === undefined) return;
  event.preventDefault();
  if (event.type === 'keydown' && event.repeat) return;  // the PC's keyboard repeats a held key itself
  var code = event.key.length === 1 ? event.key.charCodeAt(0) : 0;
  var character = code >= 0x20 && code <= 0x7e ? code : 0;
  var held = (event.ctrlKey ? 1 : 0) | (event.altKey ? 2 : 0);
  chroma.push([event.type === 'keydown' ? PAGE_EVENT.keyDown : PAGE_EVENT.keyUp, place, character, held]);
}

// A key of the strip, by its place, down while the finger (or the button) is on it.
function stripKey(code, down) {
  var place = Module.chroma.keys.get(code);
  if (place !== undefined) Module.chroma.push([down ? PAGE_EVENT.keyDown : PAGE_EVENT.keyUp, place, 0, 0]);
}

// A character typed on the page (the strip's +, a phone's keyboard): the PC
// gets the US key and Shift that type it.
function typeCharacter(character) {
  var code = character.charCodeAt(0);
  if (character.length === 1 && code >= 0x20 && code <= 0x7e) Module.chroma.push([PAGE_EVENT.character, code]);
}

function wireKeyboard() {
  var screen = element('screen');
  screen.addEventListener('keydown', keyForPc);
  screen.addEventListener('keyup', keyForPc);
  // The PC's keys held down are let go when the picture loses the keyboard.
  screen.addEventListener('blur', () => Module.chroma.push([PAGE_EVENT.focusLost]));
}

// The key strip: where there is no keyboard (a touch screen), and on request
// (the bar's Keys). A strip key goes down while it is pressed, so that a held
// arrow moves the cursor on; Enter and Space on a focused strip key press it
// once. The strip's abc opens the system's own keyboard for names and letters.
function wireKeyStrip() {
  var strip = element('key-strip');
  var keysButton = element('keys-button');
  var show = (shown) => {
    strip.hidden = !shown;
    keysButton.setAttribute('aria-pressed', String(shown));
  };
  show(window.matchMedia('(pointer: coarse)').matches);
  keysButton.addEventListener('click', () => show(strip.hidden));

  for (const button of strip.querySelectorAll('button[data-code]')) {
    const code = button.dataset.code, key = button.dataset.key;
    const press = (down) => (key === '+' ? down && typeCharacter('+') : stripKey(code, down));
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();  // the focus stays where it was: on the picture
      button.setPointerCapture(event.pointerId);
      press(true);
    });
    button.addEventListener('pointerup', () => press(false));
    button.addEventListener('pointercancel', () => press(false));
    button.addEventListener('click', (event) => {
      if (event.detail !== 0) return;  // a pointer's click, pressed above already
      press(true);
      press(false);
    });
  }

  var typing = element('typing');
  element('typing-button').addEventListener('click', () => typing.focus());
  typing.addEventListener('keydown', (event) => {
    if (Module.chroma.keys.has(event.code)) keyForPc(event);
  });
  typing.addEventListener('keyup', keyForPc);
  typing.addEventListener('beforeinput', (event) => {
    event.preventDefault();
    if (event.inputType === 'deleteContentBackward') {
      stripKey('Backspace', true);
      stripKey('Backspace', false);
    } else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
      stripKey('Enter', true);
      stripKey('Enter', false);
    } else if (event.data) {
      for (const character of event.data) typeCharacter(character);
    }
  });
}

// --- The mouse and touch ---

// The point of the canvas's pixels under the pointer, for the run.
function pointerAt(event, kind) {
  var screen = element('screen');
  var x = Math.floor(event.offsetX * screen.width / screen.clientWidth);
  var y = Math.floor(event.offsetY * screen.height / screen.clientHeight);
  return [kind, x, y, screen.width, screen.height];
}

// A touch is a tap when the finger comes up within 250 ms of coming down,
// having moved 8 pixels at most.
var TAP_MILLISECONDS = 250, TAP_PIXELS = 8;

function wirePointer() {
  var chroma = Module.chroma;
  var screen = element('screen');
  var touch = null;  // the finger on the picture: where and when it came down
  screen.addEventListener('pointermove', (event) => {
    if (touch && event.pointerId === touch.id) touch.moved = Math.max(touch.moved, Math.hypot(event.clientX - touch.x, event.clientY - touch.y));
    chroma.push(pointerAt(event, PAGE_EVENT.pointer));
  });
  screen.addEventListener('pointerleave', (event) => {
    if (event.pointerType !== 'touch') chroma.push([PAGE_EVENT.pointerOff]);
  });
  screen.addEventListener('pointerdown', (event) => {
    screen.focus();
    if (event.button !== 0) return;
    // The puck stays the page's until the button (or the finger) comes up, on the picture or off it.
    screen.setPointerCapture(event.pointerId);
    if (event.pointerType === 'touch') {
      touch = {id: event.pointerId, x: event.clientX, y: event.clientY, at: event.timeStamp, moved: 0};
      chroma.push(pointerAt(event, PAGE_EVENT.touchDown));
    } else {
      chroma.push(pointerAt(event, PAGE_EVENT.buttonDown));
    }
  });
  var up = (event) => {
    if (touch && event.pointerId === touch.id) {
      var tap = event.type === 'pointerup' && event.timeStamp - touch.at <= TAP_MILLISECONDS && touch.moved <= TAP_PIXELS;
      touch = null;
      chroma.push([PAGE_EVENT.touchUp, tap ? 1 : 0]);
    } else if (event.button === 0) {
      chroma.push(pointerAt(event, PAGE_EVENT.buttonUp));
    }
  };
  screen.addEventListener('pointerup', up);
  screen.addEventListener('pointercancel', up);
  screen.addEventListener('contextmenu', (event) => event.preventDefault());
}
