// Inside the game's module, before main: the data folder on IndexedDB, read in whole before
// the game starts and written back after every change, so that a closed tab loses nothing.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.SKYSTUNT_CONTENT_DIR = '/content';
  Module.FS = FS;
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('skystunt-data');
  FS.syncfs(true, function (err) {
    if (err) console.warn('skystunt: the stored data could not be read: ' + err);
    // Watched from here on: the files just read back are no change to store.
    skystuntWatchDataWrites();
    removeRunDependency('skystunt-data');
  });
});

// One write-back at a time (IndexedDB commits each one whole, so an interrupted one leaves
// the last complete state); changes made while one runs are written by the next.
var skystuntSync = { busy: false, queued: false, again: false, done: 0, error: '' };
Module.dataSync = skystuntSync;

function skystuntWriteBack() {
  if (skystuntSync.busy) {
    skystuntSync.again = true;
    return;
  }
  skystuntSync.busy = true;
  FS.syncfs(false, function (err) {
    skystuntSync.busy = false;
    skystuntSync.done++;
    if (err) {
      skystuntSync.error = String(err);
      console.warn('skystunt: the data folder could not be stored: ' + err);
    }
    if (skystuntSync.again) {
      skystuntSync.again = false;
      skystuntWriteBack();
    }
  });
}

// A change under /data is written back once the current frame is over: a save's temporary
// file and its rename go together.
function skystuntDataChanged(path) {
  if (typeof path !== 'string' || path.indexOf('/data/') !== 0 || skystuntSync.queued) return;
  skystuntSync.queued = true;
  setTimeout(function () {
    skystuntSync.queued = false;
    skystuntWriteBack();
  }, 0);
}

function skystuntWatchDataWrites() {
  var close = FS.close;
  FS.close = function (stream) {
    var written = (stream.flags & 3) !== 0;
    var path = stream.path;
    var result = close.apply(this, arguments);
    if (written) skystuntDataChanged(path);
    return result;
  };
  ['rename', 'unlink', 'rmdir', 'truncate'].forEach(function (name) {
    var call = FS[name];
    FS[name] = function (path) {
      var result = call.apply(this, arguments);
      skystuntDataChanged(typeof path === 'string' ? path : '');
      if (name === 'rename') skystuntDataChanged(arguments[1]);
      return result;
    };
  });
  addEventListener('pagehide', skystuntWriteBack);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') skystuntWriteBack();
  });
}
