// The web page in the system's headless Chromium, served as make web-serve
// serves it, against the headless runner and as a person meets it:
//   session.mjs   screen for screen against the runner; Screenshot, Download, End, reload, resident, hot keys
//   pointing.mjs  the mouse and touch as the pad's puck; a phone and its key strip
//   uploads.mjs   any image made a picture; names, questions, refusals, Delete
//   tabs.mjs      drive A shared by two and three tabs without loss
//   access.mjs    Tab, Enter and Space on every control; labels; the page's messages; the clock parameter;
//                 an earlier page's files; the question before leaving; the hint
//   recording.mjs the session recorded: Record's archive replayed headless to the same frame buffer and file; the time-lapse;
//                 a resident session with DEMO and the hot key replayed
//   offline.mjs   the page without the network, from its service worker
//   figures.mjs   (with --measure) CPU, bytes transferred and the time to ready, printed
//
//   node web-test.mjs WEB_BUILD_DIR NATIVE_BUILD_DIR [--measure] [CASE...]
import fs from 'node:fs';
import path from 'node:path';
import {checkAccess, checkClockParameter, checkHint, checkLeaving, checkMessages, checkOldDrive} from './access.mjs';
import {launchBrowser, startServer} from './browser.mjs';
import {figures, loadFigures} from './figures.mjs';
import {checkOffline} from './offline.mjs';
import {checkMouse, checkPhone} from './pointing.mjs';
import {failureCount, fail, work} from './report.mjs';
import {checkRecording, checkResidentRecording} from './recording.mjs';
import {picturePath, prepareSession, runSession} from './session.mjs';
import {useRunner} from './steps.mjs';
import {checkThreeTabs, checkTwoTabs} from './tabs.mjs';
import {checkUploads} from './uploads.mjs';

const [webDir, nativeDir] = process.argv.slice(2, 4).map((dir) => path.resolve(dir));
const measuring = process.argv.includes('--measure');
const only = process.argv.slice(4).filter((a) => !a.startsWith('--'));

async function main() {
  useRunner(path.join(nativeDir, 'chromatoscribe'));
  prepareSession();
  const picture = fs.readFileSync(picturePath());
  const server = await startServer(webDir);
  const browser = await launchBrowser();
  const measure = measuring ? figures() : null;
  const cases = {
    session: () => runSession(browser, server.address, {measure}),
    mouse: () => checkMouse(browser, server.address),
    phone: () => checkPhone(browser, server.address),
    recording: () => checkRecording(browser, server.address, picture, path.join(nativeDir, 'chromatoscribe')),
    'resident-recording': () => checkResidentRecording(browser, server.address, path.join(nativeDir, 'chromatoscribe')),
    uploads: () => checkUploads(browser, server.address, picture, path.join(nativeDir, 'chromatoscribe-convert')),
    'two-tabs': () => checkTwoTabs(browser, server.address, picture),
    'three-tabs': () => checkThreeTabs(browser, server.address, picture),
    access: () => checkAccess(browser, server.address, picture),
    messages: () => checkMessages(browser, server.address, webDir, picture),
    clock: () => checkClockParameter(browser, server.address, picture),
    'old-drive': () => checkOldDrive(browser, server.address, picture),
    leaving: () => checkLeaving(browser, server.address),
    hint: () => checkHint(browser, server.address),
    offline: () => checkOffline(browser, server.address),
  };
  if (measuring) cases.figures = async () => {
    await measure.residentCpu(browser, server.address);
    await loadFigures(browser, server.address);
  };
  try {
    for (const [name, run] of Object.entries(cases)) {
      if (only.length && !only.includes(name)) continue;
      console.log(`-- ${name}`);
      await run().catch((error) => fail(`${name}: ${error.stack || error}`));
    }
  } finally {
    await browser.close();
    server.stop();
  }
  const failures = failureCount();
  if (failures === 0 && !process.env.CHROMA_KEEP_WEB_TEST) fs.rmSync(work, {recursive: true, force: true});
  console.log(failures === 0 ? 'web test: all passed' : `web test: ${failures} failed (the work folder: ${work})`);
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((error) => {
  console.log(`FAIL: ${error.stack || error}`);
  process.exit(1);
});
