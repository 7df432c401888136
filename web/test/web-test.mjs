// The web page in the system's headless Chromium, against the headless runner:
// one list of steps is played into both (the runner as a script, the page as
// the browser's key and mouse events), and at each snapshot the page's canvas
// must come to hold exactly the runner's screenshot. Also: the bar's
// Screenshot gives that PNG, Upload puts a picture on drive A for Load
// Picture, Download gives a file back, drive A survives a reload, and (with
// --measure-cpu) the CPU the processes use at the idle menu.
//
//   node web-test.mjs WEB_BUILD_DIR NATIVE_BUILD_DIR [--measure-cpu]

import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {chromium} from 'playwright-core';
import {differences, readPng, writePng} from './png.mjs';

const [webDir, nativeDir] = process.argv.slice(2, 4).map((dir) => path.resolve(dir));
const measuringCpu = process.argv[4] === '--measure-cpu';
const runner = path.join(nativeDir, 'chromatoscribe');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'chroma-web-test-'));
const CLOCK = '2026-01-01 12:00:00';
const SHOWS_WITHIN_MS = 15000;
let failures = 0;

function fail(what) {
  console.log(`FAIL: ${what}`);
  ++failures;
}
function pass(what) { console.log(`ok: ${what}`); }

// The steps, as script lines. The runner plays them on its virtual clock;
// the page, on real time, types a key only once the program waits for one
// (the page tells), lets a key go only once the program has taken it, and
// waits for each snapshot to show, so that its run reaches the same screens
// however fast the machine is. `wait` is the runner's alone; `hold` is a
// wait on both (the pad's pen resting in a place). `confirm` is the Space
// bar held until the program has taken it.
const confirm = ['down Space', 'wait 100ms', 'up Space', 'wait 100ms'];
const tap = (key) => [`key ${key}`, 'wait 60ms'];
const typed = (text) => [`type ${text}`, 'wait 60ms'];
// From the menu: I, the option's key, N for a new name, the name and Enter.
const ioWithName = (option, name) => [...typed('i'), ...typed(option), ...typed('n'), ...typed(name), 'key Enter', 'wait 300ms'];

const SESSION = [
  'wait 1s', 'screenshot banner.png',
  // Half way through a second of the menu's clock, which the page's runs in real time.
  'wait 3500ms', 'screenshot menu.png',
  // A box on the edit screen, drawn with the keyboard.
  ...typed('+'), 'wait 100ms', ...typed('b'), ...confirm,
  ...tap('Right'), ...tap('Right'), ...tap('Right'), ...tap('Right'), ...tap('Down'), ...tap('Down'), ...tap('Down'),
  ...confirm, 'wait 200ms', 'screenshot figure.png',
  // A second box, its corners put with the mouse as the pad's pen: picture
  // points (40, 30) and (80, 60) are the counts 33 + 2 x and 33 + 2 y.
  'pad 113 93', 'hold 100ms', 'button down', 'hold 100ms', 'button up', 'hold 100ms',
  'pad 193 153', 'hold 100ms', 'button down', 'hold 100ms', 'button up', 'hold 100ms',
  'pad off', 'hold 200ms', 'screenshot pad.png',
  // A circle of no size rings the bell.
  ...typed('c'), ...confirm, ...confirm, 'wait 100ms', 'bell',
  // Back to the menu, then the uploaded picture loaded and shown.
  ...typed('+'), 'wait 200ms', 'upload PIC.BSV', ...ioWithName('l', 'pic'), ...typed('+'), 'wait 300ms',
  'screenshot loaded.png',
];

// Resident: the virtual DOS's prompt, then the hot key (Ctrl, Alt and the keypad's Plus).
const RESIDENT = [
  'wait 500ms', 'screenshot prompt.png',
  'down Ctrl', 'down Alt', 'down KpPlus', 'wait 100ms', 'up KpPlus', 'up Alt', 'up Ctrl', 'wait 500ms',
  'screenshot hot-key.png',
];

// The menu's clock runs on the page's real time: the page's menu is held
// against the menu as the runner shows it at each second of the clock from
// the first the page can show to well beyond.
const MENU_SECONDS = 40;
const MENU_CLOCK = ['wait 3500ms', ...Array.from({length: MENU_SECONDS}, (_, i) => [`screenshot menu-${i}.png`, 'wait 1s']).flat()];

