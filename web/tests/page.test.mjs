// The web build in a real browser: Debian's chromium, headless, on the page served as static
// files. Run with `node --test web/tests/` after scripts/build-web.sh (and the native build in
// build/, whose trace the deterministic run is compared with).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launch, outDir, root, serve } from './browser.mjs';

const CLOSING_LINE = '  a-pi-na ja ko-ril-la kävelivät torilla, apinalla o isompi kalu ku vunolla. ';
const nativeProgram = process.env.DEMO33_NATIVE || path.join(root, 'build/bin/demo33');

let server, browser, skipReason = null;

before(async () => {
  assert.ok(existsSync(path.join(outDir, 'demo33.wasm')), `no web build in ${outDir}: run scripts/build-web.sh`);
  server = await serve(outDir);
  try {
    browser = await launch();
  } catch (e) {
    skipReason = `chromium cannot start here: ${e.message.split('\n')[0]}`;
  }
});
after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
});

// A fresh page at `query`; null (the test skipped) when there is no browser.
async function open(t, query = '', options = {}) {
  if (skipReason) {
    t.skip(skipReason);
    return null;
  }
  const page = await browser.context.newPage();
  t.after(() => page.close());
  if (options.init) await page.addInitScript(options.init);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  t.after(() => assert.deepEqual(errors, [], 'the page threw'));
  await page.goto((options.url || server.url) + query);
  return page;
}

const pageState = (page) =>
  page.evaluate(() => {
    const { audio, trace, ...rest } = window.demo33;
    return { ...rest, audioState: audio ? audio.state : null };
  });

async function waitFor(page, condition, arg, timeout = 30000) {
  await page.waitForFunction(condition, arg, { timeout, polling: 50 });
}

// Pixels of the page's canvas brighter than near-black, in a screenshot of it: the picture as the
// page shows it (a WebGL canvas keeps no picture to read once it has been shown).
async function litPixels(page) {
  const png = (await page.locator('#screen').screenshot()).toString('base64');
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const copy = document.createElement('canvas');
    copy.width = image.width;
    copy.height = image.height;
    const context = copy.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, copy.width, copy.height).data;
    let lit = 0;
    for (let i = 0; i < pixels.length; i += 4) if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 48) ++lit;
    return lit;
  }, png);
}

test('the show starts on a click, draws, plays its music through WebAudio, ends on Esc with the closing line and plays again',
  { timeout: 90000 }, async (t) => {
    const page = await open(t);
    if (!page) return;
    await waitFor(page, () => window.demo33.phase === 'ready');
    assert.ok(await page.isVisible('#play'));
    assert.equal((await pageState(page)).refreshes, 0, 'nothing runs before the click');

    await page.click('#play');
    await waitFor(page, () => window.demo33.refreshes >= 70);
    assert.ok(await litPixels(page) > 10000, 'the canvas shows a picture');
    const first = await pageState(page);
    assert.equal(first.phase, 'running');
    assert.equal(first.audioState, 'running', 'the AudioContext runs');

    // The position the show follows is the audio actually played: it grows with the audio clock.
    await page.waitForTimeout(1500);
    const later = await pageState(page);
    const heardSeconds = (later.heardFrames - first.heardFrames) / 44100;
    assert.ok(heardSeconds > 1.0 && heardSeconds < 2.5, `heard ${heardSeconds} s of music in 1.5 s`);
    assert.ok(later.row > first.row || later.pos > first.pos, 'the music position advances');
    // Paced at 35 refreshes per second.
    const rate = (later.refreshes - first.refreshes) / 1.5;
    assert.ok(rate > 28 && rate < 40, `${rate} refreshes per second`);

    await page.keyboard.press('Escape');
    await waitFor(page, () => window.demo33.phase === 'finished', null, 10000);
    const end = await pageState(page);
    assert.equal(end.code, 0);
    assert.ok(end.output.endsWith(CLOSING_LINE + '\n'), JSON.stringify(end.output));
    assert.ok((await page.textContent('#console')).includes(CLOSING_LINE));
    assert.ok(await page.isVisible('#console'));

    // Play again: a fresh show from its first scene, without reloading the page.
    await page.click('#again-nosound');
    await waitFor(page, () => window.demo33.phase === 'running' && window.demo33.scene === 'alku');
    assert.ok(!(await page.isVisible('#console')));
    await page.keyboard.press('Escape');
    await waitFor(page, () => window.demo33.phase === 'finished', null, 10000);
    assert.equal((await pageState(page)).code, 0);
    assert.ok((await pageState(page)).output.endsWith(CLOSING_LINE + '\n'));
  });

