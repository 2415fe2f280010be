// Measures a jump in the browser: the web build in headless chromium, `?start=SCENE` (default
// sorkki, the last scene), the time from the click on Play to the scene's first picture on the
// canvas, and to the show's first refresh (what start-up alone takes). A figure for
// bench/README.md, not a test: nothing is asserted.
//
//   node web/tests/jump-time.mjs [SCENE] [RUNS]       (after scripts/build-web.sh)
//   DEMO33_PROFILE=FILE node web/tests/jump-time.mjs  also writes the functions taking the most
//                                                     time (self time, from chromium's profiler)
import { writeFileSync } from 'node:fs';
import { launch, outDir, serve } from './browser.mjs';

const scene = process.argv[2] || 'sorkki';
const runs = Number(process.argv[3] || 3);
const profileFile = process.env.DEMO33_PROFILE;

// Installed before the page's own script: times of the click, of the module's instance being
// ready, of the show's first report to the page (its first turn, after 100 ms of fast-forward)
// and of every picture put on the canvas.
function watch() {
  const times = { click: null, instantiated: null, firstRefresh: null, pictures: [] };
  window.jumpTimes = times;
  document.addEventListener('click', () => { times.click ??= performance.now(); }, true);
  for (const name of ['instantiate', 'instantiateStreaming']) {
    const instantiate = WebAssembly[name];
    WebAssembly[name] = (...args) => instantiate.apply(WebAssembly, args).then((result) => {
      times.instantiated ??= performance.now();
      return result;
    });
  }
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    times.pictures.push([performance.now(), window.demo33 ? window.demo33.scene : '']);
    return put.apply(this, args);
  };
  const poll = () => {
    if (window.demo33 && window.demo33.refreshes > 0 && times.firstRefresh === null) times.firstRefresh = performance.now();
    if (times.firstRefresh === null) setTimeout(poll, 1);
  };
  poll();
}

// Self time per function of a CPU profile, the largest first.
function selfTimes(profile) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const totals = new Map();
  for (let i = 0; i < profile.samples.length; ++i) {
    const node = byId.get(profile.samples[i]);
    const { functionName, url, lineNumber } = node.callFrame;
    const where = url && !url.startsWith('wasm://') ? ` ${url.replace(/^.*\//, '')}:${lineNumber + 1}` : '';
    const name = (functionName || '(anonymous)') + where;
    totals.set(name, (totals.get(name) || 0) + (profile.timeDeltas[i] || 0) / 1000);
  }
  return [...totals].sort((a, b) => b[1] - a[1]);
}

const server = await serve(outDir);
const browser = await launch();
const results = [];
try {
  for (let run = 0; run < runs; ++run) {
    const page = await browser.context.newPage();
    await page.addInitScript(watch);
    await page.goto(`${server.url}?start=${encodeURIComponent(scene)}`);
    await page.waitForFunction(() => window.demo33.phase === 'ready', null, { polling: 20 });
    let cdp = null;
    if (profileFile && run === 0) {
      cdp = await browser.context.newCDPSession(page);
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
      await cdp.send('Profiler.start');
    }
    await page.click('#play');
    await page.waitForFunction(() => window.jumpTimes.pictures.length > 0, null, { polling: 20, timeout: 60000 });
    if (cdp) {
      const { profile } = await cdp.send('Profiler.stop');
      const lines = selfTimes(profile).slice(0, 60).map(([name, ms]) => `${ms.toFixed(1).padStart(9)} ms  ${name}`);
      writeFileSync(profileFile, lines.join('\n') + '\n');
    }
    const t = await page.evaluate(() => window.jumpTimes);
    const seconds = (t1, t0) => ((t1 - t0) / 1000).toFixed(2);
    results.push(t.pictures[0][0] - t.click);
    const ready = t.instantiated < t.click ? 'before the click' : `${seconds(t.instantiated, t.click)} s after it`;
    console.log(`run ${run + 1}: WebAssembly ready ${ready}; after the click: the show's first turn ` +
                `${seconds(t.firstRefresh, t.click)} s, ${scene}'s first picture ${seconds(t.pictures[0][0], t.click)} s`);
    await page.close();
  }
} finally {
  await browser.close();
  await server.close();
}
results.sort((a, b) => a - b);
console.log(`median of ${runs}: ${(results[Math.floor(runs / 2)] / 1000).toFixed(2)} s from the click to ${scene}'s first picture`);
