// The page places and enlarges the picture by the same rule as the native window: its layout
// function (web/page/layout.js) against the table the native tests read too.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const root = new URL('../../', import.meta.url);

test('the page lays out the picture exactly as the native host does', () => {
  const context = {};
  vm.runInNewContext(readFileSync(new URL('web/page/layout.js', root), 'utf8'), context);
  const rows = readFileSync(new URL('tests/app/layout_table.txt', root), 'utf8')
    .split('\n').filter((line) => line.trim() && !line.startsWith('#'));
  assert.ok(rows.length >= 10);
  for (const row of rows) {
    const [width, height, x, y, w, h, sx, sy] = row.trim().split(/\s+/).map(Number);
    const got = context.demo33Layout(width, height);
    assert.deepEqual([got.x, got.y, got.width, got.height, got.sx, got.sy], [x, y, w, h, sx, sy], `${width}x${height}`);
  }
});
