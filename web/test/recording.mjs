// The page records its session from boot: three figures drawn with the
// mouse over a picture uploaded and loaded, the drawing saved, the upload
// deleted (and a file drive A had before, which the recording leaves out); Record's archive, unpacked with tar and replayed by the headless
// runner, gives the page's frame buffer and saved file byte for byte, and
// the page's Time-lapse has the frames of the runner's --timelapse of it.
// And a resident session: DEMO at the virtual DOS's prompt, the hot key, a
// box on the edit screen over DEMO's picture and End back to it, replayed to
// the page's frame buffer at the moment of Record.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {driveFileBytes, driveFiles, newContext, openPage, untilReady} from './browser.mjs';
import {readAnimation} from './png.mjs';
import {check, fail, work, WITHIN_MS} from './report.mjs';
import {CLOCK, expectTitle, framePixels, ioWithName, play, screenPoint, startProgram, typed} from './steps.mjs';

// Each figure: its mode's key, its two points, and a point of it away from the cursor (picture points of 320 x 200).
const FIGURES = [
  {mode: 'b', points: [{x: 40, y: 30}, {x: 100, y: 80}], on: {x: 70, y: 30}},
  {mode: 'c', points: [{x: 200, y: 60}, {x: 230, y: 60}], on: {x: 170, y: 60}},
  {mode: 'l', points: [{x: 30, y: 150}, {x: 290, y: 180}], on: {x: 160, y: 165}},
];

// The program has begun a reading of the game port since now, and ended it.
async function untilPadRead(page) {
  const seen = await page.evaluate(() => Module.chroma.padReadings);
  await page.waitForFunction((before) => Module.chroma.padReadings >= before + 2, seen, {timeout: WITHIN_MS});
}

// The mouse to the point, the button pressed and let go, each once the program has read the pad.
async function click(page, point) {
  const at = await screenPoint(page, point.x, point.y);
  await page.mouse.move(at.x, at.y);
  await untilPadRead(page);
  await page.mouse.down();
  await untilPadRead(page);
  await page.mouse.up();
  await untilPadRead(page);
}

const pixel = (frame, {x, y}) => frame.rgb.subarray(3 * (y * 640 + 2 * x), 3 * (y * 640 + 2 * x) + 3).join(',');

async function drawFigure(page, figure) {
  const before = pixel(await framePixels(page), figure.on);
  // The mode's key sent and taken before the mouse puts the puck back on the pad, where the program reads the pad, not the keys.
  await play(page, typed(figure.mode));
  await page.waitForFunction(() => Module.chroma.queue.length === 0 && Module.chroma.keysInFlight === 0, null, {timeout: WITHIN_MS});
  for (const point of figure.points) await click(page, point);
  const drawn = await page.waitForFunction(async (at) => {
    const frame = document.getElementById('frame').getContext('2d').getImageData(2 * at.x, at.y, 1, 1).data;
    return Array.from(frame.subarray(0, 3)).join(',') !== at.before;
  }, {...figure.on, before}, {timeout: WITHIN_MS}).then(() => true, () => false);
  check(drawn, `the mouse draws a figure in mode ${figure.mode.toUpperCase()} through (${figure.on.x}, ${figure.on.y})`);
  // Off the picture: the puck lifted, the program reads the keys again.
  await page.mouse.move(2, 2);
}

async function download(page, button) {
  const [taken] = await Promise.all([
    page.waitForEvent('download', {timeout: WITHIN_MS})
        .catch(async (error) => { throw new Error(`${button} gave no download; the page says '${await page.textContent('#status')}' (${error.message})`); }),
    page.click(button)]);
  const file = path.join(work, 'recording', taken.suggestedFilename());
  await taken.saveAs(file);
  return file;
}

const sameFrames = (a, b) => a.frames.length === b.frames.length && a.width === b.width && a.height === b.height &&
  a.frames.every((frame, i) => frame.rgb.equals(b.frames[i].rgb) && frame.delay.join('/') === b.frames[i].delay.join('/'));

