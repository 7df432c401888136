// One list of steps, played into the headless runner as a script and into
// the page as the browser's key and mouse events. The runner plays them on
// its virtual clock; the page, paced to real time, types a key only once the
// program waits for one (the page tells), lets a key go only once the program
// has taken it, and waits for each snapshot to show, so that its run reaches
// the same screens however fast the machine is. `wait` is the runner's alone;
// `hold` is a wait on both (the puck resting in a place). `confirm` is the
// Space bar held until the program has taken it.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {differences, readPng, writePng} from './png.mjs';
import {fail, pass, sleep, work, WITHIN_MS} from './report.mjs';

export const CLOCK = '2026-01-01 12:00:00';
export const SHOWS_WITHIN_MS = 15000;

export const confirm = ['down Space', 'wait 100ms', 'up Space', 'wait 100ms'];
export const tap = (key) => [`key ${key}`, 'wait 60ms'];
export const typed = (text) => [`type ${text}`, 'wait 60ms'];
// From the menu: I, the option's key, N for a new name, the name and Enter.
export const ioWithName = (option, name) => [...typed('i'), ...typed(option), ...typed('n'), ...typed(name), 'key Enter', 'wait 300ms'];

// Steps the headless runner has no line for: the page's bar, and its bell.
const PAGE_ONLY = ['upload', 'bell'];

let runner = '';
export function useRunner(binary) { runner = binary; }

// The steps as a script for the headless runner, in `folder` of the work
// folder. A step `page NAME` is the page's own (its `actions` in play); the
// runner plays `expansions[NAME]` in its place.
export function runHeadless(folder, lines, tail = [], expansions = {}) {
  const at = path.join(work, folder);
  fs.mkdirSync(at, {recursive: true});
  // The page starts with the puck lifted and its clock where the script's line puts it.
  const expanded = lines.flatMap((line) => (line.startsWith('page ') ? expansions[line.substring(5)] || [] : [line]));
  const script = [`clock ${CLOCK}`, 'pad off', ...expanded.filter((line) => !PAGE_ONLY.includes(line.split(' ')[0]))
                                                          .map((line) => line.replace(/^hold /, 'wait '))];
  fs.writeFileSync(path.join(at, 'script.txt'), script.join('\n') + '\n');
  execFileSync(runner, ['--headless', '--device', 'pad', '--script', 'script.txt', ...tail], {cwd: at, stdio: 'inherit'});
  return at;
}

// The page's keys for the script's key names and typed characters (a US keyboard).
const KEY_CODES = {Space: 'Space', Enter: 'Enter', Right: 'ArrowRight', Left: 'ArrowLeft', Up: 'ArrowUp', Down: 'ArrowDown',
                   Esc: 'Escape', Ctrl: 'ControlLeft', Alt: 'AltLeft', KpPlus: 'NumpadAdd', Backspace: 'Backspace'};
function keysFor(character) {
  if (/[a-z]/.test(character)) return {code: 'Key' + character.toUpperCase(), shift: false};
  if (/[A-Z]/.test(character)) return {code: 'Key' + character, shift: true};
  if (/[0-9]/.test(character)) return {code: 'Digit' + character, shift: false};
  if (character === '+') return {code: 'Equal', shift: true};
  if (character === '#') return {code: 'Digit3', shift: true};
  if (character === '-') return {code: 'Minus', shift: false};
  throw new Error(`no key for '${character}' in this test`);
}

export async function framePixels(page) {
  const base64 = await page.evaluate(() => {
    const frame = document.getElementById('frame');
    const data = frame.getContext('2d', {willReadFrequently: true}).getImageData(0, 0, frame.width, frame.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 4) text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
    return btoa(text);
  });
  return {width: 640, height: 200, rgb: Buffer.from(base64, 'base64')};
}

// Waits until the canvas shows one of the pictures (the cursor blinks on
// the page; the runner's screenshot has it on).
export async function expectFrameShows(page, files, what) {
  const expected = files.map((file) => readPng(fs.readFileSync(file)));
  const until = Date.now() + SHOWS_WITHIN_MS;
  let last;
  do {
    last = await framePixels(page);
    if (expected.some((picture) => differences(picture, last).count === 0)) return pass(`the canvas shows ${what}`) || true;
    await sleep(20);
  } while (Date.now() < until);
  const {count, first} = differences(expected[0], last);
  const kept = path.join(work, 'page-' + path.basename(files[0]));
  fs.writeFileSync(kept, writePng(last));
  // What the page sent the run lately, for the one who reads the failure.
  const sent = await page.evaluate(() => Module.chroma.sentLately || []);
  fs.writeFileSync(kept.replace(/\.png$/, '-events.txt'), sent.join('\n') + '\n');
  fail(`the canvas never showed ${what}: ${count} pixels differ, the first at ${first} (see ${kept})`);
  return false;
}

