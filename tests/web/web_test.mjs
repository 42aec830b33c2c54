// Plays the web build in Debian's headless Chromium as a phone would: one
// finger through the browser's touch events, a portrait screen at twice the
// CSS pixels, and a reload to see what the browser's storage kept.
//
//   node tests/web/web_test.mjs [--dir build/web] [--shots DIR] [--measure]
//
// Prints one line per check and closes with "web: N passed, N failed"
// (", N skipped": the checks after a failure, which build on it). Exits 0
// when every check passes. Every wait has a deadline that says what it
// waited for; WEB_TEST_TIMEOUT (seconds, default 900) bounds the whole run,
// and however it ends, Chromium goes with it.

import { createServer } from 'node:http';
import { access, readFile, writeFile, mkdir } from 'node:fs/promises';
import { extname, join, resolve, normalize } from 'node:path';
import { Browser, killAllBrowsers, sleep } from './cdp.mjs';

const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const root = resolve(opt('--dir', 'build/web'));
const shots = opt('--shots', null);
const measure = args.includes('--measure');

const PHONE = { width: 390, height: 844, deviceScaleFactor: 2, mobile: true };
// The local ad network plays its videos to the end by itself, so a rewarded
// video is a tap and a wait, as a player who watches it.
const ADS = JSON.stringify({ autoplay: 'finish', latency: 0.1 });
const SEED = 7;

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml', '.png': 'image/png' };

/// A server on a port the system picks, so that nothing else listening here
/// is in the way.
function serve(dir) {
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = normalize(join(dir, path === '/' ? 'index.html' : path));
    if (!file.startsWith(dir)) { res.writeHead(403).end(); return; }
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream' });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((r, reject) => {
    server.once('error', (e) => reject(new Error(`the test's server cannot listen on 127.0.0.1: ${e.message}`)));
    server.listen(0, '127.0.0.1', () => r(server));
  });
}

/// The checks in their order, each named once here, so that those a failure
/// leaves out are counted.
const CHECKS = [
  'the loading screen passes to the game',
  'rewarded videos on the home screen earn coins',
  'PLAY is a tap',
  'a drag and release shoots the cube',
  'two equal cubes merge',
  'the hammer smashes the cube under the finger',
  'a purchase right before the tab closes is kept',
  'the next visit has the coins and boosters of the purchase',
  'closing the tab is the background: the unfinished board is stored',
  'after the first load it plays offline',
];
/// The most one check may take, however its own waits add up.
const CHECK_TIMEOUT_MS = 180000;
const tally = { passed: 0, failed: 0 };

async function check(name, body) {
  if (!CHECKS.includes(name)) throw new Error(`the check '${name}' is not in CHECKS`);
  const start = Date.now();
  let timer;
  try {
    const overdue = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`the check took more than ${CHECK_TIMEOUT_MS / 1000} s`)),
        CHECK_TIMEOUT_MS);
    });
    const note = await Promise.race([body(), overdue]);
    tally.passed++;
    console.log(`ok - ${name} (${Date.now() - start} ms)${note ? ': ' + note : ''}`);
  } catch (e) {
    tally.failed++;
    console.log(`not ok - ${name}: ${e.message}`);
    e.reported = true;
    throw e;
  } finally {
    clearTimeout(timer);
  }
}

/// The closing line, for a person and for CI alike.
function summary() {
  const skipped = CHECKS.length - tally.passed - tally.failed;
  return `web: ${tally.passed} passed, ${tally.failed} failed${skipped > 0 ? `, ${skipped} skipped` : ''}`;
}

const state = (page) => page.eval('window.pellix && window.pellix.state && pellix.state()');

/// The button's centre in CSS pixels, once a finger there would reach it.
async function reachable(page, screen, handler, timeoutMs = 20000) {
  const b = await page.waitFor(`pellix.button(${JSON.stringify(screen)}, ${JSON.stringify(handler)})`,
    (v) => v && v.reachable, { timeoutMs, what: `${screen} ${handler} to be reachable` });
  return { x: b.x / PHONE.deviceScaleFactor, y: b.y / PHONE.deviceScaleFactor };
}

async function tapButton(page, screen, handler) {
  const c = await reachable(page, screen, handler);
  await page.tap(c.x, c.y);
}

const popups = (s) => (s && s.popups) || [];

