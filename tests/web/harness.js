// What the browser tests share: a real tarn-server serving the web build on a free loopback
// port, Debian's chromium headless (driven by puppeteer-core, never a downloaded browser) with a
// fresh profile, the game's page at a phone's viewport, scripts run in the page, and headless
// desktop players driven line by line through their standard input.
'use strict';

const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const kChromium = process.env.TARN_CHROMIUM || '/usr/bin/chromium';
const kPhone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

function temporaryFolder(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'tarn-web-' + name + '-'));
}

// Polls check() every 50 ms until it returns a value, or throws after seconds.
async function until(what, seconds, check) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error('timed out after ' + seconds + ' s waiting for ' + what);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

async function startServer(serverPath, webDir, extra = []) {
  const dir = temporaryFolder('server');
  const portFile = path.join(dir, 'port');
  const log = [];
  const child = spawn(serverPath, ['--port', '0', '--port-file', portFile, '--data-dir', dir,
                                   '--web', webDir, ...extra], {stdio: ['ignore', 'pipe', 'pipe']});
  child.stdout.on('data', (d) => log.push(String(d)));
  child.stderr.on('data', (d) => log.push(String(d)));
  const port = await until('the server\'s port', 10, () => {
    if (child.exitCode !== null) throw new Error('tarn-server exited: ' + log.join(''));
    const text = fs.existsSync(portFile) ? fs.readFileSync(portFile, 'utf8').trim() : '';
    return /^\d+$/.test(text) ? Number(text) : 0;
  });
  return {
    port,
    url: 'http://127.0.0.1:' + port + '/',
    ws: 'ws://127.0.0.1:' + port,
    log: () => log.join(''),
    stop() { if (child.exitCode === null) child.kill('SIGTERM'); },
  };
}

async function launchBrowser() {
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', '--disable-gpu', '--disable-quic',
                '--autoplay-policy=no-user-gesture-required'];
  // Chromium's sandbox cannot start as root; anywhere else it stays on.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: kChromium, headless: 'new', args,
                           userDataDir: temporaryFolder('profile'), defaultViewport: kPhone});
}

// The game's page; query holds the page's own options (scene, seed, hold).
async function openGame(browser, server, query = {}) {
  const page = await browser.newPage();
  const messages = [];
  page.on('console', (m) => messages.push(m.type() + ': ' + m.text()));
  page.on('pageerror', (e) => messages.push('page error: ' + e.message));
  page.messages = messages;
  const search = new URLSearchParams(query).toString();
  await page.goto(server.url + (search ? '?' + search : ''), {waitUntil: 'load'});
  await page.waitForFunction(() => window.tarn && tarn.started, {timeout: 20000});
  return page;
}

async function runInPage(page, source, name) {
  return page.evaluate((s, n) => tarn.runScript(s, n), source, name || 'script');
}

// The page's canvas as drawn: the share of its pixels that are not the letterbox's dark (nor
// black), and how many distinct colours a sample of them has.
async function canvasContent(page) {
  return page.evaluate(() => {
    const c = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = c.width;
    copy.height = c.height;
    const x = copy.getContext('2d');
    x.drawImage(c, 0, 0);
    const pixels = x.getImageData(0, 0, c.width, c.height).data;
    let lit = 0, samples = 0;
    const colours = new Set();
    for (let i = 0; i < pixels.length; i += 4 * 97) {
      ++samples;
      if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 66) ++lit;
      colours.add((pixels[i] >> 3) + ',' + (pixels[i + 1] >> 3) + ',' + (pixels[i + 2] >> 3));
    }
    return {lit: lit / samples, colours: colours.size};
  });
}

// A headless desktop player on the wall clock, its script arriving line by line.
class DesktopPlayer {
  constructor(tarnPath, name, options) {
    this.name = name;
    this.out = '';
    this.err = '';
    this.sent = 0;
    this.consumed = 0;
    const args = ['--headless', '--realtime', '--seed', String(options.seed), '--data-dir',
                  temporaryFolder(name), '--scene', options.scene, '--server', options.server,
                  '--script', '-'];
    this.child = spawn(tarnPath, args, {stdio: ['pipe', 'pipe', 'pipe']});
    this.child.stdout.on('data', (d) => { this.out += String(d); });
    this.child.stderr.on('data', (d) => { this.err += String(d); });
  }

  // Runs lines; resolves true when they have all run, false when the run failed.
  async run(lines, seconds = 60) {
    const marker = '@@done ' + ++this.sent + '\n';
    this.child.stdin.write(lines.replace(/\n?$/, '\n') + 'print "' + marker.trim() + '"\n');
    try {
      await until(this.name + '\'s script', seconds, () => {
        if (this.out.indexOf(marker, this.consumed) >= 0) return true;
        if (this.child.exitCode !== null) throw new Error(this.name + ' ended');
        return false;
      });
    } catch (e) {
      this.err += '[test] ' + e.message + '\n';
      return false;
    }
    this.consumed = this.out.indexOf(marker, this.consumed) + marker.length;
    return true;
  }

  async dump(objectPath) {
    const from = this.consumed;
    if (!await this.run('print "@@dump"\ndump ' + objectPath)) return null;
    const body = this.out.slice(this.out.indexOf('@@dump\n', from) + 7, this.out.lastIndexOf('@@done'));
    try { return JSON.parse(body); } catch (e) { return null; }
  }

  stop() { if (this.child.exitCode === null) this.child.kill('SIGKILL'); }
}

// A player in the page, with the desktop player's shape.
class PagePlayer {
  constructor(page, name) {
    this.page = page;
    this.name = name;
    this.err = '';
  }

  async run(lines) {
    const result = await runInPage(this.page, lines, this.name);
    if (result.status !== 0) this.err += result.output;
    return result.status === 0;
  }

  async dump(objectPath) {
    const result = await runInPage(this.page, 'print "@@dump"\ndump ' + objectPath, this.name);
    const at = result.output.indexOf('@@dump\n');
    if (result.status !== 0 || at < 0) return null;
    const body = result.output.slice(at + 7, result.output.lastIndexOf('\n0 passed'));
    try { return JSON.parse(body); } catch (e) { return null; }
  }
}

// Where on the page (CSS pixels) the object named name is drawn: its world position from the
// scene's dump (positions scaled by the parents' scales), then the page's letterboxed canvas.
async function pagePoint(page, name) {
  const result = await runInPage(page, 'print "@@dump"\ndump\n', 'locate');
  const body = result.output.slice(result.output.indexOf('@@dump\n') + 7, result.output.lastIndexOf('\n0 passed'));
  let found = null;
  (function walk(nodes, x, y, sx, sy) {
    for (const node of nodes) {
      const wx = x + sx * node.position[0], wy = y + sy * node.position[1];
      if (node.name === name && node.active) found = found || [wx, wy];
      walk(node.children || [], wx, wy, sx * node.scale[0], sy * node.scale[1]);
    }
  })(JSON.parse(body), 0, 0, 1, 1);
  if (!found) throw new Error('no active ' + name + ' on the page');
  return page.evaluate(([cx, cy]) => {
    const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.min(c.width / 720, c.height / 1280);
    const left = Math.floor((c.width - Math.floor(720 * scale + 1e-3)) / 2);
    const top = Math.floor((c.height - Math.floor(1280 * scale + 1e-3)) / 2);
    return {x: r.left + (left + (cx + 360) * scale) / ratio, y: r.top + (top + (640 - cy) * scale) / ratio};
  }, found);
}

module.exports = {until, pagePoint, startServer, launchBrowser, openGame, runInPage, canvasContent,
                  DesktopPlayer, PagePlayer, temporaryFolder};