// What the page has told of the program's key waits and of the keys in flight.
const keyState = (page) => page.evaluate(() => ({ready: Module.chroma.readyCount, inFlight: Module.chroma.keysInFlight}));
const MODIFIERS = ['Ctrl', 'Alt', 'Shift'];

// Each run of the program on a page counts its key waits from the page's last count.
const readySeen = new WeakMap();
export async function startCounting(page) { readySeen.set(page, (await keyState(page)).ready); }

// Before a key goes down: the program waits for a key since the last key sent.
export async function untilListening(page) {
  await page.waitForFunction((seen) => Module.chroma.readyCount > seen, readySeen.get(page) || 0, {timeout: WITHIN_MS});
  readySeen.set(page, (await keyState(page)).ready);
}
// Before a key comes up: the program has taken every key sent.
export async function untilTaken(page) {
  await page.waitForFunction(() => Module.chroma.keysInFlight === 0, null, {timeout: WITHIN_MS});
}

// Plays the steps into the page. `hooks` get the page after a screenshot of
// their name; `reference` is the folder of the headless run the snapshots
// are held against (a function of the name, for a snapshot held against many).
export async function play(page, lines, {reference, hooks = {}, upload, actions = {}} = {}) {
  for (const line of lines) {
    const [command, ...rest] = line.split(' ');
    const argument = rest.join(' ');
    if (command === 'wait') continue;
    if (process.env.CHROMA_TRACE_STEPS) console.log('step:', line, JSON.stringify(await page.evaluate(() => [Module.chroma.readyCount, Module.chroma.readyPlace, Module.chroma.keysInFlight, document.title])));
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
    } else if (command === 'pad') await movePuck(page, argument);
    else if (command === 'button') await (argument === 'down' ? page.mouse.down() : page.mouse.up());
    else if (command === 'screenshot') await expectFrameShows(page, referenceFiles(reference, argument), `the headless ${argument}`);
    else if (command === 'upload') await upload(page, argument);
    else if (command === 'bell') await expectBell(page);
    else if (command === 'page') await actions[argument](page);
    else throw new Error(`the test cannot play '${line}'`);
    if (command === 'screenshot' && hooks[argument]) await hooks[argument](page);
  }
}

function referenceFiles(reference, name) {
  if (typeof reference === 'function') return reference(name);
  return [path.join(reference, name)];
}

// The mouse where the pad's counts put the puck: the middle of the frame's
// two pixels of that picture point; off the picture for `pad off`.
export async function movePuck(page, argument) {
  if (argument === 'off') return page.mouse.move(2, 2);
  const [xCount, yCount] = argument.split(' ').map(Number);
  const {x, y} = await screenPoint(page, (xCount - 33) / 2, (yCount - 33) / 2);
  await page.mouse.move(x, y);
}

// The page's point over picture point (x, y) of 320 x 200.
export async function screenPoint(page, x, y) {
  const box = await page.locator('#screen').boundingBox();
  return {x: box.x + (2 * x + 1) * box.width / 640, y: box.y + (y + 0.5) * box.height / 200};
}

// The bell goes to the page's Web Audio; the test counts the rings.
export async function countBells(page) {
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
  await page.waitForFunction(() => Module.chroma.bells > 0, null, {timeout: WITHIN_MS})
      .then(() => pass('the bell rings through the page'), () => fail('the bell never rang on the page'));
}

// Starts the program from the start panel, keeping the page's last events
// to the run for a failure's report.
export async function startProgram(page, button = '#stand-alone') {
  await page.evaluate(() => {
    const chroma = Module.chroma;
    if (chroma.sentLately) return;
    const push = chroma.push.bind(chroma);
    chroma.sentLately = [];
    chroma.push = (event) => {
      chroma.sentLately.push(`${performance.now().toFixed(0)} ms: ${JSON.stringify(event)}`);
      if (chroma.sentLately.length > 200) chroma.sentLately.shift();
      push(event);
    };
  });
  await startCounting(page);
  await page.click(button);
}

export async function expectTitle(page, expected, what) {
  await page.waitForFunction((title) => document.title === title, expected, {timeout: WITHIN_MS})
      .then(() => pass(`${what}: the title is '${expected}'`), async () => fail(`${what}: the title is '${await page.title()}', not '${expected}'`));
}
