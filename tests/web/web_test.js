// The browser tests: node web_test.js CASE TARN_SERVER WEB_DIR [more], each case one CTest.
//   render OUT          the splash screen and the main menu are drawn (checked pixels, screenshots)
//   script FILE         an automation script of tests/ run in the page, as headless runs it
//   reload              the settings survive a reload of the page
//   input               the player's own input: a touch, a mouse click, typing on the keyboard
//                       (the phone's comes up for a text field), Escape and the browser's Back
//   shots OUT FILE...   each screenshot script (tests/*/shots/) played in the page at a phone's
//                       viewport, its screen saved as OUT/Web<name>.png (docs/screenshots)
//   world TARN          a world match of the page's player against a headless desktop player
//                       through the server, both boards the same after every move
'use strict';

const fs = require('fs');
const path = require('path');
const h = require('./harness');

// A drawn screen: most of the canvas lit (not the letterbox black) and many colours in it.
async function expectDrawn(page, what) {
  const content = await h.canvasContent(page);
  if (content.lit < 0.5 || content.colours < 40)
    throw new Error(what + ' looks empty: ' + JSON.stringify(content));
}

async function expectScript(page, source, name) {
  const result = await h.runInPage(page, source, name);
  if (result.status !== 0) throw new Error(name + ' failed in the page:\n' + result.output);
  return result.output;
}

async function render(browser, server, out) {
  const page = await h.openGame(browser, server);
  await h.until('the first frame', 10, () => page.evaluate(() => tarn.firstFrame !== null));
  await expectScript(page, 'expect scene Splash\nwait 1\n', 'splash');
  await expectDrawn(page, 'the splash screen');
  fs.mkdirSync(out, {recursive: true});
  await page.screenshot({path: path.join(out, 'Splash.png')});
  await expectScript(page, 'tap m_PlayButton\nuntil scene MainMenu within 5\n' +
                     'until active m_PrivacyContainer within 5\nwait 1\n', 'menu');
  await expectDrawn(page, 'the main menu');
  await page.screenshot({path: path.join(out, 'MainMenu.png')});
}

// Runs a script of the repository in the page with what its first line asks ("# args: --scene
// X"), seed 1 and a fresh profile, as script tests run it headless.
async function script(browser, server, file) {
  const page = await scriptPage(browser, server, file);
  process.stdout.write(await expectScript(page, fs.readFileSync(file, 'utf8'), path.basename(file)));
  return page;
}