// The picture to upload: a circle, saved by a headless run.
const MAKE_PICTURE = [
  'wait 4s', ...typed('+'), 'wait 100ms', ...typed('c'), ...confirm, ...tap('Down'), ...tap('Down'), ...confirm,
  ...typed('+'), 'wait 200ms', ...ioWithName('s', 'pic'),
];

// Steps the headless runner has no line for: the page's bar, and its bell.
const PAGE_ONLY = ['upload', 'bell'];

function runHeadless(folder, lines, tail = []) {
  fs.mkdirSync(folder, {recursive: true});
  // The page starts with the pad off and its clock where the script's line puts it.
  const script = [`clock ${CLOCK}`, 'pad off', ...lines.filter((line) => !PAGE_ONLY.some((command) => line.split(' ')[0] === command))
                                                      .map((line) => line.replace(/^hold /, 'wait '))];
  fs.writeFileSync(path.join(folder, 'script.txt'), script.join('\n') + '\n');
  execFileSync(runner, ['--headless', '--device', 'pad', '--script', 'script.txt', ...tail], {cwd: folder, stdio: 'inherit'});
}

// The page's keys for the script's key names and typed characters (a US keyboard).
const KEY_CODES = {Space: 'Space', Enter: 'Enter', Right: 'ArrowRight', Left: 'ArrowLeft', Up: 'ArrowUp', Down: 'ArrowDown',
                   Esc: 'Escape', Ctrl: 'ControlLeft', Alt: 'AltLeft', KpPlus: 'NumpadAdd'};
