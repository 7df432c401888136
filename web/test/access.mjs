// The page for everyone: every control of the bar reached by Tab and worked
// by Enter and Space (none of those keys reaching the PC), the labels a
// screen reader reads; the page's messages where the program cannot run or
// cannot keep files; the page parameter that is checked; the files of
// earlier pages brought over; the question before leaving while work may be
// lost; and the hint over the first edit screen.
import {driveFileBytes, driveFiles, newContext, openPage, untilReady} from './browser.mjs';
import {check, fail, pass, sleep, WITHIN_MS} from './report.mjs';
import {ioWithName, play, startCounting, startProgram, expectTitle, typed, untilListening} from './steps.mjs';

// The bar's controls, and the start panel's.
const BUTTONS = ['help-button', 'hot-key', 'keys-button', 'upload-button', 'dither', 'download', 'delete', 'screenshot', 'record',
                 'timelapse'];
const START_BUTTONS = ['stand-alone', 'resident'];

async function tabOrder(page, from) {
  await page.focus(from);
  const order = [];
  for (let i = 0; i < 40; ++i) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => document.activeElement && document.activeElement.id));
  }
  return order;
}

// Enter and Space on each focused control click it (the clicks are caught
// before they act) and give the PC nothing.
async function expectKeysWork(page, ids) {
  await page.evaluate(() => {
    window.clicked = [];
    window.addEventListener('click', (event) => {
      if (!event.target.id) return;
      window.clicked.push(event.target.id);
      event.stopPropagation();
      event.preventDefault();
    }, true);
    const chroma = Module.chroma, push = chroma.push.bind(chroma);
    window.toPc = 0;
    chroma.push = (event) => {
      ++window.toPc;
      push(event);
    };
  });
  for (const id of ids) {
    for (const key of ['Enter', 'Space']) {
      await page.focus('#' + id);
      await page.evaluate(() => { window.clicked = []; });
      await page.keyboard.press(key);
      const clicked = await page.evaluate(() => window.clicked);
      check(clicked.includes(id), `${key} on the focused #${id} works it`, JSON.stringify(clicked));
    }
  }
  // The list of files: Enter and Space are the browser's own (they open the list).
  await page.evaluate(() => {
    window.listKeys = [];
    window.addEventListener('keydown', (event) => event.target.id === 'files' && window.listKeys.push(event.defaultPrevented));
  });
  for (const key of ['Enter', 'Space']) {
    await page.focus('#files');
    await page.evaluate(() => { window.listKeys = []; });
    await page.keyboard.press(key);
    await page.keyboard.press('Escape');
    const listKeys = await page.evaluate(() => window.listKeys);
    check(listKeys.length >= 1 && !listKeys[0], `${key} on the focused file list is the list's own (it opens)`, JSON.stringify(listKeys));
  }
  check((await page.evaluate(() => window.toPc)) === 0, 'no key pressed on the bar reaches the PC');
}

