// The picture on the page: the adapter's 640 x 200 frame (the hidden canvas
// #frame holds it exactly) shown at 4:3, as large as the room allows, sharp:
// the frame is first enlarged to whole pixels (the smallest multiple of
// 640 x 200 that covers the picture), then smoothed down to the picture's
// size, so that every row is equally high and an edge is soft by a pixel at
// most. The run sends only the area of the frame that changed, and only that
// area is drawn again: a blinking cursor costs its cell, not the picture.
// Also the screenshots, and the notes over the picture.

var FRAME_WIDTH = 640, FRAME_HEIGHT = 200;

var picture = {
  enlarged: document.createElement('canvas'),
  times: 1,          // the enlargement, in whole pixels
};

// The canvases are opaque, as the adapter's picture is: the browser then
// composites them without blending.
function context2d(canvas) { return canvas.getContext('2d', {alpha: false}); }

function showFrameArea(rgba, x, y, width, height) {
  var frame = context2d(element('frame'));
  frame.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), x, y);
  paintArea(x, y, width, height);
}

// The canvas sized for the room and the screen's pixels, and drawn whole.
function layOutScreen() {
  var screen = element('screen');
  var area = element('screen-area');
  var ratio = window.devicePixelRatio || 1;
  var width = Math.min(area.clientWidth, Math.floor(area.clientHeight * 4 / 3));
  var height = Math.floor(width * 3 / 4);
  screen.style.width = width + 'px';
  screen.style.height = height + 'px';
  var pixelsWide = Math.max(1, Math.round(width * ratio)), pixelsHigh = Math.max(1, Math.round(height * ratio));
  if (screen.width !== pixelsWide || screen.height !== pixelsHigh) {
    screen.width = pixelsWide;
    screen.height = pixelsHigh;
  }
  picture.times = Math.max(1, Math.ceil(pixelsWide / FRAME_WIDTH), Math.ceil(pixelsHigh / FRAME_HEIGHT));
  if (picture.enlarged.width !== FRAME_WIDTH * picture.times) {
    picture.enlarged.width = FRAME_WIDTH * picture.times;
    picture.enlarged.height = FRAME_HEIGHT * picture.times;
  }
  paintArea(0, 0, FRAME_WIDTH, FRAME_HEIGHT);
}

// Draws the frame's area (x, y, width, height) again on the canvas. The
// smoothing reads a little beyond each pixel, so the area is drawn from a
// margin of two frame pixels around it, clipped to the area itself (rounded
// out to whole canvas pixels): what it draws there is what drawing the whole
// picture would.
var MARGIN = 2;
function paintArea(x, y, width, height) {
  var times = picture.times;
  var big = context2d(picture.enlarged);
  big.imageSmoothingEnabled = false;
  big.drawImage(element('frame'), x, y, width, height, x * times, y * times, width * times, height * times);

  var screen = element('screen');
  var sx = screen.width / FRAME_WIDTH, sy = screen.height / FRAME_HEIGHT;
  var left = Math.max(0, x - MARGIN), top = Math.max(0, y - MARGIN);
  var right = Math.min(FRAME_WIDTH, x + width + MARGIN), bottom = Math.min(FRAME_HEIGHT, y + height + MARGIN);
  var context = context2d(screen);
  context.save();
  context.beginPath();
  var clipLeft = Math.floor(x * sx) - 1, clipTop = Math.floor(y * sy) - 1;
  context.rect(clipLeft, clipTop, Math.ceil((x + width) * sx) + 1 - clipLeft, Math.ceil((y + height) * sy) + 1 - clipTop);
  context.clip();
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = 'low';
  context.drawImage(picture.enlarged, left * times, top * times, (right - left) * times, (bottom - top) * times,
                    left * sx, top * sy, (right - left) * sx, (bottom - top) * sy);
  context.restore();
}

// The screenshots, named as the window names its F12's, by the local time:
// the picture as it is shown (at 4:3, sharp), or the adapter's exact frame.
function screenshotName(when, suffix) { return nameOfTime(when) + suffix + '.png'; }
// chromatoscribe-YYYYMMDD-HHMMSS; a session's recording is named so too, by its start.
function nameOfTime(when) {
  var two = (n) => String(n).padStart(2, '0');
  return 'chromatoscribe-' + when.getFullYear() + two(when.getMonth() + 1) + two(when.getDate()) + '-' +
         two(when.getHours()) + two(when.getMinutes()) + two(when.getSeconds());
}

function takeScreenshot(kind) {
  var canvas = element(kind === 'frame' ? 'frame' : 'screen');
  var name = screenshotName(new Date(), kind === 'frame' ? '-frame' : '');
  canvas.toBlob((png) => {
    if (!png) return say('The screenshot could not be made.');
    offerDownload(png, name);
    say('Screenshot: ' + name + ' (' + canvas.width + ' x ' + canvas.height + ').');
  }, 'image/png');
}

// A note over the picture's foot, never in the PC's frame or a screenshot;
// '' for none.
function showNote(text) {
  var note = element('note');
  note.textContent = text;
  note.hidden = text === '';
}
