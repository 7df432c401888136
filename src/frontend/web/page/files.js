// Files in and out of drive A: Upload (and files dropped on the page),
// Download, Delete, and the list of drive A's files.
//
// Any image the browser can decode becomes a picture (NAME.BSV), made by the
// converter's own code in the run's WebAssembly (web_pictures.h): fitted to
// the 4:3 screen, in the palette and background that suit it best, dithered
// when the bar's Dither is on. A picture file (.BSV) must begin with a
// picture's header. Any other file whose name is a DOS name (a pattern, a
// block, a font) goes on drive A as it is. A file keeps its own name when
// that is a DOS name, and the page asks before replacing a file of that name;
// for any other name the page makes one from it, never one that is taken.

// The largest side of an image given to the converter: a photograph's
// millions of pixels are first brought down to this by the browser, which
// keeps the run's memory small; the converter then fits that to 320 x 200.
var LARGEST_IMAGE_SIDE = 2048;

// The DOS name made from a file's name: its letters and digits (accents
// dropped), at most eight, then the first of NAME1, NAME2 ... (as many
// letters kept as leave room for the number) that no file of drive A has nor
// one of `taken` (names given in the same upload).
function madeDosName(fileName, extension, taken) {
  var stem = baseName(fileName).normalize('NFD').replace(/[\u0300-\u036f]/g, '').toUpperCase().replace(/[^A-Z0-9_-]/g, '');
  if (stem === '') stem = 'PICTURE';
  var free = (name) => !driveHas(name) && !taken.includes(name);
  var name = stem.substring(0, 8) + '.' + extension;
  for (var n = 1; !free(name); ++n) name = stem.substring(0, 8 - String(n).length) + n + '.' + extension;
  return name;
}

function baseName(fileName) {
  var dot = fileName.lastIndexOf('.');
  return dot > 0 ? fileName.substring(0, dot) : fileName;
}
function extensionOf(fileName) {
  var dot = fileName.lastIndexOf('.');
  return dot > 0 ? fileName.substring(dot + 1).toUpperCase() : '';
}

// What one uploaded file becomes: {name, bytes, given} (given: the file's own
// DOS name, which may replace a file), or throws an Error saying why it is refused.
async function fileForDrive(file, taken) {
  var ownName = file.name.toUpperCase();
  var bytes = new Uint8Array(await file.arrayBuffer());
  if (extensionOf(file.name) === 'BSV') {
    if (!isPictureFile(bytes)) throw new Error('not a picture: its first seven bytes are not a picture file\'s header');
    return isDosName(ownName) ? {name: ownName, bytes, given: true} : {name: madeDosName(file.name, 'BSV', taken), bytes, given: false};
  }
  var image = await decodedImage(file);
  if (image) {
    var ownPicture = baseName(ownName) + '.BSV';
    var picture = pictureOfImage(image, element('dither').getAttribute('aria-pressed') === 'true');
    return isDosName(ownPicture) ? {name: ownPicture, bytes: picture, given: true}
                                 : {name: madeDosName(file.name, 'BSV', taken), bytes: picture, given: false};
  }
  // An image the browser cannot read would be no picture on drive A either.
  if (file.type.startsWith('image/') || IMAGE_EXTENSIONS.includes(extensionOf(file.name)))
    throw new Error('an image this browser cannot read');
  if (isDosName(ownName)) return {name: ownName, bytes, given: true};
  throw new Error('neither an image this browser can read nor a file with a DOS name (eight characters, a dot and three)');
}

var IMAGE_EXTENSIONS = ['PNG', 'JPG', 'JPEG', 'GIF', 'WEBP', 'BMP', 'AVIF', 'SVG', 'ICO', 'TIF', 'TIFF'];

