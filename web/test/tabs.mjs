// Drive A is one store that every tab of the page shares: no file written by
// a tab is ever lost to another tab's writing. Two tabs, then three, save
// pictures under different names in turn (through the program's own Save
// Picture), one uploads a file, one deletes one; every tab sees the others'
// files in its list and through its DOS, and a new tab finds every file saved
// and not deleted, byte for byte.
import {driveFileBytes, driveFiles, newContext, openPage, untilReady} from './browser.mjs';
import {check, WITHIN_MS} from './report.mjs';
import {expectTitle, ioWithName, play, startProgram, typed} from './steps.mjs';

async function openTab(context, address) {
  const page = await openPage(context, address);
  await untilReady(page);
  return page;
}

async function startPainting(page) {
  await page.bringToFront();
  await startProgram(page);
  await expectTitle(page, 'Chromatoscribe - menu', 'a tab\'s program started');
}

// Saves the picture as it stands (after `keys` in the menu) under `name`; the
// file's bytes as the writing tab holds them.
async function saveAs(page, name, keys = []) {
  await page.bringToFront();
  await page.focus('#screen');
  await play(page, [...keys.flatMap((key) => typed(key)), ...ioWithName('s', name.toLowerCase())]);
  const file = name + '.BSV';
  await page.waitForFunction((f) => FS.readdir('/drive-a').includes(f) && Module.chroma.keysInFlight === 0, file, {timeout: WITHIN_MS});
  return driveFileBytes(page, file);
}

// Every tab comes to list exactly these files.
async function expectLists(pages, names, what) {
  const wanted = [...names].sort();
  for (const [i, page] of pages.entries()) {
    const listed = await page.waitForFunction((w) => {
      const have = Array.from(document.querySelectorAll('#files option')).map((o) => o.value).filter((v) => v).sort();
      return JSON.stringify(have) === JSON.stringify(w);
    }, wanted, {timeout: WITHIN_MS}).then(() => true, () => false);
    check(listed, `${what}: tab ${i + 1} lists ${wanted.join(', ')}`, JSON.stringify(await driveFiles(page)));
  }
}

// A new tab of the page holds every file of `expected`, byte for byte, and no other.
async function expectNewTabHolds(context, address, expected, what) {
  const page = await openTab(context, address);
  const names = Object.keys(expected).sort();
  const listed = (await driveFiles(page)).sort();
  check(JSON.stringify(listed) === JSON.stringify(names), `${what}: a new tab lists ${names.join(', ')}`, JSON.stringify(listed));
  for (const name of names) {
    if (!listed.includes(name)) continue;
    check((await driveFileBytes(page, name)).equals(expected[name]), `${what}: a new tab's ${name} is the one written, byte for byte`);
  }
  await page.close();
}

async function uploadFrom(page, name, bytes) {
  await page.bringToFront();
  await page.setInputFiles('#upload', {name, mimeType: 'application/octet-stream', buffer: bytes});
  await page.waitForFunction((f) => FS.readdir('/drive-a').includes(f), name, {timeout: WITHIN_MS});
}

async function deleteFrom(page, name) {
  await page.bringToFront();
  await page.selectOption('#files', name);
  await page.click('#delete');
  await page.click('#ask-yes');
  await page.waitForFunction((f) => !FS.readdir('/drive-a').includes(f), name, {timeout: WITHIN_MS});
}

// The two tabs: A saves ONE, B saves TWO; A saves THREE, B uploads KEPT.
export async function checkTwoTabs(browser, address, pictureBytes) {
  const context = await newContext(browser);
  const a = await openTab(context, address), b = await openTab(context, address);
  await startPainting(a);
  await startPainting(b);
  const files = {};
  files['ONE.BSV'] = await saveAs(a, 'ONE');
  files['TWO.BSV'] = await saveAs(b, 'TWO', ['#']);
  await expectLists([a, b], Object.keys(files), 'two tabs');
  await expectNewTabHolds(context, address, files, 'two tabs');
  files['THREE.BSV'] = await saveAs(a, 'THREE', ['-']);
  await uploadFrom(b, 'KEPT.BSV', pictureBytes);
  files['KEPT.BSV'] = pictureBytes;
  await expectLists([a, b], Object.keys(files), 'two tabs, later');
  await expectNewTabHolds(context, address, files, 'two tabs, later');
  await context.close();
}

// Three tabs: each saves a picture in turn, B uploads, C deletes A's; A's DOS
// loads the picture B saved.
export async function checkThreeTabs(browser, address, pictureBytes) {
  const context = await newContext(browser);
  const tabs = [];
  for (let i = 0; i < 3; ++i) tabs.push(await openTab(context, address));
  const [a, b, c] = tabs;
  for (const tab of tabs) await startPainting(tab);
  const files = {};
  files['ALPHA.BSV'] = await saveAs(a, 'ALPHA');
  files['BETA.BSV'] = await saveAs(b, 'BETA', ['#']);
  files['GAMMA.BSV'] = await saveAs(c, 'GAMMA', ['#', '#']);
  await uploadFrom(b, 'UPLOAD.BSV', pictureBytes);
  files['UPLOAD.BSV'] = pictureBytes;
  await expectLists(tabs, Object.keys(files), 'three tabs');
  await deleteFrom(c, 'ALPHA.BSV');
  delete files['ALPHA.BSV'];
  await expectLists(tabs, Object.keys(files), 'three tabs, after C deleted ALPHA.BSV');
  await expectNewTabHolds(context, address, files, 'three tabs');
  // A's DOS finds BETA.BSV, which B wrote: loaded, its background (1, blue) is the edit screen's.
  await a.bringToFront();
  await a.focus('#screen');
  await play(a, [...ioWithName('l', 'beta'), ...typed('+')]);
  await expectTitle(a, 'Chromatoscribe - edit screen', 'tab A after loading BETA');
  const blue = await a.waitForFunction(() => {
    const data = document.getElementById('frame').getContext('2d').getImageData(4, 4, 1, 1).data;
    return data[0] === 0x00 && data[1] === 0x00 && data[2] === 0xaa;
  }, null, {timeout: WITHIN_MS}).then(() => true, () => false);
  check(blue, 'tab A\'s Load Picture shows BETA.BSV, which tab B saved (background blue)');
  await context.close();
}
