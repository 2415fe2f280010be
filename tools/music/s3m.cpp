/*
 * Checks a Module against the limits of the Scream Tracker 3 format and serialises it into an .s3m
 * byte image. write runs check and then lays out, in order, the header, the order list, zeroed
 * parapointer tables, the pan table, sample headers, packed patterns and the sample data. Each
 * section starts on a 16-byte boundary. Pointers are written as zeros first and patched with
 * put_u16 once their target's offset is known. pack_pattern encodes one pattern as the format's
 * per-row event stream.
 */
#include "s3m.h"

#include <algorithm>
#include <stdexcept>

namespace s3m {
namespace {

constexpr std::size_t kHeaderSize = 96;
constexpr std::size_t kSampleHeaderSize = 80;
constexpr std::uint16_t kTrackerVersion = 0x1320;  // Scream Tracker 3.20: players apply its rules
// The format word says the sample data is unsigned; write converts the signed pcm by flipping its
// top bit.
constexpr std::uint16_t kUnsignedSamples = 2;
constexpr std::uint8_t kStereoMix48 = 0xB0;
// A non-zero value keeps libopenmpt from taking the file for an old OpenMPT one.
constexpr std::uint8_t kUltraClick = 16;
constexpr std::uint8_t kPanTablePresent = 252;
// Parapointers count 16-byte paragraphs in 16 bits, so 0xFFFF * 16 = 0xFFFF0 is the farthest
// reachable offset.
constexpr std::size_t kMaxParaOffset = 0xFFFF0;      // 16-bit parapointers
constexpr std::size_t kLibxmpSampleLimit = 1 << 20;  // older libxmp ignores MemSeg's high byte

void fail(const std::string& what) { throw std::invalid_argument("s3m: " + what); }

// Little-endian append buffer. u16 keeps only the low 16 bits of its argument, text pads with
// zeros or truncates to exactly size bytes, and put_u16 overwrites bytes already written, throwing
// via at() if they do not exist.
class Bytes {
 public:
  std::vector<std::uint8_t> data;