// The image's pixels, or null when the browser cannot decode it.
async function decodedImage(file) {
  var bitmap;
  try {
    bitmap = await createImageBitmap(file, {colorSpaceConversion: 'none', premultiplyAlpha: 'none', imageOrientation: 'from-image'});
  } catch (error) {
    return null;
  }
  var scale = Math.min(1, LARGEST_IMAGE_SIDE / Math.max(bitmap.width, bitmap.height));
  var width = Math.max(1, Math.round(bitmap.width * scale)), height = Math.max(1, Math.round(bitmap.height * scale));
  if (scale < 1) {
    var smaller = await createImageBitmap(bitmap, {resizeWidth: width, resizeHeight: height, resizeQuality: 'high'});
    bitmap.close();
    bitmap = smaller;
  }
  var canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  var context = canvas.getContext('2d', {willReadFrequently: true});
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  return context.getImageData(0, 0, width, height);
}

// The run's WebAssembly makes the picture (web_pictures.cpp).
var PICTURE_ROOM = 32768;
function pictureOfImage(image, dither) {
  var pixels = _malloc(image.data.length), picture = _malloc(PICTURE_ROOM);
  try {
    HEAPU8.set(image.data, pixels);
    var length = _chroma_picture_of_image(pixels, image.width, image.height, dither ? 1 : 0, picture, PICTURE_ROOM);
    if (length === 0) throw new Error('the picture could not be made: ' + Module.chroma.lastError);
    return HEAPU8.slice(picture, picture + length);
  } finally {
    _free(pixels);
    _free(picture);
  }
}

function isPictureFile(bytes) {
  var copy = _malloc(Math.max(1, bytes.length));
  try {
    HEAPU8.set(bytes, copy);
    return _chroma_is_picture_file(copy, bytes.length) === 1;
  } finally {
    _free(copy);
  }
}

// Puts the files on drive A, one after another, and says exactly what became of each.
async function putOnDriveA(files) {
  var put = [], notReplaced = [], refused = [], taken = [];
  for (const file of files) {
    try {
      const result = await fileForDrive(file, taken);
      if (result.given && driveHas(result.name) &&
          !(await ask(result.name + ' is on drive A already. Replace it with ' + file.name + '?', 'Replace', 'Keep the old one'))) {
        notReplaced.push(result.name);
        continue;
      }
      writeDriveFile(result.name, result.bytes);
      taken.push(result.name);
      put.push(result.name === file.name ? result.name : result.name + ' (from ' + file.name + ')');
    } catch (error) {
      refused.push(file.name + ': ' + error.message);
    }
  }
  var parts = [];
  if (put.length) parts.push(counted(put.length, 'file') + ' put on drive A: ' + put.join(', '));
  if (notReplaced.length) parts.push(counted(notReplaced.length, 'file') + ' kept as it was: ' + notReplaced.join(', '));
  if (refused.length) parts.push(counted(refused.length, 'file') + ' refused: ' + refused.join('; '));
  if (!put.length) parts.unshift('Nothing was put on drive A');
  say(parts.join('. ') + '.');
  showDriveFiles();
}

function counted(n, what) { return n + ' ' + what + (n === 1 ? '' : 's'); }

function offerDownload(blob, name) {
  var link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

function downloadChosenFile() {
  var name = element('files').value;
  if (name && driveHas(name)) offerDownload(new Blob([readDriveFile(name)], {type: 'application/octet-stream'}), name);
}

async function deleteChosenFile() {
  var name = element('files').value;
  if (!name || !driveHas(name)) return;
  if (!(await ask('Delete ' + name + ' from drive A? It cannot be brought back.', 'Delete', 'Keep it'))) return;
  deleteDriveFile(name);
  say(name + ' is deleted from drive A.');
  showDriveFiles();
}

// The list of drive A's files, as this tab holds them now.
function showDriveFiles() {
  if (!drive.loaded) return;
  var select = element('files');
  var chosen = select.value;
  var names = driveFiles();
  select.textContent = '';
  for (const name of names) {
    var option = document.createElement('option');
    option.value = option.textContent = name;
    select.appendChild(option);
  }
  if (names.length === 0) {
    var none = document.createElement('option');
    none.value = '';
    none.textContent = '(no files)';
    select.appendChild(none);
  }
  if (names.includes(chosen)) select.value = chosen;
  element('download').disabled = element('delete').disabled = names.length === 0;
}