test('the start screen says what the show is, its length, its keys and that it flashes', { timeout: 30000 },
  async (t) => {
    const page = await open(t);
    if (!page) return;
    await waitFor(page, () => window.demo33.phase === 'ready');
    const text = await page.textContent('#start');
    for (const words of ['demo33', 'real-time audiovisual show', 'Scream Tracker 3', 'ten scenes', '320 x 400',
      '256-colour', '3:35', 'flashing images', 'PageDown', 'next scene', 'Space', 'Esc'])
      assert.ok(text.includes(words), `the start screen says "${words}"`);
    assert.ok(!text.includes('F12'), 'no screenshot key on the page');
    assert.match(await page.textContent('#escape-note'), /full screen/);
  });

// An AudioContext that never runs (the browser refused to play): the show follows the wall
// clock and the page schedules nothing on the context, so it holds no growing queue of buffers.
test('with an AudioContext that never runs the show follows the wall clock and queues no audio',
  { timeout: 60000 }, async (t) => {
    const page = await open(t, '', {
      init: () => {
        const proto = AudioContext.prototype;
        Object.defineProperty(proto, 'state', { get: () => 'suspended' });
        proto.resume = () => new Promise(() => {});
        window.audioObjects = 0;
        for (const name of ['createBuffer', 'createBufferSource']) {
          const make = proto[name];
          proto[name] = function (...args) { ++window.audioObjects; return make.apply(this, args); };
        }
      },
    });
    if (!page) return;
    await waitFor(page, () => window.demo33.phase === 'ready');
    await page.click('#play');
    await waitFor(page, () => window.demo33.refreshes >= 35);
    const first = await pageState(page);
    await page.waitForTimeout(1500);
    const later = await pageState(page);
    const heardSeconds = (later.heardFrames - first.heardFrames) / 44100;
    assert.ok(heardSeconds > 1.0 && heardSeconds < 2.5, `heard ${heardSeconds} s of music in 1.5 s`);
    assert.equal(await page.evaluate(() => window.audioObjects), 0, 'audio buffers made for a context that does not run');
    await page.keyboard.press('Escape');
    await waitFor(page, () => window.demo33.phase === 'finished', null, 10000);
    assert.equal((await pageState(page)).code, 0);
  });

// The silent device: asked for with "nosound", or taken when the browser has no WebAudio.
for (const { name, button, noWebAudio } of [
  { name: 'Play without sound plays the show on the silent device', button: '#nosound', noWebAudio: false },
  { name: 'without WebAudio the show says so and plays silently', button: '#play', noWebAudio: true },
]) {
  test(name, { timeout: 60000 }, async (t) => {
    const page = await open(t, '', {
      init: noWebAudio ? () => { delete window.AudioContext; delete window.webkitAudioContext; } : null,
    });
    if (!page) return;
    await waitFor(page, () => window.demo33.phase === 'ready');
    await page.click(button);
    await waitFor(page, () => window.demo33.row >= 8);
    const state = await pageState(page);
    assert.equal(state.audioState, null, 'no audio context');
    assert.equal(state.scene, 'alku');
    if (noWebAudio) assert.match(state.errors, /no audio output.*silent device/);
    else assert.equal(state.errors, '');
    // Keys reach the show as scan codes: a held Esc ends it at the next refresh.
    await page.keyboard.down('Escape');
    await waitFor(page, () => window.demo33.phase === 'finished', null, 10000);
    await page.keyboard.up('Escape');
    assert.equal((await pageState(page)).code, 0);
  });
}

