// The timeline under the picture: the show's length, its ten scenes marked and named where they
// begin, the part played, the time now (m:ss) and a way to go anywhere: a click or a drag on the
// bar, or the keys while it has the focus (Left and Right 5 s, Home the start, End the end). A
// seek is handed to the module (which fast-forwards the show there, web/page_main.cpp) and
// written into the address as ?start=m:ss.s, so the moment can be shared. The bar is a slider
// to assistive technology: its label, its value as text ("1:42 of 3:35, trangi").
//
// What it shows comes from the module: the marks and the length (demo33_timeline), the time now
// with every status the front end gives. A scene whose start the module does not know yet is
// marked once the show has reached it.
import { queryPairs } from './query.js';

export const STEP = 5;  // seconds, for Left and Right

// m:ss, or m:ss.s when `tenths` and the time is not whole: 102.5 -> "1:42.5".
export function timeText(seconds, tenths = false) {
  const whole = tenths ? Math.round(seconds * 10) / 10 : Math.floor(seconds);
  const minutes = Math.floor(whole / 60);
  const rest = whole - 60 * minutes;
  const secs = tenths && rest % 1 !== 0 ? rest.toFixed(1).padStart(4, '0') : String(Math.floor(rest)).padStart(2, '0');
  return `${minutes}:${secs}`;
}

// The address with start= set to `seconds` (in place of any start= it had), the rest kept in
// order.
export function addressWithStart(search, seconds) {
  const encode = (text) => encodeURIComponent(text).replace(/%3A/gi, ':');
  const pairs = queryPairs(search).filter(([name]) => name !== 'start');
  pairs.push(['start', timeText(seconds, true)]);
  return '?' + pairs.map(([n, v]) => (v === null ? encode(n) : `${encode(n)}=${encode(v)}`)).join('&');
}

export function makeTimeline(bar, { onSeek }) {
  const track = bar.querySelector('.track');
  const played = bar.querySelector('.played');
  const marksBox = bar.querySelector('.marks');
  const timeBox = bar.querySelector('.time');
  let length = 0, now = 0, marks = [], enabled = false;
  let dragging = null;  // the time under the pointer while a drag lasts

  function sceneAt(seconds) {
    let name = '';
    for (const m of marks) if (m.known && m.start <= seconds + 1e-9) name = m.name;
    return name;
  }

  function draw() {
    const shown = dragging ?? now;
    const fraction = length > 0 ? Math.min(1, Math.max(0, shown / length)) : 0;
    played.style.width = `${100 * fraction}%`;
    timeBox.textContent = `${timeText(shown)} / ${timeText(length)}`;
    const scene = sceneAt(shown);
    bar.setAttribute('aria-valuemax', String(Math.round(length * 10) / 10));
    bar.setAttribute('aria-valuenow', String(Math.round(shown * 10) / 10));
    bar.setAttribute('aria-valuetext', `${timeText(shown)} of ${timeText(length)}${scene ? ', ' + scene : ''}`);
  }

  function drawMarks() {
    marksBox.textContent = '';
    marks.forEach((m, i) => {
      const mark = document.createElement('span');
      // Every other name a line higher: short scenes' names would run into each other.
      mark.className = `mark${m.known ? '' : ' unknown'}${i % 2 ? ' high' : ''}`;
      mark.dataset.scene = m.name;
      mark.title = m.known ? `${m.name} ${timeText(m.start)}` : m.name;
      if (m.known && length > 0) mark.style.left = `${(100 * m.start) / length}%`;
      const name = document.createElement('span');
      name.className = 'name';
      name.textContent = m.name;
      mark.append(name);
      marksBox.append(mark);
    });
  }

  function seek(seconds) {
    if (!enabled || length <= 0) return;
    const to = Math.min(length, Math.max(0, seconds));
    now = to;
    draw();
    history.replaceState(history.state, '', addressWithStart(location.search, to) + location.hash);
    onSeek(to);
  }

  const timeAtPointer = (event) => {
    const box = track.getBoundingClientRect();
    return (length * Math.min(box.width, Math.max(0, event.clientX - box.left))) / Math.max(1, box.width);
  };
  bar.addEventListener('pointerdown', (event) => {
    if (!enabled || event.button !== 0) return;
    event.preventDefault();
    bar.focus();
    bar.setPointerCapture(event.pointerId);
    dragging = timeAtPointer(event);
    draw();
  });
  bar.addEventListener('pointermove', (event) => {
    if (dragging === null) return;
    dragging = timeAtPointer(event);
    draw();
  });
  const release = (event, go) => {
    if (dragging === null) return;
    const to = event.type === 'pointerup' ? timeAtPointer(event) : dragging;
    dragging = null;
    if (go) seek(to);
    else draw();
  };
  bar.addEventListener('pointerup', (event) => release(event, true));
  bar.addEventListener('pointercancel', (event) => release(event, false));

  // The timeline's keys are its own while it has the focus: they do not reach the show.
  bar.addEventListener('keydown', (event) => {
    const to = { ArrowLeft: now - STEP, ArrowRight: now + STEP, ArrowDown: now - STEP, ArrowUp: now + STEP,
      Home: 0, End: length }[event.code];
    if (to === undefined) return;
    event.preventDefault();
    event.stopPropagation();
    if (!event.repeat || event.code.startsWith('Arrow')) seek(to);
  });
  bar.addEventListener('keyup', (event) => {
    if (['ArrowLeft', 'ArrowRight', 'ArrowDown', 'ArrowUp', 'Home', 'End'].includes(event.code)) event.stopPropagation();
  });

  draw();
  return {
    // {length, marks: [{name, start, known}]} from the module.
    setTimeline(timeline) {
      length = timeline.length;
      marks = timeline.marks;
      drawMarks();
      draw();
    },
    time(seconds) {
      now = seconds;
      draw();
    },
    enable(on) {
      enabled = on;
      bar.setAttribute('aria-disabled', on ? 'false' : 'true');
      bar.classList.toggle('disabled', !on);
    },
  };
}
