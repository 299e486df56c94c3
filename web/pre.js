// Inside the game's module, before main: the data folder on IndexedDB, read in whole before
// the game starts and written back after every change, so that a closed tab loses nothing.
// In a worker (web/child.js) the module is a run the game started of itself instead: its
// folders are its own, filled with the files it was given, and the files it makes are handed
// back when it ends.
Module.preRun = Module.preRun || [];
if (Module.skystuntChild) skystuntChildRun(Module.skystuntChild);
else Module.preRun.push(skystuntMountData);

function skystuntMountData() {
  ENV.SKYSTUNT_CONTENT_DIR = '/content';
  Module.FS = FS;
  FS.mkdir('/data');
  var mount = FS.mount(IDBFS, {}, '/data').mount;
  addRunDependency('skystunt-data');
  FS.syncfs(true, function (err) {
    if (err) {
      // Storing this page's state could replace a save that is only unreadable for now.
      skystuntStoreFailed('the stored data could not be read', err, 'nothing this page changes is stored until a reload reads it');
      removeRunDependency('skystunt-data');
      return;
    }
    // What IndexedDB holds, so that each write-back sends only what changed since.
    IDBFS.getRemoteSet(mount, function (err, remote) {
      if (err) skystuntStoreFailed('the stored data could not be listed', err, 'nothing this page changes is stored until a reload reads it');
      else {
        Object.keys(remote.entries).forEach(function (path) {
          skystuntSync.held[path] = remote.entries[path].timestamp.getTime();
        });
        skystuntSync.mount = mount;
        skystuntWatchDataWrites();
      }
      removeRunDependency('skystunt-data');
    });
  });
}

// One write-back at a time, each one IndexedDB transaction: it commits whole or not at all,
// so an interrupted or refused one leaves the last complete state. Each takes its copy of
// the folder in one go, in the same turn as its transaction begins, so a file renamed or
// rewritten while it runs is the next one's to store. Changes made meanwhile are written by
// the next.
var skystuntSync = { busy: false, queued: false, again: false, done: 0, error: '', held: {}, touched: {}, mount: null };
Module.dataSync = skystuntSync;

function skystuntWriteBack() {
  if (!skystuntSync.mount) return;
  if (skystuntSync.busy) {
    skystuntSync.again = true;
    return;
  }
  skystuntSync.busy = true;
  IDBFS.getDB(skystuntSync.mount.mountpoint, function (err, db) {
    if (err) skystuntWriteBackEnded(err);
    else skystuntStoreChanges(db);
  });
}

function skystuntStoreChanges(db) {
  var sync = skystuntSync;
  var held = sync.held;
  var touched = sync.touched;
  var local = null;
  var put = [];
  var gone = [];
  var tx = null;
  sync.touched = {};
  try {
    IDBFS.getLocalSet(sync.mount, function (err, set) {
      if (err) throw err;
      local = set.entries;
    });
    Object.keys(local).forEach(function (path) {
      if (held[path] !== local[path].timestamp.getTime() || touched[path]) put.push(path);
    });
    Object.keys(held).forEach(function (path) {
      if (!local[path]) gone.push(path);
    });
    if (!put.length && !gone.length) return skystuntWriteBackEnded(null);
    tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    var store = tx.objectStore(IDBFS.DB_STORE_NAME);
    // put copies the contents at once: nothing after this turn reads the folder.
    put.sort().forEach(function (path) {
      IDBFS.loadLocalEntry(path, function (err, entry) {
        if (err) throw err;
        store.put(entry, path);
      });
    });
    gone.sort().reverse().forEach(function (path) {
      store.delete(path);
    });
  } catch (err) {
    // Whatever it holds goes; it may have ended already (the browser gave it up).
    try {
      if (tx) tx.abort();
    } catch (ended) {}
    Object.assign(sync.touched, touched);
    return skystuntWriteBackEnded(err);
  }
  tx.oncomplete = function () {
    put.forEach(function (path) {
      held[path] = local[path].timestamp.getTime();
    });
    gone.forEach(function (path) {
      delete held[path];
    });
    skystuntWriteBackEnded(null);
  };
  tx.onabort = function () {
    // None of it was kept: the next write-back sends it all again.
    Object.assign(sync.touched, touched);
    skystuntWriteBackEnded(tx.error || new Error('the browser gave up the write'));
  };
}

