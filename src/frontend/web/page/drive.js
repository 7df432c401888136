// Drive A, one store that every tab of the page shares without loss.
//
// The virtual DOS reads and writes the files of this tab's memory file system
// (/drive-a). Each file this tab writes whole (closed after writing), renames
// or deletes there is then written to, or deleted from, the browser's
// IndexedDB by itself, and announced with its bytes on a BroadcastChannel, so
// that every other tab puts the same change in its own copy at once: before
// its DOS next searches the folder or opens a file. No tab ever writes its
// copy whole, so none can delete what another tab wrote.
//
// Each record has a version, larger than any its name had before, given in the
// transaction that writes it: of two tabs writing one name at once, the one
// written last has the larger version, and every tab keeps that one. A
// deleted file leaves a record without bytes, so that an older write
// announced late cannot bring it back.
//
// Where the browser keeps no files for the page (storage blocked, or full),
// drive A lives for this visit only, and the page says so once.

var DRIVE_A = '/drive-a';
var STORE = {database: 'chromatoscribe', files: 'drive-a', channel: 'chromatoscribe-drive-a'};

var drive = {
  database: null,        // IDBDatabase; null while drive A lives for this visit only
  channel: null,
  versions: new Map(),   // file name -> the version this tab holds (a deletion's too)
  storing: new Map(),    // file name -> this tab's storing of it, while under way
  held: new Map(),       // file name -> changes announced while this tab stored its own
  applying: false,       // another tab's change is being put in the memory file system
  loaded: false,
  warned: false,
};

