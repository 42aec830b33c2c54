// A small DevTools-protocol client for Debian's Chromium: the protocol runs
// over the pipe Chromium opens on file descriptors 3 and 4
// (--remote-debugging-pipe), so no socket library is needed.
//
// Chromium runs in a process group of its own, and every way out of the
// test (a failure, a time-out, Ctrl-C, a signal) kills that whole group, so
// that no browser process outlives the test.

import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

/// How long one protocol command may go unanswered.
export const COMMAND_TIMEOUT_MS = 30000;

const live = new Set();

/// Kills what is left of every browser at once: for the process's own exit
/// and its signals, where nothing can be awaited.
export function killAllBrowsers() {
  for (const b of live) b.kill();
}
process.on('exit', killAllBrowsers);
for (const [signal, code] of [['SIGINT', 130], ['SIGTERM', 143], ['SIGHUP', 129]]) {
  process.on(signal, () => {
    console.log(`not ok - stopped by ${signal}`);
    killAllBrowsers();
    process.exit(code);
  });
}

/// The processes of group `pgid` that still run (a zombie waiting for its
/// reaper runs no more), from /proc where there is one.
export function groupMembers(pgid) {
  if (!existsSync('/proc/self/stat')) {
    try {
      process.kill(-pgid, 0);
      return [pgid];
    } catch (e) {
      return e.code === 'EPERM' ? [pgid] : [];
    }
  }
  const members = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try { stat = readFileSync(`/proc/${entry}/stat`, 'utf8'); } catch { continue; }
    // "pid (comm) state ppid pgrp ...": comm may hold spaces and brackets.
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (Number(fields[2]) === pgid && fields[0] !== 'Z') members.push(Number(entry));
  }
  return members;
}

export class Browser {
  static async launch({ binary = process.env.CHROMIUM || 'chromium', args = [], timeoutMs = COMMAND_TIMEOUT_MS } = {}) {
    const profile = mkdtempSync(join(tmpdir(), 'pellix-chromium-'));
    const proc = spawn(binary, [
      '--headless=new', '--no-sandbox', '--disable-gpu', '--remote-debugging-pipe',
      '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--mute-audio',
      // A page in a test is always the one in front: no throttling of its frames.
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
      '--disable-backgrounding-occluded-windows',
      `--user-data-dir=${profile}`, ...args, 'about:blank',
    ], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true });
    const browser = new Browser(proc, profile, binary);
    try {
      await browser.send('Browser.getVersion', {}, undefined, { timeoutMs });
    } catch (e) {
      await browser.close();
      throw new Error(`chromium ('${binary}') did not start: ${e.message}` +
        (browser.stderr ? `\nits last words: ${browser.stderr.slice(-800)}` : ''));
    }
    return browser;
  }

  constructor(proc, profile, binary) {
    this.proc = proc;
    this.profile = profile;
    this.binary = binary;
    live.add(this);
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.stderr = '';
    this.exited = false;
    let buffer = Buffer.alloc(0);
    proc.stdio[4].on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const message = JSON.parse(buffer.subarray(0, end).toString('utf8'));
        buffer = buffer.subarray(end + 1);
        this.dispatch(message);
      }
    });
    proc.stderr.on('data', (d) => { this.stderr = (this.stderr + d).slice(-4000); });
    // A pipe whose far end is gone says so here, not as an uncaught error.
    for (const fd of [3, 4]) proc.stdio[fd].on('error', () => {});
    const gone = (why) => {
      this.exited = true;
      for (const { reject, timer } of this.pending.values()) {
        clearTimeout(timer);
        reject(new Error(why));
      }
      this.pending.clear();
    };
    proc.on('error', (e) => gone(`cannot run '${binary}' (${e.code || e.message}): run 'make web-setup', or set CHROMIUM`));
    proc.on('exit', (code, signal) => gone(`chromium exited (${signal || code}): ${this.stderr.slice(-800)}`));
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiter = this.pending.get(message.id);
      if (!waiter) return;
      this.pending.delete(message.id);
      if (message.error) waiter.reject(new Error(`${waiter.method}: ${message.error.message}`));
      else waiter.resolve(message.result);
      return;
    }
    for (const l of this.listeners) l(message);
  }

  /// The answer to one command; fails when chromium has not answered within
  /// `timeoutMs`, or is gone.
  send(method, params = {}, sessionId = undefined, { timeoutMs = COMMAND_TIMEOUT_MS } = {}) {
    if (this.exited) return Promise.reject(new Error(`${method}: chromium is gone`));
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`${method}: no answer from chromium within ${timeoutMs} ms`));
      }, timeoutMs);
      const settle = (f) => (v) => { clearTimeout(timer); f(v); };
      this.pending.set(id, { resolve: settle(resolve), reject: settle(reject), method, timer });
      this.proc.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  on(listener) { this.listeners.push(listener); }

  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    return new Page(this, sessionId, targetId);
  }

  /// Kills the browser's whole process group at once, and removes its profile.
  kill() {
    if (this.proc.pid !== undefined) {
      try { process.kill(-this.proc.pid, 'SIGKILL'); } catch { /* already gone */ }
    }
    rmSync(this.profile, { recursive: true, force: true });
    live.delete(this);
  }

  /// Closes the browser as a user would, then kills whatever of its process
  /// group is left; throws when some of it would not go.
  async close() {
    if (!this.exited && this.proc.pid !== undefined) {
      const gone = new Promise((r) => this.proc.once('exit', r));
      this.send('Browser.close', {}, undefined, { timeoutMs: 5000 }).catch(() => {});
      await Promise.race([gone, sleep(5000)]);
    }
    const pid = this.proc.pid;
    this.kill();
    if (pid === undefined) return;
    for (let waited = 0; groupMembers(pid).length > 0; waited += 50) {
      if (waited >= 5000)
        throw new Error(`chromium's processes ${groupMembers(pid).join(' ')} are still there after SIGKILL`);
      await sleep(50);
    }
  }
}