async function scriptPage(browser, server, file) {
  const source = fs.readFileSync(file, 'utf8');
  const query = {seed: '1', hold: '1'};
  const args = (/^# args:(.*)$/m.exec(source.split('\n')[0]) || [])[1] || '';
  const scene = /--scene\s+(\S+)/.exec(args);
  if (scene) query.scene = scene[1];
  return h.openGame(browser, server, query);
}

async function shots(browser, server, out, files) {
  fs.mkdirSync(out, {recursive: true});
  for (const file of files) {
    // Each from a fresh install, as its script expects.
    const fresh = await browser.createIncognitoBrowserContext();
    const page = await script(fresh, server, file);
    await page.screenshot({path: path.join(out, 'Web' + path.basename(file, '.tscript') + '.png')});
    await fresh.close();
  }
}

async function reload(browser, server) {
  const query = {scene: 'MainMenu', seed: '1', hold: '1'};
  let page = await h.openGame(browser, server, query);
  await expectScript(page,
                     'frames 1\ntap m_PrivacyOkButton\ntype m_PlayerInput "Ravi"\n' +
                     'tap avatarNickNameScript/m_CloseButton\ntap m_SettingButton\nwait 0.4\n' +
                     'tap settingScreen/m_SFXButton\nexpect stored IS_GAME_SOUND_FX "0"\n',
                     'before the reload');
  await page.reload({waitUntil: 'load'});
  await page.waitForFunction(() => window.tarn && tarn.started, {timeout: 20000});
  await expectScript(page,
                     'frames 1\nexpect stored PlayerName "Ravi"\nexpect stored IS_GAME_SOUND_FX "0"\n' +
                     'expect inactive m_PrivacyContainer\nexpect inactive avatarNickNameScript\n' +
                     'tap m_SettingButton\nwait 0.4\n' +
                     'expect sprite settingScreen/m_SFXButton "SoundOffButton"\n',
                     'after the reload');
}

async function input(browser, server) {
  const page = await h.openGame(browser, server, {scene: 'Splash', seed: '1'});
  const settle = (what, condition) =>
      expectScript(page, 'until ' + condition + ' within 5\nwait 0.5\n', what);
  await settle('the splash screen', 'active m_PlayButton');
  let at = await h.pagePoint(page, 'm_PlayButton');
  await page.touchscreen.tap(at.x, at.y);
  await settle('a touch on play', 'scene MainMenu');
  await settle('the privacy notice', 'active m_PrivacyOkButton');
  at = await h.pagePoint(page, 'm_PrivacyOkButton');
  await page.mouse.click(at.x, at.y);
  await settle('a click on OK', 'inactive m_PrivacyContainer');
  at = await h.pagePoint(page, 'm_PlayerInput');
  await page.touchscreen.tap(at.x, at.y);
  // The tap gives the field the focus inside the gesture, so a phone shows its keyboard.
  if (!await page.evaluate(() => document.activeElement && document.activeElement.tagName === 'INPUT'))
    throw new Error('the tapped text field did not take the keyboard');
  await page.keyboard.type('Rav');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('vi');
  await settle('typing', 'text avatarNickNameScript/m_PlayerInput "Ravi"');
  at = await h.pagePoint(page, 'm_CloseButton');
  await page.mouse.click(at.x, at.y);
  await expectScript(page, 'until inactive avatarNickNameScript within 5\nexpect stored PlayerName "Ravi"\n', 'the name');
  if (await page.evaluate(() => document.activeElement && document.activeElement.tagName === 'INPUT'))
    throw new Error('the keyboard stayed up after the field closed');
  // The exit screen shows the interstitial loaded at the menu's start; the back key closes the
  // advert first, then the screen.
  const back = () => Promise.all([  // taken by the page (its popstate) before the next check
    page.evaluate(() => new Promise((r) => addEventListener('popstate', () => setTimeout(r), {once: true}))),
    page.goBack(),
  ]);
  await page.keyboard.press('Escape');
  await settle('Escape as the back key', 'active HouseAdInterstitial');
  await expectScript(page, 'expect active exitScreenScript\n', 'the exit screen');
  await back();
  await settle('the browser\'s Back as the back key', 'inactive HouseAdInterstitial');
  await expectScript(page, 'expect active exitScreenScript\n', 'the exit screen');
  await page.keyboard.press('Escape');
  await settle('Escape on the exit screen', 'inactive exitScreenScript');
  await back();  // the page's own entry again, made in the last gesture
  await settle('Back on the menu', 'active exitScreenScript');
  if (!page.url().startsWith(server.url)) throw new Error('Back left the game for ' + page.url());
}

// The board as one device shows it: point -> 'N' (the near side's piece) or 'F'.
function boardOf(dump) {
  const board = {};
  (function walk(node) {
    if (!node || typeof node !== 'object') return;
    if (/^Vertex_/.test(node.name || '')) {
      const k = parseInt(node.name.slice(7), 10);
      for (const piece of node.children || [])
        for (const part of piece.children || [])
          if (part.name === 'm_Goat_iCon') board[k] = part.sprite === 'Goat-black' ? 'N' : 'F';
      return;
    }
    (node.children || []).forEach(walk);
  })(dump);
  return board;
}

function mirrored(board) {
  const other = {};
  for (const k of Object.keys(board)) other[38 - k] = board[k] === 'N' ? 'F' : 'N';
  return other;
}

const describe = (board) => Object.keys(board).sort((a, b) => a - b).map((k) => k + board[k]).join(' ');
const point = (k) => 'Vertex_' + k + '-' + (38 - k);

async function world(browser, server, tarnPath) {
  const page = await h.openGame(browser, server, {scene: 'MainMenu', seed: '11'});
  const alice = new h.PagePlayer(page, 'alice (browser)');
  const bob = new h.DesktopPlayer(tarnPath, 'bob (desktop)',
                                  {seed: 12, scene: 'MainMenu', server: server.ws});
  const logs = () => '\n' + alice.err + bob.err + page.messages.join('\n');
  const must = async (ok, what) => { if (!await ok) throw new Error(what + logs()); };
  try {
    for (const p of [alice, bob])
      await must(p.run('frames 3\ntap m_PrivacyOkButton\ntype avatarNickNameScript/m_PlayerInput "' +
                       p.name.split(' ')[0] + '"\ntap avatarNickNameScript/m_CloseButton\n' +
                       'tap m_OnLineButton\nuntil scene OnLineModeScene within 2\nframes 1\n'),
                 p.name + ' reaches the lobby');
    const playNow = 'tap m_PlayNowButton\nuntil scene LudoInGame within 5\n' +
                    'until active onLineControllerScript/m_Vs_Bg within 60\n';
    await must(alice.run(playNow + 'until active onLineControllerScript/m_TimerBg within 5\n'),
               'the browser makes a world room');
    await must(bob.run(playNow + 'until exists onLineControllerScript/Opp_Parent/OnLinePlayer within 10\n'),
               'the desktop joins it');
    await must(alice.run('until active onLineControllerScript/m_GoButton within 10\n' +
                         'tap onLineControllerScript/m_GoButton\n' +
                         'until inactive onLineControllerScript within 5\n'), 'the browser starts');
    await must(bob.run('until inactive onLineControllerScript within 10\n'), 'the desktop starts');

    const active = async (p, objectPath) => { const d = await p.dump(objectPath); return d && d.active; };
    const first = await h.until('the first turn', 20, async () =>
        (await active(alice, 'youPlayer/m_Arrow')) ? alice : (await active(bob, 'youPlayer/m_Arrow')) ? bob : null);
    const second = first === alice ? bob : alice;
    // The same first mover on both devices: its arrow swings on the other board too.
    await h.until('the first mover on the other board', 5, () => active(second, 'oppPlayer/m_Arrow'))
        .catch(async (e) => {
          const arrows = [];
          for (const p of [alice, bob])
            for (const side of ['youPlayer', 'oppPlayer'])
              arrows.push(p.name + ' ' + side + ' ' + await active(p, side + '/m_Arrow'));
          throw new Error(e.message + ' (first: ' + first.name + '; ' + arrows.join(', ') + ')' + logs());
        });
    if (await active(second, 'youPlayer/m_Arrow')) throw new Error('both devices move first' + logs());

    // The same position on both boards: the first mover's 14 (staying) and 13 (to 28), the other
    // side's 29 (to 19) and 30 (to 25), on the first mover's board.
    const keep = [[14, 14], [13, 28], [29, 19], [30, 25]];
    for (const p of [first, second]) {
      const k = p === second ? (n) => 38 - n : (n) => n;
      const dump = await p.dump('Board');
      let lines = '';
      (function walk(node) {
        if (/^Vertex_/.test(node.name || '')) {
          for (const piece of node.children || [])
            if ((piece.children || []).some((c) => c.name === 'gotu') &&
                !keep.some(([start]) => k(start) === parseInt(piece.name, 10)))
              lines += 'destroy ' + node.name + '/' + piece.name + '\n';
          return;
        }
        (node.children || []).forEach(walk);
      })(dump);
      for (const [start, to] of keep)
        if (start !== to) lines += 'reparent ' + point(k(start)) + '/' + k(start) + ' ' + point(k(to)) + '\n';
      await must(p.run(lines), p.name + ' composes the position');
    }

    const expectBoards = async (expected, when) => {
      let one = {}, other = {};
      try {
        await h.until('both boards', 10, async () => {
          one = boardOf(await first.dump('Board'));
          other = boardOf(await second.dump('Board'));
          return describe(one) === describe(expected) && describe(other) === describe(mirrored(expected));
        });
      } catch (e) {
        throw new Error(when + ': expected ' + describe(expected) + '\n' + first.name + ': ' +
                        describe(one) + '\n' + second.name + ' (mirrored): ' +
                        describe(mirrored(other)) + logs());
      }
    };
    const move = (mover, from, piece, to) =>
        must(mover.run('until active youPlayer/m_Arrow within 20\ntap ' + point(from) + '/' + piece +
                       '/gotu\ntap ' + point(to) + '\n'), mover.name + ' moves ' + from + '-' + to);

    await expectBoards({14: 'N', 28: 'N', 19: 'F', 25: 'F'}, 'composed');
    await move(first, 14, 14, 24);  // a capture over 19
    await expectBoards({24: 'N', 28: 'N', 25: 'F'}, 'after the capture');
    await move(second, 13, 38 - 30, 9);  // its 25 is 13 on its own board
    await expectBoards({24: 'N', 28: 'N', 29: 'F'}, 'after the reply');
    await move(first, 28, 13, 30);  // the last piece is taken
    await expectBoards({24: 'N', 30: 'N'}, 'after the last capture');
    await must(first.run('until active podiumScreen within 5\nexpect text podiumScreen/lbl_Winner "Winner"\n'),
               first.name + ' wins');
    await must(second.run('until active podiumScreen within 5\nexpect text podiumScreen/lbl_Winner "try again"\n'),
               second.name + ' loses');
  } finally {
    bob.stop();
  }
}

async function main() {
  const [kind, serverPath, webDir, extra, ...more] = process.argv.slice(2);
  // The match composes positions the server's referee cannot see.
  const server = await h.startServer(serverPath, webDir, kind === 'world' ? ['--referee', 'off'] : []);
  const browser = await h.launchBrowser();
  try {
    if (kind === 'render') await render(browser, server, extra);
    else if (kind === 'script') await script(browser, server, extra);
    else if (kind === 'reload') await reload(browser, server);
    else if (kind === 'input') await input(browser, server);
    else if (kind === 'world') await world(browser, server, extra);
    else if (kind === 'shots') await shots(browser, server, extra, more);
    else throw new Error('unknown case ' + kind);
    console.log('web ' + kind + ': passed');
  } finally {
    await browser.close();
    server.stop();
  }
}

main().catch((e) => {
  console.error('web test failed: ' + (e && e.stack || e));
  process.exit(1);
});
