// The one rule from the page's address to the program's arguments: `?name=value` becomes
// `--name=value` and `?name` becomes `--name`; `nosound` is the show's own parameter and passes as
// it is; `autostart` is the page's own (start without waiting for a click). The module parses the
// result with the program's own command line, so the page takes exactly the program's options
// (those a browser can honour) and says what is wrong in the parameters' names.

// [name, value] pairs in order; value is null for a name alone ("?trace" against "?trace=").
export function queryPairs(search) {
  const decode = (text) => decodeURIComponent(text.replace(/\+/g, ' '));
  return search.replace(/^\?/, '').split('&').filter((part) => part !== '').map((part) => {
    const eq = part.indexOf('=');
    return eq < 0 ? [decode(part), null] : [decode(part.slice(0, eq)), decode(part.slice(eq + 1))];
  });
}

export function argumentsFrom(search) {
  const options = [], show = [];
  for (const [name, value] of queryPairs(search)) {
    if (name === 'autostart' && value === null) continue;
    if (name === 'nosound' && value === null) show.push('nosound');
    else options.push(value === null ? `--${name}` : `--${name}=${value}`);
  }
  return [...options, ...show];
}

export const has = (search, name) => queryPairs(search).some(([n, v]) => n === name && v === null);
export const valueOf = (search, name) => {
  const pair = queryPairs(search).filter(([n, v]) => n === name && v !== null).pop();
  return pair ? pair[1] : null;
};
