/*
 * Builds the bytes of the picture archive and puts them on disk. make_picture maps each index
 * 0..21 to one art routine, and make_pictures collects them in that order. build_archive lays out
 * each picture record (text header, palette, pixels) in order, then appends palette records
 * 1..kPaletteRecords from make_palette_record. write_file_atomically writes the result to a
 * temporary file and renames it into place.
 */
#include "tools/pictures/archive.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "tools/pictures/art.h"
#include "tools/pictures/palettes.h"

namespace demo33::pictures {

// Any index outside 0..21 throws std::out_of_range. The case numbers fix each picture's position
// in the archive.
Picture make_picture(int n) {
  switch (n) {
    case 0:
      return art::glow_blob();
    case 1:
      return art::alku_text();
    case 2:
      return art::alku_palette_card();
    case 3:
      return art::dot_cloud();
    case 4:
      return art::vertoki_cutouts();
    case 5:
      return art::sunrise();
    case 6:
      return art::map_swirl();
    case 7:
      return art::killi_texture();
    case 8:
      return art::killi_stamps();
    case 9:
      return art::medallion();
    case 10:
      return art::arkipaiva_mask();
    case 11:
      return art::map_words();
    case 12:
      return art::sorkki_palette_card();
    case 13:
      return art::sorkki_panels();
    case 14:
      return art::vertoki_finale();
    case 15:
      return art::trangi_stamps();
    case 16:
      return art::map_rows();
    case 17:
      return art::map_columns();
    case 18:
      return art::kellik_arkipaiva_cutouts();
    case 19:
      return art::map_ridges();
    case 20:
      return art::tyravyo_first();
    case 21:
      return art::tyravyo_second();
    default:
      throw std::out_of_range("no picture " + std::to_string(n));
  }
}

std::vector<Picture> make_pictures() {
  std::vector<Picture> v;
  v.reserve(kPictures);
  for (int n = 0; n < kPictures; ++n) v.push_back(make_picture(n));
  return v;
}

// Records 7, 11 and 22 have builders of their own; every other m goes to palette_spare.
Palette make_palette_record(int m) {
  switch (m) {
    case 7:
      return record_tyravyo();
    case 11:
      return record_killi();
    case 22:
      return record_trangi();
    default:
      return palette_spare(m);
  }
}

std::vector<std::uint8_t> build_archive(const std::vector<Picture>& pictures) {
  std::vector<std::uint8_t> out;
  out.reserve(kArchiveBytes);
  for (int n = 0; n < kPictures; ++n) {
    // The header is never read by the show; it names the record for people with a hex viewer.
    char header[kHeaderBytes + 1];
    // "PICTURE%02d" is 9 characters for n up to 21 (n = 3 gives "PICTURE03"), so the 10 bytes
    // inserted below include the terminating NUL and every header is exactly kHeaderBytes long.
    std::snprintf(header, sizeof header, "PICTURE%02d", n);
    out.insert(out.end(), header, header + kHeaderBytes);
    // at() throws if fewer than kPictures pictures are passed; any beyond that count are ignored.
    const Picture& p = pictures.at(static_cast<std::size_t>(n));
    out.insert(out.end(), p.palette.begin(), p.palette.end());
    out.insert(out.end(), p.pixels.bytes().begin(), p.pixels.bytes().end());
  }
  for (int m = 1; m <= kPaletteRecords; ++m) {
    const Palette pal = make_palette_record(m);
    out.insert(out.end(), pal.begin(), pal.end());
  }
  return out;
}

std::vector<std::uint8_t> build_archive() { return build_archive(make_pictures()); }

void write_file_atomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::string temp = path + ".tmp";
  const auto fail = [&](const char* what, const std::string& file) {
    throw std::runtime_error(std::string(what) + " " + file + ": " + std::strerror(errno));
  };
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) fail("cannot create", temp);
  const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
  const bool flushed = std::fflush(f) == 0;
  const bool closed = std::fclose(f) == 0;
  if (written != bytes.size() || !flushed || !closed) {
    // std::remove may change errno, so the write error is saved and restored before fail reports
    // it through strerror.
    const int err = errno;
    std::remove(temp.c_str());
    errno = err;
    fail("cannot write", temp);
  }
  // std::filesystem::rename replaces an existing file on every system (std::rename does not on
  // Windows, where a second build would then fail).
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::remove(temp.c_str());
    // fail formats errno, so the rename's error code is placed there to report its cause.
    errno = ec.value();
    fail("cannot rename to", path);
  }
}

}  // namespace demo33::pictures
