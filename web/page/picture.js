// The picture's canvas. The module draws each shown refresh on it with WebGL 2 (web/page_picture.cpp
// and the shared GPU renderer: the placement in the 4:3 area, the palette and the filter), at the
// canvas's drawable size, which is given here: the stage's CSS size times devicePixelRatio. Where
// the browser has no WebGL 2, the module hands over the processor's picture of that size instead,
// put on a 2D canvas. A resize or full screen asks the module to draw the last refresh again.
export function makePicture(stage, initialScreen) {
  let screen = initialScreen;
  let redraw = () => {};

  // The canvas at the drawable size; its contents are cleared when the size changes.
  function size() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.min(Math.max(1, Math.round(stage.clientWidth * ratio)), 32767);
    const height = Math.min(Math.max(1, Math.round(stage.clientHeight * ratio)), 65535);
    if (screen.width !== width || screen.height !== height) {
      screen.width = width;
      screen.height = height;
    }
    return { width, height };
  }

  // A 2D context for the processor's picture. A canvas that already holds a WebGL context (it
  // could be made, the renderer not) cannot give one: a fresh canvas takes its place.
  function context2d() {
    let context = screen.getContext('2d');
    if (!context) {
      const fresh = screen.cloneNode(false);
      screen.replaceWith(fresh);
      screen = fresh;
      size();
      context = screen.getContext('2d');
    }
    return context;
  }

  window.addEventListener('resize', () => redraw());
  document.addEventListener('fullscreenchange', () => redraw());

  return {
    // For the module: the drawable size as width << 16 | height.
    size() {
      const { width, height } = size();
      return width * 65536 + height;
    },
    // For the module without WebGL 2: width x height RGBA pixels.
    presentRgba(rgba, width, height) {
      const context = context2d();
      const image = context.createImageData(width, height);
      image.data.set(rgba);
      context.putImageData(image, 0, 0);
    },
    // What draws the last refresh again (the module's, once there is one).
    onRedraw(fn) { redraw = fn; },
    // Black, until the next refresh.
    clear() {
      screen.width = screen.width;  // setting the size clears a canvas of either kind
    },
    canvas: () => screen,
  };
}
