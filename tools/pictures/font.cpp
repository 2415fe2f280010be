/*
 * Turns text into line segments for a distance field to stroke. Each character is looked up in a
 * table of path programs, with capitals standing in for lower case. Its path is parsed into
 * centre-line segments in font units, with arcs cut into short chords. text_strokes advances a pen
 * by glyph width plus tracking, scales by cap_height / 6 and leans points by the slant.
 * text_units, text_centered and fit_cap_height use the same width sum to place or size a line.
 */
#include "tools/pictures/font.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace demo33::pictures {

namespace {

// Each glyph is a little path program on a grid x 0..width, y 0 (cap top) .. 6 (baseline):
// "M x,y" starts a stroke, "L x,y" draws a line, "A cx,cy,r,a0,a1" draws a circular arc from
// angle a0 to a1 in degrees (0 points right, 90 down), joined to the stroke by a straight line.
struct GlyphDef {
  char c;
  // Advance in font units; 0 for single-stroke glyphs such as I, so only tracking separates them
  // from neighbours.
  float width;
  const char* path;
};

constexpr GlyphDef kGlyphs[] = {
    {'A', 4, "M0,6 L2,0 L4,6 M0.7,4 L3.3,4"},
    {'B', 4, "M0,3 L2.5,3 A2.5,4.5,1.5,270,450 L0,6 L0,0 L2.2,0 A2.2,1.5,1.5,270,450 L0,3"},
    {'C', 4, "M4,1.5 A2.5,1.5,1.5,360,270 A1.5,1.5,1.5,270,180 A1.5,4.5,1.5,180,90 A2.5,4.5,1.5,90,0"},
    {'D', 4, "M0,0 L2.5,0 A2.5,1.5,1.5,270,360 A2.5,4.5,1.5,0,90 L0,6 L0,0"},
    {'E', 3.6f, "M3.6,0 L0,0 L0,6 L3.6,6 M0,3 L2.8,3"},
    {'F', 3.6f, "M3.6,0 L0,0 L0,6 M0,3 L2.8,3"},
    {'G', 4, "M4,1.5 A2.5,1.5,1.5,360,270 A1.5,1.5,1.5,270,180 A1.5,4.5,1.5,180,90 A2.5,4.5,1.5,90,0 L4,3.2 L2.3,3.2"},
    {'H', 4, "M0,0 L0,6 M4,0 L4,6 M0,3 L4,3"},
    {'I', 0, "M0,0 L0,6"},
    {'J', 3.6f, "M3.6,0 L3.6,4.5 A2.1,4.5,1.5,0,90 L1.5,6 A1.5,4.5,1.5,90,180"},
    {'K', 4, "M0,0 L0,6 M4,0 L0.1,3.6 M1.6,2.3 L4,6"},
    {'L', 3.6f, "M0,0 L0,6 L3.6,6"},
    {'M', 4.8f, "M0,6 L0,0 L2.4,3.8 L4.8,0 L4.8,6"},
    {'N', 4, "M0,6 L0,0 L4,6 L4,0"},
    {'O', 4, "M0,1.5 A1.5,1.5,1.5,180,270 A2.5,1.5,1.5,270,360 A2.5,4.5,1.5,0,90 A1.5,4.5,1.5,90,180 L0,1.5"},
    {'P', 4, "M0,6 L0,0 L2.5,0 A2.5,1.5,1.5,270,360 A2.5,1.9,1.5,0,90 L0,3.4"},
    {'Q', 4.2f,
     "M0,1.5 A1.5,1.5,1.5,180,270 A2.5,1.5,1.5,270,360 A2.5,4.5,1.5,0,90 A1.5,4.5,1.5,90,180 L0,1.5 M2.6,4.4 L4.2,6.2"},
    {'R', 4, "M0,6 L0,0 L2.5,0 A2.5,1.5,1.5,270,360 A2.5,1.9,1.5,0,90 L0,3.4 M2.1,3.4 L4,6"},
    {'S', 4,
     "M4,1.5 A2.5,1.5,1.5,360,270 L1.5,0 A1.5,1.5,1.5,270,90 L2.5,3 A2.5,4.5,1.5,270,450 L1.5,6 A1.5,4.5,1.5,90,180"},
    {'T', 4, "M0,0 L4,0 M2,0 L2,6"},
    {'U', 4, "M0,0 L0,4.5 A1.5,4.5,1.5,180,90 A2.5,4.5,1.5,90,0 L4,0"},
    {'V', 4.2f, "M0,0 L2.1,6 L4.2,0"},
    {'W', 5.2f, "M0,0 L1.3,6 L2.6,1.6 L3.9,6 L5.2,0"},
    {'X', 4, "M0,0 L4,6 M4,0 L0,6"},
    {'Y', 4, "M0,0 L2,3.2 L4,0 M2,3.2 L2,6"},
    {'Z', 4, "M0,0 L4,0 L0,6 L4,6"},
    {'0', 4,
     "M0,1.5 A1.5,1.5,1.5,180,270 A2.5,1.5,1.5,270,360 A2.5,4.5,1.5,0,90 A1.5,4.5,1.5,90,180 L0,1.5 M2.9,1.6 L1.1,4.4"},
    {'1', 2.4f, "M0,1.2 L1.6,0 L1.6,6"},
    {'2', 4, "M0,1.5 A1.5,1.5,1.5,180,270 A2.5,1.5,1.5,270,360 L4,2.2 L0,6 L4,6"},
    {'3', 4, "M0.2,0 L3.8,0 L1.8,2.7 L2.4,2.7 A2.4,4.35,1.65,270,450 L1.5,6 A1.5,4.5,1.5,90,180"},
    {'4', 4, "M3,6 L3,0 L0,4.2 L4,4.2"},
    {'5', 4, "M3.8,0 L0.2,0 L0.2,2.7 L2.4,2.7 A2.4,4.35,1.65,270,450 L1.5,6 A1.5,4.5,1.5,90,180"},
    {'6', 4, "M3.8,0 L1.5,0 A1.5,1.5,1.5,270,180 L0,4.5 A1.5,4.5,1.5,180,90 A2.5,4.5,1.5,90,-90 L0,3"},
    {'7', 4, "M0,0 L4,0 L1.4,6"},
    {'8', 4,
     "M0.3,1.4 A1.7,1.4,1.4,180,270 A2.3,1.4,1.4,270,450 A1.7,1.4,1.4,90,180 M0,4.5 A1.5,4.5,1.5,180,270 "
     "A2.5,4.5,1.5,270,450 A1.5,4.5,1.5,90,180"},
    {'9', 4, "M4,3 L1.5,3 A1.5,1.5,1.5,90,270 A2.5,1.5,1.5,270,360 L4,4.5 A2.5,4.5,1.5,0,90 L0.2,6"},
    {'.', 0, "M0,6 L0,6"},
    {',', 0.6f, "M0.6,5.8 L0,7.2"},
    {':', 0, "M0,2.2 L0,2.2 M0,6 L0,6"},
    {'!', 0, "M0,0 L0,4 M0,6 L0,6"},
    {'?', 3.6f, "M0,1.5 A1.5,1.5,1.5,180,270 A2.1,1.5,1.5,270,450 A2.1,3.6,0.6,270,180 L1.5,4 M1.5,6 L1.5,6"},
    {'\'', 0, "M0,0 L0,1.6"},
    {'-', 2.6f, "M0,3.4 L2.6,3.4"},
    {'+', 3.6f, "M0,3.2 L3.6,3.2 M1.8,1.4 L1.8,5"},
    {'*', 0, "M0,3 L0,3"},  // a centred dot, used as a separator
    {'/', 3, "M3,0 L0,6"},
    {'&', 4.4f, "M4.4,6 L1,2.4 A1.9,1.4,1.3,150,-30 L0.4,4.4 A1.9,4.6,1.5,200,90 L2.2,6.1 L4.2,3.4"},
    {' ', 2.2f, ""},
};

const GlyphDef* find_glyph(char c) {
  // Lower-case input matches the capital; characters not in the table give null, and callers skip
  // them, tracking included.
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const GlyphDef& g : kGlyphs)
    if (g.c == u) return &g;
  return nullptr;
}