// Aiming: the waiting cube follows the finger sideways; a column is reached
// by dragging from the middle of the pit.
async function shoot(page, dxCss) {
  const x0 = PHONE.width / 2, y0 = PHONE.height * 0.62;
  await page.drag(x0, y0, x0 + dxCss, y0);
}

/// Shoots each cube at a column whose top cube has its number, else at the
/// lowest column, as a hurried player does, until a merge scores.
async function playUntilScore(page, shots = 40) {
  const columns = [-2, -1, 0, 1, 2];
  for (let shot = 0; shot < shots; shot++) {
    const s = await page.waitFor('pellix.state()', (v) => v.waiting && v.waiting.canShoot && !v.merging,
      { timeoutMs: 15000, what: 'a cube ready to shoot' });
    if (s.score > 0) return s;
    const tops = columns.map((c) => s.blocks.filter((b) => Math.abs(b.x - c) < 0.5)
      .reduce((top, b) => (!top || b.y > top.y ? b : top), null));
    let best = 0, bestScore = -Infinity;
    tops.forEach((t, i) => {
      const score = (t ? -t.y : 10) + (t && t.index === s.waiting.index ? 100 : 0);
      if (score > bestScore) { bestScore = score; best = i; }
    });
    // World x to CSS pixels: the cube moves 0.012 world units per pixel of
    // the 1080-wide screen.
    await shoot(page, (columns[best] - s.waiting.x) / 0.012 * (PHONE.width / 1080));
    await sleep(400);
  }
  const s = await state(page);
  if (s.score > 0) return s;
  throw new Error(`no merge in ${shots} shots; board ${JSON.stringify(s.blocks.map((b) => b.index))}`);
}