function keysFor(character) {
  if (/[a-z]/.test(character)) return {code: 'Key' + character.toUpperCase(), shift: false};
  if (/[A-Z]/.test(character)) return {code: 'Key' + character, shift: true};
  if (/[0-9]/.test(character)) return {code: 'Digit' + character, shift: false};
  if (character === '+') return {code: 'Equal', shift: true};
  throw new Error(`no key for '${character}' in this test`);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function canvasPixels(page) {
  const base64 = await page.evaluate(() => {
    const frame = document.getElementById('frame');
    const data = frame.getContext('2d', {willReadFrequently: true}).getImageData(0, 0, frame.width, frame.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 4) text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
    return btoa(text);
  });
  return {width: 640, height: 200, rgb: Buffer.from(base64, 'base64')};
}

// Waits until the canvas shows the runner's screenshot (the cursor blinks on
// the page; the runner's screenshot has it on), or, for the menu, one of the
// runner's menus of each second of the clock.
let reference = 'headless';  // the folder of the headless run the page is held against
async function expectCanvasShows(page, name) {
  const names = name === 'menu.png' ? Array.from({length: MENU_SECONDS}, (_, i) => path.join('..', 'menu-clock', `menu-${i}.png`)) : [name];
  const expected = names.map((file) => readPng(fs.readFileSync(path.join(work, reference, file))));
  const until = Date.now() + SHOWS_WITHIN_MS;
  let last;
  do {
    last = await canvasPixels(page);
    if (expected.some((picture) => differences(picture, last).count === 0)) return pass(`the canvas shows the headless ${name}`);
    await sleep(20);
  } while (Date.now() < until);
  const {count, first} = differences(expected[0], last);
  fs.writeFileSync(path.join(work, 'page-' + name), writePng(last));
  fail(`the canvas never showed the headless ${name}: ${count} pixels differ, the first at ${first} (see ${work})`);
}

// The page's title names the place, as the window's does; the banner names none.
const PLACES = {'banner.png': '', 'menu.png': 'menu', 'figure.png': 'edit screen', 'prompt.png': 'prompt'};
async function expectTitleNames(page, place) {
  const title = await page.title();
  const expected = place ? `Chromatoscribe - ${place}` : 'Chromatoscribe';
  if (title === expected) pass(`the title is '${expected}'`);
  else fail(`at the ${place || 'banner'} the title is '${title}'`);
}

// What the page has told of the program's key waits and of the keys in flight.
const keyState = (page) => page.evaluate(() => ({ready: Module.chroma.readyCount, inFlight: Module.chroma.keysInFlight}));
const MODIFIERS = ['Ctrl', 'Alt', 'Shift'];
const LISTENS_WITHIN_MS = 60000;

// Each run of the program on the page counts its key waits from the page's last count.
let readySeen = 0;
async function startCounting(page) { readySeen = (await keyState(page)).ready; }

// Before a key goes down: the program waits for a key since the last key sent.
async function untilListening(page) {
  await page.waitForFunction((seen) => Module.chroma.readyCount > seen, readySeen, {timeout: LISTENS_WITHIN_MS});
  readySeen = (await keyState(page)).ready;
}
// Before a key comes up: the program has taken every key sent.
async function untilTaken(page) {
  await page.waitForFunction(() => Module.chroma.keysInFlight === 0, null, {timeout: LISTENS_WITHIN_MS});
}

async function play(page, lines) {
  for (const line of lines) {
    const [command, ...rest] = line.split(' ');
    const argument = rest.join(' ');
    if (command === 'wait') continue;
    if ((command === 'key' || command === 'down') && !MODIFIERS.includes(argument)) await untilListening(page);
    if (command === 'up' && !MODIFIERS.includes(argument)) await untilTaken(page);
    if (command === 'hold') await sleep(parseFloat(argument) * (argument.endsWith('ms') ? 1 : 1000));
    else if (command === 'key') await page.keyboard.press(KEY_CODES[argument]);
    else if (command === 'down') await page.keyboard.down(KEY_CODES[argument]);
    else if (command === 'up') await page.keyboard.up(KEY_CODES[argument]);
    else if (command === 'type') {
      for (const character of argument) {
        await untilListening(page);
        const {code, shift} = keysFor(character);
        if (shift) await page.keyboard.down('Shift');
        await page.keyboard.press(code);
        if (shift) await page.keyboard.up('Shift');
      }
    } else if (command === 'pad') await movePen(page, argument);
    else if (command === 'button') await (argument === 'down' ? page.mouse.down() : page.mouse.up());
    else if (command === 'screenshot') await expectCanvasShows(page, argument);
    else if (command === 'upload') await upload(page, argument);
    else if (command === 'bell') await expectBell(page);
    else throw new Error(`the test cannot play '${line}'`);
    if (command === 'screenshot' && argument in PLACES) await expectTitleNames(page, PLACES[argument]);
    if (command === 'screenshot' && argument === 'menu.png' && measuringCpu) await measureCpuAtTheMenu(page);
    if (command === 'screenshot' && argument === 'figure.png') await checkScreenshotButton(page, argument);
  }
}

// The mouse where the pad's counts put the pen: the middle of the frame's
// two pixels of that picture point; off the picture for `pad off`.
async function movePen(page, argument) {
  if (argument === 'off') return page.mouse.move(2, 2);
  const [xCount, yCount] = argument.split(' ').map(Number);
  const frameX = (xCount - 33) + 1, frameY = (yCount - 33) / 2;
  const box = await page.locator('#screen').boundingBox();
  await page.mouse.move(box.x + frameX * box.width / 640, box.y + (frameY + 0.5) * box.height / 200);
}

// The bell goes to the page's Web Audio; the test counts the rings.
async function countBells(page) {
  await page.evaluate(() => {
    const chroma = Module.chroma, ring = chroma.ringBell.bind(chroma);
    chroma.bells = 0;
    chroma.ringBell = () => {
      ++chroma.bells;
      ring();
    };
  });
}
async function expectBell(page) {
  await page.waitForFunction(() => Module.chroma.bells > 0, null, {timeout: LISTENS_WITHIN_MS})
      .then(() => pass('the bell rings through the page'), () => fail('the bell never rang on the page'));
}

// While the program runs, the PC's keys are the page's alone: the browser's
// own use of them (reload, focus moves, back, the menu bar, shortcuts) is held
// off; F11 and F12, which the PC lacks, stay the browser's.
async function expectBrowserKeysHeldOff(page) {
  await page.evaluate(() => {
    window.heldOff = {};
    window.addEventListener('keydown', (event) => { window.heldOff[event.code] = event.defaultPrevented; });
  });
  for (const key of ['F5', 'Tab', 'Backspace', 'Alt', 'Control+KeyS', 'F1', 'F12']) await page.keyboard.press(key);
  const heldOff = await page.evaluate(() => window.heldOff);
  for (const code of ['F5', 'Tab', 'Backspace', 'AltLeft', 'KeyS', 'F1']) {
    if (heldOff[code] === true) pass(`the browser does not get ${code}`);
    else fail(`the browser gets ${code} (${heldOff[code]})`);
  }
  if (heldOff.F12 === false) pass('F12 stays the browser\'s');
  else fail(`F12 is held off from the browser (${heldOff.F12})`);
}

// The picture at 4:3, as large as the page's room below the bar allows,
// once the page has laid itself out again for the window's new size.
async function expectPictureAtFourThree(page, viewport) {
  await page.setViewportSize(viewport);
  const measure = ({width, height}) => {
    const screen = document.getElementById('screen'), area = document.getElementById('screen-area');
    const shown = {width: screen.clientWidth, height: screen.clientHeight, roomWidth: area.clientWidth, roomHeight: area.clientHeight,
                   pixelsWide: screen.width, pixelsHigh: screen.height};
    const fourThree = Math.abs(shown.width * 3 - shown.height * 4) <= 4;
    const fills = shown.width === shown.roomWidth || Math.abs(shown.height - shown.roomHeight) <= 1;
    const sized = shown.pixelsWide === shown.width && shown.pixelsHigh === shown.height;
    const resized = window.innerWidth === width && window.innerHeight === height && shown.roomWidth <= width &&
                    shown.roomHeight <= height;
    return {...shown, right: resized && fourThree && fills && sized};
  };
  const laidOut = await page.waitForFunction(`(${measure})(${JSON.stringify(viewport)}).right`, null, {timeout: SHOWS_WITHIN_MS})
      .then(() => true, () => false);
  const shown = await page.evaluate(measure, viewport);
  const where = `${viewport.width} x ${viewport.height}: ${shown.width} x ${shown.height} in ${shown.roomWidth} x ${shown.roomHeight}`;
  if (laidOut) pass(`the picture is 4:3 and fills its room at ${where}`);
  else fail(`the picture at ${where} (canvas ${shown.pixelsWide} x ${shown.pixelsHigh})`);
}

async function upload(page, name) {
  await page.setInputFiles('#upload', path.join(work, 'picture', name));
  await page.waitForFunction((file) => Array.from(document.querySelectorAll('#files option')).some((o) => o.value === file),
                             name, {timeout: LISTENS_WITHIN_MS})
      .then(() => pass(`Upload put ${name} on drive A`), () => fail(`Upload did not put ${name} on drive A`));
  await page.focus('#screen');
}

async function checkScreenshotButton(page, name) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#screenshot')]);
  const shot = readPng(fs.readFileSync(await download.path()));
  const expected = readPng(fs.readFileSync(path.join(work, 'headless', name)));
  const {count, first} = differences(expected, shot);
  if (count === 0) pass(`the bar's Screenshot (${download.suggestedFilename()}) is the headless ${name}`);
  else fail(`the bar's Screenshot differs from the headless ${name} in ${count} pixels, the first at ${first}`);
}

