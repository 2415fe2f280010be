// Where the 320 x 400 picture goes on a canvas of width x height pixels, and the whole factors it
// is enlarged by before the smooth scale to that place: the native host's displayRect and
// prescaleFor (host/scaler.h), written again for the page. Tests hold both to the same table of
// sizes (tests/app/layout_table.txt), so the page and the window cannot drift apart.
function demo33Layout(width, height) {
  let w, h;
  if (width * 3 >= height * 4) {
    h = height;
    w = Math.min(Math.max(1, Math.floor((height * 8 + 3) / 6)), width);
  } else {
    w = width;
    h = Math.min(Math.max(1, Math.floor((width * 6 + 4) / 8)), height);
  }
  return {
    x: Math.floor((width - w) / 2), y: Math.floor((height - h) / 2), width: w, height: h,
    sx: Math.max(1, Math.ceil(w / 320)), sy: Math.max(1, Math.ceil(h / 400)),
  };
}