export async function checkRecording(browser, address, pictureBytes, runner) {
  fs.mkdirSync(path.join(work, 'recording'), {recursive: true});
  const context = await newContext(browser);
  const page = await openPage(context, address, `?clock=${encodeURIComponent(CLOCK)}`);
  await untilReady(page);
  // A file on drive A before the run: the recording does not carry it, nor its deletion.
  await page.setInputFiles('#upload', {name: 'OLD.BSV', mimeType: 'application/octet-stream', buffer: pictureBytes});
  await page.waitForFunction(() => Array.from(document.querySelectorAll('#files option')).some((o) => o.value === 'OLD.BSV'), null,
                             {timeout: WITHIN_MS});
  await startProgram(page);
  await expectTitle(page, 'Chromatoscribe - menu', 'the recorded session started');
  check(await page.isVisible('#record-state') && (await page.textContent('#record-state')) === 'recording',
        'beside Record the page says that it is recording');
  // The empty picture first, then the uploaded one loaded, and three figures drawn over it with the mouse.
  await play(page, [...typed('+'), 'wait 300ms']);
  await expectTitle(page, 'Chromatoscribe - edit screen', 'the empty picture');
  // Before any upload Record gives the script alone; the session goes on as it was.
  const early = await download(page, '#record');
  const earlyScript = fs.readFileSync(early, 'latin1');
  check(/^chromatoscribe-\d{8}-\d{6}\.txt$/.test(path.basename(early)) && earlyScript.startsWith(`clock ${CLOCK}\ndevice pad\n`),
        `Record gives the session so far as a script, ${path.basename(early)}: the page's clock and the device first`,
        earlyScript.split('\n').slice(0, 3).join(' | '));
  await page.focus('#screen');
  await play(page, [...typed('+'), 'wait 300ms']);
  await page.setInputFiles('#upload', {name: 'PIC.BSV', mimeType: 'application/octet-stream', buffer: pictureBytes});
  await page.waitForFunction(() => Array.from(document.querySelectorAll('#files option')).some((o) => o.value === 'PIC.BSV'), null,
                             {timeout: WITHIN_MS});
  await page.focus('#screen');
  await play(page, [...ioWithName('l', 'pic'), ...typed('+'), 'wait 300ms']);
  await expectTitle(page, 'Chromatoscribe - edit screen', 'the uploaded picture loaded');
  for (const figure of FIGURES) await drawFigure(page, figure);
  // Saved as THREE.BSV; the uploaded file deleted from the bar.
  await play(page, [...typed('+'), 'wait 200ms', ...ioWithName('s', 'three')]);
  await page.waitForFunction(() => Array.from(document.querySelectorAll('#files option')).some((o) => o.value === 'THREE.BSV'), null,
                             {timeout: WITHIN_MS});
  await expectTitle(page, 'Chromatoscribe - menu', 'the drawing saved');
  for (const name of ['PIC.BSV', 'OLD.BSV']) {
    await page.selectOption('#files', name);
    await page.click('#delete');
    await page.click('#ask-yes');
    await page.waitForFunction((file) => !Array.from(document.querySelectorAll('#files option')).some((o) => o.value === file), name,
                               {timeout: WITHIN_MS});
  }

  const archive = await download(page, '#record');
  const name = path.basename(archive, '.tar');
  check(/^chromatoscribe-\d{8}-\d{6}\.tar$/.test(path.basename(archive)), `Record gives the session and its upload as ${path.basename(archive)}`);
  const replay = path.join(work, 'recording', 'replay');
  fs.mkdirSync(replay);
  execFileSync('tar', ['xf', archive], {cwd: replay});
  const unpacked = fs.readdirSync(replay, {recursive: true}).sort();
  const upload = `${name}-uploads/1-PIC.BSV`;
  check(unpacked.join(' ') === `${name}-uploads ${upload} ${name}.txt`, 'the archive holds the script and the uploaded file',
        unpacked.join(' '));
  const script = fs.readFileSync(path.join(replay, `${name}.txt`), 'latin1');
  check(fs.readFileSync(path.join(replay, upload)).equals(pictureBytes), 'the archive\'s upload is the uploaded file byte for byte');
  check(script.includes(`\nupload PIC.BSV ${upload}\n`) && script.includes('\ndelete PIC.BSV\n') && /\nbutton down\n/.test(script),
        'the script has the upload, the delete and the mouse\'s clicks');
  check(!script.includes('OLD.BSV'), 'the script leaves out the deletion of a file drive A had before the run');

  execFileSync(runner, ['--headless', '--script', `${name}.txt`, '--dump-vram', 'vram.bin', '--timelapse', 'timelapse.png'],
               {cwd: replay, stdio: 'inherit'});
  const frameBuffer = Buffer.from(await page.evaluate(() => Array.from(Module.chroma.frameBufferAtRecording)));
  check(frameBuffer.length === 16384 && frameBuffer.equals(fs.readFileSync(path.join(replay, 'vram.bin'))),
        'the replayed recording leaves the page\'s frame buffer, byte for byte');
  const saved = await driveFileBytes(page, 'THREE.BSV');
  check(fs.existsSync(path.join(replay, 'THREE.BSV')) && saved.equals(fs.readFileSync(path.join(replay, 'THREE.BSV'))),
        'the replayed recording saves the page\'s THREE.BSV, byte for byte');
  check(!fs.existsSync(path.join(replay, 'PIC.BSV')) && !(await driveFiles(page)).includes('PIC.BSV'),
        'the replayed recording deletes PIC.BSV as the page did');

  // The page's time-lapse: the runner's frames, the empty picture first, the final one last.
  const made = readAnimation(fs.readFileSync(await download(page, '#timelapse')));
  const runners = readAnimation(fs.readFileSync(path.join(replay, 'timelapse.png')));
  const [first, last] = [made.frames[0], made.frames[made.frames.length - 1]];
  const empty = first && first.rgb.every((byte, i) => byte === first.rgb[i % 3]);
  check(made.frames.length > 2 && empty && !last.rgb.equals(first.rgb),
        `the page's time-lapse (${made.width} x ${made.height}) has ${made.frames.length} frames, the empty picture first`);
  check(sameFrames(made, runners), 'the page\'s time-lapse has the headless runner\'s frames of the recording, the final picture last',
        `${made.frames.length} frames against the runner's ${runners.frames.length}`);
  await context.close();
}

