/*
 * Turns a module file into the shared Loaded form twice, once through libopenmpt and once through
 * libxmp, so a test can compare each player's reading with what was written. Both loaders walk
 * every pattern, row and channel, build one PlayedCell per channel, and convert each player's own
 * note, volume and effect conventions into the written file's bytes with from_linear and the s3m
 * constants. Order entries that name no existing pattern are dropped. Only the libxmp loader fills
 * sample PCM and loop data; the libopenmpt loader fills sample names alone.
 */
#include "players.h"

#include <libopenmpt/libopenmpt.hpp>
#include <xmp.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace music_test {
namespace {

// Both players number notes from C-0 = 1 in twelve-tone steps; the file keeps octave and
// semitone in nibbles.
std::uint8_t from_linear(int note) {
    // Note 13 becomes octave 0, semitone 0; note 62 gives n = 49, so octave 4, semitone 1.
    const int n = note - 13;
    return s3m::note_byte(n / 12, n % 12);
}

}  // namespace

// A cell without a command reports info 0, as both loaders do, so a stray info byte under no
// command still compares equal.
PlayedCell expected_cell(const s3m::Cell& c) {
    PlayedCell p;
    p.note = c.note;
    p.instrument = c.instrument;
    p.volume = c.volume;
    p.has_effect = c.command != 0;
    p.info = c.command != 0 ? c.info : 0;
    return p;
}

Loaded load_openmpt(const std::vector<std::uint8_t>& file) {
    openmpt::module mod(file);
    Loaded l;
    l.channels = mod.get_num_channels();
    l.speed = mod.get_current_speed();
    l.tempo = mod.get_current_tempo();
    l.patterns = mod.get_num_patterns();
    // Skipping out-of-range entries keeps order markers and the end entry out of the list.
    for (int i = 0; i < mod.get_num_orders(); ++i) {
        const int p = mod.get_order_pattern(i);
        if (p >= 0 && p < l.patterns) l.orders.push_back(p);
    }
    for (int p = 0; p < l.patterns; ++p) {
        auto& rows = l.cells.emplace_back();
        for (int r = 0; r < mod.get_pattern_num_rows(p); ++r) {
            auto& row = rows.emplace_back();
            for (int c = 0; c < l.channels; ++c) {
                auto get = [&](int what) { return mod.get_pattern_row_channel_command(p, r, c, what); };
                PlayedCell cell;
                const int note = get(openmpt::module::command_note);
                // 254 is taken as a note cut; other values outside 1 to 127 leave kNoNote.
                if (note == 254)
                    cell.note = s3m::kNoteCut;
                else if (note > 0 && note < 128)
                    cell.note = from_linear(note);
                cell.instrument = get(openmpt::module::command_instrument);
                // Only a volume-column entry of kind 1 counts as a plain volume; any other kind
                // leaves kNoVolume.
                if (get(openmpt::module::command_volumeffect) == 1) cell.volume = get(openmpt::module::command_volume);
                cell.has_effect = get(openmpt::module::command_effect) != 0;
                cell.info = cell.has_effect ? get(openmpt::module::command_parameter) : 0;
                row.push_back(cell);
            }
        }
    }
    // Sample data and loops stay at their defaults here, so only names are comparable for this
    // player.
    for (const std::string& name : mod.get_sample_names())
        l.samples.push_back(PlayedSample{name, {}, false, 0, 0, false});
    l.seconds = mod.get_duration_seconds();
    return l;
}

Loaded load_xmp(const std::vector<std::uint8_t>& file) {
    // The context is freed by xmp_free_context when ctx goes out of scope, including when the load
    // below throws.
    std::unique_ptr<std::remove_pointer_t<xmp_context>, void (*)(xmp_context)> ctx(xmp_create_context(),
                                                                                   xmp_free_context);
    if (xmp_load_module_from_memory(ctx.get(), file.data(), static_cast<long>(file.size())) != 0)
        throw std::runtime_error("libxmp cannot load the module");
    // Declared after ctx, so it is destroyed first: the module is released before its context is
    // freed.
    struct Release {
        xmp_context c;
        ~Release() { xmp_release_module(c); }
    } release{ctx.get()};
    xmp_module_info info{};
    xmp_get_module_info(ctx.get(), &info);
    const xmp_module& m = *info.mod;
    Loaded l;
    l.channels = m.chn;
    l.speed = m.spd;
    l.tempo = m.bpm;
    l.patterns = m.pat;
    for (int i = 0; i < m.len; ++i)
        if (m.xxo[i] < m.pat) l.orders.push_back(m.xxo[i]);
    for (int p = 0; p < m.pat; ++p) {
        auto& rows = l.cells.emplace_back();
        for (int r = 0; r < m.xxp[p]->rows; ++r) {
            auto& row = rows.emplace_back();
            for (int c = 0; c < m.chn; ++c) {
                const xmp_event& e = m.xxt[m.xxp[p]->index[c]]->event[r];
                PlayedCell cell;
                if (e.note == XMP_KEY_CUT || e.note == XMP_KEY_OFF)
                    cell.note = s3m::kNoteCut;
                else if (e.note > 0 && e.note <= 128)
                    cell.note = from_linear(e.note);
                cell.instrument = e.ins;
                // A vol of 0 means none; otherwise it is one above the written volume, so 41
                // becomes 40.
                if (e.vol > 0) cell.volume = static_cast<std::uint8_t>(e.vol - 1);
                // A cell counts as having an effect if either the type or the parameter is
                // nonzero.
                cell.has_effect = e.fxt != 0 || e.fxp != 0;
                cell.info = e.fxp;
                row.push_back(cell);
            }
        }
    }
    for (int i = 0; i < m.smp; ++i) {
        const xmp_sample& s = m.xxs[i];
        PlayedSample out;
        // Names come from the instrument with the same index; a sample with no such instrument
        // gets an empty name.
        out.name = i < m.ins ? m.xxi[i].name : "";
        out.sixteen_bit = (s.flg & XMP_SAMPLE_16BIT) != 0;
        out.loop = (s.flg & XMP_SAMPLE_LOOP) != 0;
        out.loop_begin = static_cast<std::uint32_t>(s.lps);
        out.loop_end = static_cast<std::uint32_t>(s.lpe);
        // A null data pointer yields empty PCM. 16-bit frames are read two bytes at a time through
        // memcpy.
        for (int k = 0; k < s.len && s.data != nullptr; ++k) {
            if (out.sixteen_bit) {
                std::int16_t v;
                std::memcpy(&v, s.data + 2 * k, 2);
                out.pcm.push_back(v);
            } else {
                // 8-bit data is signed and widened by 256, so a byte of -3 becomes -768.
                out.pcm.push_back(static_cast<std::int16_t>(static_cast<std::int8_t>(s.data[k]) * 256));
            }
        }
        l.samples.push_back(std::move(out));
    }
    // The first sequence's duration is in milliseconds, so 8000 becomes 8.0 seconds.
    l.seconds = info.num_sequences > 0 ? info.seq_data[0].duration / 1000.0 : 0.0;
    return l;
}

}  // namespace music_test
