// Runs inside the game's script before it starts: the page's settings, the
// data folder kept in the browser's storage, and the page's events that the
// game must hear (background, first touch).

// The page's settings from its address (?seed=7&ads=...), or from the page.
Module['pellixSetting'] = function (name) {
  var params = new URLSearchParams(location.search);
  if (params.has(name)) return params.get(name);
  var fromPage = Module['pellixDefaults'] && Module['pellixDefaults'][name];
  return fromPage === undefined ? null : String(fromPage);
};

// ---- The data folder, kept in IndexedDB ----------------------------------
// The game writes to /data as to any folder. Every file it changes is
// written through to IndexedDB, in IDBFS's own layout, in one transaction
// issued as soon as the code that changed it has returned (a store write
// never spans two events of the page), or at once when the page is hidden:
// no scan of the stored folder first, so little can come between the write
// and the transaction when a tab is closed right after a purchase.
var pellixSync = { running: 0, queued: false, done: 0, failed: 0, lastError: '', dirty: {}, written: {} };

function pellixSyncNow() {
  pellixSync.queued = false;
  var paths = Object.keys(pellixSync.dirty);
  if (!paths.length) return;
  pellixSync.dirty = {};
  paths.forEach(function (p) { pellixSync.written[p] = (pellixSync.written[p] || 0) + 1; });
  var db = IDBFS.dbs['/data'];
  if (!db) {
    // Not opened yet (the folder could not be read at start): the slow way.
    pellixSync.running++;
    FS.syncfs(false, function (err) { pellixSync.running--; pellixSyncEnded(err); });
    return;
  }
  var tx;
  try {
    tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
  } catch (e) {
    pellixSyncEnded(e);
    return;
  }
  var store = tx.objectStore(IDBFS.DB_STORE_NAME);
  // Folders before what they hold, as IDBFS reads them back.
  paths.sort().forEach(function (path) {
    var st = null;
    try { st = FS.stat(path); } catch (e) {}
    if (!st) store.delete(path);
    else if (FS.isDir(st.mode)) store.put({ timestamp: st.mtime, mode: st.mode }, path);
    else if (FS.isFile(st.mode)) store.put({ timestamp: st.mtime, mode: st.mode, contents: FS.readFile(path) }, path);
  });
  pellixSync.running++;
  tx.oncomplete = function () { pellixSync.running--; pellixSyncEnded(null); };
  tx.onabort = tx.onerror = function (e) {
    pellixSync.running--;
    pellixSyncEnded(tx.error || (e && e.target && e.target.error) || 'aborted');
  };
  if (tx.commit) tx.commit();
}

function pellixSyncEnded(err) {
  if (err) {
    pellixSync.failed++;
    pellixSync.lastError = String(err);
    console.warn('pellix: keeping the data folder failed: ' + err);
  } else {
    pellixSync.done++;
  }
}

function pellixDataChanged(path) {
  if (typeof path !== 'string' || path.indexOf('/data/') !== 0) return;
  pellixSync.dirty[path] = true;
  if (pellixSync.queued) return;
  pellixSync.queued = true;
  setTimeout(pellixSyncNow, 0);
}

function pellixWatchDataFolder() {
  function wrap(name, pathsOf) {
    var original = FS[name];
    FS[name] = function () {
      var result = original.apply(FS, arguments);
      try { pathsOf.apply(null, arguments).forEach(pellixDataChanged); } catch (e) {}
      return result;
    };
  }
  // The system calls hand over absolute paths.
  var stream = function (s) { return [s && s.path]; };
  var path = function (p) { return [p]; };
  // Only writes change a file; a store closed after reading it has not.
  wrap('write', stream);
  wrap('ftruncate', function (fd) { var s = FS.getStream(fd); return [s && s.path]; });
  wrap('truncate', path);
  wrap('rename', function (from, to) { return [from, to]; });
  wrap('unlink', path);
  wrap('rmdir', path);
  wrap('mkdir', path);
}

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('pellix-data');
  FS.syncfs(true, function (err) {
    if (err) console.warn('pellix: the stored data folder could not be read: ' + err);
    pellixWatchDataFolder();
    removeRunDependency('pellix-data');
  });
});

// ---- The page's events ---------------------------------------------------
Module['pellixStarted'] = function () {
  // Another tab or app is the game's background, as on the phone; the board
  // it stores goes to IndexedDB at once, before the page may be thrown away.
  function background() {
    Module['_pellix_background'](document.visibilityState === 'hidden' ? 1 : 0);
    if (document.visibilityState === 'hidden') pellixSyncNow();
  }
  document.addEventListener('visibilitychange', background);
  window.addEventListener('pagehide', function () { Module['_pellix_background'](1); pellixSyncNow(); });

  // Browsers keep sound off until the player touches the page.
  function unlockAudio() {
    var sdl = Module['SDL2'];
    if (sdl && sdl.audioContext && sdl.audioContext.state !== 'running') sdl.audioContext.resume();
  }
  ['pointerdown', 'touchstart', 'touchend', 'keydown'].forEach(function (type) {
    document.addEventListener(type, unlockAudio, { capture: true, passive: true });
  });
  if (Module['onPellixStarted']) Module['onPellixStarted']();
};

Module['pellixState'] = function () {
  return JSON.parse(UTF8ToString(Module['_pellix_state']()));
};
Module['pellixStorage'] = function () {
  return { running: pellixSync.running > 0, queued: pellixSync.queued, done: pellixSync.done,
           failed: pellixSync.failed, lastError: pellixSync.lastError, written: pellixSync.written };
};
Module['pellixButton'] = function (screen, handler) {
  return JSON.parse(UTF8ToString(Module['ccall']('pellix_button', 'number', ['string', 'string'], [screen, handler])));
};
Module['pellixWorldToCanvas'] = function (x, y, z) {
  return JSON.parse(UTF8ToString(Module['_pellix_world_to_canvas'](x, y, z || 0)));
};
Module['pellixFrameCosts'] = function () {
  return JSON.parse(UTF8ToString(Module['_pellix_frame_costs']()));
};