// DEMO keeps busy, so a headless run of the recording goes on for a second
// after the script's end (the runner's rule); a dump-vram line at its end
// gives the frame buffer at the moment the page wrote the recording.
export async function checkResidentRecording(browser, address, runner) {
  const context = await newContext(browser);
  const page = await openPage(context, address, `?clock=${encodeURIComponent(CLOCK)}`);
  await untilReady(page);
  await startProgram(page, '#resident');
  await expectTitle(page, 'Chromatoscribe - prompt', 'the recorded resident session started');
  await play(page, [...typed('demo'), 'key Enter']);
  await page.click('#hot-key');
  await expectTitle(page, 'Chromatoscribe - edit screen', 'the hot key over DEMO');
  await page.focus('#screen');
  await play(page, [...typed('b'), 'key Space', 'key Right', 'key Right', 'key Down', 'key Space', ...typed('+')]);
  await expectTitle(page, 'Chromatoscribe - menu', 'the menu over DEMO');
  await play(page, ['key Esc', ...typed('y')]);
  await expectTitle(page, 'Chromatoscribe - prompt', 'End, back to DEMO');
  const script = await download(page, '#record');
  const frameBuffer = Buffer.from(await page.evaluate(() => Array.from(Module.chroma.frameBufferAtRecording)));
  const replay = path.join(work, 'recording', 'resident');
  fs.mkdirSync(replay);
  const text = fs.readFileSync(script, 'latin1');
  check(text.includes('\ntail /b\n') && text.includes('\nkey KpPlus\n'), 'the resident recording has the tail and the hot key');
  fs.writeFileSync(path.join(replay, 'rec.txt'), text + 'dump-vram end.bin\n');
  execFileSync(runner, ['--headless', '--script', 'rec.txt'], {cwd: replay, stdio: 'inherit'});
  check(frameBuffer.equals(fs.readFileSync(path.join(replay, 'end.bin'))),
        'the replayed resident recording comes to the page\'s frame buffer of the moment of Record, byte for byte');
  await context.close();
}
