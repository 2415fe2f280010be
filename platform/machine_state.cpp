/*
 * Copies a Machine into a MachineState and back, and turns that state into a byte record in which
 * every large region is replaced by indices into a shared, deduplicated ChunkPool. writeMachine
 * and readMachine must list the same fields in the same order and widths, because nothing in the
 * record marks them. The pool's write must come after every writeMachine that adds to it, and its
 * read must come before any readMachine that uses it.
 */
#include "platform/machine_state.h"

#include <algorithm>
#include <cstring>

#include "platform/machine.h"
#include "platform/openmpt_music.h"
#include "platform/trace.h"

namespace platform {

MachineState saveMachine(Machine& machine, const MachineState* previous) {
    MachineState s;
    s.memory = machine.memory.blocks();
    s.emm = machine.emm.state(previous ? &previous->emm : nullptr);
    machine.vga.saveState(*s.vga);
    s.dac = machine.dac.state();
    s.keys = machine.keys.state();
    s.console = machine.console.written();
    s.consoleAtLineStart = machine.console.atLineStart();
    s.scene = machine.scene;
    s.refreshCount = machine.refreshCount;
    s.musicPlaying = machine.midas.playing();
    s.info = machine.midas.information();
    // chans points into the live kit and would dangle in a stored state, so it is cleared here and
    // never restored.
    s.info.chans = nullptr;
    // Only a steered backend reports a place; otherwise music keeps its default value.
    if (SteeredMusic* music = machine.midas.steered()) s.music = music->place();
    return s;
}

void loadMachine(Machine& machine, const MachineState& s) {
    machine.memory.setBlocks(s.memory);
    machine.emm.setState(s.emm);
    machine.vga.setState(*s.vga);
    machine.dac.setState(s.dac);
    machine.keys.setState(s.keys);
    machine.console.setState(s.console, s.consoleAtLineStart);
    machine.scene = s.scene;
    machine.refreshCount = s.refreshCount;
}

// ---------------------------------------------------------------------------------------------

namespace {

// PackBits: a control byte c below 128 is followed by c + 1 bytes as they are; one from 128 on
// by one byte repeated c - 125 times (3 to 130).
void pack(const std::uint8_t* in, std::size_t size, std::vector<std::uint8_t>& out) {
    // Example: AA AA AA AA 01 02 gives a run of four, coded 81h AA, then a literal of two, coded
    // 01h 01 02.
    std::size_t n = 0;
    while (n < size) {
        std::size_t run = 1;
        while (n + run < size && run < 130 && in[n + run] == in[n]) ++run;
        // The repeat form can only spell 3 to 130 bytes, so a run of one or two is folded into a
        // literal.
        if (run >= 3) {
            out.push_back(static_cast<std::uint8_t>(run + 125));
            out.push_back(in[n]);
            n += run;
            continue;
        }
        std::size_t lit = 0;
        while (n + lit < size && lit < 128) {
            // A literal stops just before three equal bytes so that they can start a run. It is
            // capped at 128 bytes, the most that c + 1 can spell.
            if (n + lit + 2 < size && in[n + lit] == in[n + lit + 1] && in[n + lit] == in[n + lit + 2]) break;
            ++lit;
        }
        // lit is at least 1 here: run < 3 means the byte at n does not begin three equal bytes, so
        // the loop took it before any break.
        out.push_back(static_cast<std::uint8_t>(lit - 1));
        out.insert(out.end(), in + n, in + n + lit);
        n += lit;
    }
}

// Rejects any control byte whose literal or run would read past the input or write past outSize.
// It succeeds only when the output is filled exactly, so a stream that decodes short fails.
bool unpack(const std::uint8_t* in, std::size_t size, std::uint8_t* out, std::size_t outSize) {
    std::size_t i = 0, o = 0;
    while (i < size) {
        const std::uint8_t c = in[i++];
        if (c < 128) {
            const std::size_t lit = c + 1u;
            if (i + lit > size || o + lit > outSize) return false;
            std::memcpy(out + o, in + i, lit);
            i += lit;
            o += lit;
        } else {
            const std::size_t run = c - 125u;
            // i >= size means a run control came with no byte after it.
            if (i >= size || o + run > outSize) return false;
            std::memset(out + o, in[i++], run);
            o += run;
        }
    }
    return o == outSize;
}

// size must be a multiple of kChunk, because add and readBlob's memcpy always touch a whole chunk;
// a 64 KB block becomes four indices.
void writeBlob(ByteWriter& out, ChunkPool& pool, const std::uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; at < size; at += ChunkPool::kChunk) out.number(pool.add(data + at));
}

// Reads back as many indices as writeBlob wrote for the same size. It fails on a short stream or
// on an index beyond the pool.
bool readBlob(ByteReader& in, const ChunkPool& pool, std::uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; at < size; at += ChunkPool::kChunk) {
        const auto index = in.number<std::uint32_t>();
        if (in.failed() || index >= pool.chunks().size()) return false;
        std::memcpy(data + at, pool.chunks()[index].data(), ChunkPool::kChunk);
    }
    return true;
}

}  // namespace

