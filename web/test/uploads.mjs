// Any image the browser decodes becomes a picture: a PNG photograph (the
// same bytes chromatoscribe-convert --best --fit makes of it) and a JPEG,
// each shown by Load Picture as the headless runner shows that picture; a
// name that is no DOS name gets one made from it, never one that is taken;
// a DOS name is kept, and the page asks before replacing a file; a fake
// .BSV is refused; files dropped on the page go on drive A too; Delete
// removes a file; every message counts exactly what happened.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {driveFileBytes, driveFiles, newContext, openPage, untilReady} from './browser.mjs';
import {writePng} from './png.mjs';
import {check, work, WITHIN_MS} from './report.mjs';
import {expectFrameShows, expectTitle, ioWithName, play, runHeadless, startProgram, typed} from './steps.mjs';

// A photograph's worth of colours: smooth gradients and a pattern, 400 x 300.
function photograph() {
  const width = 400, height = 300, rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const i = 3 * (y * width + x);
      rgb[i] = Math.round(x * 255 / (width - 1));
      rgb[i + 1] = Math.round(y * 255 / (height - 1));
      rgb[i + 2] = ((x >> 4) + (y >> 4)) % 2 ? 200 : 40;
    }
  }
  return writePng({width, height, rgb});
}

// The same photograph as the browser's own JPEG.
async function asJpeg(page, png) {
  const bytes = await page.evaluate(async (base64) => {
    const bitmap = await createImageBitmap(await (await fetch('data:image/png;base64,' + base64)).blob());
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    canvas.getContext('2d').drawImage(bitmap, 0, 0);
    const jpeg = new Uint8Array(await (await canvas.convertToBlob({type: 'image/jpeg', quality: 0.9})).arrayBuffer());
    return Array.from(jpeg);
  }, png.toString('base64'));
  return Buffer.from(bytes);
}

const statusOf = (page) => page.textContent('#status');
async function upload(page, files) {
  const before = await statusOf(page);
  await page.setInputFiles('#upload', files);
  await page.waitForFunction((said) => document.getElementById('status').textContent !== said, before, {timeout: WITHIN_MS});
  return statusOf(page);
}

// Load Picture of `name` shows what the headless runner's shows of the page's file.
async function expectLoadShows(page, name, bytes) {
  const folder = path.join(work, 'load-' + name.toLowerCase());
  fs.mkdirSync(folder, {recursive: true});
  fs.writeFileSync(path.join(folder, name + '.BSV'), bytes);
  runHeadless(path.basename(folder), ['wait 4s', ...ioWithName('l', name.toLowerCase()), ...typed('+'), 'wait 300ms', 'screenshot shown.png']);
  await page.focus('#screen');
  await play(page, [...ioWithName('l', name.toLowerCase()), ...typed('+')]);
  await expectFrameShows(page, [path.join(folder, 'shown.png')], `${name}.BSV loaded, as the headless runner shows it`);
  await play(page, typed('+'));
  await expectTitle(page, 'Chromatoscribe - menu', 'back to the menu');
}

// `converter`: the native build's chromatoscribe-convert.
export async function checkUploads(browser, address, pictureBytes, converter) {
  const png = photograph();
  fs.writeFileSync(path.join(work, 'photo.png'), png);
  execFileSync(converter, ['--best', '--fit', path.join(work, 'photo.png'), path.join(work, 'PHOTO.BSV')]);
  const converted = fs.readFileSync(path.join(work, 'PHOTO.BSV'));

  const context = await newContext(browser);
  const page = await openPage(context, address);
  await untilReady(page);
  const jpeg = await asJpeg(page, png);
  await startProgram(page);
  await expectTitle(page, 'Chromatoscribe - menu', 'the program started');

  let said = await upload(page, [{name: 'photo.png', mimeType: 'image/png', buffer: png},
                                 {name: 'FAKE.BSV', mimeType: 'application/octet-stream', buffer: Buffer.from('not a picture, only text')}]);
  check(said === '1 file put on drive A: PHOTO.BSV (from photo.png). 1 file refused: FAKE.BSV: not a picture: its first seven bytes are not a picture file\'s header.',
        'a PNG and a fake .BSV uploaded: the message counts what happened', said);
  check((await driveFileBytes(page, 'PHOTO.BSV')).equals(converted), 'the uploaded PNG is the picture chromatoscribe-convert --best --fit makes of it');
  check(!(await driveFiles(page)).includes('FAKE.BSV'), 'the fake .BSV is not on drive A');

  said = await upload(page, [{name: 'Holiday Snap 2026.jpg', mimeType: 'image/jpeg', buffer: jpeg}]);
  check(said === '1 file put on drive A: HOLIDAYS.BSV (from Holiday Snap 2026.jpg).', 'a JPEG with a name that is no DOS name gets a name made from it', said);
  said = await upload(page, [{name: 'holiday snap.png', mimeType: 'image/png', buffer: png}]);
  check(said === '1 file put on drive A: HOLIDAY1.BSV (from holiday snap.png).', 'a made name is never one that is taken', said);
  const jpegPicture = await driveFileBytes(page, 'HOLIDAYS.BSV');
  check(jpegPicture.subarray(0, 7).equals(Buffer.from([0xfd, 0x00, 0xb8, 0x00, 0x00, 0x40, 0x3f])), 'the JPEG became a picture file');

  said = await upload(page, [{name: 'BROKEN.PNG', mimeType: 'image/png', buffer: png.subarray(0, 60)}]);
  check(said === 'Nothing was put on drive A. 1 file refused: BROKEN.PNG: an image this browser cannot read.',
        'an image the browser cannot read is refused, though its name is a DOS name', said);

  // The same name again: the page asks, and keeping the old file keeps it.
  const answered = page.waitForSelector('#ask[open]').then(() => page.click('#ask-no'));
  said = await upload(page, [{name: 'PHOTO.BMP', mimeType: 'image/png', buffer: png}]);
  await answered;
  check(said === 'Nothing was put on drive A. 1 file kept as it was: PHOTO.BSV.', 'asked before replacing PHOTO.BSV, the old one is kept', said);

  // Dropped on the picture, as Upload puts it.
  await page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const dropped = new DataTransfer();
    dropped.items.add(new File([bytes], 'DROPPED.BSV', {type: 'application/octet-stream'}));
    document.getElementById('screen').dispatchEvent(new DragEvent('drop', {dataTransfer: dropped, bubbles: true, cancelable: true}));
  }, pictureBytes.toString('base64'));
  await page.waitForFunction(() => FS.readdir('/drive-a').includes('DROPPED.BSV'), null, {timeout: WITHIN_MS})
      .then(() => check(true, 'a file dropped on the picture goes on drive A'), () => check(false, 'a file dropped on the picture goes on drive A'));

  await expectLoadShows(page, 'PHOTO', converted);
  await expectLoadShows(page, 'HOLIDAYS', jpegPicture);

  // Delete asks first, then removes the file.
  await page.selectOption('#files', 'HOLIDAY1.BSV');
  await page.click('#delete');
  await page.click('#ask-yes');
  await page.waitForFunction(() => !FS.readdir('/drive-a').includes('HOLIDAY1.BSV'), null, {timeout: WITHIN_MS});
  check(!(await driveFiles(page)).includes('HOLIDAY1.BSV') && (await statusOf(page)) === 'HOLIDAY1.BSV is deleted from drive A.',
        'Delete removes a file of drive A');
  await context.close();
}
