// The page around the show's WebAssembly module: loads it and the data files, reads the address
// into the program's arguments (query.js), starts the show on a click (browsers let audio start
// only after one) and wires the module's front end (web/page_main.cpp, which calls Module.page) to
// the picture, the sound, the keys and the controls. Nothing about the show is written here: the
// data files' names, the sample rate and the keys come from the module.
import { argumentsFrom, has, valueOf } from './query.js';
import { checkArguments, factsOf, fetchFile, makeModule, putFiles } from './loading.js';
import { makeAudioContext, PageAudio } from './sound.js';
import { makePicture } from './picture.js';
import { makeKeys } from './keys.js';
import { makeControls } from './controls.js';

const search = location.search;
const args = argumentsFrom(search);

// What the tests (and a curious reader) can look at.
const state = {
  phase: 'loading',   // loading, ready, starting, running, finished, failed
  args, pos: 0, row: 0, refreshes: 0, scene: '', paused: false,
  audio: null,        // the AudioContext, when the music plays through WebAudio
  heardFrames: 0,
  keys: [],           // every key event as the module took it: {usage, down, host, bytes}
  output: '', errors: '', code: null, trace: null,
  refusal: null,      // the module's message for an address it cannot take
  filter: null,       // the look the picture is shown with (?filter=, then the page's select)
};
window.demo33 = state;

const controls = makeControls();
const picture = makePicture(document.getElementById('stage'), document.getElementById('screen'));
picture.onRedraw(() => { if (module) module._demo33_redraw(); });
let facts = null, keys = null, data = null, module = null;

function fail(text) {
  state.phase = 'failed';
  state.errors += text + '\n';
  controls.refuse(text);
}

// The object the module's front end calls.
const page = {
  pictureSize: () => picture.size(),
  pictureRgba: (rgba, width, height) => picture.presentRgba(rgba, width, height),
  takeKeyEvent: () => keys.takeKeyEvent(),
  keyTaken(usage, down, host, bytes) { state.keys.push({ usage, down, host, bytes }); },
  text(stream, text) {
    if (stream === 1) {
      state.output += text;
    } else {
      state.errors += text;
      controls.status(text.trim());
    }
  },
  status(pos, row, refreshes, scene) {
    if (scene !== state.scene) controls.scene(scene, false);
    Object.assign(state, { pos, row, refreshes, scene });
  },
  paused(paused) {
    state.paused = paused;
    controls.scene(state.scene, paused);
  },
  audio: null,
  finished(code) {
    state.code = code;
    let traceLink = null;
    const traceName = valueOf(search, 'trace');
    if (traceName) {
      try {
        const text = module.FS.readFile(traceName, { encoding: 'utf8' });
        state.trace = text.split('\n').filter((l) => l);
        traceLink = { name: traceName.split('/').pop(), url: URL.createObjectURL(new Blob([text])) };
      } catch (e) {
        state.errors += `The trace could not be read: ${e.message}\n`;
      }
    }
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    controls.finished(state.output, state.errors, code, traceLink);
    state.phase = 'finished';
  },
};

// At load: the module, its facts and its reading of the address, then the data files, so that
// the click only has to start the show.
async function load() {
  try {
    module = await makeModule(page, state);
  } catch (e) {
    fail(e.message + '.');
    return;
  }
  facts = factsOf(module);
  state.facts = facts;
  keys = makeKeys(document.getElementById('stage'), facts, () => state.phase === 'running');
  controls.listKeys(facts.hostKeys);
  controls.onFullscreen(() => keys.toggleFullscreen());
  const asked = valueOf(search, 'filter');
  const chooseFilter = (name) => {
    state.filter = name;
    module._demo33_set_filter(facts.filters.indexOf(name));
  };
  chooseFilter(facts.filters.includes(asked) ? asked : facts.defaultFilter);
  controls.listFilters(facts.filters, state.filter, (name) => {
    chooseFilter(name);
    if (state.phase === 'running') document.getElementById('screen').focus();
  });
  const checked = checkArguments(module, args);
  if (checked.code >= 0) {
    state.code = checked.code;
    if (checked.code === 0) {
      state.phase = 'finished';
      state.output = checked.text;
      controls.refuse(checked.text, true);
    } else {
      state.refusal = checked.text.trim();
      fail(`The page's address asks for something it cannot do: ${state.refusal}.`);
    }
    return;
  }
  try {
    data = await Promise.all(facts.files.map(fetchFile));
  } catch (e) {
    fail(`${e.message}.\nThe page needs ${facts.files.join(' and ')} beside it, served by a web server.`);
    return;
  }
  putFiles(module, facts.files, data);
  state.phase = 'ready';
  controls.ready(false);
  if (has(search, 'autostart')) start(false);
}

// `withoutSound`: true for the buttons without sound (the show's parameter nosound).
async function start(withoutSound) {
  if (state.phase !== 'ready' && state.phase !== 'finished') return;
  const again = state.phase === 'finished';
  state.phase = 'starting';
  controls.starting();
  let runArgs = withoutSound && !args.includes('nosound') ? [...args, 'nosound'] : args;
  // The filter chosen on the page since, in the program's own option.
  if (state.filter !== (valueOf(search, 'filter') || facts.defaultFilter))
    runArgs = [`--filter=${state.filter}`, ...runArgs.filter((a) => !a.startsWith('--filter='))];
  // The audio context is made inside the click, where the browser allows it to play; one serves
  // every play.
  page.audio = null;
  if (!runArgs.includes('nosound')) {
    state.audio = state.audio || makeAudioContext(facts.sampleRate);
    if (state.audio) {
      page.audio = new PageAudio(state.audio, facts.sampleRate, (frames) => { state.heardFrames = frames; });
    }
  }
  if (again) {
    try {
      module = await makeModule(page, state);
    } catch (e) {
      fail(`Cannot start the show again: ${e.message}`);
      return;
    }
    putFiles(module, facts.files, data);
    Object.assign(state, { output: '', errors: '', code: null, trace: null, refreshes: 0, pos: 0, row: 0,
      scene: '', keys: [] });
    picture.clear();
  }
  keys.clear();
  controls.running();
  state.phase = 'running';
  document.getElementById('screen').focus();
  module.callMain(runArgs);
}

controls.onPlay((withoutSound) => start(withoutSound));
// For the page's tests: a refresh (320 x 400 indices, the 768-byte 6-bit DAC) drawn as the show's
// are, with the filter chosen.
Object.defineProperty(state, 'drawRefresh', {
  value(indices, dac) {
    const at = module._malloc(indices.length + dac.length);
    module.HEAPU8.set(indices, at);
    module.HEAPU8.set(dac, at + indices.length);
    module._demo33_draw_refresh(at, at + indices.length);
    module._free(at);
  },
});
load();
