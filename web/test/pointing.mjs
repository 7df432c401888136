// The mouse and touch as the pad's puck. With the mouse resting on the
// picture a key still goes to the program at once (the key lifts the puck);
// a drag draws in Dot mode, with the mouse and with a finger; on a touch
// screen a drag elsewhere only moves the cursor and a tap is a click. And a
// phone: the bar fits its width, and the key strip types + and Space.
import path from 'node:path';
import {newContext, openPage, untilReady} from './browser.mjs';
import {check, fail, pass, sleep, WITHIN_MS} from './report.mjs';
import {expectFrameShows, expectTitle, framePixels, play, runHeadless, screenPoint, startCounting, startProgram, typed,
        untilListening, untilTaken} from './steps.mjs';

// Picture points of the strokes: a row, left to right.
const STROKE = {from: {x: 60, y: 100}, to: {x: 260, y: 100}};

const pixelAt = (frame, x, y) => {
  const i = 3 * (y * frame.width + 2 * x);
  return [frame.rgb[i], frame.rgb[i + 1], frame.rgb[i + 2]];
};
const drawn = (frame, point) => pixelAt(frame, point.x, point.y).some((c) => c !== 0);

async function untilDrawn(page, point) {
  const until = Date.now() + WITHIN_MS;
  while (Date.now() < until) {
    if (drawn(await framePixels(page), point)) return true;
    await sleep(20);
  }
  return false;
}

// The stroke lies on the picture from end to end (away from the cursor's arms at its end).
async function expectStroke(page, what) {
  const frame = await framePixels(page);
  const missing = [];
  for (let x = STROKE.from.x; x <= STROKE.to.x - 5; ++x) if (!drawn(frame, {x, y: STROKE.from.y})) missing.push(x);
  check(missing.length === 0, `${what} draws a stroke from (${STROKE.from.x}, ${STROKE.from.y}) to (${STROKE.to.x}, ${STROKE.to.y})`,
        `${missing.length} points of it are missing, the first at x ${missing[0]}`);
}

// A drag: down at the stroke's start, held there until the program has drawn
// it, moved to its end, held until that is drawn too, and let go.
async function drag(page, {down, move, up}) {
  const from = await screenPoint(page, STROKE.from.x, STROKE.from.y), to = await screenPoint(page, STROKE.to.x, STROKE.to.y);
  await down(from);
  const started = await untilDrawn(page, STROKE.from);
  for (let step = 1; step <= 10; ++step) await move({x: from.x + (to.x - from.x) * step / 10, y: from.y});
  const ended = await untilDrawn(page, STROKE.to);
  await up(to);
  if (!started || !ended) fail(`the drag's ${started ? 'end' : 'start'} was never drawn`);
}

async function toEditScreen(page) {
  await startProgram(page);
  await expectTitle(page, 'Chromatoscribe - menu', 'the program started');
  await play(page, typed('+'));
  await expectTitle(page, 'Chromatoscribe - edit screen', 'after +');
}

export async function checkMouse(browser, address) {
  const context = await newContext(browser);
  const page = await openPage(context, address);
  await untilReady(page);
  await toEditScreen(page);
  // The mouse resting on the picture: + goes to the menu all the same. While
  // the puck lies on the pad the program reads the pad, not the keys (it
  // asks the keyboard only once the key has lifted the puck), so the key is
  // typed once the edit screen has listened, whatever it does then.
  await untilListening(page);
  const middle = await screenPoint(page, 160, 100);
  await page.mouse.move(middle.x, middle.y);
  await sleep(300);
  await page.keyboard.down('Shift');
  await page.keyboard.press('Equal');
  await page.keyboard.up('Shift');
  await expectTitle(page, 'Chromatoscribe - menu', 'with the mouse resting on the picture, +');
  await page.mouse.move(middle.x + 5, middle.y + 5);
  await play(page, typed('+'));
  await expectTitle(page, 'Chromatoscribe - edit screen', 'with the mouse moved over the picture, +');
  await drag(page, {down: async (p) => (await page.mouse.move(p.x, p.y), page.mouse.down()),
                    move: (p) => page.mouse.move(p.x, p.y), up: () => page.mouse.up()});
  await page.mouse.move(2, 2);
  await expectStroke(page, 'a mouse drag in Dot mode');
  await context.close();
}

// Touch through the browser's own touch events (CDP), as a phone's finger.
function fingers(page, cdp) {
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points.map((p) => ({x: p.x, y: p.y}))});
  return {
    down: (p) => touch('touchStart', [p]),
    move: (p) => touch('touchMove', [p]),
    up: () => touch('touchEnd', []),
    tap: async (p) => {
      await touch('touchStart', [p]);
      await touch('touchEnd', []);
    },
  };
}

