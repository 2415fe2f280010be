// What the visitor sees around the picture: the start screen (what the show is, its keys, the
// buttons, a message when something is wrong), the footer (the running scene, a status line, the
// filter, the full screen button) and the end (the closing line the show wrote, and Play again).
import { keyboardLock } from './keys.js';

const $ = (id) => document.getElementById(id);

export function makeControls() {
  const startPanel = $('start'), consoleBox = $('console');
  const buttons = () => document.querySelectorAll('#start button.play');

  return {
    // The host's keys the page has, from the module's table, then the line for every other key.
    listKeys(hostKeys) {
      const list = $('keys');
      list.textContent = '';
      const add = (label, what) => {
        const term = document.createElement('dt');
        term.textContent = label;
        const text = document.createElement('dd');
        text.textContent = what;
        list.append(term, text);
      };
      for (const k of hostKeys) add(k.label, k.what);
      add('other keys', 'reach the show as the PC keyboard sent them');
      $('escape-note').textContent = keyboardLock
        ? 'In full screen the first Esc ends the show too; hold Esc to leave full screen.'
        : 'In full screen, this browser takes the first Esc to leave full screen: press Esc again to end the show.';
    },
    loading(text) { $('loading').textContent = text; },
    ready(again) {
      $('loading').textContent = '';
      for (const b of buttons()) b.disabled = false;
      $('play').textContent = again ? 'Play again' : 'Play';
      $('nosound').textContent = again ? 'Play again without sound' : 'Play without sound';
      startPanel.style.display = '';
    },
    // A message on the start screen; the show cannot start. `plain` keeps the text's own lines
    // (help), otherwise it is a problem.
    refuse(text, plain = false) {
      $('loading').textContent = '';
      $('message').textContent = text;
      $('message').className = plain ? 'plain' : '';
      for (const b of buttons()) b.disabled = true;
      startPanel.style.display = '';
    },
    starting() {
      for (const b of buttons()) b.disabled = true;
    },
    running() {
      startPanel.style.display = 'none';
      consoleBox.style.display = 'none';
      $('end').style.display = 'none';
    },
    onPlay(handler) {
      $('play').addEventListener('click', () => handler(false));
      $('nosound').addEventListener('click', () => handler(true));
      $('again').addEventListener('click', () => handler(false));
      $('again-nosound').addEventListener('click', () => handler(true));
    },
    onFullscreen(handler) { $('fullscreen').addEventListener('click', handler); },
    // The looks the picture can be shown with (the module's names), the one chosen, and what a
    // change does; the picture takes the keys again afterwards.
    listFilters(names, chosen, handler) {
      const select = $('filter');
      select.textContent = '';
      for (const name of names) {
        const option = document.createElement('option');
        option.value = option.textContent = name;
        select.append(option);
      }
      select.value = chosen;
      select.addEventListener('change', () => {
        handler(select.value);
        select.blur();
      });
    },
    scene(scene, paused) { $('scene').textContent = scene + (paused ? ' (paused)' : ''); },
    status(text) { $('status').textContent = text; },
    // The end: what the show wrote in text mode (its closing line), the exit code when it failed,
    // and the way to play again.
    finished(output, errors, code, traceLink) {
      consoleBox.textContent = output + (code !== 0 ? `\n${errors}(exit code ${code})` : '');
      consoleBox.style.display = 'block';
      $('status').textContent = code === 0 ? 'The show has ended.' : `The show ended with exit code ${code}.`;
      $('end').style.display = '';
      const link = $('trace-link');
      if (traceLink) {
        link.href = traceLink.url;
        link.download = traceLink.name;
        link.style.display = '';
      } else {
        link.style.display = 'none';
      }
    },
  };
}
