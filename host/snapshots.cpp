/*
 * Turns a running show's state and whole snapshot sets into bytes and back, and looks after the
 * snapshot files on disk. eachVariable walks the show's fields in one fixed order and is handed
 * either a Writer or a Reader, so saving and loading use the same layout. SnapshotSet keeps at
 * most one snapshot per scene. serialise writes, in order, the magic, the version, the key, a
 * shared chunk pool, the exact records, the timeline and a closing FNV-1a hash, and parse checks
 * them in that same order. Files are written through a ".partial" file and a rename, and trimCache
 * deletes the oldest sets once they pass a byte limit.
 */
#include "host/snapshots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "demo33/facts.h"
#include "demo33/show.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/trace.h"

namespace app {

namespace {

using platform::ByteReader;
using platform::ByteWriter;

// Every variable of the show and its units, once, in declaration order: `io(field)` for each.
// Segment handles and Real48 are the io's own cases; the three music pointers are not here (they
// point at the kit's objects, put back by loadShowState).
template <class Show, class Io>
void eachVariable(Show& s, Io&& io) {
    // System, Iems
    io(s.RandSeed);
    io(s.emm_status);
    io(s.emm_function_ax);
    // Vekunit
    io(s.planehh);
    io(s.ylohh);
    io(s.palr);
    io(s.palg);
    io(s.palb);
    io(s.key);
    io(s.emmpage);
    io(s.emm_handle);
    io(s.unallocated_pages);
    io(s.total_pages);
    // Each page entry is written as its two numbers in array order, so the element count of
    // multipage is part of the format.
    for (auto& m : s.multipage) {
        io(m.Log_Page_Number);
        io(m.Phys_Page_Number);
    }
    // Globals
    io(s.vs);
    io(s.vs2);
    io(s.vs3);
    io(s.vs4);
    io(s.vs5);
    io(s.str);
    io(s.sini);
    io(s.cosi);
    io(s.i);
    io(s.k);
    io(s.x);
    io(s.y);
    io(s.z);
    io(s.d);
    io(s.r);
    io(s.a);
    io(s.b);
    io(s.c);
    io(s.o);
    io(s.w);
    io(s.se);
    io(s.yy);
    io(s.xx);
    io(s.paa);
    io(s.ii);
    io(s.oo);
    io(s.oe);
    io(s.i1);
    io(s.i2);
    io(s.i3);
    io(s.tovri);
    io(s.ehe);
    io(s.ve);
    io(s.e);
    io(s.da);
    io(s.ee);
    io(s.rumpa);
    io(s.pauk);
    io(s.cor);
    io(s.pnum);
    io(s.re);
    io(s.scale);
    io(s.xangle);
    io(s.yangle);
    io(s.zangle);
    io(s.xsin);
    io(s.xcos);
    io(s.ysin);
    io(s.ycos);
    io(s.zsin);
    io(s.zcos);
    io(s.ppx);
    io(s.ppy);
    io(s.ppz);
    io(s.xt);
    io(s.yt);
    io(s.zt);
    io(s.sincos);
    for (auto& p : s.piste) io(p);
    io(s.vx);
    io(s.vy);
    io(s.ll);
    io(s.cota);
    io(s.coo);
    io(s.fade);
    io(s.fade3);
    io(s.kohta);
    io(s.de);
    io(s.dd);
    io(s.dr);
    io(s.h);
    io(s.f);
    io(s.count);
    io(s.kaa);
    io(s.pa);
    io(s.va);
    io(s.lll);
    io(s.ddd);
    io(s.xp);
    io(s.yp);
    io(s.g);
    io(s.yys);
    io(s.pax);
    io(s.pay);
    io(s.rr);
    io(s.ig);
    io(s.bg);
    io(s.el);
    io(s.pois);
}

// Writes each value passed by eachVariable as a number; arrays and other iterable values are
// written element by element through the same call.
struct Writer {
    ByteWriter& out;
    template <class T>
    void operator()(const T& v) {
        // bool is tested before std::is_integral_v because bool is itself integral; here it
        // becomes exactly one byte, 0 or 1.
        if constexpr (std::is_same_v<T, bool>) {
            out.number(static_cast<std::uint8_t>(v));
        } else if constexpr (std::is_integral_v<T>) {
            out.number(v);
        } else if constexpr (std::is_same_v<T, platform::Seg>) {
            // A segment is stored as its number word; Reader turns that word back into a segment
            // through the machine's memory.
            out.number(v.number());
        } else if constexpr (std::is_same_v<T, platform::Real48>) {
            // 40 significant bits and an exponent: exact on every system's long double.
            const long double value = v;
            // frexp splits the value into a mantissa in [0.5, 1) and a power of two, and ldexp(m,
            // 40) scales the mantissa to a 40-bit integer. For 3.0: m = 0.75, exp = 2, and
            // 0.75·2^40 = 824633720832 is written followed by 2. Zero gives 0 and 0.
            int exp = 0;
            const long double m = std::frexp(value, &exp);
            out.number(static_cast<std::int64_t>(std::ldexp(m, 40)));
            out.number(static_cast<std::int32_t>(exp));
        } else {
            // Any other type must be iterable; nested arrays recurse until they reach a scalar
            // case.
            for (const auto& e : v) (*this)(e);
        }
    }
};

struct Reader {
    ByteReader& in;
    platform::Machine& machine;
    template <class T>
    void operator()(T& v) {
        if constexpr (std::is_same_v<T, bool>) {
            // Any nonzero byte reads as true.
            v = in.number<std::uint8_t>() != 0;
        } else if constexpr (std::is_integral_v<T>) {
            v = in.number<T>();
        } else if constexpr (std::is_same_v<T, platform::Seg>) {
            const auto word = in.number<std::uint16_t>();
            // Word 0 stands for the empty segment. A nonzero word that the machine's memory does
            // not resolve marks the reader failed, so loadShowState returns false.
            v = word ? machine.memory.at(word) : platform::Seg{};
            if (word && !v) in.fail();
        } else if constexpr (std::is_same_v<T, platform::Real48>) {
            const auto m = in.number<std::int64_t>();
            const auto exp = in.number<std::int32_t>();
            // Undoes Writer's scaling: 824633720832·2^(2−40) = 0.75·4 = 3.0.
            v = std::ldexp(static_cast<long double>(m), exp - 40);
        } else {
            for (auto& e : v) (*this)(e);
        }
    }
};

// The first eight bytes of every set file; parse refuses anything that does not start with them.
constexpr char kMagic[8] = {'d', 'e', 'm', 'o', '3', '3', 's', 'n'};

// The field order here must match readKey.
void writeKey(ByteWriter& out, const SnapshotKey& key) {
    out.number(key.archiveSize);
    out.number(key.archiveHash);
    out.number(key.moduleSize);
    out.number(key.moduleHash);
    out.number(key.fps);
}

SnapshotKey readKey(ByteReader& in) {
    SnapshotKey key;
    in.number(key.archiveSize);
    in.number(key.archiveHash);
    in.number(key.moduleSize);
    in.number(key.moduleHash);
    in.number(key.fps);
    return key;
}

// Always 16 lowercase hex digits, zero-padded (255 gives "00000000000000ff"); 17 chars leave room
// for the terminator.
std::string hex(std::uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

}  // namespace

// The two pointers are stored only as set/unset bytes after the variables; loadShowState points
// them back at the machine's objects.
std::vector<std::uint8_t> saveShowState(const demo33::Show& show) {
    ByteWriter out;
    eachVariable(show, Writer{out});
    out.number(static_cast<std::uint8_t>(show.info != nullptr));
    out.number(static_cast<std::uint8_t>(show.MP != nullptr));
    return std::move(out.bytes);
}

// Reads straight into `show`, so a false result can leave it partly overwritten.
bool loadShowState(demo33::Show& show, const std::vector<std::uint8_t>& bytes) {
    ByteReader in(bytes.data(), bytes.size());
    eachVariable(show, Reader{in, show.machine});
    const bool info = in.number<std::uint8_t>() != 0;
    const bool player = in.number<std::uint8_t>() != 0;
    show.info = info ? &show.machine.midas.information() : nullptr;
    show.MP = player ? show.machine.midas.midasMP : nullptr;
    // Requiring no bytes left refuses data with more fields than this layout, not only data with
    // fewer.
    return !in.failed() && in.left() == 0;
}

std::string SnapshotKey::fileName() const {
    // For example, fps 70 gives "<16 hex>-<16 hex>-70.snapshots".
    return hex(archiveHash) + "-" + hex(moduleHash) + "-" + std::to_string(fps) + ".snapshots";
}

std::optional<SnapshotKey> snapshotKey(const std::filesystem::path& archive, const std::vector<std::uint8_t>& module,
                                       int fps) {
    SnapshotKey key;
    std::FILE* f = platform::openFile(archive, "rb");
    if (!f) return std::nullopt;
    // The FNV-1a 64-bit offset basis; each 64 KiB block continues the hash from the previous one,
    // so the file never has to be held in memory at once.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    std::vector<std::uint8_t> buffer(1 << 16);
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;) {
        hash = platform::fnv1a64(buffer.data(), got, hash);
        key.archiveSize += got;
    }
    const bool ok = !std::ferror(f);
    std::fclose(f);
    // A read error yields no key at all rather than a key from a partial hash.
    if (!ok) return std::nullopt;
    key.archiveHash = hash;
    key.moduleSize = module.size();
    key.moduleHash = platform::fnv1a64(module.data(), module.size());
    key.fps = fps;
    return key;
}

// An empty slot takes any snapshot. An exact slot is never replaced. An inexact slot is replaced
// only by an exact one. Only a kept exact snapshot sets `changed`, since serialise writes only
// exact ones.
bool SnapshotSet::keep(std::shared_ptr<const Snapshot> snapshot) {
    auto& slot = snapshots_[snapshot->scene];
    if (slot && (slot->exact() || !snapshot->exact())) return false;
    slot = std::move(snapshot);
    if (slot->exact()) changed = true;
    return true;
}

// Returns null when no slot qualifies. Because the test is >=, the higher scene index wins when
// two refreshes are equal.
std::shared_ptr<const Snapshot> SnapshotSet::latestUpTo(std::uint64_t refresh, bool exactOnly) const {
    std::shared_ptr<const Snapshot> best;
    for (const auto& s : snapshots_)
        if (s && s->refresh() <= refresh && (!exactOnly || s->exact()) && (!best || s->refresh() >= best->refresh()))
            best = s;
    return best;
}

std::size_t SnapshotSet::count(bool exactOnly) const {
    return static_cast<std::size_t>(std::count_if(snapshots_.begin(), snapshots_.end(),
                                                  [&](const auto& s) { return s && (!exactOnly || s->exact()); }));
}

// Records go into a separate writer first. The chunk pool has to come before them in the file, but
// it is only filled while the machines are written.
std::vector<std::uint8_t> SnapshotSet::serialise() const {
    ByteWriter out;
    out.raw(kMagic, sizeof kMagic);
    out.number(kVersion);
    writeKey(out, key_);
    platform::ChunkPool pool;
    ByteWriter records;
    std::uint32_t kept = 0;
    for (const auto& s : snapshots_) {
        if (!s || !s->exact()) continue;
        ++kept;
        records.number(static_cast<std::uint32_t>(s->scene));
        platform::writeMachine(records, pool, s->machine);
        records.number(static_cast<std::uint32_t>(s->show.size()));
        records.raw(s->show.data(), s->show.size());
    }
    pool.write(out);
    out.number(kept);
    out.raw(records.bytes.data(), records.bytes.size());
    // An unknown start or last refresh is written as all ones; parse turns that value back into
    // nullopt.
    for (const auto& start : sceneStarts) out.number(start.value_or(~std::uint64_t{0}));
    out.number(lastRefresh.value_or(~std::uint64_t{0}));
    // The hash covers every byte before it and is the last 8 bytes of the file, where parse looks
    // for it.
    out.number(platform::fnv1a64(out.bytes.data(), out.bytes.size()));
    return std::move(out.bytes);
}

// The checks run in file order: magic, version, key, length, key match, fps, hash, then the
// records. Records are read into locals and the members are assigned only at the end, so a false
// result leaves the set as it was.
bool SnapshotSet::parse(const std::vector<std::uint8_t>& bytes, const SnapshotKey& expected, std::string& why) {
    ByteReader in(bytes.data(), bytes.size());
    char magic[sizeof kMagic];
    in.raw(magic, sizeof magic);
    if (in.failed() || std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
        why = "not a snapshot set";
        return false;
    }
    if (const auto version = in.number<std::uint32_t>(); version != kVersion) {
        why = "a snapshot set of format " + std::to_string(version) + ", this program reads format " +
              std::to_string(kVersion);
        return false;
    }
    const SnapshotKey key = readKey(in);
    // At least 8 bytes are needed for the closing hash to be read below.
    if (in.failed() || bytes.size() < 8) {
        why = "damaged (cut short)";
        return false;
    }
    if (key.archiveSize != expected.archiveSize || key.archiveHash != expected.archiveHash ||
        key.moduleSize != expected.moduleSize || key.moduleHash != expected.moduleHash) {
        why = "made from other data files (" + std::string(demo33::kArchiveName) + " of " +
              std::to_string(key.archiveSize) + " bytes, hash " + hex(key.archiveHash) + "; " + demo33::kModuleName +
              " of " + std::to_string(key.moduleSize) + " bytes, hash " + hex(key.moduleHash) +
              "), not from the ones in use (" + std::to_string(expected.archiveSize) + " bytes, hash " +
              hex(expected.archiveHash) + "; " + std::to_string(expected.moduleSize) + " bytes, hash " +
              hex(expected.moduleHash) + ")";
        return false;
    }
    if (key.fps != expected.fps) {
        why = "taken at " + std::to_string(key.fps) + " fps, this run steps at " + std::to_string(expected.fps);
        return false;
    }
    std::uint64_t stored = 0;
    // Assembles the closing hash little-endian from the last 8 bytes.
    for (std::size_t n = 0; n < 8; ++n) stored |= std::uint64_t{bytes[bytes.size() - 8 + n]} << (8 * n);
    if (platform::fnv1a64(bytes.data(), bytes.size() - 8) != stored) {
        why = "damaged (its check does not match)";
        return false;
    }
    platform::ChunkPool pool;
    std::array<std::shared_ptr<const Snapshot>, kScenes> snapshots{};
    bool ok = pool.read(in);
    const auto count = in.number<std::uint32_t>();
    // More records than scenes cannot come from serialise, which writes at most one per scene.
    ok = ok && !in.failed() && count <= kScenes;
    for (std::uint32_t n = 0; ok && n < count; ++n) {
        auto s = std::make_shared<Snapshot>();
        s->scene = in.number<std::uint32_t>();
        // The scene is bounds-checked before it is used as an index.
        ok = s->scene < kScenes && platform::readMachine(in, pool, s->machine);
        const auto size = in.number<std::uint32_t>();
        // A size larger than what remains would make the copy below run past the buffer.
        ok = ok && !in.failed() && size <= in.left();
        if (!ok) break;
        s->show.assign(in.here(), in.here() + size);
        in.skip(size);
        // serialise writes only exact snapshots, so an inexact record fails the whole file. A
        // repeated scene overwrites the earlier record.
        ok = s->exact();
        if (ok) snapshots[s->scene] = std::move(s);
    }
    std::array<std::optional<std::uint64_t>, kScenes> starts{};
    for (auto& start : starts)
        if (const auto v = in.number<std::uint64_t>(); v != ~std::uint64_t{0}) start = v;
    const auto last = in.number<std::uint64_t>();
    // After the timeline, exactly the 8 hash bytes must remain.
    if (!ok || in.failed() || in.left() != 8) {
        why = "damaged (its records do not read)";
        return false;
    }
    key_ = key;
    snapshots_ = std::move(snapshots);
    sceneStarts = starts;
    lastRefresh = last == ~std::uint64_t{0} ? std::nullopt : std::optional<std::uint64_t>(last);
    // A freshly read set matches its file, so nothing is pending to be written.
    changed = false;
    return true;
}

std::filesystem::path cacheDir() {
    const auto base = platform::userCacheDir();
    // An empty base stays empty instead of becoming the relative path "demo33".
    return base.empty() ? base : base / "demo33";
}

bool readSnapshotFile(const std::filesystem::path& file, const SnapshotKey& key, SnapshotSet& set, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "cannot open it";
        return false;
    }
    // Reads the whole file; only a bad stream counts as a read error.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        why = "cannot read it";
        return false;
    }
    return set.parse(bytes, key, why);
}