// Box mode's corners set by two taps, as the pad's two clicks set them.
const TAPPED_BOX = ['wait 4s', ...typed('+'), 'wait 100ms', ...typed('b'), 'wait 100ms',
                    'pad 113 93', 'button down', 'button up', 'wait 200ms', 'pad 193 153', 'wait 100ms',
                    'button down', 'button up', 'wait 300ms', 'screenshot box.png'];

// A phone: 390 x 844 and 360 x 740, a touch screen without a keyboard.
export async function checkPhone(browser, address) {
  const reference = runHeadless('tapped-box', TAPPED_BOX);
  const context = await newContext(browser, {viewport: {width: 390, height: 844}, hasTouch: true, isMobile: true, deviceScaleFactor: 3});
  const page = await openPage(context, address);
  await untilReady(page);
  for (const viewport of [{width: 390, height: 844}, {width: 360, height: 740}]) {
    await page.setViewportSize(viewport);
    const widths = await page.evaluate(() => ({page: document.documentElement.scrollWidth, window: window.innerWidth,
                                                 bar: document.getElementById('bar').scrollWidth}));
    check(widths.page <= widths.window && widths.bar <= widths.window, `at ${viewport.width} x ${viewport.height} nothing scrolls sideways`,
          `the page is ${widths.page} and the bar ${widths.bar} pixels wide in ${widths.window}`);
  }
  check(await page.isVisible('#key-strip'), 'the key strip shows on a touch screen without a keyboard');
  const cdp = await context.newCDPSession(page);
  const finger = fingers(page, cdp);
  await startCounting(page);
  await page.tap('#stand-alone');
  await expectTitle(page, 'Chromatoscribe - menu', 'the program started by a tap');

  // The strip's Space in the menu moves the colour's arrow (row 22 of the text page); its + goes to the edit screen.
  const arrowRow = (frame) => frame.rgb.subarray(3 * 640 * 176, 3 * 640 * 184).toString('hex');
  await untilListening(page);
  const before = arrowRow(await framePixels(page));
  await page.tap('#key-strip [data-code="Space"]');
  await page.waitForFunction(() => Module.chroma.keysInFlight === 0, null, {timeout: WITHIN_MS});
  const until = Date.now() + WITHIN_MS;
  while (arrowRow(await framePixels(page)) === before && Date.now() < until) await sleep(20);
  check(arrowRow(await framePixels(page)) !== before, 'the key strip\'s Space gives the menu the next colour');
  await untilListening(page);
  await page.tap('#key-strip [data-key="+"]');
  await expectTitle(page, 'Chromatoscribe - edit screen', 'the key strip\'s +');

  await untilListening(page);
  await drag(page, finger);
  await expectStroke(page, 'a finger held down in Dot mode');

  // A phone's own keyboard types: + to the menu, N and Y for a new picture,
  // + back, B for Box mode; then two taps set the box's corners.
  await page.tap('#typing-button');
  // The first key goes while the finger's puck still lies on the pad, so the
  // program does not listen to the keys until it has lifted the puck.
  const typing = [['+', 'menu'], ['n'], ['y'], ['+', 'edit screen'], ['b']];
  for (const [i, [character, place]] of typing.entries()) {
    if (i > 0) await untilListening(page);
    await page.keyboard.insertText(character);
    if (place) await expectTitle(page, 'Chromatoscribe - ' + place, `${character} from the phone's keyboard`);
  }
  // Box mode once the program is done with the B and listens again: a finger decides by the mode it finds.
  await untilListening(page);
  const corner = await screenPoint(page, 40, 30), opposite = await screenPoint(page, 80, 60);
  await finger.tap(corner);
  // A drag in Box mode moves the cursor, confirming nothing; the first
  // corner's mark shows once the program has taken the tap.
  await finger.down(corner);
  for (let step = 1; step <= 4; ++step)
    await finger.move({x: corner.x + (opposite.x - corner.x) * step / 4, y: corner.y + (opposite.y - corner.y) * step / 4});
  await finger.up();
  check(await untilDrawn(page, {x: 44, y: 30}), 'a tap in Box mode confirms its point');
  await finger.tap(opposite);
  await expectFrameShows(page, [path.join(reference, 'box.png')], 'a box whose corners two taps set, as the pad\'s clicks set them');
  pass('the phone case ran to its end');
  await context.close();
}
