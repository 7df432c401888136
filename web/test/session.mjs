// The page against the headless runner, screen for screen: the banner, the
// menu, boxes drawn with the keys and with the mouse as the pad's puck, an
// uploaded picture shown by Load Picture, the resident prompt and the hot
// key (the keypad's, Ctrl+Alt+=, the bar's button). Also the bell, the title,
// Screenshot and Download, the end of the program and a new start, drive A
// after a reload, the browser's keys held off, and the picture at 4:3.
import fs from 'node:fs';
import path from 'node:path';
import {driveFiles, newContext, openPage, untilReady} from './browser.mjs';
import {differences, readPng} from './png.mjs';
import {check, fail, pass, work, WITHIN_MS} from './report.mjs';
import {CLOCK, SHOWS_WITHIN_MS, confirm, countBells, expectFrameShows, expectTitle, ioWithName, play, runHeadless, startProgram,
        tap, typed} from './steps.mjs';

const SESSION = [
  'wait 1s', 'screenshot banner.png',
  // Half way through a second of the menu's clock, which the page's runs paced to real time.
  'wait 3500ms', 'screenshot menu.png',
  // A box on the edit screen, drawn with the keyboard.
  ...typed('+'), 'wait 100ms', ...typed('b'), ...confirm,
  ...tap('Right'), ...tap('Right'), ...tap('Right'), ...tap('Right'), ...tap('Down'), ...tap('Down'), ...tap('Down'),
  ...confirm, 'wait 200ms', 'screenshot figure.png',
  // A second box, its corners put with the mouse as the pad's puck: picture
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

// Resident: the virtual DOS's prompt, then the hot key (Ctrl, Alt and the
// keypad's Plus), the menu and End back to the prompt; then the bar's Hot
// key and Ctrl+Alt+= (a keyboard without a keypad, an X server that takes
// Ctrl+Alt+keypad Plus), which the runner plays as the keypad's. The resident
// copy's keyboard interrupt takes the hot key whenever it comes.
const HOT_KEY = ['down Ctrl', 'down Alt', 'down KpPlus', 'wait 100ms', 'up KpPlus', 'up Alt', 'up Ctrl', 'wait 500ms'];
const END = [...typed('+'), 'wait 200ms', ...tap('Esc'), ...typed('y'), 'wait 300ms'];
const RESIDENT = [
  'wait 500ms', 'screenshot prompt.png', ...HOT_KEY, 'screenshot hot-key.png', ...END, 'screenshot back.png',
  'page hot-key-button', 'screenshot hot-key-2.png', ...END, 'screenshot back-2.png',
  'page hot-key-chord', 'screenshot hot-key-3.png',
];
const RESIDENT_ACTIONS = {
  'hot-key-button': (page) => page.click('#hot-key'),
  'hot-key-chord': async (page) => {
    await page.focus('#screen');
    await page.keyboard.down('Control');
    await page.keyboard.down('Alt');
    await page.keyboard.press('Equal');
    await page.keyboard.up('Alt');
    await page.keyboard.up('Control');
  },
};

// The menu's clock runs paced to the page's real time: the page's menu is held
// against the menu as the runner shows it at each second of the clock from
// the first the page can show to well beyond.
const MENU_SECONDS = 40;
const MENU_CLOCK = ['wait 3500ms', ...Array.from({length: MENU_SECONDS}, (_, i) => [`screenshot menu-${i}.png`, 'wait 1s']).flat()];

// The picture to upload: a circle, saved by a headless run.
const MAKE_PICTURE = [
  'wait 4s', ...typed('+'), 'wait 100ms', ...typed('c'), ...confirm, ...tap('Down'), ...tap('Down'), ...confirm,
  ...typed('+'), 'wait 200ms', ...ioWithName('s', 'pic'),
];

// The headless runs the page is held against.
export function prepareSession() {
  const pictureRun = runHeadless('picture', MAKE_PICTURE);
  fs.mkdirSync(path.join(work, 'headless'), {recursive: true});
  fs.copyFileSync(path.join(pictureRun, 'PIC.BSV'), path.join(work, 'headless', 'PIC.BSV'));
  runHeadless('headless', SESSION);
  runHeadless('resident', RESIDENT, ['/b'], {'hot-key-button': HOT_KEY, 'hot-key-chord': HOT_KEY});
  runHeadless('menu-clock', MENU_CLOCK);
}
export const picturePath = () => path.join(work, 'picture', 'PIC.BSV');

// The menu is held against the runner's menus of every second of its clock.
const sessionReference = (name) => name === 'menu.png'
  ? Array.from({length: MENU_SECONDS}, (_, i) => path.join(work, 'menu-clock', `menu-${i}.png`))
  : [path.join(work, 'headless', name)];

const TITLES = {'banner.png': 'Chromatoscribe', 'menu.png': 'Chromatoscribe - menu', 'figure.png': 'Chromatoscribe - edit screen',
                'prompt.png': 'Chromatoscribe - prompt'};
const titleHooks = Object.fromEntries(Object.entries(TITLES).map(([name, title]) => [name, (page) => expectTitle(page, title, name)]));

async function upload(page, name) {
  await page.setInputFiles('#upload', path.join(work, 'picture', name));
  await page.waitForFunction((file) => Array.from(document.querySelectorAll('#files option')).some((o) => o.value === file),
                             name, {timeout: WITHIN_MS})
      .then(() => pass(`Upload put ${name} on drive A`), () => fail(`Upload did not put ${name} on drive A`));
  await page.focus('#screen');
}

// Screenshot offers the exact frame (the runner's screenshot) and the picture as shown at 4:3.
async function checkScreenshots(page, name) {
  const take = async (choice) => {
    await page.click('#screenshot');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click(choice)]);
    return {name: download.suggestedFilename(), png: readPng(fs.readFileSync(await download.path()))};
  };
  const frame = await take('#screenshot-frame');
  const {count, first} = differences(readPng(fs.readFileSync(path.join(work, 'headless', name))), frame.png);
  check(count === 0 && /^chromatoscribe-\d{8}-\d{6}-frame\.png$/.test(frame.name), `Screenshot's exact frame (${frame.name}) is the headless ${name}`,
        `${count} pixels differ, the first at ${first}`);
  const shown = await take('#screenshot-picture');
  const canvas = await page.evaluate(() => ({width: document.getElementById('screen').width, height: document.getElementById('screen').height}));
  check(/^chromatoscribe-\d{8}-\d{6}\.png$/.test(shown.name) && shown.png.width === canvas.width && shown.png.height === canvas.height &&
        Math.abs(shown.png.width * 3 - shown.png.height * 4) <= 4,
        `Screenshot's picture (${shown.name}) is the picture as shown, ${shown.png.width} x ${shown.png.height}, at 4:3`);
  await page.focus('#screen');
}

