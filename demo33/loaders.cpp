// The picture archive (name and layout in demo33/facts.h): picture records of header bytes, a
// palette and the pixels, followed by bare palettes numbered from 1. Each call opens the file,
// positions, reads and closes it again. Any failure ends the run with a run-time I/O error
// that names the file, the position and the cause; what was read before it stays where it went.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "demo33/facts.h"
#include "demo33/show.h"
#include "platform/machine.h"

namespace demo33 {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// An open archive; every operation checks its result as the run time's I/O test did.
class Archive {
public:
    explicit Archive(Show& show) : show_(show) {
        const auto path = show.machine.files.resolve(kArchiveName);
        path_ = path.string();
        file_.reset(platform::openFile(path, "rb"));
        if (!file_) {
            const int err = errno;
            show_.RunError(err == ENOENT ? 2 : (err == EACCES ? 5 : 100),
                           path_ + ": cannot open: " + std::strerror(err));
        }
    }

    void seek(std::int32_t position) {
        position_ = position;
        if (position < 0 || std::fseek(file_.get(), position, SEEK_SET) != 0)
            show_.RunError(100, path_ + ": cannot seek to byte " + std::to_string(position));
    }

    // Reads `size` bytes into `dest`; a short read is a disk read error. Only the bytes that
    // arrived are written.
    void read(std::uint8_t* dest, std::size_t size, const char* what) {
        const std::int32_t at = position_;
        const std::size_t got = std::fread(dest, 1, size, file_.get());
        position_ += static_cast<std::int32_t>(got);
        if (got != size) {
            const std::string cause =
                std::ferror(file_.get()) ? std::strerror(errno) : "file too short (" + std::to_string(got) + " read)";
            show_.RunError(100, path_ + ": cannot read " + std::to_string(size) + " bytes (" + what + ") at byte " +
                                    std::to_string(at) + ": " + cause);
        }
    }

    // Reads the 256 palette entries one at a time and hands each to `use`.
    template <typename Use>
    void palette(Use use) {
        for (int n = 0; n < 256; ++n) {
            std::uint8_t rgb[3];
            read(rgb, 3, "a palette entry");
            use(n, rgb[0], rgb[1], rgb[2]);
        }
    }

    void close() {
        if (std::fclose(file_.release()) != 0) show_.RunError(100, path_ + ": cannot close");
    }

private:
    Show& show_;
    std::string path_;
    std::unique_ptr<std::FILE, FileCloser> file_;
    std::int32_t position_ = 0;
};

}  // namespace

namespace {
// 64,778 * num + 10 in 32-bit arithmetic, wrapping as the original's longint did.
std::int32_t picturePosition(std::int32_t num) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(num) * kPictureRecordBytes + kPictureHeaderBytes);
}
}  // namespace

void Show::loadscipak(std::int32_t num, Seg minne, std::uint16_t palew) {
    Archive f(*this);
    f.seek(picturePosition(num));
    f.palette([&](int n, std::uint8_t r, std::uint8_t g_, std::uint8_t b_) {
        if (palew != 0) setcolor(static_cast<std::uint8_t>(n), r, g_, b_);
    });
    f.read(minne.data(), kPixelBytes, "picture pixels");
    f.close();
}

void Show::loadsci3pak(std::int32_t num, Seg mihin, std::uint16_t alas) {
    Archive f(*this);
    f.seek(picturePosition(num));
    f.palette([&](int n, std::uint8_t r, std::uint8_t g_, std::uint8_t b_) {
        if (n > alas) setcolor(static_cast<std::uint8_t>(n), r, g_, b_);
    });
    f.read(mihin.data(), kPixelBytes, "picture pixels");
    f.close();
}

void Show::loadpaleescipak(std::int32_t num, Seg mihin) {
    Archive f(*this);
    f.seek(picturePosition(num));
    f.palette([&](int n, std::uint8_t r, std::uint8_t g_, std::uint8_t b_) {
        palr[n] = r;
        palg[n] = g_;
        palb[n] = b_;
    });
    f.read(mihin.data(), kPixelBytes, "picture pixels");
    f.close();
}

void Show::loadpalettez(std::uint8_t nummer, std::uint8_t buf, std::uint8_t setc) {
    Archive f(*this);
    // The record offset is formed in 16 bits, as the original did: records 1..43 are reachable.
    const auto offset = static_cast<std::int16_t>(static_cast<int>(kPaletteBytes) * (nummer - 1));
    f.seek(static_cast<std::int32_t>(kPaletteSection) + offset);
    f.palette([&](int n, std::uint8_t r, std::uint8_t g_, std::uint8_t b_) {
        if (buf == 1) {
            palr[n] = r;
            palg[n] = g_;
            palb[n] = b_;
        }
        if (setc == 1) setcolor(static_cast<std::uint8_t>(n), r, g_, b_);
    });
    f.close();
}

}  // namespace demo33
