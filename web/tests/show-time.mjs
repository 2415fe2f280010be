// Measures the page's own speed beside the program's: the whole show on the deterministic clock,
// unpaced and unseen, natively (`demo33 nosound --headless --deterministic`) and in headless
// chromium (`?deterministic&headless`, the browser tests' whole-show run), one after the other in
// the same minutes, so that both meet the same load on the machine. A figure for
// bench/README.md, not a test: nothing is asserted.
//
//   node web/tests/show-time.mjs [RUNS]              (after scripts/build-web.sh and the native build)
//   DEMO33_PROFILE=FILE node web/tests/show-time.mjs also writes the functions taking the most
//                                                    time in the page's first run (self time, from
//                                                    chromium's profiler; clearest with a build
//                                                    linked with --profiling-funcs)
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { launch, outDir, root, serve } from './browser.mjs';

const runs = Number(process.argv[2] || 3);
const profileFile = process.env.DEMO33_PROFILE;
const nativeProgram = process.env.DEMO33_NATIVE || path.join(root, 'build/bin/demo33');

// Installed before the page's own script: the time of the click and of the end of the show (the
// status line says so).
function watch() {
  const times = { click: null, end: null };
  window.showTimes = times;
  document.addEventListener('click', () => { times.click ??= performance.now(); }, true);
  new MutationObserver(() => {
    if (times.end === null && /ended/.test(document.getElementById('status').textContent)) times.end = performance.now();
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

// Self time per function of a CPU profile, the largest first.
function selfTimes(profile) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const totals = new Map();
  for (let i = 0; i < profile.samples.length; ++i) {
    const { functionName, url, lineNumber } = byId.get(profile.samples[i]).callFrame;
    const where = url && !url.startsWith('wasm://') ? ` ${url.replace(/^.*\//, '')}:${lineNumber + 1}` : '';
    const name = (functionName || '(anonymous)') + where;
    totals.set(name, (totals.get(name) || 0) + (profile.timeDeltas[i] || 0) / 1000);
  }
  return [...totals].sort((a, b) => b[1] - a[1]);
}

function nativeRun() {
  const start = process.hrtime.bigint();
  execFileSync(nativeProgram, ['nosound', '--headless', '--deterministic'], {
    cwd: path.dirname(nativeProgram), stdio: 'ignore',
  });
  return Number(process.hrtime.bigint() - start) / 1e9;
}

async function pageRun(browser, server, profile) {
  const page = await browser.context.newPage();
  try {
    await page.addInitScript(watch);
    await page.goto(`${server.url}?deterministic&headless`);
    await page.waitForFunction(() => window.demo33.phase === 'ready', null, { polling: 20 });
    let cdp = null;
    if (profile) {
      cdp = await browser.context.newCDPSession(page);
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', { interval: 500 });
      await cdp.send('Profiler.start');
    }
    await page.click('#play');
    await page.waitForFunction(() => window.demo33.phase === 'finished', null, { polling: 100, timeout: 300000 });
    if (cdp) {
      const result = await cdp.send('Profiler.stop');
      const total = selfTimes(result.profile).reduce((sum, [, ms]) => sum + ms, 0);
      const lines = selfTimes(result.profile).slice(0, 80)
        .map(([name, ms]) => `${ms.toFixed(1).padStart(9)} ms ${(100 * ms / total).toFixed(1).padStart(5)} %  ${name}`);
      writeFileSync(profile, lines.join('\n') + '\n');
    }
    const { code } = await page.evaluate(() => ({ code: window.demo33.code }));
    if (code !== 0) throw new Error(`the page's show ended with exit code ${code}`);
    const t = await page.evaluate(() => window.showTimes);
    return (t.end - t.click) / 1000;
  } finally {
    await page.close();
  }
}

const server = await serve(outDir);
const browser = await launch();
const native = [], web = [];
try {
  for (let run = 0; run < runs; ++run) {
    native.push(nativeRun());
    web.push(await pageRun(browser, server, run === 0 ? profileFile : null));
    console.log(`run ${run + 1}: native ${native.at(-1).toFixed(2)} s, page ${web.at(-1).toFixed(2)} s ` +
                `(${(web.at(-1) / native.at(-1)).toFixed(2)} times)`);
  }
} finally {
  await browser.close();
  await server.close();
}
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
console.log(`median of ${runs}: native ${median(native).toFixed(2)} s, page ${median(web).toFixed(2)} s ` +
            `(${(median(web) / median(native)).toFixed(2)} times)`);