// While the picture has the focus, the PC's keys are the page's alone: the
// browser's own use of them (reload, back, the menu bar, shortcuts) is held
// off; F12, which the PC lacks, stays the browser's, and Tab takes the focus
// on to the bar, for the program has no use for it.
async function expectBrowserKeysHeldOff(page) {
  await page.focus('#screen');
  await page.evaluate(() => {
    window.heldOff = {};
    window.addEventListener('keydown', (event) => { window.heldOff[event.code] = event.defaultPrevented; });
  });
  for (const key of ['F5', 'Backspace', 'Alt', 'Control+KeyS', 'F1', 'F12']) await page.keyboard.press(key);
  const heldOff = await page.evaluate(() => window.heldOff);
  for (const code of ['F5', 'Backspace', 'AltLeft', 'KeyS', 'F1']) check(heldOff[code] === true, `the browser does not get ${code}`);
  check(heldOff.F12 === false, 'F12 stays the browser\'s');
  await page.keyboard.press('Tab');
  const focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
  check(focused !== 'screen', 'Tab takes the focus from the picture on to the page', `the focus is on #${focused}`);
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
  check(laidOut, `the picture is 4:3 and fills its room at ${where}`, `canvas ${shown.pixelsWide} x ${shown.pixelsHigh}`);
}

// After End the start panel stands over the picture, saying so.
async function expectEnded(page) {
  await page.waitForSelector('#start-panel:not([hidden]) #stand-alone:not([disabled])', {timeout: WITHIN_MS})
      .then(() => pass('after End the start buttons stand over the picture'), () => fail('after End the program still runs'));
  const said = await page.textContent('#start-message');
  check(said === 'The program has ended.', 'the picture says that the program has ended', `it says '${said}'`);
}

export async function runSession(browser, address, {measure} = {}) {
  const context = await newContext(browser);
  const page = await openPage(context, address, `?clock=${encodeURIComponent(CLOCK)}`);
  await untilReady(page);
  await countBells(page);
  await startProgram(page);
  const sessionHooks = {...titleHooks, 'figure.png': async (p) => {
    await titleHooks['figure.png'](p);
    await checkScreenshots(p, 'figure.png');
  }};
  if (measure) sessionHooks['menu.png'] = async (p) => {
    await titleHooks['menu.png'](p);
    await measure.cpu(p, 'at the menu');
  };
  await play(page, SESSION, {reference: sessionReference, hooks: sessionHooks, upload});

  // Download gives back the uploaded file's bytes.
  await page.selectOption('#files', 'PIC.BSV');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  check(fs.readFileSync(await download.path()).equals(fs.readFileSync(path.join(work, 'picture', 'PIC.BSV'))),
        'Download gives PIC.BSV back byte for byte');

  // From the edit screen to the menu, where the program saves the picture on
  // drive A, and Esc and y end it; the start panel can start it again.
  await page.focus('#screen');
  await play(page, [...typed('+'), 'wait 200ms', ...ioWithName('s', 'kept'), ...tap('Esc'), ...typed('y'), 'wait 300ms']);
  await expectEnded(page);
  await startProgram(page);
  await expectFrameShows(page, [path.join(work, 'headless', 'banner.png')], 'the headless banner.png');

  // Drive A lives in IndexedDB: after a reload the files are still there,
  // the uploaded one and the one the program wrote.
  await page.reload();
  await untilReady(page);
  const kept = await driveFiles(page);
  for (const name of ['PIC.BSV', 'KEPT.BSV']) check(kept.includes(name), `drive A still holds ${name} after a reload`, JSON.stringify(kept));

  await startProgram(page, '#resident');
  const resident = path.join(work, 'resident');
  await play(page, RESIDENT, {reference: resident, hooks: {'prompt.png': titleHooks['prompt.png']}, actions: RESIDENT_ACTIONS});
  await expectBrowserKeysHeldOff(page);
  for (const viewport of [{width: 1024, height: 800}, {width: 700, height: 900}, {width: 1400, height: 500}])
    await expectPictureAtFourThree(page, viewport);
  await context.close();
}
