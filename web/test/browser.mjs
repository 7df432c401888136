// The page as a person meets it: served by tools/web-serve (as make web-serve
// serves it: compressed, with its types), in the system's headless Chromium.
// Every context keeps the page's service worker out, so that no case runs a
// build a worker kept from before, except the one that asks for it (offline).
import {execFileSync, spawn} from 'node:child_process';
import path from 'node:path';
import {chromium} from 'playwright-core';
import {fail, WITHIN_MS} from './report.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..', '..');

export async function startServer(folder) {
  const server = spawn(path.join(root, 'tools', 'web-serve'), [folder, '0', '--quiet'], {stdio: ['ignore', 'pipe', 'inherit']});
  const port = await new Promise((resolve, reject) => {
    server.stdout.on('data', (data) => {
      const found = String(data).match(/127\.0\.0\.1:(\d+)\//);
      if (found) resolve(Number(found[1]));
    });
    server.on('exit', (code) => reject(new Error(`tools/web-serve ended (${code})`)));
  });
  return {address: `http://127.0.0.1:${port}/`, stop: () => server.kill()};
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

export function launchBrowser() {
  return chromium.launch({
    executablePath: systemChromium(),
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}

export function newContext(browser, options = {}) {
  return browser.newContext({viewport: {width: 1024, height: 800}, acceptDownloads: true, serviceWorkers: 'block', ...options});
}

// A tab of the page, its errors failing the test, at `address` + `query`.
export async function openPage(context, address, query = '') {
  const page = await context.newPage();
  page.on('pageerror', (error) => fail(`the page threw: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') console.log(`page: ${message.text()}`);
  });
  await page.goto(address + query);
  return page;
}

export async function untilReady(page) {
  await page.waitForSelector('#stand-alone:not([disabled])', {timeout: WITHIN_MS});
}

export const driveFiles = (page) => page.evaluate(() => Array.from(document.querySelectorAll('#files option')).map((o) => o.value).filter((v) => v));
export const driveFileBytes = (page, name) => page.evaluate((file) => Array.from(FS.readFile('/drive-a/' + file)), name).then((b) => Buffer.from(b));
