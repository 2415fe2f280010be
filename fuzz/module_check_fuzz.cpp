// The module check on any bytes: it refuses with a MusicError naming the file, or accepts a
// module that then plays. Nothing else may escape, and no input may make it hang (the check
// stops at its bound on the song's length).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo33/facts.h"
#include "platform/openmpt_music.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    try {
        platform::checkModule(bytes, "fuzz.s3m", demo33::kFinalPosition);
    } catch (const platform::MusicError& e) {
        if (std::string(e.what()).rfind("fuzz.s3m: ", 0) != 0) std::abort();  // the message names the file
        return 0;
    }
    // Accepted: the show's player must be able to play it.
    platform::DeterministicMusic music(bytes, 35, demo33::kSampleRate);
    music.play();
    platform::mpInformation info;
    for (int k = 0; k < 8; ++k) music.position(info);
    return 0;
}
