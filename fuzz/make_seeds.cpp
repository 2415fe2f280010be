// Writes the seed inputs in fuzz/corpus/: tiny modules that reach position 28 or stop short in
// each way the check knows, and archive descriptions cut at telling places. Run from the
// source tree's root: build-fuzz/bin/make_seeds
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "demo33/facts.h"
#include "demo33/tiny_s3m.h"

namespace {

void put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The archive target's input: the length (little-endian), then bytes repeated to fill it.
void archive(const std::string& name, std::uint32_t length, int payload) {
    std::vector<std::uint8_t> b = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                                   static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
    for (int i = 0; i < payload; ++i) b.push_back(static_cast<std::uint8_t>(i * 7 % 64));
    put("fuzz/corpus/archive_fuzz/" + name, b);
}

}  // namespace

int main() {
    using namespace tinys3m;
    const std::string m = "fuzz/corpus/module_check_fuzz/";
    put(m + "straight29.s3m", straight(29).bytes());
    put(m + "short20.s3m", straight(20).bytes());
    Module end = straight(40);
    end.orders[12] = kEnd;
    put(m + "end_marker.s3m", end.bytes());
    Module skips = straight(31);
    skips.orders[3] = kSkip;
    put(m + "skips.s3m", skips.bytes());
    Module jump = straight(35);
    jump.patterns = 2;
    jump.orders[2] = 1;
    jump.orders.resize(30, kEnd);
    jump.orders.push_back(0);
    jump.effects = {{1, 0, 2, 30}};
    put(m + "jump_ahead.s3m", jump.bytes());
    Module back = straight(40);
    back.patterns = 2;
    back.orders[15] = 1;
    back.effects = {{1, 3, 2, 4}};
    put(m + "jump_back.s3m", back.bytes());
    Module fx = straight(30);
    fx.patterns = 2;
    fx.orders[1] = 1;
    fx.effects = {{0, 10, 3, 0}, {1, 0, 1, 1}, {1, 1, 20, 255}, {1, 5, 3, 0}};
    put(m + "effects.s3m", fx.bytes());

    using namespace demo33;
    const std::uint32_t full = kArchiveBytes;
    archive("full", full, 96);
    archive("one_byte_short", full - 1, 96);
    archive("empty", 0, 0);
    archive("in_picture_5", kPictureRecordBytes * 5 + 300, 33);
    archive("in_palettes", kPaletteSection + 10 * kPaletteBytes + 5, 48);
    archive("longer", full + kPaletteBytes, 96);
}