// DOS names: up to eight characters, a dot and up to three more.
var DOS_NAME = /^[A-Z0-9!#$%&'()@^_`{}~-]{1,8}(\.[A-Z0-9!#$%&'()@^_`{}~-]{0,3})?$/;
function isDosName(name) { return DOS_NAME.test(name); }

// The DOS name of a path of drive A's folder; null for anything else (the
// virtual DOS's temporaries, '.NAME.TOKEN', have none).
function driveName(path) {
  if (typeof path !== 'string' || !path.startsWith(DRIVE_A + '/')) return null;
  var name = path.substring(DRIVE_A.length + 1);
  return isDosName(name) ? name : null;
}

function driveFiles() {
  return FS.readdir(DRIVE_A).filter((name) => isDosName(name) && FS.isFile(FS.stat(DRIVE_A + '/' + name).mode)).sort();
}
function driveHas(name) { return driveFiles().includes(name); }
function readDriveFile(name) { return FS.readFile(DRIVE_A + '/' + name); }

// Writes a file of drive A as the page's own: under a name of its own, then
// renamed over the old file in one step, so that a DOS that has the old one
// open goes on reading it whole. The run's recording notes what the page
// writes and deletes (another tab's files among it), not what DOS does.
function writeDriveFile(name, bytes) {
  var temporary = DRIVE_A + '/.page-' + name;
  FS.writeFile(temporary, bytes);
  FS.rename(temporary, DRIVE_A + '/' + name);
  Module.chroma.fileChanged(name);
}
function deleteDriveFile(name) {
  FS.unlink(DRIVE_A + '/' + name);
  Module.chroma.fileChanged(name);
}

function driveWarning(text) {
  if (drive.warned) return;
  drive.warned = true;
  var notice = element('notice');
  notice.textContent = text;
  notice.hidden = false;
  say(text);
}

// --- Starting: the folder, the store, the channel, the files ---

function openDriveA() {
  FS.mkdir(DRIVE_A);
  watchDriveA();
  if (typeof BroadcastChannel === 'function') {
    drive.channel = new BroadcastChannel(STORE.channel);
    var early = [];
    drive.channel.onmessage = (event) => (drive.loaded ? takeChange(event.data) : early.push(event.data));
    drive.early = early;
  }
  return openStore()
      .then((database) => {
        drive.database = database;
        database.onclose = () => {
          drive.database = null;
          driveWarning('The browser has closed the page\'s storage: drive A now lives for this visit only.');
        };
        return readStore();
      })
      // An earlier page's files that cannot be read are only not brought over.
      .then(() => Promise.resolve(importOldDrive()).catch(() => {}))
      .catch((error) => driveWarning('This browser keeps no files for the page (' + describe(error) +
                                     '): drive A lives for this visit only.'))
      .then(() => {
        drive.loaded = true;
        for (const change of drive.early || []) takeChange(change);
        drive.early = null;
        document.addEventListener('visibilitychange', () => !document.hidden && catchUp());
        window.addEventListener('pageshow', (event) => event.persisted && catchUp());
      });
}

function describe(error) { return error && (error.name || error.message) || String(error); }

function openStore() {
  return new Promise((resolve, reject) => {
    var request = indexedDB.open(STORE.database, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(STORE.files, {keyPath: 'name'});
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
    request.onblocked = () => reject(new Error('the store is held by an older page'));
  });
}

function allRecords() {
  return new Promise((resolve, reject) => {
    var request = drive.database.transaction(STORE.files).objectStore(STORE.files).getAll();
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function readStore() {
  return allRecords().then((records) => {
    for (const record of records) takeChange(record);
  });
}

// Whatever changed in the store while this tab heard nothing (a tab put away
// by the browser hears no announcements).
function catchUp() {
  if (drive.database) allRecords().then((records) => records.forEach(takeChange), () => {});
}

// Pages before this one kept drive A whole in a database of emscripten's
// IDBFS, named after the folder: its files come over once, unless drive A
// has a file of that name already.
function importOldDrive() {
  if (!indexedDB.databases) return;
  return indexedDB.databases().then((databases) => {
    if (!databases.some((d) => d.name === DRIVE_A)) return;
    return new Promise((resolve) => {
      var request = indexedDB.open(DRIVE_A);
      request.onerror = () => resolve();
      request.onsuccess = () => {
        var old = request.result;
        if (!old.objectStoreNames.contains('FILE_DATA')) return old.close(), resolve();
        var files = old.transaction('FILE_DATA').objectStore('FILE_DATA');
        var keys = files.getAllKeys(), values = files.getAll();
        values.onsuccess = () => {
          old.close();
          var stored = [];
          keys.result.forEach((path, i) => {
            var name = driveName(path), contents = values.result[i] && values.result[i].contents;
            if (name && contents && !drive.versions.has(name)) {
              writeDriveFile(name, contents);
              stored.push(drive.storing.get(name));
            }
          });
          Promise.all(stored).then(() => indexedDB.deleteDatabase(DRIVE_A)).then(resolve, resolve);
        };
        values.onerror = () => old.close() || resolve();
      };
    });
  });
}

// --- This tab's changes ---

function watchDriveA() {
  var close = FS.close, unlink = FS.unlink, rename = FS.rename;
  FS.close = function(stream) {
    var written = (stream.flags & 3) !== 0 && driveName(stream.path);  // opened for writing
    var result = close.apply(this, arguments);
    if (written) changedHere(written);
    return result;
  };
  FS.unlink = function(path) {
    var result = unlink.apply(this, arguments);
    var name = driveName(path);
    if (name) changedHere(name);
    return result;
  };
  FS.rename = function(from, to) {
    var result = rename.apply(this, arguments);
    var gone = driveName(from), arrived = driveName(to);
    if (gone) changedHere(gone);
    if (arrived) changedHere(arrived);
    return result;
  };
}

// Stores the file as this tab's folder holds it now (or its deletion) and
// announces it; one change of a name after another.
function changedHere(name) {
  if (drive.applying) return;
  var bytes = driveHas(name) ? readDriveFile(name) : null;
  var before = drive.storing.get(name) || Promise.resolve();
  var storing = before.then(() => store(name, bytes)).then((version) => {
    drive.versions.set(name, version);
    if (drive.channel) drive.channel.postMessage({name: name, bytes: bytes, version: version});
  });
  drive.storing.set(name, storing);
  storing.finally(() => {
    if (drive.storing.get(name) !== storing) return;
    drive.storing.delete(name);
    var held = drive.held.get(name) || [];
    drive.held.delete(name);
    held.forEach(takeChange);
  });
  showDriveFiles();
}

// The record written; resolves to its version.
function store(name, bytes) {
  var least = (drive.versions.get(name) || 0) + 1;
  var unkept = (error) => {
    var full = error && error.name === 'QuotaExceededError';
    driveWarning((full ? 'The browser\'s storage for the page is full' : 'The browser did not keep ' + name +
                  ' (' + describe(error) + ')') + ': drive A now lives for this visit only.');
    drive.database = null;
    return Math.max(Date.now(), least);
  };
  if (!drive.database) return Promise.resolve(Math.max(Date.now(), least));
  return new Promise((resolve) => {
    var version = 0, refused = null;
    var transaction = drive.database.transaction(STORE.files, 'readwrite');
    var files = transaction.objectStore(STORE.files);
    files.get(name).onsuccess = (event) => {
      var record = event.target.result;
      version = Math.max(Date.now(), least, record ? record.version + 1 : 0);
      try {
        files.put({name: name, bytes: bytes, version: version});
      } catch (error) {
        refused = error;
        transaction.abort();
      }
    };
    transaction.oncomplete = () => resolve(version);
    transaction.onabort = () => resolve(unkept(refused || transaction.error));
  }).catch(unkept);
}

// --- Other tabs' changes ---

// A change announced by another tab, or read from the store: kept when it is
// newer than what this tab holds; held back while this tab stores that name.
function takeChange(change) {
  if (!change || !isDosName(change.name)) return;
  if (drive.storing.has(change.name)) {
    if (!drive.held.has(change.name)) drive.held.set(change.name, []);
    drive.held.get(change.name).push(change);
    return;
  }
  if (change.version <= (drive.versions.get(change.name) || 0)) return;
  drive.versions.set(change.name, change.version);
  drive.applying = true;
  try {
    if (change.bytes) writeDriveFile(change.name, change.bytes);
    else if (driveHas(change.name)) deleteDriveFile(change.name);
  } finally {
    drive.applying = false;
  }
  if (drive.loaded) showDriveFiles();
}
