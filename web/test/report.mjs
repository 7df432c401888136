// What the test found: a line a check, and the count of failures; the work
// folder the runs and the page's files go to.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export const work = fs.mkdtempSync(path.join(os.tmpdir(), 'chroma-web-test-'));

let failures = 0;
export function fail(what) {
  console.log(`FAIL: ${what}`);
  ++failures;
}
export function pass(what) { console.log(`ok: ${what}`); }
export function check(good, what, otherwise) {
  if (good) pass(what);
  else fail(otherwise ? `${what}: ${otherwise}` : what);
}
export function failureCount() { return failures; }

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The one generous time-out of every wait for the page to come to a state:
// the test never depends on how fast the machine runs it.
export const WITHIN_MS = 60000;
