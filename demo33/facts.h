#pragma once
// The show's fixed facts, written once: the two files it reads and the layout of the archive,
// the order position where the music ends the show, and the rate the music is rendered at.
// The machine layer knows none of them; whoever builds a machine for the show hands them over
// (the trace header's file names, the module check's final position, the music's rate). This
// header stands alone so that the data tools and the fuzz seeds can share it.
#include <cstdint>

namespace demo33 {

// --- The picture archive
inline constexpr char kArchiveName[] = "data.dat";
// 22 picture records of 10 header bytes (never read), a palette and the pixels...
inline constexpr std::uint32_t kPictureCount = 22;
inline constexpr std::uint32_t kPictureHeaderBytes = 10;
inline constexpr std::uint32_t kPaletteBytes = 768;  // 256 entries of red, green, blue, each 0..63
inline constexpr std::uint32_t kPixelBytes = 64000;  // 320 x 200
inline constexpr std::uint32_t kPictureRecordBytes = kPictureHeaderBytes + kPaletteBytes + kPixelBytes;
static_assert(kPictureRecordBytes == 64778);
// ...then bare palette records numbered from 1, the highest the show reads being number 22.
inline constexpr std::uint32_t kPaletteSection = kPictureCount * kPictureRecordBytes;
inline constexpr std::uint32_t kLastPaletteRecord = 22;
// The size the show reads: an archive shorter than this ends the show part way through.
inline constexpr std::uint32_t kArchiveBytes = kPaletteSection + kLastPaletteRecord * kPaletteBytes;

// --- The music
inline constexpr char kModuleName[] = "piisli.s3m";
// The last scene ends when the music reaches this order position: a module whose playback never
// gets there cannot drive the show.
inline constexpr std::uint16_t kFinalPosition = 28;
// Rendered audio, and the deterministic clock's samples per refresh, are at this rate (Hz).
inline constexpr std::int32_t kSampleRate = 44100;

}  // namespace demo33