export async function checkAccess(browser, address, pictureBytes) {
  const context = await newContext(browser);
  const page = await openPage(context, address);
  await untilReady(page);
  await page.setInputFiles('#upload', {name: 'PIC.BSV', mimeType: 'application/octet-stream', buffer: pictureBytes});
  await page.waitForFunction(() => !document.getElementById('delete').disabled, null, {timeout: WITHIN_MS});

  // The labels.
  const labels = await page.evaluate(() => ({
    heading: document.querySelector('h1') && document.querySelector('h1').textContent,
    canvas: document.getElementById('screen').getAttribute('aria-label'),
    files: document.querySelector('label[for="files"]') && document.querySelector('label[for="files"]').textContent,
    unnamed: Array.from(document.querySelectorAll('button')).filter((b) => !(b.getAttribute('aria-label') || b.textContent.trim())).length,
  }));
  check(labels.heading === 'Chromatoscribe', 'the page has a heading', JSON.stringify(labels.heading));
  check(!!labels.canvas && labels.canvas.length > 20, 'the picture has a label', JSON.stringify(labels.canvas));
  check(labels.files === 'Drive A', 'the file list has a label', JSON.stringify(labels.files));
  check(labels.unnamed === 0, 'every button has a name', `${labels.unnamed} have none`);

  // Before the program starts: the start buttons and the bar's controls that work then.
  const before = await tabOrder(page, '#help-button');
  for (const id of [...START_BUTTONS, 'help-button', 'keys-button', 'upload-button', 'dither', 'files', 'download', 'delete'])
    check(before.includes(id), `Tab reaches #${id}`, before.join(' '));

  // While the program runs (resident, so the hot key works too).
  await startProgram(page, '#resident');
  await expectTitle(page, 'Chromatoscribe - prompt', 'the prompt');
  const running = await tabOrder(page, '#screen');
  for (const id of [...BUTTONS, 'files', 'screen']) check(running.includes(id), `while the program runs, Tab reaches #${id}`, running.join(' '));
  await expectKeysWork(page, BUTTONS);
  await context.close();

  // The start buttons, before a run.
  const fresh = await newContext(browser);
  const startPage = await openPage(fresh, address);
  await untilReady(startPage);
  await expectKeysWork(startPage, START_BUTTONS);
  await fresh.close();
}

// The page's messages where the program cannot run, or drive A cannot be kept.
export async function checkMessages(browser, address, webDir, pictureBytes) {
  const noWasm = await newContext(browser);
  await noWasm.addInitScript(() => { delete window.WebAssembly; });
  let page = await openPage(noWasm, address);
  await page.waitForFunction(() => document.getElementById('start-message').textContent.includes('no WebAssembly'), null, {timeout: WITHIN_MS})
      .then(() => pass('without WebAssembly the page says so'), async () => fail(`without WebAssembly the page says '${await page.textContent('#start-message')}'`));
  await noWasm.close();

  const fromFile = await newContext(browser);
  page = await fromFile.newPage();
  await page.goto('file://' + webDir + '/index.html');
  const said = await page.textContent('#start-message');
  check(said.includes('must come from a web server') && said.includes('make web-serve'), 'opened from a file, the page says how to serve it', said);
  await fromFile.close();

  const blocked = await newContext(browser);
  await blocked.addInitScript(() => {
    IDBFactory.prototype.open = function() { throw new DOMException('The page may not keep data', 'SecurityError'); };
  });
  page = await openPage(blocked, address);
  await untilReady(page);
  const notice = await page.textContent('#notice');
  check(await page.isVisible('#notice') && notice.includes('drive A lives for this visit only'), 'with storage blocked the page says drive A lives for this visit only', notice);
  await startProgram(page);
  await expectTitle(page, 'Chromatoscribe - menu', 'with storage blocked, the program');
  await page.setInputFiles('#upload', {name: 'PIC.BSV', mimeType: 'application/octet-stream', buffer: pictureBytes});
  await page.focus('#screen');
  await play(page, ioWithName('s', 'visit'));
  await page.waitForFunction(() => FS.readdir('/drive-a').includes('VISIT.BSV'), null, {timeout: WITHIN_MS});
  const files = await driveFiles(page);
  check(files.includes('PIC.BSV') && files.includes('VISIT.BSV'), 'with storage blocked, Upload and Save still work for the visit', JSON.stringify(files));
  await blocked.close();

  // Storage that fills up: the file stays on drive A for the visit, and the page says so once.
  const full = await newContext(browser);
  await full.addInitScript(() => {
    IDBObjectStore.prototype.put = function() { throw new DOMException('The quota has been exceeded', 'QuotaExceededError'); };
  });
  page = await openPage(full, address);
  await untilReady(page);
  const notices = [];
  await page.exposeFunction('noticeSaid', (text) => notices.push(text));
  await page.evaluate(() => new MutationObserver(() => noticeSaid(document.getElementById('notice').textContent))
                                .observe(document.getElementById('notice'), {childList: true, characterData: true, subtree: true}));
  for (const name of ['ONE.BSV', 'TWO.BSV']) {
    await page.setInputFiles('#upload', {name, mimeType: 'application/octet-stream', buffer: pictureBytes});
    await page.waitForFunction((f) => FS.readdir('/drive-a').includes(f), name, {timeout: WITHIN_MS});
  }
  await page.waitForFunction(() => !document.getElementById('notice').hidden, null, {timeout: WITHIN_MS}).catch(() => {});
  const fullNotice = await page.textContent('#notice');
  check(fullNotice.startsWith('The browser\'s storage for the page is full') && fullNotice.includes('this visit only'),
        'with the storage full the page says drive A now lives for this visit only', fullNotice);
  check(notices.length === 1, 'the page says it once', JSON.stringify(notices));
  const kept = await driveFiles(page);
  check(kept.includes('ONE.BSV') && kept.includes('TWO.BSV'), 'the files stay on drive A for the visit', JSON.stringify(kept));
  await full.close();
}