async function main() {
  for (const file of ['index.html', 'pellix_web.js', 'pellix_web.wasm', 'pellix.data', 'sw.js'])
    await access(join(root, file)).catch(() => {
      throw new Error(`${join(root, file)} is missing: build the page first ('make web-build')`);
    });
  const server = await serve(root);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const url = `${origin}/?seed=${SEED}&ads=${encodeURIComponent(ADS)}`;
  let browser, page;
  const figures = {};
  try {
    browser = await Browser.launch();
    page = await browser.newPage();
    await page.send('Runtime.enable');
    await page.send('Page.enable');
    await page.send('Emulation.setDeviceMetricsOverride', PHONE);
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });

    await check('the loading screen passes to the game', async () => {
      const t0 = Date.now();
      await page.send('Page.navigate', { url });
      await page.waitFor('window.pellixFirstFrameMs', (v) => typeof v === 'number', { timeoutMs: 60000, what: 'the first frame' });
      figures.firstFrameMs = await page.eval('Math.round(window.pellixFirstFrameMs)');
      const s = await page.waitFor('pellix.state()', (v) => v && v.scene === 'Game' && popups(v).includes('Home'),
        { timeoutMs: 60000, what: 'the game scene with its home pop-up' });
      figures.gameSceneMs = await page.eval('Math.round(performance.now())');
      const canvas = await page.eval('[canvas.width, canvas.height]');
      const want = [PHONE.width * PHONE.deviceScaleFactor, PHONE.height * PHONE.deviceScaleFactor];
      if (canvas[0] !== want[0] || canvas[1] !== want[1])
        throw new Error(`the canvas is ${canvas} pixels, not the screen's ${want}`);
      // The save files are scrambled with the device id: it must last.
      figures.deviceId = await page.eval(`FS.analyzePath('/data/device-id').exists ? FS.readFile('/data/device-id', { encoding: 'utf8' }) : null`);
      if (!figures.deviceId) throw new Error(`no device id kept in the data folder: ${await page.eval('FS.readdir("/data")')}`);
      return `first frame ${figures.firstFrameMs} ms, game scene ${figures.gameSceneMs} ms after navigation ` +
        `(${Date.now() - t0} ms wall), frame ${s.frame}`;
    });

    await check('rewarded videos on the home screen earn coins', async () => {
      const before = (await state(page)).coins;
      let s;
      // Two, so that a purchase leaves coins a new player does not have.
      for (let i = 1; i <= 2; i++) {
        await tapButton(page, 'Home', 'OnFreeCoinClicked');
        s = await page.waitFor('pellix.state()', (v) => v.coins >= before + 100 * i,
          { timeoutMs: 30000, what: `the coins of video ${i}` });
      }
      return `${before} -> ${s.coins}`;
    });

    await check('PLAY is a tap', async () => {
      await tapButton(page, 'Home', 'OnPlayClick');
      const s = await page.waitFor('pellix.state()', (v) => !popups(v).includes('Home') && v.waiting && v.waiting.canShoot,
        { timeoutMs: 20000, what: 'the home pop-up to close and a cube to wait' });
      return `cube ${s.waiting.index} waits`;
    });

    await check('a drag and release shoots the cube', async () => {
      const before = await state(page);
      await shoot(page, 40);
      const s = await page.waitFor('pellix.state()', (v) => v.blocks.length > before.blocks.length,
        { timeoutMs: 10000, what: 'the shot cube on the board' });
      return `${before.blocks.length} -> ${s.blocks.length} cubes`;
    });

    await check('two equal cubes merge', async () => {
      const s = await playUntilScore(page);
      return `score ${s.score}`;
    });

    if (measure) {
      figures.costs = await page.eval('pellix.frameCosts()');
      console.log(`figures: the game's own cost per frame (ms) ${JSON.stringify(figures.costs)}`);
      figures.frameMs = await page.eval(`new Promise((done) => {
        const times = []; let last = performance.now();
        function tick(t) { times.push(t - last); last = t; if (times.length < 300) requestAnimationFrame(tick); else done(times); }
        requestAnimationFrame(tick);
      }).then((t) => { t.sort((a, b) => a - b); return { median: t[150], p95: t[285] }; })`);
      console.log(`figures: frame interval on a live board ${JSON.stringify(figures.frameMs)}`);
    }

    if (shots) {
      await mkdir(shots, { recursive: true });
      await writeFile(join(shots, 'web_board.png'), await page.screenshot());
    }

    let kept;
    await check('the hammer smashes the cube under the finger', async () => {
      const before = await page.waitFor('pellix.state()', (v) => v.waiting && v.waiting.canShoot && !v.merging,
        { timeoutMs: 15000, what: 'a quiet board' });
      if (before.hammers < 1) throw new Error(`a new player has ${before.hammers} hammers`);
      await tapButton(page, 'Game', 'OnButtonHammerClicked');
      await page.waitFor('pellix.state()', (v) => popups(v).includes('BoosterHammer'), { what: 'the hammer pop-up' });
      await sleep(700);
      const cube = before.blocks[0];
      const [cx, cy] = await page.eval(`pellix.worldToCanvas(${cube.x}, ${cube.y}, 0)`);
      await page.tap(cx / PHONE.deviceScaleFactor, cy / PHONE.deviceScaleFactor);
      const s = await page.waitFor('pellix.state()', (v) => v.hammers === before.hammers - 1 &&
        v.blocks.length === before.blocks.length - 1, { timeoutMs: 10000, what: 'the smashed cube' });
      return `${before.blocks.length} -> ${s.blocks.length} cubes, hammers ${s.hammers}`;
    });

    await check('a purchase right before the tab closes is kept', async () => {
      const before = await page.waitFor('pellix.state()', (v) => !popups(v).includes('BoosterHammer'),
        { what: 'the hammer pop-up to close' });
      await sleep(700);
      await tapButton(page, 'Game', 'OnButtonHammerClicked');
      await tapButton(page, 'ShopHammer', 'OnPack1Clicked');
      kept = await page.waitFor('pellix.state()', (v) => v.hammers === before.hammers + 1 && v.coins === before.coins - 100,
        { timeoutMs: 10000, what: 'the hammer bought for 100 coins' });
      // The page's storage catches up by itself, without any page event.
      // The transaction that holds the purchase is at most the second to end
      // from now (one may be on its way from before it).
      const t0 = Date.now();
      const d0 = (await page.eval('pellix.storage()')).done;
      const storage = await page.waitFor('pellix.storage()', (v) => v.done >= d0 + 2 || (!v.running && !v.queued),
        { timeoutMs: 5000, what: 'the data folder written to IndexedDB' });
      if (storage.failed) throw new Error(`writing to IndexedDB failed: ${storage.lastError}`);
      // Then the tab dies without a word (no pagehide, no visibility
      // change): what IndexedDB holds now is all the next visit gets.
      // A crashed page never answers the crash itself.
      page.send('Page.crash').catch(() => {});
      await sleep(500);
      await Promise.race([browser.send('Target.closeTarget', { targetId: page.targetId }).catch(() => {}), sleep(3000)]);
      kept.syncMs = Date.now() - t0;
      return `coins ${kept.coins}, hammers ${kept.hammers}, best ${kept.best}, ${kept.blocks.length} cubes; ` +
        `stored within ${kept.syncMs} ms`;
    });

    const visit = async () => {
      const p = await browser.newPage();
      await p.send('Runtime.enable');
      await p.send('Emulation.setDeviceMetricsOverride', PHONE);
      await p.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
      await p.send('Page.navigate', { url });
      const home = await p.waitFor('pellix.state()', (v) => v && v.scene === 'Game' && popups(v).includes('Home'),
        { timeoutMs: 60000, what: 'the game scene again' });
      return { p, home };
    };
    const board = (v) => v.blocks.map((b) => b.index).sort((a, b) => a - b).join(',');

    let second;
    await check('the next visit has the coins and boosters of the purchase', async () => {
      second = await visit();
      for (const key of ['coins', 'hammers', 'best'])
        if (second.home[key] !== kept[key]) throw new Error(`${key} is ${second.home[key]}, was ${kept[key]}`);
      const id = await second.p.eval(`FS.readFile('/data/device-id', { encoding: 'utf8' })`);
      if (id !== figures.deviceId) throw new Error(`the device id changed from ${figures.deviceId} to ${id}`);
      return `coins ${second.home.coins}, hammers ${second.home.hammers}, best ${second.home.best}`;
    });

    let left;
    await check('closing the tab is the background: the unfinished board is stored', async () => {
      const p = second.p;
      await tapButton(p, 'Home', 'OnPlayClick');
      const ready = () => p.waitFor('pellix.state()', (v) => !popups(v).includes('Home') && v.waiting &&
        v.waiting.canShoot && !v.merging, { timeoutMs: 20000, what: 'a cube ready to shoot' });
      // A board is worth keeping once it has scored.
      await playUntilScore(p);
      left = await ready();
      // The browser's own close: pagehide and a hidden page, as on leaving
      // for another app.
      await Promise.race([browser.send('Target.closeTarget', { targetId: p.targetId }), sleep(5000)]);
      const third = await visit();
      await tapButton(third.p, 'Home', 'OnPlayClick');
      const s = await third.p.waitFor('pellix.state()', (v) => !popups(v).includes('Home') && v.blocks.length > 0,
        { timeoutMs: 20000, what: 'the stored board' });
      if (board(s) !== board(left)) throw new Error(`the board is [${board(s)}], was [${board(left)}]`);
      return `score ${left.score}, board [${board(s)}]`;
    });
    await check('after the first load it plays offline', async () => {
      // No server any more, and no network either.
      server.close();
      server.closeAllConnections();
      const p = await browser.newPage();
      await p.send('Runtime.enable');
      await p.send('Network.enable');
      await p.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
      await p.send('Page.navigate', { url });
      const s = await p.waitFor('pellix.state()', (v) => v && v.scene === 'Game' && popups(v).includes('Home'),
        { timeoutMs: 60000, what: 'the game scene without a network' });
      const fromWorker = await p.eval('!!navigator.serviceWorker.controller');
      if (!fromWorker) throw new Error('the page is not served by its offline worker');
      return `frame ${s.frame}`;
    });
  } catch (e) {
    if (shots && page && !browser.exited) {
      await mkdir(shots, { recursive: true });
      const picture = await page.screenshot().catch(() => null);
      if (picture) await writeFile(join(shots, 'web_failure.png'), picture);
    }
    throw e;
  } finally {
    if (page && page.errors.length) console.log(`page errors:\n  ${page.errors.join('\n  ')}`);
    server.close();
    server.closeAllConnections();
    if (browser) await browser.close();
  }
}

const TOTAL_TIMEOUT_S = Number(process.env.WEB_TEST_TIMEOUT || 900);
let summarized = false;
const finish = (code) => {
  summarized = true;
  console.log(summary());
  killAllBrowsers();
  process.exit(code);
};
// Stopped by a signal: the line still closes the run.
process.on('exit', () => { if (!summarized) console.log(summary()); });
setTimeout(() => {
  console.log(`not ok - the browser test did not finish within ${TOTAL_TIMEOUT_S} s (WEB_TEST_TIMEOUT)`);
  tally.failed++;
  finish(1);
}, TOTAL_TIMEOUT_S * 1000);
main().then(
  () => finish(0),
  (e) => {
    if (!e.reported) {
      console.log(`not ok - ${e.message}`);
      tally.failed++;
    }
    finish(1);
  },
);
