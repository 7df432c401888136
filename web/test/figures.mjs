// The figures make web-test prints (never checks: they depend on the
// machine): the CPU the browser's processes use at the menu, at the idle
// prompt and while DEMO draws; the bytes a first visit transfers; and the
// time to the start buttons over a link of 1.6 Mbit/s (Chromium's network
// throttling).
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import {newContext, openPage, untilReady} from './browser.mjs';
import {sleep} from './report.mjs';
import {expectTitle, play, startProgram, tap, typed} from './steps.mjs';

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

const MEASURED_SECONDS = Number(process.env.CHROMA_MEASURED_SECONDS || 10);

export function figures() {
  const browserPid = ourBrowserPid();
  const cpu = async (page, where) => {
    const before = cpuSecondsByType(browserPid);
    await sleep(MEASURED_SECONDS * 1000);
    const after = cpuSecondsByType(browserPid);
    const used = Object.keys(after).map((type) => `${type} ${((after[type] - (before[type] || 0)) / MEASURED_SECONDS * 100).toFixed(1)}%`);
    console.log(`figure: CPU ${where} over ${MEASURED_SECONDS} s, of one core: ${used.join(', ')}`);
  };
  return {
    cpu,
    // At the prompt, its cursor blinking, then while DEMO fills the screen a column a tick.
    residentCpu: async (browser, address) => {
      const context = await newContext(browser);
      const page = await openPage(context, address);
      await untilReady(page);
      await startProgram(page, '#resident');
      await expectTitle(page, 'Chromatoscribe - prompt', 'the prompt to measure');
      await sleep(1000);
      await cpu(page, 'at the idle prompt');
      await play(page, [...typed('DEMO'), 'key Enter']);
      await sleep(1000);
      await cpu(page, 'while DEMO draws');
      await play(page, tap('Esc'));
      await context.close();
    },
  };
}

// A first visit: what it transfers, and how long until the start buttons
// work, with nothing in the browser's cache, at full speed and at 1.6 Mbit/s
// down, 750 kbit/s up, 150 ms of latency.
export async function loadFigures(browser, address) {
  const visit = async (throttled) => {
    const context = await newContext(browser);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
    if (throttled)
      await cdp.send('Network.emulateNetworkConditions', {offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8});
    let bytes = 0, files = 0;
    cdp.on('Network.loadingFinished', (event) => {
      bytes += event.encodedDataLength;
      ++files;
    });
    const started = Date.now();
    await page.goto(address);
    await untilReady(page);
    const ms = Date.now() - started;
    await sleep(200);
    await context.close();
    return {bytes, files, ms};
  };
  const fast = await visit(false);
  console.log(`figure: a first visit transfers ${fast.bytes} bytes in ${fast.files} files (compressed), ready in ${fast.ms} ms`);
  const slow = await visit(true);
  console.log(`figure: at 1.6 Mbit/s (150 ms latency) the start buttons work after ${slow.ms} ms (${slow.bytes} bytes)`);
}
