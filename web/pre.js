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
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('skystunt-data');
  FS.syncfs(true, function (err) {
    if (err) console.warn('skystunt: the stored data could not be read: ' + err);
    // Watched from here on: the files just read back are no change to store.
    skystuntWatchDataWrites();
    removeRunDependency('skystunt-data');
  });
}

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