// CPU time of the processes below the browser's, by their --type: the
// renderer runs the page and the program.
function cpuSecondsByType(browserPid) {
  const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());
  const parents = new Map(), stats = new Map();
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
      const fields = stat.substring(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(pid, fields[1]);
      const cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1');
      const type = (cmdline.match(/--type=([a-z-]+)/) || [null, 'browser'])[1];
      stats.set(pid, {type, seconds: (Number(fields[11]) + Number(fields[12])) / ticksPerSecond});
    } catch {
      // gone meanwhile
    }
  }
  const ours = (pid) => {
    for (let p = pid; p && p !== '0' && p !== '1'; p = parents.get(p)) if (p === String(browserPid)) return true;
    return false;
  };
  const byType = {};
  for (const [pid, {type, seconds}] of stats) if (ours(pid)) byType[type] = (byType[type] || 0) + seconds;
  return byType;
}

// The browser that playwright started: a child of this process, spoken to through a pipe.
function ourBrowserPid() {
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
      const parent = stat.substring(stat.lastIndexOf(')') + 2).split(' ')[1];
      if (parent === String(process.pid) && fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1').includes('--remote-debugging-pipe'))
        return Number(pid);
    } catch {
      // gone meanwhile
    }
  }
  throw new Error('cannot find the browser process');
}