function skystuntWriteBackEnded(err) {
  var sync = skystuntSync;
  sync.busy = false;
  sync.done++;
  if (err) skystuntStoreFailed('the game could not store its data in this browser', err, 'it is kept while this page is open, and stored again at the next change');
  else if (sync.error) {
    sync.error = '';
    if (Module.onDataStored) Module.onDataStored();
  }
  if (sync.again) {
    sync.again = false;
    skystuntWriteBack();
  }
}

// Said in the console and, through the page, to the player: what failed, why, what follows.
function skystuntStoreFailed(what, err, after) {
  var why = err && err.name && err.message ? err.name + ': ' + err.message : String(err);
  var text = 'skystunt: ' + what + ' (' + why + '); ' + after;
  if (text !== skystuntSync.error) console.warn(text);
  skystuntSync.error = text;
  if (Module.onDataStoreFailed) Module.onDataStoreFailed(text);
}

// A change under /data is written back once the current frame is over: a save's temporary
// file and its rename go together.
function skystuntDataChanged(path) {
  if (typeof path !== 'string' || path.indexOf('/data/') !== 0) return;
  // A file rewritten within the same millisecond as the last write-back keeps its time.
  skystuntSync.touched[path] = true;
  if (skystuntSync.queued) return;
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

function skystuntChildRun(job) {
  Module.preRun.push(function () {
    ENV.SKYSTUNT_CONTENT_DIR = '/content';
    job.files.forEach(function (f) {
      FS.mkdirTree(f.path.substring(0, f.path.lastIndexOf('/')) || '/');
      FS.writeFile(f.path, f.data);
    });
  });
  var ended = false;
  function end(status) {
    if (ended) return;
    ended = true;
    var files = [];
    var moved = [];
    job.out.forEach(function (path) {
      try {
        var data = FS.readFile(path);
        files.push({ path: path, data: data });
        moved.push(data.buffer);
      } catch (e) {
        // not made by this run
      }
    });
    postMessage({ status: status, files: files }, moved);
  }
  Module.postRun = Module.postRun || [];
  Module.postRun.push(function () {
    end(EXITSTATUS || 0);
  });
  Module.onAbort = function () {
    end(-1);
  };
}

// 1 when the pointer is a finger (a touch-first phone); never in a worker, which has none.
function skystuntCoarsePointer() {
  return typeof window !== 'undefined' && window.matchMedia && matchMedia('(pointer: coarse)').matches ? 1 : 0;
}

// The runs the game starts of itself (game/replay/SelfRun.cpp), each a worker of its own.
var skystuntChildren = { next: 1, runs: {} };

// A worker does not start workers of its own.
function skystuntCanRunSelf() {
  return !Module.skystuntChild && typeof Worker !== 'undefined' ? 1 : 0;
}

function skystuntRunSelf(text) {
  var job = JSON.parse(text);
  var files = [];
  try {
    job.in.forEach(function (path) {
      // The worker preloads the same content: a second copy of a content file (a level's
      // par replay) would clash with the package's own and end the run.
      if (path.indexOf('/content/') === 0) return;
      files.push({ path: path, data: FS.readFile(path) });
    });
  } catch (e) {
    return -1;
  }
  var worker;
  try {
    worker = new Worker('child.js');
  } catch (e) {
    return -1;
  }
  var id = skystuntChildren.next++;
  var run = { worker: worker, status: null };
  skystuntChildren.runs[id] = run;
  worker.onmessage = function (e) {
    if (run.status !== null) return;
    // Written whole and in order (a day's level before its proof), before the game sees the end.
    try {
      e.data.files.forEach(function (f) {
        FS.mkdirTree(f.path.substring(0, f.path.lastIndexOf('/')) || '/');
        FS.writeFile(f.path + '.part', f.data);
        FS.rename(f.path + '.part', f.path);
      });
      run.status = e.data.status;
    } catch (err) {
      console.warn('skystunt: what a background run made could not be kept: ' + err);
      run.status = -1;
    }
    worker.terminate();
  };
  worker.onerror = function (e) {
    console.warn('skystunt: a background run failed: ' + (e.message || e));
    e.preventDefault();
    run.status = -1;
    worker.terminate();
  };
  worker.postMessage({ args: job.args, files: files, out: job.out });
  return id;
}

// -2 while the run goes on; then its exit status, reported once.
function skystuntPollSelf(id) {
  var run = skystuntChildren.runs[id];
  if (!run) return -1;
  if (run.status === null) return -2;
  delete skystuntChildren.runs[id];
  return run.status;
}

function skystuntStopSelf(id) {
  var run = skystuntChildren.runs[id];
  if (!run || run.status !== null) return;
  run.worker.terminate();
  run.status = -1;
}
