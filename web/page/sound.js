// The music through WebAudio. The module has no audio thread to pull samples, so it pushes them:
// each rendered piece is scheduled on the audio clock right after the one before it, and heard()
// maps the moment now leaving the speakers back to a frame number, which is what the show's
// position follows. A context that does not run (no device, audio refused) still plays the show:
// silently, following the wall clock, as the program does without a sound card.

// The context is made inside the click, where the browser allows it to play; null when the
// browser has none.
export function makeAudioContext(sampleRate) {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return null;
  for (const options of [{ sampleRate, latencyHint: 'playback' }, undefined]) {
    try {
      return new Context(options);
    } catch (e) {
      // Try the browser's own rate next.
    }
  }
  return null;
}

export class PageAudio {
  constructor(context, sampleRate, onHeard) {
    this.context = context;
    this.rate = sampleRate;
    this.onHeard = onHeard;
    this.pieces = [];   // {first, frames, when} of the pieces not yet fully played
    this.nodes = new Set();
    this.pushed = 0;
    this.nextTime = 0;
    this.latest = 0;    // the answers never go back, so neither does the music
    this.startedAt = 0;
  }
  // Started again after a pause or a skip, the count of frames heard goes on from what was pushed.
  start() {
    this.startedAt = performance.now() - this.pushed / this.rate * 1000;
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
    return Math.max(0, this.nextTime - this.context.currentTime) * this.rate;
  }
  wallClockFrames() {
    return Math.floor((performance.now() - this.startedAt) / 1000 * this.rate);
  }
  push(samples, frames) {
    const c = this.context;
    // A context that does not run would never play nor free what is scheduled on it: the frames
    // only count as pushed, and heard() follows the wall clock over them.
    if (c.state !== 'running') {
      this.pushed += frames;
      return;
    }
    const buffer = c.createBuffer(2, frames, this.rate);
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
    this.nextTime = when + frames / this.rate;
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
                                : p.first + Math.min(p.frames, Math.floor((t - p.when) * this.rate));
    }
    this.latest = Math.max(this.latest, frames);
    this.onHeard(this.latest);
    return this.latest;
  }
}
