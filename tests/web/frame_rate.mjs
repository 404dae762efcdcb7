// A benchmark, not a test: the browser edition's frame rate in headless Chromium, by the page's own
// counter of frames shown, on the title and on stage 21 played by the computer (its towers built,
// its last waves walking). Prints frames a second over a measured stretch after a warm-up.
//   node frame_rate.mjs   (with LW_WEB_NODE_MODULES as for page_test.mjs; make web-bench runs it)
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = process.env.LW_WEB_DIR || path.resolve(here, '../../build/web');
const require = createRequire(process.env.LW_WEB_NODE_MODULES ? path.join(process.env.LW_WEB_NODE_MODULES, 'x.js') : import.meta.url);
const puppeteer = require('puppeteer-core');
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };

const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
  const file = path.join(webDir, path.normalize(name));
  if (!file.startsWith(webDir) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}/`;
const browser = await puppeteer.launch({ executablePath: process.env.LW_CHROMIUM || '/usr/bin/chromium', headless: true,
                                         args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--mute-audio'] });

// Frames a second over SECONDS once READY (a function of the page's state, or a plain warm-up of
// WARM seconds) holds; what the stage was doing at the start and the end of the stretch.
async function measure(label, args, { warm = 0, ready = null, readyTimeout = 600 }, seconds) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 800 });
  await page.evaluateOnNewDocument((a) => { window.lanternwardTestSetup = { args: a }; }, args);
  await page.goto(origin);
  await page.waitForFunction(() => window.lanternward && window.lanternward.started && window.lanternward.framesShown() > 10,
                             { timeout: 90000 });
  const started = performance.now();
  await new Promise((r) => setTimeout(r, warm * 1000));
  if (ready) await page.waitForFunction(ready, { timeout: readyTimeout * 1000, polling: 1000 });
  const waited = (performance.now() - started) / 1000;
  const at = () => page.evaluate(() => [performance.now(), window.lanternward.framesShown()]);
  const stage = () => page.evaluate(() => {
    const s = window.lanternward.scene() === 3 && window.lanternward.state();
    return s ? `wave ${s.nextWave} of ${s.waveCount}, ${s.towerCount} towers, ${s.aliveEnemies} enemies, frame ${s.frameCount}` : '';
  });
  const from = await stage();
  const [t0, f0] = await at();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const [t1, f1] = await at();
  const to = await stage();
  const where = from ? ` after ${waited.toFixed(0)} s; at the start ${from}; at the end ${to}` : '';
  console.log(`${label}: ${((f1 - f0) * 1000 / (t1 - t0)).toFixed(1)} frames a second over ${seconds} s${where}`);
  await page.close();
}

await measure('title', [], { warm: 3 }, 10);
// The computer player holds F once the waves come, as a player hurrying would: each frame shown then
// carries five ticks of the stage (the busiest case there is). Measured over its last waves.
await measure('stage 21, the computer playing, its last waves', ['--stage', '21', '--mode', '0', '--autoplay'],
              { ready: () => { const s = window.lanternward.state(); return s && s.nextWave >= s.waveCount - 2; } }, 20);
await browser.close();
server.close();
