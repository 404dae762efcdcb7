// The browser edition in headless Chromium (Debian's), driven by puppeteer-core: the page loads and
// shows the title, clicks on the canvas play, the music sounds after the first click, the language
// choice holds, saves outlive a reload, and a recording made by the desktop build replays with every
// check holding. Every input is confirmed by what it causes and tried again within a bound.
//   LW_WEB_DIR       the built page (default: build/web of this checkout)
//   LW_DESKTOP_GAME  the desktop build's program, for the recording (default: build/release/lanternward)
//   LW_CHROMIUM      the browser (default: /usr/bin/chromium)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

const here = path.dirname(fileURLToPath(import.meta.url));
const checkout = path.resolve(here, '../..');
const webDir = process.env.LW_WEB_DIR || path.join(checkout, 'build/web');
const desktopGame = process.env.LW_DESKTOP_GAME || path.join(checkout, 'build/release/lanternward');
const require = createRequire(process.env.LW_WEB_NODE_MODULES ? path.join(process.env.LW_WEB_NODE_MODULES, 'x.js') : import.meta.url);
const puppeteer = require('puppeteer-core');

// ---- A static server for the page, on the loopback address only --------------------------------
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
let server, origin, browser;
const missing = new Set();  // files the server is told to answer 404 for

before(async () => {
  for (const f of ['index.html', 'page.js', 'lanternward.js', 'lanternward.wasm', 'lanternward.data'])
    assert.ok(fs.existsSync(path.join(webDir, f)), `${webDir}/${f} is missing: run 'make web' first`);
  server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(webDir, path.normalize(name));
    if (!file.startsWith(webDir) || missing.has(name) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404); res.end(); return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}/`;
  browser = await puppeteer.launch({
    executablePath: process.env.LW_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--mute-audio'],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// ---- Helpers ------------------------------------------------------------------------------------
// Polls fn in the page until it gives a true value; fails naming what was awaited.
async function until(page, what, fn, arg, timeout = 30000) {
  try {
    await page.waitForFunction(fn, { timeout, polling: 100 }, arg);
  } catch (e) {
    const failed = await page.evaluate(() => window.lanternward && window.lanternward.failed).catch(() => null);
    throw new Error(`waited ${timeout} ms for ${what}${failed ? `; the page says: ${failed}` : ''}`);
  }
}

// A fresh browser profile (its own storage) with the browser preferring LANGUAGES, and a page in it.
// With PAD the browser has one controller of the standard layout, plugged in by window.lwPad.connect()
// (a gamepadconnected event, as a browser sends when a pad is first used), unplugged by
// lwPad.disconnect(), and worked by lwPad.button(i, down) and lwPad.axis(i, value) in the Gamepad
// API's numbering.
async function openPage({ languages = ['ja'], setup = null, context = null, pad = false } = {}) {
  context = context || await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1024, height: 800 });
  await page.evaluateOnNewDocument((langs, setupArg, withPad) => {
    Object.defineProperty(navigator, 'languages', { get: () => langs });
    Object.defineProperty(navigator, 'language', { get: () => langs[0] });
    if (setupArg) window.lanternwardTestSetup = setupArg;
    if (withPad) {
      const button = (down) => ({ pressed: down, touched: down, value: down ? 1 : 0 });
      const pad = { id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: false, mapping: 'standard', timestamp: 1,
                    axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => button(false)) };
      // The browser tells a changed state by its timestamp.
      const changed = () => { pad.timestamp += 1; };
      Object.defineProperty(navigator, 'getGamepads', { configurable: true,
                                                        value: () => [pad.connected ? pad : null, null, null, null] });
      window.lwPad = {
        connect() {
          pad.connected = true;
          changed();
          const event = new Event('gamepadconnected');
          event.gamepad = pad;
          window.dispatchEvent(event);
        },
        disconnect() {
          pad.connected = false;
          const event = new Event('gamepaddisconnected');
          event.gamepad = pad;
          window.dispatchEvent(event);
        },
        button(i, down) { pad.buttons[i] = button(down); changed(); },
        axis(i, value) { pad.axes[i] = value; changed(); },
      };
    }
    // Every sound the page sends to the speakers also goes to an analyser the test can read.
    const connect = AudioNode.prototype.connect;
    AudioNode.prototype.connect = function (target, ...rest) {
      const result = connect.call(this, target, ...rest);
      if (target instanceof AudioDestinationNode) {
        const ctx = target.context;
        if (!ctx.lwAnalyser) {
          ctx.lwAnalyser = ctx.createAnalyser();
          ctx.lwAnalyser.fftSize = 2048;
          (window.lwAudio = window.lwAudio || []).push(ctx);
        }
        connect.call(this, ctx.lwAnalyser);
      }
      return result;
    };
  }, languages, setup, pad);
  page.on('pageerror', (e) => console.log('page error:', e.message));
  return { context, page };
}

async function goto(page) {
  await page.goto(origin, { waitUntil: 'load' });
}

// The title is up: the game runs, draws frames and shows the title scene.
async function waitForTitle(page) {
  await until(page, 'the game to start', () => window.lanternward && (window.lanternward.started || window.lanternward.failed), null, 90000);
  assert.equal(await page.evaluate(() => window.lanternward.failed), null);
  await until(page, 'the title', () => window.lanternward.scene() === 2 && window.lanternward.framesShown() > 60);
}

// Where frame point (x, y) of the 800 x 600 frame is on the page: the canvas may be scaled.
async function framePoint(page, x, y) {
  const r = await page.evaluate(() => { const b = document.getElementById('canvas').getBoundingClientRect();
                                        return { x: b.x, y: b.y, w: b.width, h: b.height }; });
  const scale = Math.min(r.w / 800, r.h / 600);
  const left = r.x + (r.w - 800 * scale) / 2, top = r.y + (r.h - 600 * scale) / 2;
  return { x: left + x * scale, y: top + y * scale };
}

// A press held over a few frames, so that the game's per-frame sampling sees it.
async function clickFrame(page, x, y) {
  const p = await framePoint(page, x, y);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await framesPass(page, 3);
  await page.mouse.up();
  await framesPass(page, 2);
}

async function moveFrame(page, x, y) {
  const p = await framePoint(page, x, y);
  await page.mouse.move(p.x, p.y);
  await framesPass(page, 2);
}

async function framesPass(page, n) {
  const start = await page.evaluate(() => window.lanternward.framesShown());
  await until(page, `${n} frames`, (s) => window.lanternward.framesShown() >= s, start + n, 10000);
}

// Does ACTION until CHECK holds in the page, at most TRIES times.
async function tryUntil(page, what, action, check, arg, tries = 4, wait = 5000) {
  for (let i = 0; i < tries; i++) {
    await action();
    try {
      await until(page, what, check, arg, wait);
      return;
    } catch (e) {
      if (i === tries - 1) throw e;
    }
  }
}

// The frame the game last showed, halved to 400 x 300 RGBA pixels.
async function frameShot(page) {
  return page.evaluate(() => {
    const f = window.lanternward.frame();
    const out = [];
    for (let y = 0; y < 600; y += 2)
      for (let x = 0; x < 800; x += 2) {
        const i = (y * 800 + x) * 4;
        out.push(f[i], f[i + 1], f[i + 2], 255);
      }
    return out;
  });
}

// The share of pixels whose colour moved by more than 48 in some channel.
function changed(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; i += 4)
    if (Math.abs(a[i] - b[i]) > 48 || Math.abs(a[i + 1] - b[i + 1]) > 48 || Math.abs(a[i + 2] - b[i + 2]) > 48) n++;
  return n / (a.length / 4);
}

function distinctColours(px) {
  const seen = new Set();
  for (let i = 0; i < px.length; i += 4) seen.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
  return seen.size;
}

// The loudest RMS level (0-1) the speakers got over MS milliseconds, as a script the page runs.
const loudestScript = (ms) => `(async () => {
  let top = 0;
  const end = performance.now() + ${ms};
  while (performance.now() < end) {
    for (const ctx of window.lwAudio || []) {
      if (ctx.state !== 'running') continue;
      const buf = new Float32Array(ctx.lwAnalyser.fftSize);
      ctx.lwAnalyser.getFloatTimeDomainData(buf);
      let sum = 0;
      for (const v of buf) sum += v * v;
      top = Math.max(top, Math.sqrt(sum / buf.length));
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  return top;
})()`;

// Runs EXPRESSION in the page as no gesture of the player's: puppeteer's own evaluate counts as one,
// which would let the page start its sound.
async function quietly(page, expression) {
  const cdp = page.lwQuiet || (page.lwQuiet = await page.createCDPSession());
  const { result, exceptionDetails } = await cdp.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
  if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
  return result.value;
}

// The colours the page shows at frame points POINTS ([x, y] of the 800 x 600 frame): a picture of
// the page, as the player sees it, read back through an image of the browser's own.
async function shownAt(page, points) {
  const a = await framePoint(page, 0, 0), b = await framePoint(page, 800, 600);
  const png = await page.screenshot({ clip: { x: a.x, y: a.y, width: b.x - a.x, height: b.y - a.y }, encoding: 'base64' });
  return page.evaluate(async (data, points) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = 800;
    canvas.height = 600;
    const ctx = canvas.getContext('2d');
    ctx.drawImage(image, 0, 0, 800, 600);
    return points.map(([x, y]) => Array.from(ctx.getImageData(x, y, 1, 1).data.slice(0, 3)));
  }, png, points);
}

// The colours of the game's own last frame at the same points.
async function frameAt(page, points) {
  return page.evaluate((points) => {
    const f = window.lanternward.frame();
    return points.map(([x, y]) => Array.from(f.slice((y * 800 + x) * 4, (y * 800 + x) * 4 + 3)));
  }, points);
}

const near = (a, b, by = 14) => a.every((v, i) => Math.abs(v - b[i]) <= by);

// From the title into stage 0, normal mode, its opening talk skipped.
async function enterStageZero(page) {
  await clickFrame(page, 400, 410);
  await framesPass(page, 60);
  await tryUntil(page, 'stage 0 to start', async () => {
    await clickFrame(page, 110, 500);
    await framesPass(page, 40);
    await clickFrame(page, 110, 500);
  }, () => window.lanternward.scene() === 3, null, 4, 8000);
  const state = await page.evaluate(() => window.lanternward.state());
  assert.equal(state.stage, 0);
  assert.equal(state.mode, 0);
  // S skips the talk before the stage.
  await tryUntil(page, 'the talk to end', async () => {
    await page.keyboard.down('KeyS');
    await framesPass(page, 3);
    await page.keyboard.up('KeyS');
  }, () => window.lanternward.state().talkLines.length === 0, null, 20, 1500);
}

// ---- The tests ----------------------------------------------------------------------------------
test('the page shows the title, and a click on its start button opens the stage chooser', async () => {
  const { context, page } = await openPage();
  await goto(page);
  await waitForTitle(page);
  const title = await frameShot(page);
  assert.ok(distinctColours(title) > 500, 'the title frame is drawn, not one flat colour');
  assert.equal(await page.evaluate(() => window.lanternward.language), 'ja');
  await framesPass(page, 30);
  const stillTitle = await frameShot(page);
  const idle = changed(title, stillTitle);
  // And the canvas shows it: a picture of it is no blank rectangle (a black one packs to a few kB).
  const png = await (await page.$('#canvas')).screenshot({ type: 'png' });
  assert.ok(png.length > 100000, `the canvas picture packs to ${png.length} bytes`);
  // The start button: the frame turns to the stage chooser, far more than the title's own motion.
  let opened = 0;
  for (let attempt = 0; attempt < 3 && opened < 0.3; attempt++) {
    await clickFrame(page, 400, 410);
    for (let i = 0; i < 20 && opened < 0.3; i++) {
      await framesPass(page, 6);
      opened = changed(title, await frameShot(page));
    }
  }
  assert.ok(opened >= 0.3 && opened > idle * 3, `the frame changed by ${opened} after the click, ${idle} by itself`);
  assert.equal(await page.evaluate(() => window.lanternward.scene()), 2, 'the chooser is part of the title scene');
  await context.close();
});

test('the music is silent until the first click, and sounds after it', async () => {
  const { context, page } = await openPage();
  await goto(page);
  // Up to the click nothing may count as a gesture of the player's, so the page is only read quietly.
  const titleShown = 'window.lanternward && window.lanternward.started && window.lanternward.scene() === 2 && window.lanternward.framesShown() > 90';
  for (let i = 0; i < 900 && !(await quietly(page, `!!(${titleShown})`)); i++) await new Promise((r) => setTimeout(r, 100));
  assert.ok(await quietly(page, `!!(${titleShown})`), 'the title came up');
  // The title plays its music from its first frame; the browser holds it back until a gesture.
  assert.equal(await quietly(page, 'navigator.userActivation.hasBeenActive'), false, 'no gesture yet');
  assert.ok(await quietly(page, '(window.lwAudio || []).length') >= 1, 'the game opened its sound');
  const before = await quietly(page, loudestScript(1500));
  assert.ok(before <= 0.001, `the loudest level before the first click was ${before}`);
  // A click where nothing on the title answers: it only lets the page start its sound.
  // Its place is read quietly too: the click is the first gesture.
  const r = await quietly(page, `(() => { const b = document.getElementById('canvas').getBoundingClientRect();
                                          return { x: b.x, y: b.y, w: b.width, h: b.height }; })()`);
  const scale = Math.min(r.w / 800, r.h / 600);
  const at = { x: r.x + (r.w - 800 * scale) / 2 + 60 * scale, y: r.y + (r.h - 600 * scale) / 2 + 60 * scale };
  let level = 0;
  for (let i = 0; i < 4 && level <= 0.001; i++) {
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await new Promise((resolve) => setTimeout(resolve, 100));
    await page.mouse.up();
    level = await quietly(page, loudestScript(1500));
  }
  assert.ok(level > 0.001, `the loudest level after the click was ${level} (silence is 0)`);
  await context.close();
});

test('stage 0 is played through the canvas: a tower built from the panel', async () => {
  const { context, page } = await openPage();
  await goto(page);
  await waitForTitle(page);
  // Title start, the first stage, normal mode: the stage starts.
  await enterStageZero(page);
  // The pointer brings the tower floor under the centre marker; a click there opens the panel.
  await tryUntil(page, 'the build panel', async () => {
    await moveFrame(page, 400, 316);
    await moveFrame(page, 400, 300);
    await clickFrame(page, 400, 300);
  }, () => window.lanternward.state().panelVisible, null, 6, 3000);
  const before = await page.evaluate(() => window.lanternward.state());
  assert.equal(before.towerCount, 0);
  await tryUntil(page, 'a tower', () => clickFrame(page, 172, 186),
                 () => window.lanternward.state().towerCount === 1, null, 4, 3000);
  await framesPass(page, 30);
  const state = await page.evaluate(() => window.lanternward.state());
  assert.equal(state.towerCount, 1);
  assert.ok(state.p < before.p, `the tower was paid for (P ${before.p} then ${state.p})`);
  assert.ok(state.frameCount > before.frameCount, 'the stage goes on');
  await context.close();
});

// The game's question box: 440 x 150 in the middle of the frame, a dark title strip, a light body,
// Yes and No buttons at the bottom. Points clear of its words, with the colour each shows.
const questionBox = [
  [[400, 238], [70, 60, 50]], [[600, 238], [70, 60, 50]],                                    // title strip
  [[560, 265], [236, 232, 222]], [[600, 310], [236, 232, 222]], [[200, 310], [236, 232, 222]], // body
  [[287, 333], [214, 208, 196]], [[513, 354], [214, 208, 196]],                               // Yes, No
];
const boxPoints = questionBox.map(([p]) => p);
const boxShown = (colours) => colours.every((c, i) => near(c, questionBox[i][1]));

// Waits, within a bound, until the page shows the question box (WANT true) or no longer does.
async function untilBox(page, want, tries = 25) {
  for (let i = 0; i < tries; i++) {
    if (boxShown(await shownAt(page, boxPoints)) === want) return;
    await new Promise((r) => setTimeout(r, 200));
  }
  assert.fail(want ? 'the question box never showed on the page' : 'the question box stayed on the page');
}

// Answers the question box with ANSWER (a key or a click), again while the box stays, a few times.
async function answerBox(page, answer) {
  for (let i = 0; i < 3; i++) {
    await answer();
    try {
      await untilBox(page, false, 10);
      return;
    } catch (e) {
      if (i === 2) throw e;
    }
  }
}

// A click that waits for no frame: the question box reads its events while the frames stand still.
async function clickAt(page, x, y) {
  const p = await framePoint(page, x, y);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await new Promise((r) => setTimeout(r, 50));
  await page.mouse.up();
}

test('the pause menu asks in the game\'s own box: No keeps the stage, Yes goes to the title', async () => {
  const { context, page } = await openPage();
  await goto(page);
  await waitForTitle(page);
  await enterStageZero(page);
  // Escape pauses.
  const openPause = () => tryUntil(page, 'the pause menu', async () => {
    await page.keyboard.down('Escape');
    await framesPass(page, 3);
    await page.keyboard.up('Escape');
  }, () => window.lanternward.state().cursorMode === 3, null, 6, 2000);
  await openPause();
  await framesPass(page, 30);  // the menu's opening
  // "To the title" asks; the box is drawn over the frame, which itself has no box in it.
  const askToLeave = async () => {
    for (let i = 0; i < 4; i++) {
      await moveFrame(page, 400, 315);
      await page.mouse.down();
      try {
        await untilBox(page, true, 10);
        break;
      } catch (e) {
        if (i === 3) throw e;
      } finally {
        await page.mouse.up();
      }
    }
  };
  await askToLeave();
  const under = await frameAt(page, boxPoints);
  assert.ok(!boxShown(under), `the game's own frame shows no box under it: ${JSON.stringify(under)}`);
  assert.equal(await page.evaluate(() => window.lanternward.scene()), 3);

  // No: the box goes, the pause menu stays open, the stage goes on once resumed.
  await answerBox(page, () => clickAt(page, 465, 344));
  await framesPass(page, 20);
  let state = await page.evaluate(() => window.lanternward.state());
  assert.equal(await page.evaluate(() => window.lanternward.scene()), 3, 'No keeps the stage');
  assert.equal(state.cursorMode, 3, 'No leaves the pause menu open');
  const pausedAt = state.frameCount;
  await tryUntil(page, 'the stage to go on', async () => {
    await page.keyboard.down('Escape');
    await framesPass(page, 3);
    await page.keyboard.up('Escape');
    await framesPass(page, 20);
  }, (at) => window.lanternward.state().frameCount > at + 10, pausedAt, 6, 3000);

  // Yes (Return answers the button in focus, Yes): back to the title.
  await openPause();
  await framesPass(page, 30);
  await askToLeave();
  await answerBox(page, () => page.keyboard.press('Enter'));
  await until(page, 'the title', () => window.lanternward.scene() === 2, null, 20000);
  assert.equal(await page.evaluate(() => window.lanternward.exitCode), null);
  await context.close();
});

test('the question to end the game is the game\'s own box: No keeps the title going, Yes ends the game', async () => {
  const { context, page } = await openPage();
  await goto(page);
  await waitForTitle(page);
  const ask = async () => {
    await page.evaluate(() => window.lanternward.requestClose());
    await untilBox(page, true);
  };
  await ask();
  const under = await frameAt(page, boxPoints);
  assert.ok(!boxShown(under), `the game's own frame shows no box under it: ${JSON.stringify(under)}`);
  // No (Escape): the box goes and the title runs on.
  await answerBox(page, () => page.keyboard.press('Escape'));
  await framesPass(page, 30);
  assert.equal(await page.evaluate(() => window.lanternward.scene()), 2);
  assert.equal(await page.evaluate(() => window.lanternward.exitCode), null);
  // Yes (a click on it): the game ends, and the page says so.
  await ask();
  await tryUntil(page, 'the game to end', () => clickAt(page, 335, 344),
                 () => window.lanternward.exitCode !== null, null, 3, 10000);
  assert.equal(await page.evaluate(() => window.lanternward.exitCode), 0);
  assert.match(await page.$eval('#message', (e) => e.textContent), /ゲームを終了しました/);
  await context.close();
});

test('a controller plugged into the browser moves the pointer, presses the title\'s buttons, and can be unplugged', async () => {
  const { context, page } = await openPage({ pad: true });
  await goto(page);
  await waitForTitle(page);
  const title = await frameShot(page);
  await page.evaluate(() => window.lwPad.connect());
  await until(page, 'the game to open the controller', () => window.lanternward.pads() === 1, null, 10000);
  // The d-pad steps onto the start button: the pointer goes to its middle.
  const press = (i, bit) => tryUntil(page, `button ${i} to be seen`, () => page.evaluate((i) => window.lwPad.button(i, true), i),
                                     (bit) => (window.lanternward.padButtons() & (1 << bit)) !== 0, bit, 4, 3000);
  const release = (i) => tryUntil(page, `button ${i} to be let go`, () => page.evaluate((i) => window.lwPad.button(i, false), i),
                                  () => window.lanternward.padButtons() === 0, null, 4, 3000);
  await press(13, 9);  // down on the d-pad, the kit's PAD_DOWN
  await until(page, 'the pointer on the start button', () => {
    const p = window.lanternward.pointer();
    return p.x >= 343 && p.x <= 456 && p.y >= 396 && p.y <= 424;
  }, null, 5000);
  await release(13);
  // A clicks there: the stage chooser opens, as a click does.
  await press(0, 0);
  await release(0);
  let opened = 0;
  for (let i = 0; i < 30 && opened < 0.3; i++) {
    await framesPass(page, 6);
    opened = changed(title, await frameShot(page));
  }
  assert.ok(opened >= 0.3, `the frame changed by ${opened} after A`);
  // The left stick pushed right steps to another of the chooser's buttons.
  await framesPass(page, 40);  // the chooser's arrival
  const before = await page.evaluate(() => window.lanternward.pointer());
  await page.evaluate(() => window.lwPad.axis(0, 1));
  await until(page, 'the pointer to move', (b) => {
    const p = window.lanternward.pointer();
    return p.x !== b.x || p.y !== b.y;
  }, before, 5000);
  await page.evaluate(() => window.lwPad.axis(0, 0));
  assert.equal(await page.evaluate(() => window.lanternward.scene()), 2);
  // Unplugged, it is let go; plugged in again, it is opened again.
  await page.evaluate(() => window.lwPad.disconnect());
  await until(page, 'the game to let the controller go', () => window.lanternward.pads() === 0, null, 10000);
  await page.evaluate(() => window.lwPad.connect());
  await until(page, 'the game to open the controller again', () => window.lanternward.pads() === 1, null, 10000);
  await context.close();
});

test('the English choice shows the English title and is remembered', async () => {
  const { context, page } = await openPage({ languages: ['ja-JP', 'en'] });
  await goto(page);
  await waitForTitle(page);
  assert.equal((await page.evaluate(() => window.lanternward.state())).language, 'ja');
  const japanese = await frameShot(page);
  await page.select('#lang', 'en');  // the page reloads in English
  await until(page, 'the English page', () => window.lanternward && window.lanternward.language === 'en', null, 30000);
  await waitForTitle(page);
  assert.equal((await page.evaluate(() => window.lanternward.state())).language, 'en');
  const english = await frameShot(page);
  // The buttons' words differ; the picture above them is the same.
  const rows = (px, y0, y1) => px.slice(y0 * 400 * 4, y1 * 400 * 4);
  assert.ok(changed(rows(japanese, 200, 270), rows(english, 200, 270)) > 0.01, 'the button words changed');
  // A browser that prefers Japanese still opens in English: the choice was kept.
  await goto(page);
  await waitForTitle(page);
  assert.equal(await page.evaluate(() => window.lanternward.language), 'en');
  await context.close();
});

// A desktop run of stage 0 with the computer playing, recorded with its checks.
function desktopRecording() {
  const dir = fs.mkdtempSync(path.join(process.env.TEST_TMPDIR || os.tmpdir(), 'lw-web-'));
  const file = path.join(dir, 'stage0.txt');
  execFileSync(desktopGame, ['--headless', '--autoplay', '--stage', '0', '--mode', '0', '--seed', '7',
                             '--frames', '9000', '--record', file, '--user-dir', path.join(dir, 'user')],
               { stdio: ['ignore', 'ignore', 'inherit'], timeout: 120000 });
  const text = fs.readFileSync(file, 'utf8');
  fs.rmSync(dir, { recursive: true, force: true });
  return text;
}

// Runs the game on a page headless with the recording as its script; the exit code and the page.
async function replayInBrowser(context, recording) {
  const { page } = await openPage({ context, setup: { args: ['--headless', '--script', '/tmp/recording.txt'],
                                                      files: { '/tmp/recording.txt': recording } } });
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await goto(page);
  await until(page, 'the replay to end', () => window.lanternward && (window.lanternward.exitCode !== null || window.lanternward.failed), null, 180000);
  const code = await page.evaluate(() => window.lanternward.exitCode);
  await page.evaluate(() => window.lanternward.synced());
  return { page, code, errors };
}

test('a desktop recording of stage 0 replays in the browser with every check, and its clear outlives a reload', async () => {
  const recording = desktopRecording();
  const checks = recording.split('\n').filter((l) => / check /.test(l));
  assert.ok(checks.length >= 10, `the recording holds ${checks.length} checks`);

  // The same recording with one check's value changed fails: the checks are really compared.
  const context0 = await browser.createBrowserContext();
  const last = checks[checks.length - 1];
  const broken = recording.replace(last, last.replace(/ score=([0-9a-f]+)/, (m, v) => ` score=${v === '00000000' ? '11111111' : '00000000'}`));
  assert.notEqual(broken, recording);
  const bad = await replayInBrowser(context0, broken);
  assert.notEqual(bad.code, 0, 'a changed check fails the replay');
  await context0.close();

  const context = await browser.createBrowserContext();
  const good = await replayInBrowser(context, recording);
  assert.equal(good.code, 0, `the replay ended with ${good.code}: ${good.errors.join(' | ')}`);
  await good.page.close();

  // The clear was saved in the browser's storage: a new page of the same browser opens stage 1.
  const { page } = await openPage({ context });
  await goto(page);
  await waitForTitle(page);
  assert.ok(await page.evaluate(() => window.lanternward.openStages()) >= 2, 'stage 1 is open after the reload');
  const files = await page.evaluate(() => Module.FS.readdir('/player/save'));
  assert.ok(files.includes('gsd.dat') && files.some((f) => f.endsWith('.replay')), `saved files: ${files}`);
  await context.close();
});

test('a page whose data does not load says so', async () => {
  missing.add('lanternward.data');
  try {
    const { context, page } = await openPage();
    await goto(page);
    await until(page, 'the message', () => window.lanternward && window.lanternward.failed, null, 30000);
    const text = await page.$eval('#message', (e) => e.textContent);
    assert.match(text, /データを読み込めませんでした/);
    await context.close();
  } finally {
    missing.delete('lanternward.data');
  }
});