export class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.console = [];
    this.errors = [];
    browser.on((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Runtime.consoleAPICalled')
        this.console.push(m.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
      if (m.method === 'Runtime.exceptionThrown')
        this.errors.push(m.params.exceptionDetails.exception?.description ?? m.params.exceptionDetails.text);
    });
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  /// The value of `expression` in the page (awaited when a promise).
  async eval(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails)
      throw new Error(`in the page: ${r.exceptionDetails.exception?.description ?? r.exceptionDetails.text}`);
    return r.result.value;
  }

  /// Polls `predicate(value of expression)` until it holds; returns the value.
  async waitFor(expression, predicate, { timeoutMs = 30000, what = expression, everyMs = 50 } = {}) {
    const start = Date.now();
    let last;
    for (;;) {
      try { last = await this.eval(expression); } catch (e) { last = e.message; }
      if (predicate(last)) return last;
      if (Date.now() - start > timeoutMs)
        throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}; last: ${JSON.stringify(last)?.slice(0, 400)}`);
      await sleep(everyMs);
    }
  }

  /// One finger: touchStart, touchMove..., touchEnd, in CSS pixels.
  async touch(type, x, y) {
    const points = type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
    await this.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  }

  /// Once the page has drawn two more frames: the game has had a whole frame
  /// of its own since the call, however slowly a loaded machine draws.
  async frames() {
    await this.eval('new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))');
  }

  async tap(x, y) {
    await this.touch('touchStart', x, y);
    await Promise.all([sleep(60), this.frames()]);
    await this.touch('touchEnd', x, y);
  }

  /// A finger drag from (x0, y0) to (x1, y1) in `steps` moves, then release:
  /// the game sees the finger down and at its last place in frames of their own.
  async drag(x0, y0, x1, y1, { steps = 8, stepMs = 16 } = {}) {
    await this.touch('touchStart', x0, y0);
    await this.frames();
    for (let i = 1; i <= steps; i++) {
      await sleep(stepMs);
      await this.touch('touchMove', x0 + ((x1 - x0) * i) / steps, y0 + ((y1 - y0) * i) / steps);
    }
    await Promise.all([sleep(stepMs), this.frames()]);
    await this.touch('touchEnd', x1, y1);
  }

  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(data, 'base64');
  }
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
