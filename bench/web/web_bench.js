// The web build's numbers for docs/performance.md (bench/web/run calls it beside the desktop's):
//   node bench/web/web_bench.js BUILD_DIR
// - what a phone downloads: each file of the web build, plain and as the gzip copy served;
// - navigation to the first drawn frame (the splash screen), to the first one with every sprite
//   in it, and to the main menu drawn whole (index.html?scene=MainMenu, as tarn --scene MainMenu:
//   it takes taps from then on), in headless chromium on loopback, the median of 5 loads each in
//   a fresh profile;
// - frame work (the engine's frame and painting the canvas) while a match animates: the moves,
//   a capture and the podium's confetti of tests/board/shots/PodiumWin.tscript, then 3 s more.
'use strict';

const fs = require('fs');
const path = require('path');
const h = require('../../tests/web/harness');

const kLoads = 5;

function sizes(web) {
  const rows = [];
  const add = (name, files) => {
    let plain = 0, packed = 0;
    for (const f of files) {
      plain += fs.statSync(f).size;
      packed += fs.existsSync(f + '.gz') ? fs.statSync(f + '.gz').size : fs.statSync(f).size;
    }
    rows.push({name, plain, packed});
  };
  for (const f of ['tarn.wasm', 'tarn.js', 'tarn.data', 'index.html']) add(f, [path.join(web, f)]);
  const sounds = fs.readdirSync(path.join(web, 'sounds')).filter((f) => f.endsWith('.wav'));
  const effects = sounds.filter((f) => !f.startsWith('track_')).map((f) => path.join(web, 'sounds', f));
  const music = sounds.filter((f) => f.startsWith('track_')).map((f) => path.join(web, 'sounds', f));
  add('sounds: effects (fetched at first use)', effects);
  add('sounds: music tracks (fetched when played)', music);
  return rows;
}

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

async function load(browser, server, query, until) {
  const context = await browser.createIncognitoBrowserContext();
  const page = await context.newPage();
  const search = new URLSearchParams(query).toString();
  await page.goto(server.url + (search ? '?' + search : ''), {waitUntil: 'load'});
  const ms = await h.until('the frame', 20, () => page.evaluate(until));
  await context.close();
  return ms;
}

async function main() {
  const build = process.argv[2] || 'build';
  const web = path.join(build, 'web');
  const server = await h.startServer(path.join(build, 'server', 'tarn-server'), web);
  const browser = await h.launchBrowser();
  try {
    for (const row of sizes(web))
      console.log(`size ${row.name}: ${(row.plain / 1024).toFixed(0)} KiB, gzip ${(row.packed / 1024).toFixed(0)} KiB`);

    const first = [], complete = [], menu = [];
    for (let i = 0; i < kLoads; ++i) {
      first.push(await load(browser, server, {}, () => tarn.firstFrame));
      complete.push(await load(browser, server, {}, () => tarn.completeFrame));
      menu.push(await load(browser, server, {scene: 'MainMenu'},
                           () => tarn.scenes.MainMenu && tarn.completeFrame));
    }
    const range = (v) => `median ${median(v).toFixed(0)} ms (${Math.min(...v).toFixed(0)}-${Math.max(...v).toFixed(0)})`;
    console.log('navigation to the first frame (splash): ' + range(first));
    console.log('navigation to the first frame with every sprite (splash): ' + range(complete));
    console.log('navigation to the main menu drawn whole (?scene=MainMenu): ' + range(menu));

    const page = await h.openGame(browser, server, {scene: 'LudoInGame', seed: '1', hold: '1'});
    const script = fs.readFileSync(path.join(__dirname, '../../tests/board/shots/PodiumWin.tscript'), 'utf8');
    const result = await h.runInPage(page, script + '\nwait 3\n', 'PodiumWin');
    if (result.status !== 0) throw new Error('the match script failed: ' + result.output);
    const work = (await page.evaluate(() => tarn.frames)).filter((f) => f[1] === 'LudoInGame' && f[0] > 0)
                     .map((f) => f[0]).sort((a, b) => a - b);
    const at = (q) => work[Math.min(work.length - 1, Math.floor(q * work.length))];
    console.log(`match frames: ${work.length}, work per frame median ${at(0.5).toFixed(2)} ms, ` +
                `p99 ${at(0.99).toFixed(2)} ms, max ${work[work.length - 1].toFixed(2)} ms, ` +
                `over 16 ms: ${work.filter((w) => w > 16).length}`);
  } finally {
    await browser.close();
    server.stop();
  }
}

main().catch((e) => {
  console.error('web_bench: ' + (e && e.stack || e));
  process.exit(1);
});