  void u8(std::uint8_t v) { data.push_back(v); }
  void u16(std::uint32_t v) {
    u8(static_cast<std::uint8_t>(v & 0xFF));
    u8(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  }
  void u32(std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void text(const std::string& s, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) u8(i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0);
  }
  void pad16() {
    while (data.size() % 16 != 0) u8(0);
  }
  void put_u16(std::size_t at, std::uint32_t v) {
    data.at(at) = static_cast<std::uint8_t>(v & 0xFF);
    data.at(at + 1) = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  }
};

// Converts a byte offset into paragraphs, e.g. 0x1230 becomes 0x123; callers pad16 first so the
// offset is aligned.
std::size_t para(std::size_t offset, std::size_t limit, const char* what) {
  if (offset % 16 != 0 || offset > limit) fail(std::string(what) + " lies out of reach of its parapointer");
  return offset / 16;
}

void check(const Module& m) {
  if (m.channels.empty() || m.channels.size() > 16) fail("1..16 channels are supported");
  if (m.samples.size() > 99) fail("at most 99 samples");
  if (m.patterns.empty() || m.patterns.size() > 100) fail("1..100 patterns are supported");
  if (m.orders.empty() || m.orders.size() > 254) fail("1..254 orders are supported");
  if (m.speed < 1 || m.speed > 254) fail("speed must be 1..254");
  if (m.tempo < 33) fail("tempo must be 33..255");
  if (m.global_volume > 64) fail("global volume must be 0..64");
  bool playable = false;
  // End and marker entries are allowed, but at least one order must play an existing pattern.
  for (std::uint8_t o : m.orders) {
    if (o == kOrderMarker || o == kOrderEnd) continue;
    if (o >= m.patterns.size()) fail("order refers to a missing pattern");
    playable = true;
  }
  if (!playable) fail("no order plays a pattern");
  for (const Channel& c : m.channels)
    if (c.pan > 15) fail("pan must be 0..15");
  for (const Sample& s : m.samples) {
    if (s.c2spd < 1024 || s.c2spd > 65535) fail("C2Spd of '" + s.name + "' must be 1024..65535");
    if (s.volume > 64) fail("volume of '" + s.name + "' must be 0..64");
    if (s.pcm.size() > 64000) fail("sample '" + s.name + "' is longer than 64000 frames");
    // A loop needs begin < end <= length; loop bounds are not checked when loop is off.
    if (s.loop && (s.loop_begin >= s.loop_end || s.loop_end > s.pcm.size()))
      fail("loop of '" + s.name + "' lies outside the sample");
  }
  for (const Pattern& p : m.patterns)
    for (const auto& row : p.rows)
      for (std::size_t c = 0; c < row.size(); ++c) {
        const Cell& cell = row[c];
        // Empty cells skip every test, so rows may be wider than the channel list as long as the
        // extra cells are empty.
        if (cell.empty()) continue;
        if (c >= m.channels.size()) fail("event in a channel the module does not have");
        // Regular notes keep the semitone 0..11 in the low nibble and the octave in the high
        // nibble, up to 0x9B; bytes from kNoteCut upward skip this test.
        if (cell.note < kNoteCut && ((cell.note & 0x0F) > 11 || cell.note > 0x9B)) fail("bad note byte");
        // Instrument 0 means none and numbers start at 1, so a value equal to the sample count is
        // valid.
        if (cell.instrument > m.samples.size()) fail("cell names a missing instrument");
        if (cell.volume != kNoVolume && cell.volume > 64) fail("cell volume above 64");
        if (cell.command > 26) fail("bad effect command");
      }
}

}  // namespace

// Each event starts with a byte whose low bits hold the channel; 0x20 announces note and
// instrument, 0x40 volume, 0x80 command and info. A 0 ends the row. A cell holding only volume 32
// in channel 2 packs as 0x42 0x20. row.at throws when a row is narrower than num_channels.
std::vector<std::uint8_t> pack_pattern(const Pattern& pattern, int num_channels) {
  Bytes b;
  b.u16(0);  // length, filled in below
  for (const auto& row : pattern.rows) {
    for (int c = 0; c < num_channels; ++c) {
      const Cell& cell = row.at(static_cast<std::size_t>(c));
      if (cell.empty()) continue;
      std::uint8_t what = static_cast<std::uint8_t>(c);
      // Note and instrument always travel together, so an instrument alone still writes the note
      // byte.
      if (cell.note != kNoNote || cell.instrument != 0) what |= 0x20;
      if (cell.volume != kNoVolume) what |= 0x40;
      if (cell.command != 0) what |= 0x80;
      b.u8(what);
      if (what & 0x20) {
        b.u8(cell.note);
        b.u8(cell.instrument);
      }
      if (what & 0x40) b.u8(cell.volume);
      if (what & 0x80) {
        b.u8(cell.command);
        b.u8(cell.info);
      }
    }
    b.u8(0);  // end of row
  }
  // The length counts the two length bytes themselves.
  b.put_u16(0, static_cast<std::uint32_t>(b.data.size()));
  return b.data;
}

std::vector<std::uint8_t> write(const Module& m) {
  check(m);
  const int num_channels = static_cast<int>(m.channels.size());

  std::vector<std::uint8_t> orders = m.orders;
  orders.push_back(kOrderEnd);  // the song ends here rather than at whatever follows
  // The count is padded to even, so 4 orders become 6 with two end markers, while 5 orders become
  // 6 with one.
  if (orders.size() % 2 != 0) orders.push_back(kOrderEnd);

  Bytes b;
  b.text(m.name, 27);
  b.u8(0);
  b.u8(0x1A);
  b.u8(16);  // file type: ST3 module
  b.u16(0);
  b.u16(static_cast<std::uint32_t>(orders.size()));
  b.u16(static_cast<std::uint32_t>(m.samples.size()));
  b.u16(static_cast<std::uint32_t>(m.patterns.size()));
  b.u16(0);  // flags
  b.u16(kTrackerVersion);
  b.u16(kUnsignedSamples);
  b.text("SCRM", 4);
  b.u8(m.global_volume);
  b.u8(m.speed);
  b.u8(m.tempo);
  b.u8(kStereoMix48);
  b.u8(kUltraClick);
  b.u8(kPanTablePresent);
  b.text("", 8);
  b.u16(0);  // no special data
  // Channel types: alternate left (0..7) and right (8..15) slots so each channel keeps its own.
  for (int c = 0; c < kMaxChannels; ++c) {
    if (c < num_channels)
      b.u8(static_cast<std::uint8_t>((c % 2 == 0 ? 0 : 8) + c / 2));
    else
      b.u8(255);
  }

  for (std::uint8_t o : orders) b.u8(o);
  // Zeros reserve room for the pointers; they are patched once the samples and patterns are
  // placed.
  const std::size_t sample_ptrs = b.data.size();
  for (std::size_t i = 0; i < m.samples.size(); ++i) b.u16(0);
  const std::size_t pattern_ptrs = b.data.size();
  for (std::size_t i = 0; i < m.patterns.size(); ++i) b.u16(0);
  for (int c = 0; c < kMaxChannels; ++c)
    b.u8(c < num_channels ? static_cast<std::uint8_t>(0x20 | m.channels[static_cast<std::size_t>(c)].pan) : 0x08);
  // Aligns the first sample header, as para requires.
  b.pad16();

  // Sample headers now, their data pointers once the data's place is known.
  std::vector<std::size_t> header_at;
  for (std::size_t i = 0; i < m.samples.size(); ++i) {
    const Sample& s = m.samples[i];
    header_at.push_back(b.data.size());
    b.put_u16(sample_ptrs + 2 * i, static_cast<std::uint32_t>(para(b.data.size(), kMaxParaOffset, "sample header")));
    b.u8(1);  // PCM
    b.text(s.filename, 12);
    // Offset 0x0D: the high byte of the data's paragraph pointer, patched with the low word below.
    b.u8(0);
    b.u16(0);  // MemSeg, filled in below
    b.u32(static_cast<std::uint32_t>(s.pcm.size()));
    // Both loop points are 0 when the sample does not loop.
    b.u32(s.loop ? s.loop_begin : 0);
    b.u32(s.loop ? s.loop_end : 0);
    b.u8(s.volume);
    b.u8(0);
    b.u8(0);  // not packed
    // Bit 0 marks a loop, bit 2 16-bit data.
    b.u8(static_cast<std::uint8_t>((s.loop ? 1 : 0) | (s.sixteen_bit ? 4 : 0)));
    b.u32(s.c2spd);
    b.text("", 12);  // internal fields
    b.text(s.name, 27);
    b.u8(0);
    b.text("SCRS", 4);
  }

  for (std::size_t i = 0; i < m.patterns.size(); ++i) {
    b.put_u16(pattern_ptrs + 2 * i, static_cast<std::uint32_t>(para(b.data.size(), kMaxParaOffset, "pattern")));
    const std::vector<std::uint8_t> packed = pack_pattern(m.patterns[i], num_channels);
    b.data.insert(b.data.end(), packed.begin(), packed.end());
    // Padding after each pattern aligns the next pattern, or the first sample's data.
    b.pad16();
  }

  // Sample data, smallest first so that the big ones are the ones nearest the end.
  std::vector<std::size_t> by_size(m.samples.size());
  for (std::size_t i = 0; i < by_size.size(); ++i) by_size[i] = i;
  // Sorted by byte size; the stable sort keeps equal sizes in sample order.
  std::stable_sort(by_size.begin(), by_size.end(), [&](std::size_t x, std::size_t y) {
    return m.samples[x].pcm.size() * (m.samples[x].sixteen_bit ? 2 : 1) <
           m.samples[y].pcm.size() * (m.samples[y].sixteen_bit ? 2 : 1);
  });
  for (std::size_t i : by_size) {
    const Sample& s = m.samples[i];
    const std::size_t at = b.data.size();
    // Only the start of each sample is tested; its data may reach beyond 1 MiB.
    if (at >= kLibxmpSampleLimit) fail("sample data beyond 1 MiB");
    const std::size_t p = para(at, 0xFFFFFF0, "sample data");
    // The 24-bit paragraph pointer splits into a high byte at 0x0D and a low word at 0x0E.
    b.data.at(header_at[i] + 0x0D) = static_cast<std::uint8_t>(p >> 16);
    b.put_u16(header_at[i] + 0x0E, static_cast<std::uint32_t>(p & 0xFFFF));
    for (std::int16_t v : s.pcm) {
      // Flipping the sign bit maps -32768 to 0 and 0 to 0x8000; 8-bit data keeps the high byte, so
      // 0x1234 becomes 0x92.
      const std::uint16_t u = static_cast<std::uint16_t>(static_cast<std::uint16_t>(v) ^ 0x8000u);
      if (s.sixteen_bit)
        b.u16(u);
      else
        b.u8(static_cast<std::uint8_t>(u >> 8));
    }
    // Keeps the next sample's start aligned for para.
    b.pad16();
  }
  return b.data;
}

}  // namespace s3m
