// The POSIX edge of app/os.h: the move that never replaces, by each of its ways, and the peak
// memory figure in the unit the system counts it in.
#include "app/os_posix.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/os.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Each way a file is moved without replacing: what os.h offers, Linux's one-step rename (nothing
// where the system has none), and the link-then-unlink of POSIX alone.
struct Way {
    const char* name;
    std::function<std::optional<bool>(const fs::path&, const fs::path&)> move;
};
const Way kWays[] = {
    {"moveNoReplace",
     [](const fs::path& from, const fs::path& to) { return std::optional(app::moveNoReplace(from, to)); }},
    {"renameNoReplace", app::posix::renameNoReplace},
    {"linkNoReplace",
     [](const fs::path& from, const fs::path& to) { return std::optional(app::posix::linkNoReplace(from, to)); }},
};

TEST(MoveNoReplace, EachWayTakesAFreeNameAndRefusesATakenOne) {
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        const fs::path dir = fs::temp_directory_path() / "move" / way.name;
        fs::remove_all(dir);
        fs::create_directories(dir);
        write(dir / "new.png", "new");
        write(dir / "taken.png", "old");
        fs::create_symlink(dir / "nowhere", dir / "dangling.png");

        errno = 0;
        const auto refused = way.move(dir / "new.png", dir / "taken.png");
        if (!refused) {
            std::cout << way.name << ": not on this system\n";
            continue;
        }
        EXPECT_FALSE(*refused);
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(contents(dir / "taken.png"), "old");
        EXPECT_EQ(contents(dir / "new.png"), "new");

        // A symbolic link takes its name too, even one that leads nowhere.
        errno = 0;
        EXPECT_FALSE(*way.move(dir / "new.png", dir / "dangling.png"));
        EXPECT_EQ(errno, EEXIST);
        EXPECT_TRUE(fs::is_symlink(dir / "dangling.png"));

        EXPECT_TRUE(*way.move(dir / "new.png", dir / "free.png"));
        EXPECT_FALSE(fs::exists(dir / "new.png"));
        EXPECT_EQ(contents(dir / "free.png"), "new");
        EXPECT_EQ(fs::hard_link_count(dir / "free.png"), 1u);

        // Nothing to move: ENOENT, and no name made.
        errno = 0;
        EXPECT_FALSE(*way.move(dir / "new.png", dir / "other.png"));
        EXPECT_EQ(errno, ENOENT);
        EXPECT_FALSE(fs::exists(dir / "other.png"));
    }
}

// ru_maxrss counts kilobytes on Linux and bytes on macOS: read in the wrong unit, the figure is
// off by a factor of 1,024 one way or the other.
TEST(PeakResidentMegabytes, CountsWholeMegabytes) {
    constexpr std::size_t kMegabytes = 96;
    std::vector<char> block(kMegabytes << 20);
    volatile char* page = block.data();
    for (std::size_t i = 0; i < block.size(); i += 4096) page[i] = 1;  // resident only once touched
    const auto peak = app::peakResidentMegabytes();
    ASSERT_TRUE(peak.has_value());
    EXPECT_GE(*peak, kMegabytes);
    EXPECT_LT(*peak, 64u * 1024u) << "a figure in gigabytes: the unit of ru_maxrss taken wrongly";
}

}  // namespace