// Looks a chunk up by its FNV-1a hash, then confirms it with memcmp, since different chunks can
// share a hash. An equal chunk returns its existing index, so add stores no chunk twice.
std::uint32_t ChunkPool::add(const std::uint8_t* chunk) {
    const std::uint64_t hash = fnv1a64(chunk, kChunk);
    for (auto [it, end] = byHash_.equal_range(hash); it != end; ++it)
        if (std::memcmp(chunks_[it->second].data(), chunk, kChunk) == 0) return it->second;
    const auto index = static_cast<std::uint32_t>(chunks_.size());
    chunks_.emplace_back(chunk, chunk + kChunk);
    byHash_.emplace(hash, index);
    return index;
}

// Writes the count, then each chunk's packed length and packed bytes. The position in chunks_ is
// the index that records refer to.
void ChunkPool::write(ByteWriter& out) const {
    out.number(static_cast<std::uint32_t>(chunks_.size()));
    std::vector<std::uint8_t> packed;
    for (const auto& chunk : chunks_) {
        packed.clear();
        pack(chunk.data(), chunk.size(), packed);
        out.number(static_cast<std::uint32_t>(packed.size()));
        out.raw(packed.data(), packed.size());
    }
}

bool ChunkPool::read(ByteReader& in) {
    const auto count = in.number<std::uint32_t>();
    // Each chunk needs at least its 4-byte length, so a count above left()/4 cannot be genuine.
    // Rejecting it before assign stops a corrupt count from allocating count times 16 KB.
    if (in.failed() || count > in.left() / 4) return false;
    chunks_.assign(count, std::vector<std::uint8_t>(kChunk));
    byHash_.clear();
    for (auto& chunk : chunks_) {
        const auto size = in.number<std::uint32_t>();
        if (in.failed() || size > in.left()) return false;
        if (!unpack(in.here(), size, chunk.data(), kChunk)) return false;
        // here() only points at the packed bytes, so they are skipped only after unpack accepts
        // them.
        in.skip(size);
    }
    return true;
}

void writeMachine(ByteWriter& out, ChunkPool& pool, const MachineState& s) {
    // Writes the block count, then for each block its segment word and its chunk indices.
    out.number(static_cast<std::uint32_t>(s.memory.size()));
    for (const auto& [word, block] : s.memory) {
        out.number(word);
        writeBlob(out, pool, block.bytes.data(), Segment::kSize);
    }
    out.number(s.emm.total);
    out.number(s.emm.free);
    out.number(s.emm.nextHandle);
    out.number(static_cast<std::uint32_t>(s.emm.handles.size()));
    for (const auto& [handle, pages] : s.emm.handles) {
        out.number(handle);
        out.number(static_cast<std::uint32_t>(pages.size()));
        // A page that was never written stores kNone, so readMachine restores it as an empty
        // pointer rather than a zeroed page.
        for (const auto& page : pages) out.number(page ? pool.add(page->data()) : ChunkPool::kNone);
    }
    // No count is written for mapped: readMachine fills as many slots as its own mapped already
    // holds.
    for (const auto& m : s.emm.mapped) {
        out.number(static_cast<std::uint8_t>(m.used));
        out.number(m.handle);
        out.number(m.logical);
    }
    out.number(s.vga->mode);
    out.raw(s.vga->seq.data(), s.vga->seq.size());
    out.raw(s.vga->gc.data(), s.vga->gc.size());
    out.raw(s.vga->crtc.data(), s.vga->crtc.size());
    // The planes go through the pool, while the small register arrays and the colour table are
    // written raw.
    for (const auto& plane : s.vga->planes) writeBlob(out, pool, plane.data(), plane.size());
    out.raw(s.dac.table.data(), s.dac.table.size());
    out.number(s.dac.writeIndex);
    out.number(s.dac.readIndex);
    out.number(s.dac.writeComponent);
    out.number(s.dac.readComponent);
    out.number(s.keys.port60);
    out.number(s.keys.port61);
    out.number(s.keys.eoiCount);
    out.text(s.console);
    out.number(static_cast<std::uint8_t>(s.consoleAtLineStart));
    out.text(s.scene);
    out.number(s.refreshCount);
    out.number(static_cast<std::uint8_t>(s.musicPlaying));
    const mpInformation& i = s.info;
    // Eight 16-bit fields in a fixed order, which the pointer list in readMachine must match.
    for (std::uint16_t v : {i.numChannels, i.setFrame, i.speed, i.BPM, i.pos, i.pattern, i.row, i.loopCnt})
        out.number(v);
    out.number(s.music.order);
    out.number(s.music.row);
    out.number(s.music.frames);
    out.number(s.music.refreshes);
    out.number(static_cast<std::uint8_t>(s.music.exact));
}

