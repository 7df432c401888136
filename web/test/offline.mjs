// After a first visit the page opens and runs without the network: its
// service worker keeps this build's files. (Every other case keeps the
// worker out, so that none runs a build a worker kept from before.)
import path from 'node:path';
import {newContext, openPage, untilReady} from './browser.mjs';
import {check, work, WITHIN_MS} from './report.mjs';
import {expectFrameShows, startProgram} from './steps.mjs';

export async function checkOffline(browser, address) {
  const context = await newContext(browser, {serviceWorkers: 'allow'});
  const page = await openPage(context, address);
  await untilReady(page);
  const kept = await page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.ready;
    const caches_ = await caches.keys();
    return registration.active && registration.active.state === 'activated' && caches_.some((name) => name.startsWith('chromatoscribe-'));
  }, null, {timeout: WITHIN_MS}).then(() => true, () => false);
  check(kept, 'the service worker has kept the page\'s files');
  await context.setOffline(true);
  await page.reload();
  await untilReady(page);
  check(await page.evaluate(() => navigator.onLine === false), 'the browser is offline');
  await startProgram(page);
  await expectFrameShows(page, [path.join(work, 'headless', 'banner.png')], 'the banner, offline');
  await context.close();
}
