#pragma once
// Snapshots of the show between scenes: the complete state just before a scene starts (the
// machine, the show's variables, the music's place and the deterministic clock), taken as the show
// passes (host/session.h) and restored to start there instead of fast-forwarding from the
// beginning.
//
// A set of them is written as one file (a "snapshot set"): its header names the format version,
// the data files it was made from (their sizes and FNV-1a 64 hashes) and the fps of the
// deterministic clock it was taken on; then the 16 KB chunks every snapshot shares
// (platform/machine_state.h), the snapshots, what is known of the timeline (each scene's first
// refresh, the show's last), and a hash of everything before it. A set made from other data files
// or at another fps is refused with a message that says so.
//
// The cache on disk (cacheDir()) holds one set per data files and fps, named by their hashes:
// only snapshots taken on the deterministic clock (exact: the same state a run from the start
// has there) are written, by the window and headless runs; every run that starts or jumps reads
// it. A file that does not read is ignored and written anew.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/scenes.h"
#include "platform/machine_state.h"

namespace demo33 {
class Show;
}

namespace app {

// The state before scene `scene` starts.
struct Snapshot {
    std::size_t scene = 0;
    platform::MachineState machine;
    std::vector<std::uint8_t> show;  // the show's variables and its units', serialised
    bool exact() const { return machine.music.exact || !machine.musicPlaying; }
    std::uint64_t refresh() const { return machine.refreshCount; }
};

// The show's variables (demo33::Globals) and those of its units (the palettes, key table, bank
// window, memory manager handle, random seed), little-endian, in declaration order.
std::vector<std::uint8_t> saveShowState(const demo33::Show& show);
// Puts them back into a show running on `machine`: the buffers by their segment words, the music
// pointers to the kit's; the module handle the show just loaded is kept. False when they do not read.
bool loadShowState(demo33::Show& show, const std::vector<std::uint8_t>& bytes);

// Which data files and clock snapshots belong to.
struct SnapshotKey {
    std::uint64_t archiveSize = 0, archiveHash = 0;
    std::uint64_t moduleSize = 0, moduleHash = 0;
    std::int32_t fps = 0;
    bool operator==(const SnapshotKey&) const = default;
    std::string fileName() const;  // "<archive hash>-<module hash>-<fps>.snapshots"
};
// Hashes the archive file and the checked module's bytes.
std::optional<SnapshotKey> snapshotKey(const std::filesystem::path& archive, const std::vector<std::uint8_t>& module,
                                       int fps);

class SnapshotSet {
public:
    static constexpr std::uint32_t kVersion = 1;
    static constexpr std::size_t kScenes = app::kScenes.size();

    SnapshotSet() = default;
    explicit SnapshotSet(const SnapshotKey& key) : key_(key) {}
    const SnapshotKey& key() const { return key_; }

    // Keeps `snapshot` (replacing an inexact one of the same scene; an exact one is kept).
    // Returns whether it was kept.
    bool keep(std::shared_ptr<const Snapshot> snapshot);
    std::shared_ptr<const Snapshot> at(std::size_t scene) const { return snapshots_[scene]; }
    // The latest snapshot whose refresh is at most `refresh`, preferring exact ones when `exact`.
    std::shared_ptr<const Snapshot> latestUpTo(std::uint64_t refresh, bool exactOnly) const;
    std::size_t count(bool exactOnly) const;

    // The timeline: each scene's first refresh and the show's last, where known.
    std::array<std::optional<std::uint64_t>, kScenes> sceneStarts{};
    std::optional<std::uint64_t> lastRefresh;

    // The exact snapshots and the timeline, as a file's bytes.
    std::vector<std::uint8_t> serialise() const;
    // Reads a set; false with `why` saying what is wrong ("not a snapshot set", "made from other
    // data files (...)", "made at 60 fps", "damaged"). `expected`: the key the set must have.
    bool parse(const std::vector<std::uint8_t>& bytes, const SnapshotKey& expected, std::string& why);

    bool changed = false;  // something kept since it was read or written

private:
    SnapshotKey key_;
    std::array<std::shared_ptr<const Snapshot>, kScenes> snapshots_{};
};

// Where the cache is: $XDG_CACHE_HOME/demo33 or ~/.cache/demo33, %LOCALAPPDATA%\demo33 on Windows
// (host/cache_dir_*.cpp); empty when the system names no such folder.
std::filesystem::path cacheDir();
// The cache keeps at most this much; the least recently written sets go first.
inline constexpr std::uintmax_t kCacheBytes = 64u << 20;

// Reads `file` as a set for `key`; false (with why) when it is missing or does not read.
bool readSnapshotFile(const std::filesystem::path& file, const SnapshotKey& key, SnapshotSet& set, std::string& why);
// Writes the set to `file` atomically (a temporary beside it, then renamed over it). False with
// why on failure, nothing half-written left.
bool writeSnapshotFile(const std::filesystem::path& file, const SnapshotSet& set, std::string& why);
// Removes the oldest sets in `dir` until the rest take at most `limit` bytes, never `keep`.
void trimCache(const std::filesystem::path& dir, std::uintmax_t limit, const std::filesystem::path& keep);

}  // namespace app
