// The page around the show's WebAssembly module: fetches the data files, starts the show on a
// click (browsers let audio start only after one), shows the picture at 4:3, turns keys into the
// PC keyboard's scan codes, plays the music through WebAudio and shows the closing line.
//
// Query string: nosound (the show's own parameter), deterministic (the deterministic clock, no
// sound), fast (unpaced), fps=N, frames=N (end after N refreshes), trace (collect the trace
// lines in window.demo33.trace), autostart (start without waiting for a click), start=SCENE (start
// at a scene, by name or place 1..10).
//
// PageDown, PageUp and Space are the host's keys and never reach the show: the next scene, back to
// the start of this one (or the one before), pause and play on.
'use strict';

(() => {
  const SAMPLE_RATE = 44100;
  const query = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const stage = $('stage'), screen = $('screen'), consoleBox = $('console'), startPanel = $('start');

  // What the tests (and a curious reader) can look at.
  const state = {
    phase: 'loading',   // loading, ready, running, finished, failed
    pos: 0, row: 0, refreshes: 0, scene: '', paused: false,
    audio: null,        // the AudioContext, when the music plays through WebAudio
    heardFrames: 0,
    output: '', errors: '', code: null, trace: null,
  };
  window.demo33 = state;

  function fail(text) {
    state.phase = 'failed';
    state.errors += text + '\n';
    $('loading').textContent = '';
    $('message').textContent = text;
    $('play').disabled = $('nosound').disabled = true;
    startPanel.style.display = '';
  }

  // --- The data files, fetched before the click so the show starts at once.
  const FILES = ['data.dat', 'piisli.s3m'];
  async function fetchFile(name) {
    let response;
    try {
      response = await fetch(name);
    } catch (e) {
      throw new Error(`Cannot load ${name}: ${e.message}`);
    }
    if (!response.ok)
      throw new Error(`Cannot load ${name}: the server answered ${response.status} ${response.statusText}`.trim());
    return new Uint8Array(await response.arrayBuffer());
  }
  const files = Promise.all(FILES.map(fetchFile));
  // The module is made (its WebAssembly compiled, the data files put in its file system) as soon
  // as the files are here, so that the click only has to start the show; a failure is told then.
  let made = null;
  files.then((data) => {
    if (typeof createDemo33 !== 'function') {
      fail('Cannot load demo33.js: the page needs demo33.js and demo33.wasm beside it.');
      return;
    }
    made = createDemo33({
      host,
      print: (t) => { state.output += t + '\n'; },
      printErr: (t) => { state.errors += t + '\n'; },
      preRun: [(m) => FILES.forEach((name, i) => m.FS.writeFile('/' + name, data[i]))],
    });
    made.catch(() => {});
    state.phase = 'ready';
    $('loading').textContent = '';
    $('play').disabled = $('nosound').disabled = false;
    if (query.has('autostart')) start(query.has('nosound'));
  }, (e) => fail(`${e.message}.\nThe page needs ${FILES.join(' and ')} beside it, served by a web server.`));

  // --- The picture: 320 x 400 indices become RGBA in the module; here the image is enlarged by
  // whole factors (every line equally tall) and then scaled smoothly to the 4:3 area.
  const source = document.createElement('canvas');
  source.width = 320;
  source.height = 400;
  const sourceContext = source.getContext('2d');
  const image = sourceContext.createImageData(320, 400);
  const enlarged = document.createElement('canvas');
  const enlargedContext = enlarged.getContext('2d');
  const screenContext = screen.getContext('2d');

  function draw() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(stage.clientWidth * ratio));
    const height = Math.max(1, Math.round(stage.clientHeight * ratio));
    if (screen.width !== width || screen.height !== height) {
      screen.width = width;
      screen.height = height;
    }
    const place = demo33Layout(width, height);
    const w = place.width, h = place.height, fx = place.sx, fy = place.sy;
    if (enlarged.width !== 320 * fx || enlarged.height !== 400 * fy) {
      enlarged.width = 320 * fx;
      enlarged.height = 400 * fy;
    }
    enlargedContext.imageSmoothingEnabled = false;
    enlargedContext.drawImage(source, 0, 0, enlarged.width, enlarged.height);
    screenContext.fillStyle = '#000';
    screenContext.fillRect(0, 0, width, height);
    screenContext.imageSmoothingEnabled = true;
    screenContext.imageSmoothingQuality = 'high';
    screenContext.drawImage(enlarged, place.x, place.y, w, h);
  }
  window.addEventListener('resize', draw);
  document.addEventListener('fullscreenchange', draw);

  // --- Keys: set-1 make codes; `true` marks the enhanced keyboard's keys sent behind E0h.
  const KEYS = {
    Escape: 0x01, Digit1: 0x02, Digit2: 0x03, Digit3: 0x04, Digit4: 0x05, Digit5: 0x06, Digit6: 0x07,
    Digit7: 0x08, Digit8: 0x09, Digit9: 0x0A, Digit0: 0x0B, Minus: 0x0C, Equal: 0x0D, Backspace: 0x0E,
    Tab: 0x0F, KeyQ: 0x10, KeyW: 0x11, KeyE: 0x12, KeyR: 0x13, KeyT: 0x14, KeyY: 0x15, KeyU: 0x16,
    KeyI: 0x17, KeyO: 0x18, KeyP: 0x19, BracketLeft: 0x1A, BracketRight: 0x1B, Enter: 0x1C,
    ControlLeft: 0x1D, KeyA: 0x1E, KeyS: 0x1F, KeyD: 0x20, KeyF: 0x21, KeyG: 0x22, KeyH: 0x23,
    KeyJ: 0x24, KeyK: 0x25, KeyL: 0x26, Semicolon: 0x27, Quote: 0x28, Backquote: 0x29, ShiftLeft: 0x2A,
    Backslash: 0x2B, KeyZ: 0x2C, KeyX: 0x2D, KeyC: 0x2E, KeyV: 0x2F, KeyB: 0x30, KeyN: 0x31, KeyM: 0x32,
    Comma: 0x33, Period: 0x34, Slash: 0x35, ShiftRight: 0x36, NumpadMultiply: 0x37, AltLeft: 0x38,
    Space: 0x39, CapsLock: 0x3A, F1: 0x3B, F2: 0x3C, F3: 0x3D, F4: 0x3E, F5: 0x3F, F6: 0x40, F7: 0x41,
    F8: 0x42, F9: 0x43, F10: 0x44, NumLock: 0x45, ScrollLock: 0x46, Numpad7: 0x47, Numpad8: 0x48,
    Numpad9: 0x49, NumpadSubtract: 0x4A, Numpad4: 0x4B, Numpad5: 0x4C, Numpad6: 0x4D, NumpadAdd: 0x4E,
    Numpad1: 0x4F, Numpad2: 0x50, Numpad3: 0x51, Numpad0: 0x52, NumpadDecimal: 0x53, IntlBackslash: 0x56,
    F11: 0x57, F12: 0x58,
    NumpadEnter: [0x1C, true], ControlRight: [0x1D, true], NumpadDivide: [0x35, true], AltRight: [0x38, true],
    Home: [0x47, true], ArrowUp: [0x48, true], PageUp: [0x49, true], ArrowLeft: [0x4B, true],
    ArrowRight: [0x4D, true], End: [0x4F, true], ArrowDown: [0x50, true], PageDown: [0x51, true],
    Insert: [0x52, true], Delete: [0x53, true], MetaLeft: [0x5B, true], MetaRight: [0x5C, true],
    ContextMenu: [0x5D, true],
  };
  function scanCodeBytes(code, down) {
    // Print Screen sends a fake Shift around its code; Pause a make-and-break pair behind E1h on
    // press and nothing on release.
    if (code === 'PrintScreen') return down ? [0xE0, 0x2A, 0xE0, 0x37] : [0xE0, 0xB7, 0xE0, 0xAA];
    if (code === 'Pause') return down ? [0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5] : [];
    const key = KEYS[code];
    if (key === undefined) return [];
    const [make, extended] = Array.isArray(key) ? key : [key, false];
    const bytes = extended ? [0xE0] : [];
    bytes.push(down ? make : make | 0x80);
    return bytes;
  }
  const pendingKeys = [];
  // The host's own keys, as the commands web/host.cpp takes: 1 next scene, 2 start of this scene,
  // 3 pause, 4 Esc (which also ends a paused show).
  const HOST_KEYS = { PageDown: 1, PageUp: 2, Space: 3 };
  const pendingCommands = [];
  function onKey(event, down) {
    if (state.phase !== 'running') return;
    if (down && (event.code === 'F11' || (event.code === 'Enter' && event.altKey))) toggleFullscreen();
    if (HOST_KEYS[event.code]) {
      event.preventDefault();
      if (down && !event.repeat) pendingCommands.push(HOST_KEYS[event.code]);
      return;
    }
    if (down && event.code === 'Escape') pendingCommands.push(4);
    const bytes = scanCodeBytes(event.code, down);
    if (bytes.length === 0) return;
    event.preventDefault();
    pendingKeys.push(...bytes);
  }
  window.addEventListener('keydown', (e) => onKey(e, true));
  window.addEventListener('keyup', (e) => onKey(e, false));

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }
  $('fullscreen').addEventListener('click', () => toggleFullscreen());

  // --- The music: each rendered piece is scheduled on the audio clock right after the one
  // before it. `heard` maps the moment now leaving the speakers back to a frame number.
  class PageAudio {
    constructor(context) {
      this.context = context;
      this.pieces = [];   // {first, frames, when} of the pieces not yet fully played
      this.nodes = new Set();
      this.pushed = 0;
      this.nextTime = 0;
      this.latest = 0;    // the answers never go back, so neither does the music
      this.startedAt = 0;
    }
    // Started again after a pause or a skip, the count of frames heard goes on from what was pushed.
    start() {
      this.startedAt = performance.now() - this.pushed / SAMPLE_RATE * 1000;
      this.context.resume().catch(() => {});
    }
    stop() {
      for (const node of this.nodes) node.stop();
      this.nodes.clear();
      this.pieces = [];
      this.nextTime = 0;
    }
    // The audio clock's time of what is heard now, allowing for the output latency.
    outputTime() {
      const c = this.context;
      if (c.getOutputTimestamp) {
        const t = c.getOutputTimestamp();
        if (t.contextTime > 0) return Math.min(c.currentTime, t.contextTime + (performance.now() - t.performanceTime) / 1000);
      }
      return c.currentTime - (c.outputLatency || c.baseLatency || 0);
    }
    ahead() {
      if (this.context.state !== 'running') return this.pushed - this.wallClockFrames();
      return Math.max(0, this.nextTime - this.context.currentTime) * SAMPLE_RATE;
    }
    // A context that does not run (no device, audio refused) still plays the show: silently,
    // following the wall clock, as the native build does without a sound card.
    wallClockFrames() {
      return Math.floor((performance.now() - this.startedAt) / 1000 * SAMPLE_RATE);
    }
    push(samples, frames) {
      const c = this.context;
      // A context that does not run would never play nor free what is scheduled on it: the
      // frames only count as pushed, and heard() follows the wall clock over them.
      if (c.state !== 'running') {
        this.pushed += frames;
        return;
      }
      const buffer = c.createBuffer(2, frames, SAMPLE_RATE);
      const left = buffer.getChannelData(0), right = buffer.getChannelData(1);
      for (let i = 0; i < frames; ++i) {
        left[i] = samples[2 * i] / 32768;
        right[i] = samples[2 * i + 1] / 32768;
      }
      const node = c.createBufferSource();
      node.buffer = buffer;
      node.connect(c.destination);
      const when = Math.max(this.nextTime, c.currentTime + 0.05);
      node.onended = () => this.nodes.delete(node);
      this.nodes.add(node);
      node.start(when);
      this.pieces.push({ first: this.pushed, frames, when });
      this.pushed += frames;
      this.nextTime = when + frames / SAMPLE_RATE;
    }
    heard() {
      let frames;
      if (this.context.state !== 'running') {
        frames = Math.min(this.pushed, this.wallClockFrames());
      } else {
        const t = this.outputTime();
        while (this.pieces.length > 1 && this.pieces[1].when <= t) this.pieces.shift();
        const p = this.pieces[0];
        frames = !p || t < p.when ? (p ? p.first : this.pushed)
                                  : p.first + Math.min(p.frames, Math.floor((t - p.when) * SAMPLE_RATE));
      }
      this.latest = Math.max(this.latest, frames);
      state.heardFrames = this.latest;
      return this.latest;
    }
  }

  // --- The module's side of the host (web/host.cpp).
  let module = null;
  const host = {
    present(rgba) {
      image.data.set(rgba);
      sourceContext.putImageData(image, 0, 0);
      draw();
    },
    // The keys for this refresh. A key pressed and released since the last refresh stays down
    // for this one: its release waits for the next, so the show sees every tap.
    takeKeys(out) {
      const pressed = new Set();
      let n = 0;
      while (n < pendingKeys.length) {
        const first = pendingKeys[n];
        const size = first === 0xE1 ? 6 : first === 0xE0 ? 2 : 1;  // one key's bytes
        if (n + size > Math.min(out.length, pendingKeys.length)) break;
        const code = pendingKeys[n + size - 1];
        const id = (size === 2 ? 0x100 : 0) | (code & 0x7F);
        if (size !== 6 && (code & 0x80) && pressed.has(id)) break;
        if (size !== 6 && !(code & 0x80)) pressed.add(id);
        n += size;
      }
      out.set(pendingKeys.splice(0, n));
      return n;
    },
    text(stream, text) {
      if (stream === 1) {
        state.output += text;
      } else {
        state.errors += text;
        $('status').textContent = text.trim();
      }
    },
    status(pos, row, refreshes, scene) {
      if (scene !== state.scene) $('scene').textContent = scene;
      Object.assign(state, { pos, row, refreshes, scene });
    },
    takeCommand() {
      return pendingCommands.length > 0 ? pendingCommands.shift() : 0;
    },
    paused(paused) {
      state.paused = paused;
      $('scene').textContent = state.scene + (paused ? ' (paused)' : '');
    },
    audio: null,
    finished(code) {
      state.code = code;
      if (query.has('trace')) {
        try {
          state.trace = module.FS.readFile('/trace.txt', { encoding: 'utf8' }).split('\n').filter((l) => l);
        } catch (e) {
          state.errors += `The trace could not be read: ${e.message}\n`;
        }
      }
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
      consoleBox.textContent = state.output + (code !== 0 ? `\n${state.errors}(exit code ${code})` : '');
      consoleBox.style.display = 'block';
      $('status').textContent = code === 0 ? 'The show has ended.' : `The show ended with exit code ${code}.`;
      state.phase = 'finished';
    },
  };

  async function start(nosound) {
    if (state.phase !== 'ready') return;
    state.phase = 'starting';
    nosound = nosound || query.has('nosound');
    $('play').disabled = $('nosound').disabled = true;
    const deterministic = query.has('deterministic');
    const args = [];
    if (deterministic) args.push('--deterministic');
    if (query.has('fast')) args.push('--unpaced');
    if (query.get('fps')) args.push('--fps', query.get('fps'));
    if (query.get('frames')) args.push('--frames', query.get('frames'));
    if (query.get('start')) args.push('--start', query.get('start'));
    if (query.has('trace')) args.push('--trace', '/trace.txt');
    if (nosound) args.push('nosound');
    // The audio context is made inside the click, where the browser allows it to play.
    if (!nosound && !deterministic) {
      const Context = window.AudioContext || window.webkitAudioContext;
      let context = null;
      for (const options of [{ sampleRate: SAMPLE_RATE, latencyHint: 'playback' }, undefined]) {
        try {
          context = context || (Context && new Context(options));
        } catch (e) {
          // Try the browser's own rate next; without any context the show plays silently.
        }
      }
      if (context) {
        state.audio = context;
        host.audio = new PageAudio(context);
      }
    }
    try {
      module = await made;
    } catch (e) {
      fail(`Cannot start the show: ${e.message || e}`);
      return;
    }
    startPanel.style.display = 'none';
    state.phase = 'running';
    screen.focus();
    module.callMain(args);
  }
  $('play').addEventListener('click', () => start(false));
  $('nosound').addEventListener('click', () => start(true));
})();