test('a deterministic run in the browser gives exactly the native trace', { timeout: 240000 }, async (t) => {
  assert.ok(existsSync(nativeProgram), `no native program at ${nativeProgram}: build build/ first`);
  const dir = mkdtempSync(path.join(tmpdir(), 'demo33-trace-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const nativeTrace = path.join(dir, 'native.txt');
  execFileSync(nativeProgram, ['nosound', '--headless', '--deterministic', '--trace', nativeTrace], {
    cwd: path.dirname(nativeProgram), stdio: 'ignore',
  });
  const lines = (text) => text.split('\n').filter((l) => l && !l.startsWith('#'));
  const expected = lines(readFileSync(nativeTrace, 'utf8'));

  const page = await open(t, '?deterministic&headless&trace=trace.txt');
  if (!page) return;
  await waitFor(page, () => window.demo33.phase === 'ready');
  await page.click('#play');
  await waitFor(page, () => window.demo33.phase === 'finished', null, 200000);
  const state = await pageState(page);
  assert.equal(state.code, 0, state.errors);
  const actual = lines((await page.evaluate(() => window.demo33.trace)).join('\n'));
  assert.ok(expected.length > 7000, `the native trace has ${expected.length} lines`);
  assert.equal(actual.length, expected.length);
  const firstDifference = actual.findIndex((line, i) => line !== expected[i]);
  assert.equal(firstDifference, -1,
    `first difference at refresh ${firstDifference}: browser "${actual[firstDifference]}", native "${expected[firstDifference]}"`);
});

test('the page says which data file it could not load', { timeout: 30000 }, async (t) => {
  for (const missing of ['data.dat', 'piisli.s3m', 'demo33.js']) {
    const hidden = await serve(outDir, { hidden: [missing] });
    t.after(() => hidden.close());
    const page = await open(t, '', { url: hidden.url });
    if (!page) return;
    await waitFor(page, () => window.demo33.phase === 'failed');
    const message = await page.textContent('#message');
    assert.match(message, new RegExp(`Cannot load ${missing.replace('.', '\\.')}`));
    if (missing !== 'demo33.js') assert.match(message, /404/);
    assert.ok(await page.isDisabled('#play'));
  }
});

// ?start=: the page fast-forwards to the scene on the deterministic clock, then plays on; its
// trace is exactly the native one from the scene's first refresh on.
test('?start= begins at the scene with exactly the native trace from there', { timeout: 120000 }, async (t) => {
  assert.ok(existsSync(nativeProgram), `no native program at ${nativeProgram}: build build/ first`);
  const dir = mkdtempSync(path.join(tmpdir(), 'demo33-start-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const nativeTrace = path.join(dir, 'native.txt');
  execFileSync(nativeProgram, ['nosound', '--headless', '--deterministic', '--trace', nativeTrace], {
    cwd: path.dirname(nativeProgram), stdio: 'ignore',
  });
  const lines = (text) => text.split('\n').filter((l) => l && !l.startsWith('#'));
  const all = lines(readFileSync(nativeTrace, 'utf8'));
  const expected = all.slice(all.findIndex((l) => l.endsWith(' sorkki')));

  const page = await open(t, '?deterministic&headless&trace=trace.txt&start=sorkki');
  if (!page) return;
  await waitFor(page, () => window.demo33.phase === 'ready');
  const clicked = Date.now();
  await page.click('#play');
  await waitFor(page, () => window.demo33.scene === 'sorkki', null, 60000);
  t.diagnostic(`at sorkki ${(Date.now() - clicked) / 1000} s after the click`);
  await waitFor(page, () => window.demo33.phase === 'finished', null, 100000);
  const state = await pageState(page);
  assert.equal(state.code, 0, state.errors);
  const actual = lines((await page.evaluate(() => window.demo33.trace)).join('\n'));
  assert.equal(actual.length, expected.length);
  assert.deepEqual(actual, expected);
  assert.equal(await page.textContent('#scene'), 'sorkki');

});

// The host's keys on the page: PageDown skips to the next scene, Space pauses music and picture
// and plays on; none of them reaches the show, and Esc still ends a paused show.
test('PageDown skips a scene, Space pauses and plays on, Esc ends a paused show', { timeout: 90000 }, async (t) => {
  const page = await open(t, '?start=paskaa');
  if (!page) return;
  await waitFor(page, () => window.demo33.phase === 'ready');
  await page.click('#play');
  await waitFor(page, () => window.demo33.scene === 'paskaa' && window.demo33.refreshes > 10, null, 30000);
  await page.keyboard.press('PageDown');
  await waitFor(page, () => window.demo33.scene === 'sorkki', null, 10000);
  await page.keyboard.press('Space');
  await waitFor(page, () => window.demo33.paused);
  const held = await pageState(page);
  await page.waitForTimeout(500);
  const still = await pageState(page);
  assert.equal(still.refreshes, held.refreshes, 'no refresh while paused');
  assert.ok(still.heardFrames - held.heardFrames < 0.1 * 44100, 'the music holds too');
  assert.equal(await page.textContent('#scene'), 'sorkki (paused)');
  await page.keyboard.press('Space');
  await waitFor(page, (n) => !window.demo33.paused && window.demo33.refreshes > n + 35, held.refreshes);
  await page.keyboard.press('Space');
  await waitFor(page, () => window.demo33.paused);
  await page.keyboard.press('Escape');
  await waitFor(page, () => window.demo33.phase === 'finished', null, 10000);
  assert.equal((await pageState(page)).code, 0);
});

// One table for the program and the page (tests/app/options_and_keys.txt, which the native tests
// read too): every documented option as a query string, refused or taken as in the program, and
// every documented key as the show and the host get it.
const table = readFileSync(path.join(root, 'tests/app/options_and_keys.txt'), 'utf8').split('\n')
  .filter((line) => line && !line.startsWith('#'))
  .map((line) => {
    const space = line.indexOf(' ');
    return { kind: line.slice(0, space), cells: line.slice(space + 1).split(' | ') };
  });

// The page's one rule, backwards: --name=value as name=value, --name as name, nosound as it is.
const queryOf = (args) => '?' + args.split(' ').map((a) => encodeURIComponent(a.replace(/^--/, ''))
  .replace('%3D', '=')).join('&');

test('every documented option is taken or refused in the page as the table says', { timeout: 120000 }, async (t) => {
  const rows = table.filter((r) => r.kind === 'option');
  assert.ok(rows.length > 30);
  const page = await open(t);
  if (!page) return;
  for (const { cells: [args, , want] } of rows) {
    await page.goto(server.url + queryOf(args));
    await waitFor(page, () => ['ready', 'failed', 'finished'].includes(window.demo33.phase));
    const state = await pageState(page);
    if (want === 'ok') {
      assert.equal(state.phase, 'ready', `${queryOf(args)}: ${state.errors}`);
    } else if (want === 'exit 0') {
      assert.equal(state.code, 0, queryOf(args));
      assert.ok(state.output.length > 0 && (await page.isVisible('#message')), queryOf(args));
    } else {
      assert.equal(state.phase, 'failed', queryOf(args));
      assert.equal(state.refusal, want, queryOf(args));
      assert.ok((await page.textContent('#message')).includes(want), queryOf(args));
      assert.ok(await page.isDisabled('#play'), queryOf(args));
    }
  }
});

test('every documented key reaches the show and the host in the page as the table says', { timeout: 90000 },
  async (t) => {
    const rank = (r) => (r.cells[4] === 'escape' ? 2 : r.cells[4] === '-' ? 0 : 1);
    const rows = table.filter((r) => r.kind === 'key').sort((a, b) => rank(a) - rank(b));
    assert.ok(rows.length > 10);
    const page = await open(t, '?nosound&autostart');
    if (!page) return;
    await waitFor(page, () => window.demo33.phase === 'running' && window.demo33.refreshes > 5);
    const bytes = (text) => (text === '-' ? [] : text.split(' ').map((b) => parseInt(b, 16)));
    for (const { cells: [name, , down, up, host] } of rows) {
      const alt = name.startsWith('Alt+');
      const code = alt ? name.slice(4) : name;
      const usage = await page.evaluate((c) => window.demo33.facts.keys[c], code);
      assert.ok(usage !== undefined, `${code} is in the module's key table`);
      const taken = (d) => page.evaluate(([u, dn]) => window.demo33.keys.filter((k) => k.usage === u && k.down === dn),
        [usage, d]);
      const before = (await taken(true)).length;
      if (alt) await page.keyboard.down('Alt');
      await page.keyboard.down(code);
      await waitFor(page, ([u, n]) => window.demo33.keys.filter((k) => k.usage === u && k.down).length > n,
        [usage, before], 10000);
      await page.keyboard.up(code);
      if (alt) await page.keyboard.up('Alt');
      if (host === 'escape') break;  // the show ends: its release is not taken any more
      await waitFor(page, ([u, n]) => window.demo33.keys.filter((k) => k.usage === u && !k.down).length > n,
        [usage, before], 10000);
      const pressed = (await taken(true)).pop(), released = (await taken(false)).pop();
      assert.deepEqual(pressed.bytes, bytes(down), `${name} pressed`);
      assert.deepEqual(released.bytes, bytes(up), `${name} released`);
      assert.equal(pressed.host || '-', host, `${name}: the host's key`);
      assert.equal(released.host, '', `${name} released: no host key`);
    }
    const escape = (await page.evaluate(() => window.demo33.keys.filter((k) => k.down))).pop();
    assert.deepEqual(escape.bytes, [0x01]);
    assert.equal(escape.host, 'escape');
    await waitFor(page, () => window.demo33.phase === 'finished', null, 10000);
    assert.equal((await pageState(page)).code, 0);
  });

// The picture through WebGL 2 (web/page_picture.cpp and the GPU renderer the window uses too): a
// refresh of the show drawn by the page with each filter, chosen on the page's select, read back
// and compared with the processor's picture of the same size (present_reference, of the native
// build). sharp, pixel and smooth are the processor's integer arithmetic in the shaders: byte for
// byte. crt is float arithmetic in the same order, but a GPU's exp, sqrt and division are not
// correctly rounded, so a channel may be one level off, on under 1 % of them (as under Mesa in
// tests/gl).
const referenceTool = process.env.DEMO33_PRESENT_REFERENCE || path.join(root, 'build/bin/present_reference');
const REFERENCE_REFRESH = 3300;

// The processor's pictures of the refresh at width x height: {refresh, filters: {NAME: {drawn, rgb}}}.
function references(width, height) {
  assert.ok(existsSync(referenceTool), `no ${referenceTool}: build build/ first`);
  const dir = mkdtempSync(path.join(tmpdir(), 'demo33-reference-'));
  try {
    const lines = execFileSync(referenceTool, [String(REFERENCE_REFRESH), `${width}x${height}`, dir],
      { encoding: 'utf8' }).trim().split('\n');
    const filters = {};
    for (const line of lines) {
      const [name, drawn] = line.split(' ');
      filters[name] = { drawn, rgb: readFileSync(path.join(dir, `${name}.rgb`)) };
    }
    return { refresh: readFileSync(path.join(dir, 'refresh.bin')), filters };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Draws the refresh as the show's are drawn and reads the canvas back in the same task: RGB bytes,
// line 0 at the top.
async function drawAndRead(page, refresh) {
  const read = await page.evaluate((bytes) => {
    const all = Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0));
    window.demo33.drawRefresh(all.subarray(0, 320 * 400), all.subarray(320 * 400));
    const canvas = document.getElementById('screen');
    const { width, height } = canvas;
    const rgba = new Uint8Array(width * height * 4);
    const gl = canvas.getContext('webgl2');
    if (gl) {
      gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
    } else {  // the processor's picture on a 2D canvas, line 0 first: turned as WebGL reads
      const image = canvas.getContext('2d').getImageData(0, 0, width, height).data;
      for (let y = 0; y < height; ++y)
        rgba.set(image.subarray((height - 1 - y) * width * 4, (height - y) * width * 4), y * width * 4);
    }
    let text = '';
    for (let i = 0; i < rgba.length; i += 0x8000) text += String.fromCharCode.apply(null, rgba.subarray(i, i + 0x8000));
    return { width, height, webgl: !!gl, rgba: btoa(text) };
  }, refresh.toString('base64'));
  const rgba = Buffer.from(read.rgba, 'base64');
  const rgb = Buffer.alloc(read.width * read.height * 3);
  for (let y = 0; y < read.height; ++y)
    for (let x = 0; x < read.width; ++x) {
      const from = ((read.height - 1 - y) * read.width + x) * 4, to = (y * read.width + x) * 3;
      rgb[to] = rgba[from];
      rgb[to + 1] = rgba[from + 1];
      rgb[to + 2] = rgba[from + 2];
    }
  return { width: read.width, height: read.height, webgl: read.webgl, rgb };
}

// How the drawn picture differs from the processor's: channels off, and by how much at most.
function difference(got, want) {
  assert.equal(got.length, want.length);
  let off = 0, worst = 0;
  for (let i = 0; i < want.length; ++i) {
    const d = Math.abs(got[i] - want[i]);
    if (d > 0) ++off;
    worst = Math.max(worst, d);
  }
  return { off, worst };
}

// The canvas's drawable size: the stage's CSS size times devicePixelRatio.
const drawableSize = (page) => page.evaluate(() => {
  const stage = document.getElementById('stage');
  return [Math.round(stage.clientWidth * devicePixelRatio), Math.round(stage.clientHeight * devicePixelRatio)];
});

test('each filter chosen on the page is drawn with WebGL 2 as the processor draws it', { timeout: 120000 },
  async (t) => {
    const page = await open(t);
    if (!page) return;
    // Tall enough for the crt look's 2.5 rows per source line.
    await page.setViewportSize({ width: 1400, height: 1100 });
    await waitFor(page, () => window.demo33.phase === 'ready');
    const [width, height] = await drawableSize(page);
    const want = references(width, height);
    const names = (await pageState(page)).facts.filters;
    assert.deepEqual(names, ['sharp', 'pixel', 'smooth', 'crt']);
    assert.equal(await page.inputValue('#filter'), 'sharp');
    for (const name of names) {
      await page.selectOption('#filter', name);
      assert.equal((await pageState(page)).filter, name);
      const got = await drawAndRead(page, want.refresh);
      assert.ok(got.webgl, 'the canvas draws with WebGL 2');
      assert.deepEqual([got.width, got.height], [width, height]);
      assert.equal(want.filters[name].drawn, name, `${name} is drawn at ${width} x ${height}`);
      const d = difference(got.rgb, want.filters[name].rgb);
      t.diagnostic(`${name} at ${width} x ${height}: ${d.off} channels differ, by up to ${d.worst}`);
      if (name === 'crt') {
        assert.ok(d.worst <= 1 && d.off <= got.rgb.length / 100, `${name}: ${JSON.stringify(d)}`);
      } else {
        assert.deepEqual(d, { off: 0, worst: 0 }, name);
      }
    }
    assert.equal((await pageState(page)).errors, '', 'nothing said about the picture');
  });

test('without WebGL 2 the page says so once and shows the processor\'s picture; a filter that cannot be drawn ' +
  'says why', { timeout: 60000 }, async (t) => {
  const page = await open(t, '?filter=smooth', {
    init: () => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
      };
    },
  });
  if (!page) return;
  await waitFor(page, () => window.demo33.phase === 'ready');
  assert.equal(await page.inputValue('#filter'), 'smooth', 'the select shows ?filter=');
  let want = references(...(await drawableSize(page)));
  for (const name of ['smooth', 'crt']) {
    if (name !== 'smooth') await page.selectOption('#filter', name);
    const got = await drawAndRead(page, want.refresh);
    assert.ok(!got.webgl);
    // The status line's message may have made the footer taller and the canvas smaller.
    if (got.rgb.length !== want.filters[name].rgb.length) want = references(got.width, got.height);
    assert.deepEqual(difference(got.rgb, want.filters[name].rgb), { off: 0, worst: 0 }, name);
    if (name === 'crt') assert.equal(want.filters.crt.drawn, 'sharp');
  }
  const lines = (await pageState(page)).errors.trim().split('\n');
  assert.equal(lines.length, 2, lines.join('\n'));
  assert.equal(lines[0], 'demo33: this browser gives the page no WebGL 2; the processor draws it');
  assert.match(lines[1],
    /^demo33: the crt filter needs 2\.5 output rows per source line, \d+ x \d+ gives 1\.\d\d: drawing sharp$/);
});