let browserPid = 0;
async function measureCpuAtTheMenu() {
  const before = cpuSecondsByType(browserPid);
  await sleep(10000);
  const after = cpuSecondsByType(browserPid);
  const used = Object.keys(after).map((type) => `${type} ${((after[type] - (before[type] || 0)) / 10 * 100).toFixed(1)}%`);
  console.log(`CPU at the menu over 10 s, of one core: ${used.join(', ')}`);
}

function serve(folder) {
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css'};
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.join(folder, name === '/' ? 'index.html' : path.normalize(name).replace(/^(\.\.[/\\])+/, ''));
    if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function systemChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no chromium on PATH');
}

async function main() {
  runHeadless(path.join(work, 'picture'), MAKE_PICTURE);
  fs.copyFileSync(path.join(work, 'picture', 'PIC.BSV'), path.join(work, 'headless-PIC.BSV'));
  fs.mkdirSync(path.join(work, 'headless'));
  fs.copyFileSync(path.join(work, 'picture', 'PIC.BSV'), path.join(work, 'headless', 'PIC.BSV'));
  runHeadless(path.join(work, 'headless'), SESSION);
  runHeadless(path.join(work, 'resident'), RESIDENT, ['/b']);
  runHeadless(path.join(work, 'menu-clock'), MENU_CLOCK);

  const server = await serve(webDir);
  const browser = await chromium.launch({
    executablePath: systemChromium(),
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  browserPid = ourBrowserPid();
  try {
    const page = await browser.newPage({viewport: {width: 1024, height: 800}, acceptDownloads: true});
    page.on('pageerror', (error) => fail(`the page threw: ${error.message}`));
    page.on('console', (message) => { if (message.type() === 'error') console.log(`page: ${message.text()}`); });
    const address = `http://127.0.0.1:${server.address().port}/?clock=${encodeURIComponent(CLOCK)}`;
    await page.goto(address);
    await page.waitForSelector('#stand-alone:not([disabled])', {timeout: 30000});
    await countBells(page);
    await startCounting(page);
    await page.click('#stand-alone');
    await play(page, SESSION);

    // Download gives back the uploaded file's bytes.
    await page.selectOption('#files', 'PIC.BSV');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    const same = fs.readFileSync(await download.path()).equals(fs.readFileSync(path.join(work, 'picture', 'PIC.BSV')));
    if (same) pass('Download gives PIC.BSV back byte for byte');
    else fail('Download gave other bytes than PIC.BSV');

    // From the edit screen to the menu, where the program saves the picture on
    // drive A, and Esc and y end it; the bar can start it again.
    await play(page, [...typed('+'), 'wait 200ms', ...ioWithName('s', 'kept'), ...tap('Esc'), ...typed('y'), 'wait 300ms']);
    await page.waitForSelector('#stand-alone:not([disabled])', {timeout: LISTENS_WITHIN_MS})
        .then(() => pass('Esc and y end the program, and the bar offers to start it again'),
              () => fail('after Esc and y the program still runs'));
    await startCounting(page);
    await page.click('#stand-alone');
    await expectCanvasShows(page, 'banner.png');

    // Drive A lives in IndexedDB: after a reload the files are still there,
    // the uploaded one and the one the program wrote.
    await page.reload();
    await page.waitForSelector('#stand-alone:not([disabled])', {timeout: 30000});
    const kept = await page.evaluate(() => Array.from(document.querySelectorAll('#files option')).map((o) => o.value));
    for (const name of ['PIC.BSV', 'KEPT.BSV']) {
      if (kept.includes(name)) pass(`drive A still holds ${name} after a reload`);
      else fail(`after a reload drive A holds ${JSON.stringify(kept)}, not ${name}`);
    }

    reference = 'resident';
    await startCounting(page);
    await page.click('#resident');
    await play(page, RESIDENT);
    await expectBrowserKeysHeldOff(page);
    for (const viewport of [{width: 1024, height: 800}, {width: 700, height: 900}, {width: 1400, height: 500}])
      await expectPictureAtFourThree(page, viewport);
  } finally {
    await browser.close();
    server.close();
  }
  if (failures === 0 && !process.env.CHROMA_KEEP_WEB_TEST) fs.rmSync(work, {recursive: true, force: true});
  console.log(failures === 0 ? 'web test: all passed' : `web test: ${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((error) => {
  console.log(`FAIL: ${error.stack || error}`);
  process.exit(1);
});