bool readMachine(ByteReader& in, const ChunkPool& pool, MachineState& s) {
    const auto blocks = in.number<std::uint32_t>();
    // These bounds reject a corrupt record before anything is built for it: at most 16 blocks, 256
    // handles and 4096 pages per handle.
    if (blocks > 16) return false;
    s.memory.clear();
    for (std::uint32_t n = 0; n < blocks; ++n) {
        const auto word = in.number<std::uint16_t>();
        // s.memory[word] creates the block, and a repeated word lands on the same entry.
        if (!readBlob(in, pool, s.memory[word].bytes.data(), Segment::kSize)) return false;
    }
    in.number(s.emm.total);
    in.number(s.emm.free);
    in.number(s.emm.nextHandle);
    const auto handles = in.number<std::uint32_t>();
    if (handles > 256) return false;
    s.emm.handles.clear();
    for (std::uint32_t h = 0; h < handles; ++h) {
        const auto handle = in.number<std::uint16_t>();
        const auto count = in.number<std::uint32_t>();
        if (in.failed() || count > 4096) return false;
        auto& pages = s.emm.handles[handle];
        for (std::uint32_t p = 0; p < count; ++p) {
            const auto index = in.number<std::uint32_t>();
            if (index == ChunkPool::kNone) {
                pages.emplace_back();
                continue;
            }
            if (in.failed() || index >= pool.chunks().size()) return false;
            auto page = std::make_shared<Emm::Page>();
            std::memcpy(page->data(), pool.chunks()[index].data(), Emm::kPageSize);
            pages.push_back(std::move(page));
        }
    }
    for (auto& m : s.emm.mapped) {
        m.used = in.number<std::uint8_t>() != 0;
        in.number(m.handle);
        in.number(m.logical);
    }
    in.number(s.vga->mode);
    in.raw(s.vga->seq.data(), s.vga->seq.size());
    in.raw(s.vga->gc.data(), s.vga->gc.size());
    in.raw(s.vga->crtc.data(), s.vga->crtc.size());
    for (auto& plane : s.vga->planes)
        if (!readBlob(in, pool, plane.data(), plane.size())) return false;
    in.raw(s.dac.table.data(), s.dac.table.size());
    in.number(s.dac.writeIndex);
    in.number(s.dac.readIndex);
    in.number(s.dac.writeComponent);
    in.number(s.dac.readComponent);
    in.number(s.keys.port60);
    in.number(s.keys.port61);
    in.number(s.keys.eoiCount);
    s.console = in.text();
    s.consoleAtLineStart = in.number<std::uint8_t>() != 0;
    // Unlike the console text, the scene name is read with a bound of 64.
    s.scene = in.text(64);
    in.number(s.refreshCount);
    s.musicPlaying = in.number<std::uint8_t>() != 0;
    mpInformation& i = s.info;
    for (std::uint16_t* v : {&i.numChannels, &i.setFrame, &i.speed, &i.BPM, &i.pos, &i.pattern, &i.row, &i.loopCnt})
        in.number(*v);
    in.number(s.music.order);
    in.number(s.music.row);
    in.number(s.music.frames);
    in.number(s.music.refreshes);
    s.music.exact = in.number<std::uint8_t>() != 0;
    // The scalar reads return no status, so a stream that runs short partway through is reported
    // only here.
    return !in.failed();
}

}  // namespace platform
