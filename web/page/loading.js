// Loading: the show's module (demo33.js and demo33.wasm), what it tells the page (the data
// files' names, the sample rate, the keys: demo33_facts in web/page_main.cpp), the data files, and
// the module's reading of the page's arguments before anything runs.

export async function fetchFile(name) {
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

// A new instance of the module, its main not run yet. `page` is the object its front end calls
// (Module.page); every play gets a fresh instance, so a show never starts from where one ended.
export async function makeModule(page, state) {
  if (typeof createDemo33 !== 'function')
    throw new Error('Cannot load demo33.js: the page needs demo33.js and demo33.wasm beside it');
  try {
    return await createDemo33({
      page,
      print: (t) => { state.output += t + '\n'; },
      printErr: (t) => { state.errors += t + '\n'; },
    });
  } catch (e) {
    throw new Error(`Cannot load demo33.wasm: ${e.message || e}`);
  }
}

export const factsOf = (module) => JSON.parse(module.UTF8ToString(module._demo33_facts()));

export function putFiles(module, names, data) {
  names.forEach((name, i) => module.FS.writeFile('/' + name, data[i]));
}

// The module's command line on the page's arguments: {code: -1} when they can be used, else the
// code main would end with (0 after help or version, 2 after a bad parameter) and its text.
export function checkArguments(module, args) {
  const all = ['demo33', ...args];
  const strings = all.map((arg) => {
    const size = module.lengthBytesUTF8(arg) + 1;
    const at = module._malloc(size);
    module.stringToUTF8(arg, at, size);
    return at;
  });
  const argv = module._malloc(4 * strings.length);
  strings.forEach((at, i) => { module.HEAPU32[(argv >> 2) + i] = at; });
  const code = module._demo33_check(all.length, argv);
  const text = module.UTF8ToString(module._demo33_check_text());
  strings.forEach((at) => module._free(at));
  module._free(argv);
  return { code, text };
}