bool writeSnapshotFile(const std::filesystem::path& file, const SnapshotSet& set, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A failure here is not reported by itself; a missing folder then shows up as the write
    // failing below.
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    const auto bytes = set.serialise();
    fs::path temporary = file;
    temporary += ".partial";
    {
        // The stream is scoped so that it is closed before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // Checked after close(), so a failed open, write or flush all end up here.
        if (!out) {
            why = std::string("cannot write ") + temporary.string() + ": " + std::strerror(errno);
            fs::remove(temporary, ec);
            return false;
        }
    }
    // The rename replaces any existing file, so readers see either the old complete set or the new
    // one.
    fs::rename(temporary, file, ec);
    if (ec) {
        why = "cannot put " + file.string() + " in place: " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

// Only ".snapshots" files count. An entry whose size or time cannot be read is neither counted nor
// removed. Sets go oldest first by last write time until the total fits, skipping `keep`, which
// may leave the total above `limit`. Example: a 64 MiB limit with 30, 30 and 30 MiB sets removes
// only the oldest, leaving 60.
void trimCache(const std::filesystem::path& dir, std::uintmax_t limit, const std::filesystem::path& keep) {
    namespace fs = std::filesystem;
    std::error_code ec;
    struct Entry {
        fs::path path;
        fs::file_time_type time;
        std::uintmax_t size;
    };
    std::vector<Entry> sets;
    std::uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().extension() != ".snapshots") continue;
        std::error_code e;
        const auto size = entry.file_size(e);
        const auto time = entry.last_write_time(e);
        if (e) continue;
        sets.push_back({entry.path(), time, size});
        total += size;
    }
    std::sort(sets.begin(), sets.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
    for (const auto& set : sets) {
        if (total <= limit) break;
        if (set.path == keep) continue;
        // When a removal fails, its size stays in the total and the next-oldest set is tried.
        if (fs::remove(set.path, ec)) total -= set.size;
    }
}

}  // namespace app
