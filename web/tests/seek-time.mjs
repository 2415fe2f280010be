// Measures seeks on the page's timeline: the web build in headless chromium, playing without
// sound, a click on the timeline at each scene's mark and at moments between them, and the time
// from the click to the show playing on from there (the page's time within 0.2 s of the moment,
// the fast-forward over). A figure for bench/README.md, not a test: nothing is asserted.
//
//   node web/tests/seek-time.mjs        (after scripts/build-web.sh)
import { launch, outDir, serve } from './browser.mjs';

const server = await serve(outDir);
const browser = await launch();
try {
  const page = await browser.context.newPage();
  await page.goto(`${server.url}?nosound&autostart`);
  await page.waitForFunction(() => window.demo33.phase === 'running' && window.demo33.length > 0, null, { polling: 20 });
  const { length, marks } = await page.evaluate(() => ({ length: window.demo33.length, marks: window.demo33.marks }));
  const box = await page.locator('#timeline .track').boundingBox();
  // Where a click at `seconds` lands: the bar is a whole number of pixels wide.
  const xOf = (seconds) => box.x + (box.width * seconds) / length;
  const moments = [];
  for (const m of [...marks].reverse()) moments.push({ what: `${m.name}'s start`, at: m.start, scene: true });
  for (const at of [200, 30, 150, 100.5, 12, 170]) moments.push({ what: `${at} s`, at, scene: false });
  const results = { scene: [], other: [] };
  for (const { what, at, scene } of moments) {
    const t0 = Date.now();
    await page.mouse.click(xOf(at), box.y + box.height / 2);
    const target = await page.evaluate(() => Number(new URL(location.href).searchParams.get('start').split(':')
      .reduce((m, s) => 60 * Number(m) + Number(s))));
    await page.waitForFunction((s) => !window.demo33.skipping && Math.abs(window.demo33.time - s) < 0.2, target,
      { polling: 5, timeout: 60000 });
    const seconds = (Date.now() - t0) / 1000;
    results[scene ? 'scene' : 'other'].push(seconds);
    console.log(`${what.padEnd(20)} (${target.toFixed(1)} s): ${seconds.toFixed(2)} s`);
    await page.waitForTimeout(300);
  }
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  console.log(`scene starts: median ${median(results.scene).toFixed(2)} s, at most ${Math.max(...results.scene).toFixed(2)} s`);
  console.log(`other moments: median ${median(results.other).toFixed(2)} s, at most ${Math.max(...results.other).toFixed(2)} s`);
} finally {
  await browser.close();
  await server.close();
}
