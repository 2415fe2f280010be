#pragma once
// The whole machine as a value, between two refreshes: memory, the VGA and its colour table,
// the expanded memory manager's pages and mapping, the keyboard ports, what the console was
// written, the running scene and refresh count, and where the music is. A snapshot of the show
// (host/snapshots.h) holds one; restoring it into a machine puts every part back but the music,
// which the show's kit plays on from `music` once its module is loaded again (Midas::playFrom).
//
// The serialised form splits the large parts (64 KB blocks and planes, 16 KB pages) into 16 KB
// chunks kept in a ChunkPool, so that snapshots written together share every chunk they have in
// common (most of the expanded memory between two scenes); the rest is little-endian numbers.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dac.h"
#include "platform/ems.h"
#include "platform/keyport.h"
#include "platform/memory.h"
#include "platform/midas.h"
#include "platform/state_io.h"
#include "platform/vga.h"

namespace platform {

class Machine;

struct MachineState {
    Memory::Blocks memory;
    Emm::State emm;
    std::unique_ptr<Vga::State> vga = std::make_unique<Vga::State>();
    Dac::State dac;
    KeyPort::State keys;
    std::string console;  // what the show wrote, code page 437
    bool consoleAtLineStart = true;
    std::string scene;
    std::uint64_t refreshCount = 0;
    bool musicPlaying = false;
    mpInformation info;  // the last report (chans not kept)
    MusicPlace music;
};

// `previous` (may be null): expanded-memory pages it holds unchanged are shared with it.
MachineState saveMachine(Machine& machine, const MachineState* previous = nullptr);
// Everything but the music (see above). The console's stream is left as it is.
void loadMachine(Machine& machine, const MachineState& state);

// 16 KB pieces of the serialised snapshots, each kept once however often it is used.
class ChunkPool {
public:
    static constexpr std::size_t kChunk = 16384;
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;  // an expanded-memory page never written

    std::uint32_t add(const std::uint8_t* chunk);
    const std::vector<std::vector<std::uint8_t>>& chunks() const { return chunks_; }

    // The chunks run-length coded, each behind its coded length.
    void write(ByteWriter& out) const;
    // False when the data is not such a list (cut short, a count or a length out of bounds).
    bool read(ByteReader& in);

private:
    std::vector<std::vector<std::uint8_t>> chunks_;
    std::unordered_multimap<std::uint64_t, std::uint32_t> byHash_;
};

void writeMachine(ByteWriter& out, ChunkPool& pool, const MachineState& state);
// False when the record does not read (a chunk out of range, a count beyond what a machine has).
bool readMachine(ByteReader& in, const ChunkPool& pool, MachineState& state);

}  // namespace platform