// ?clock=... is only ever a date and time: a link that tries to add script
// lines changes no file, and nothing but a valid clock line is ever made.
export async function checkClockParameter(browser, address, pictureBytes) {
  const context = await newContext(browser);
  let page = await openPage(context, address);
  await untilReady(page);
  const VALUES = [['2026-01-01 12:00:00', true], ['2024-02-29 23:59:59', true], ['1980-01-01 00:00:00', true],
                  ['2099-12-31 23:59:59', true], ['2026-02-30 12:00:00', false], ['2023-02-29 00:00:00', false],
                  ['2026-13-01 00:00:00', false], ['1979-12-31 23:59:59', false], ['2026-01-01 24:00:00', false],
                  ['2026-01-01 12:60:00', false], ['2026-01-01 12:00', false], ['2026-01-01T12:00:00', false],
                  [' 2026-01-01 12:00:00', false], ['2026-01-01 12:00:00\nwait 5s', false], ['2026-01-01 12:00:00 # x', false],
                  ['', false]];
  const kept = await page.evaluate((values) => values.map(([value]) => checkedClock(value)), VALUES);
  VALUES.forEach(([value, valid], i) =>
    check(kept[i] === (valid ? value : null), `the clock parameter ${JSON.stringify(value)} is ${valid ? 'taken' : 'left out'}`, JSON.stringify(kept[i])));
  await page.setInputFiles('#upload', {name: 'SUNSET.BSV', mimeType: 'application/octet-stream', buffer: pictureBytes});
  await page.waitForFunction(() => FS.readdir('/drive-a').includes('SUNSET.BSV'), null, {timeout: WITHIN_MS});
  await page.close();

  const warnings = [];
  page = await context.newPage();
  page.on('console', (message) => message.type() === 'warning' && warnings.push(message.text()));
  await page.goto(address + '?clock=2026-01-01%2012:00:00%0Await%205s%0Adump-vram%20/drive-a/SUNSET.BSV');
  await untilReady(page);
  await startProgram(page);
  await expectTitle(page, 'Chromatoscribe - menu', 'started from the link');
  await sleep(6000);  // longer than the link's wait: its snapshot would have been taken by now
  const run = await page.evaluate(() => ({args: Module.chroma.startArguments, script: FS.analyzePath('/start.script').exists}));
  check(!run.script && !run.args.includes('--script'), 'the link adds no script', JSON.stringify(run));
  check(warnings.some((w) => w.includes('clock parameter')), 'the link\'s clock is left out with a warning on the console', JSON.stringify(warnings));
  check((await driveFileBytes(page, 'SUNSET.BSV')).equals(pictureBytes), 'the link changes no file of drive A');
  await page.close();
  page = await openPage(context, address);
  await untilReady(page);
  check((await driveFileBytes(page, 'SUNSET.BSV')).equals(pictureBytes), 'nor the file the browser keeps');
  await context.close();
}