// Reads comma separated numbers after a command letter.
std::vector<float> numbers(const char*& p) {
  std::vector<float> v;
  while (*p == ' ') ++p;
  // strtof also skips leading spaces; p ends on the first character after the last number, which
  // is the next command letter, a space or the terminator.
  for (;;) {
    char* end = nullptr;
    v.push_back(std::strtof(p, &end));
    p = end;
    if (*p != ',') break;
    ++p;
  }
  return v;
}

// Centre lines of one glyph in font units.
std::vector<Segment> glyph_segments(const GlyphDef& g) {
  std::vector<Segment> out;
  // cur and open carry the pen between commands; line_to emits a segment only once a stroke is
  // open.
  Vec2 cur{};
  bool open = false;
  const auto line_to = [&](Vec2 p) {
    if (open) out.push_back({cur, p});
    cur = p;
    open = true;
  };
  for (const char* p = g.path; *p;) {
    const char cmd = *p++;
    // Spaces between commands are skipped; any other character is taken as a command and its
    // numbers are read.
    if (cmd == ' ') continue;
    const std::vector<float> n = numbers(p);
    if (cmd == 'M') {
      cur = {n[0], n[1]};
      open = true;
      out.push_back({cur, cur});  // a lone point still shows as a dot
    } else if (cmd == 'L') {
      line_to({n[0], n[1]});
    } else if (cmd == 'A') {
      const float cx = n[0], cy = n[1], r = n[2], a0 = n[3], a1 = n[4];
      // About one chord per 10 degrees, at least two. Example: 270 to 360 gives 9 chords; arcs may
      // run backwards, as 360 to 270 in C, or past 360.
      const int steps = std::max(2, static_cast<int>(std::fabs(a1 - a0) / 10.0f));
      for (int i = 0; i <= steps; ++i) {
        const float a = (a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps)) * 3.14159265f / 180.0f;
        // The arc's end point becomes cur, so a following L continues from where the arc stops.
        line_to({cx + r * std::cos(a), cy + r * std::sin(a)});
      }
    }
  }
  return out;
}

}  // namespace

