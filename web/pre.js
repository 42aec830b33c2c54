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
// The game writes to /data as to any folder; every change is written through
// to IndexedDB once the code that made it has returned (a store write never
// spans two events of the page), so what a finished write holds is kept even
// when the tab is closed right after.
var pellixSync = { running: false, again: false, queued: false, done: 0, failed: 0, lastError: '' };

function pellixSyncNow() {
  pellixSync.queued = false;
  if (pellixSync.running) { pellixSync.again = true; return; }
  pellixSync.running = true;
  FS.syncfs(false, function (err) {
    pellixSync.running = false;
    if (err) { pellixSync.failed++; pellixSync.lastError = String(err); console.warn('pellix: keeping the data folder failed: ' + err); }
    else pellixSync.done++;
    if (pellixSync.again) { pellixSync.again = false; pellixSyncNow(); }
  });
}

function pellixDataChanged(path) {
  if (typeof path !== 'string' || path.indexOf('/data/') !== 0 || pellixSync.queued) return;
  pellixSync.queued = true;
  setTimeout(pellixSyncNow, 0);
}

function pellixWatchDataFolder() {
  function wrap(name, pathOf) {
    var original = FS[name];
    FS[name] = function () {
      var result = original.apply(FS, arguments);
      try { pellixDataChanged(pathOf.apply(null, arguments)); } catch (e) {}
      return result;
    };
  }
  var streamPath = function (stream) { return stream && stream.path; };
  // The system calls hand over absolute paths.
  var firstPath = function (p) { return p; };
  wrap('write', streamPath);
  wrap('close', streamPath);
  wrap('ftruncate', function (fd) { var s = FS.getStream(fd); return s && s.path; });
  wrap('truncate', firstPath);
  wrap('rename', function (from, to) { return firstPath(to); });
  wrap('unlink', function (p) { return p; });
  wrap('rmdir', function (p) { return p; });
  wrap('mkdir', function (p) { return p; });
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
Module['pellixStorage'] = function () { return pellixSync; };
Module['pellixButton'] = function (screen, handler) {
  return JSON.parse(UTF8ToString(Module['ccall']('pellix_button', 'number', ['string', 'string'], [screen, handler])));
};
Module['pellixWorldToCanvas'] = function (x, y, z) {
  return JSON.parse(UTF8ToString(Module['_pellix_world_to_canvas'](x, y, z || 0)));
};