// Files an earlier page kept (in emscripten's IDBFS database of the folder) come over.
export async function checkOldDrive(browser, address, pictureBytes) {
  const context = await newContext(browser);
  let page = await openPage(context, address, 'manual.html');
  await page.evaluate((bytes) => new Promise((resolve, reject) => {
    const request = indexedDB.open('/drive-a', 21);
    request.onupgradeneeded = () => request.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', {unique: false});
    request.onsuccess = () => {
      const transaction = request.result.transaction('FILE_DATA', 'readwrite');
      transaction.objectStore('FILE_DATA').put({timestamp: new Date(), mode: 16877}, '/drive-a');
      transaction.objectStore('FILE_DATA').put({timestamp: new Date(), mode: 33206, contents: new Uint8Array(bytes)}, '/drive-a/OLD.BSV');
      transaction.oncomplete = () => (request.result.close(), resolve());
      transaction.onerror = () => reject(transaction.error);
    };
    request.onerror = () => reject(request.error);
  }), Array.from(pictureBytes));
  await page.close();
  page = await openPage(context, address);
  await untilReady(page);
  check((await driveFiles(page)).includes('OLD.BSV') && (await driveFileBytes(page, 'OLD.BSV')).equals(pictureBytes),
        'a file an earlier page kept comes over to drive A');
  const gone = await page.waitForFunction(async () => !(await indexedDB.databases()).some((d) => d.name === '/drive-a'), null,
                                          {timeout: WITHIN_MS}).then(() => true, () => false);
  check(gone, 'and the earlier page\'s database is gone');
  await page.close();
  page = await openPage(context, address);
  await untilReady(page);
  check((await driveFiles(page)).includes('OLD.BSV'), 'the file stays on drive A');
  await context.close();
}

// Closing the tab asks while work may be lost, and not after a save.
export async function checkLeaving(browser, address) {
  const context = await newContext(browser);
  const ask = async (keys, what, expected) => {
    const page = await openPage(context, address);
    await untilReady(page);
    await startProgram(page);
    await expectTitle(page, 'Chromatoscribe - menu', what);
    await play(page, keys);
    await untilListening(page);
    await startCounting(page);
    let asked = false;
    page.on('dialog', (dialog) => {
      asked = dialog.type() === 'beforeunload';
      dialog.accept();
    });
    await page.close({runBeforeUnload: true});
    await page.waitForEvent('close', {timeout: WITHIN_MS}).catch(() => {});
    check(asked === expected, `${what}: closing the tab ${expected ? 'asks first' : 'asks nothing'}`);
  };
  await ask([...typed('+'), ...typed('+')], 'after two keys', true);
  await ask([...typed('+'), ...typed('+'), ...ioWithName('s', 'saved')], 'after the picture was saved', false);
  await context.close();
}

// The first edit screen shows the hint line over the picture, not in its frame, until the first key.
export async function checkHint(browser, address) {
  const context = await newContext(browser);
  const page = await openPage(context, address);
  await untilReady(page);
  await startProgram(page);
  await expectTitle(page, 'Chromatoscribe - menu', 'the program started');
  await play(page, typed('+'));
  const shown = await page.waitForFunction(() => !document.getElementById('note').hidden, null, {timeout: WITHIN_MS}).then(() => true, () => false);
  const text = await page.textContent('#note');
  check(shown && text === '+ menu · Space sets a point · arrows or mouse move · F1-F4 colours', 'the first edit screen shows the hint line', text);
  await play(page, typed('w'));
  const gone = await page.waitForFunction(() => document.getElementById('note').hidden, null, {timeout: WITHIN_MS}).then(() => true, () => false);
  check(gone, 'the hint goes at the first key');
  await context.close();
}