float text_units(std::string_view text, float tracking) {
  // Example: "HI" with tracking 1.7 is 4 + 1.7 + 0 = 5.7 units; tracking goes only between glyphs
  // that were found.
  float w = 0;
  bool first = true;
  for (char c : text) {
    const GlyphDef* g = find_glyph(c);
    if (!g) continue;
    if (!first) w += tracking;
    w += g->width;
    first = false;
  }
  return w;
}

std::vector<Segment> text_strokes(std::string_view text, Vec2 origin, const TextStyle& style) {
  // Pixels per font unit; cap height 12 gives 2.
  const float s = style.cap_height / kCapUnits;
  std::vector<Segment> out;
  float pen = 0;
  bool first = true;
  for (char c : text) {
    const GlyphDef* g = find_glyph(c);
    if (!g) continue;
    if (!first) pen += style.tracking;
    first = false;
    const auto place = [&](Vec2 p) {
      // Slant shifts x by slant (6 - y), so the baseline stays put and the cap top leans right by
      // 6 slant units. Example: scale 2, pen 0, point (4,3), slant 0.2 give an x offset of (4 +
      // 0.6) 2 = 9.2.
      return Vec2{origin.x + (pen + p.x + style.slant * (kCapUnits - p.y)) * s, origin.y + p.y * s};
    };
    for (const Segment& seg : glyph_segments(*g)) out.push_back({place(seg.a), place(seg.b)});
    pen += g->width;
  }
  return out;
}

std::vector<Segment> text_centered(std::string_view text, float cx, float top, const TextStyle& style) {
  const float s = style.cap_height / kCapUnits;
  // Adds the cap top's lean to the width, so the slanted line is centred as a whole.
  const float w = (text_units(text, style.tracking) + style.slant * kCapUnits) * s;
  return text_strokes(text, {cx - w * 0.5f, top}, style);
}

float fit_cap_height(std::string_view text, float width, float tracking, float hw) {
  // Clamping units to at least 1 keeps an empty line, or one of zero-width glyphs, from dividing
  // by zero. Example: "HI", width 100, hw 2 give 96 / 5.7 × 6 ≈ 101.
  const float units = std::max(text_units(text, tracking), 1.0f);
  return (width - 2.0f * hw) / units * kCapUnits;
}

}  // namespace demo33::pictures
