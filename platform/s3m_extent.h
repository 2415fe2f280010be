#pragma once
// How far into its file a Scream Tracker 3 module's header points: the sample headers, the
// patterns and the sample data. The player loads a file that was cut short (a download broken
// off, a copy onto a full disk) without a word and plays whatever lies past the end as silence;
// this tells what is missing, so the user can be told before the show starts.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct S3mExtent {
    std::uint64_t size = 0;    // bytes in the file
    std::uint64_t needed = 0;  // bytes its header's pointers reach: the end of the furthest part
    bool atLeast = false;      // a sample header is missing: its data would need more than `needed`
    // Instruments that would sound in a whole file: a sampled instrument with a sample, or one
    // whose header lies past the end (what it held cannot be known, so it counts as sampled).
    int instruments = 0;
    int silent = 0;    // of those, the ones whose header or every byte of sample data is missing
    int clipped = 0;   // of those, the ones whose sample data is only partly there
    int patterns = 0;  // stored patterns (a pattern pointer of 0 is an empty pattern, not stored)
    int damaged = 0;   // of those, the ones whose 64 rows do not all lie within the file

    bool cutShort() const { return needed > size; }
    // Nothing at all can sound: every sampled instrument's data is missing.
    bool mute() const { return cutShort() && instruments > 0 && silent == instruments; }
};

// Reads the layout of the S3M module in `bytes` (any bytes: what cannot be read counts as past
// the end). A file that holds everything its header points to has needed <= size.
S3mExtent s3mExtent(const std::vector<std::uint8_t>& bytes);

// For a module cut short, what will be missing in words, e.g. "5 of 12 instruments will be
// silent, 3 of 30 patterns will lose notes".
std::string describeLoss(const S3mExtent& extent);

}  // namespace platform
