// The picture: the module hands over 320 x 400 RGBA pixels at every shown refresh; here they are
// enlarged by whole factors (every line equally tall) and then scaled smoothly to the 4:3 area
// that demo33Layout (layout.js, the program's own rule) gives for the canvas.
const WIDTH = 320, HEIGHT = 400;

export function makePicture(stage, screen) {
  const source = document.createElement('canvas');
  source.width = WIDTH;
  source.height = HEIGHT;
  const sourceContext = source.getContext('2d');
  const image = sourceContext.createImageData(WIDTH, HEIGHT);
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
    if (enlarged.width !== WIDTH * place.sx || enlarged.height !== HEIGHT * place.sy) {
      enlarged.width = WIDTH * place.sx;
      enlarged.height = HEIGHT * place.sy;
    }
    enlargedContext.imageSmoothingEnabled = false;
    enlargedContext.drawImage(source, 0, 0, enlarged.width, enlarged.height);
    screenContext.fillStyle = '#000';
    screenContext.fillRect(0, 0, width, height);
    screenContext.imageSmoothingEnabled = true;
    screenContext.imageSmoothingQuality = 'high';
    screenContext.drawImage(enlarged, place.x, place.y, place.width, place.height);
  }
  window.addEventListener('resize', draw);
  document.addEventListener('fullscreenchange', draw);

  return {
    present(rgba) {
      image.data.set(rgba);
      sourceContext.putImageData(image, 0, 0);
      draw();
    },
    clear() {
      image.data.fill(0);
      sourceContext.putImageData(image, 0, 0);
      draw();
    },
  };
}
