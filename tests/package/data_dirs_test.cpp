// Where an installed or a built program finds its data files, and what it says when they are
// nowhere: a prefix laid out as `cmake --install` lays it out (P/bin, P/share/demo33).
#include "host/data_dirs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo33/facts.h"
#include "host/options.h"
#include "host/session.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

TEST(BundledDataDirs, ProgramFolderThenShareBesideIt) {
    const struct {
        fs::path program;
        std::vector<fs::path> dirs;
    } cases[] = {
        {"/usr/bin", {"/usr/bin", "/usr/share/demo33"}},
        {"/opt/demo33-1.0.0/bin", {"/opt/demo33-1.0.0/bin", "/opt/demo33-1.0.0/share/demo33"}},
        {"/work/build/bin", {"/work/build/bin", "/work/build/share/demo33"}},
        {"/", {"/", "/share/demo33"}},  // the web page's files sit at the root of its file system
    };
    for (const auto& c : cases) EXPECT_EQ(app::bundledDataDirs(c.program), c.dirs) << c.program;
}

class InstalledPrefix : public ::testing::Test {
protected:
    void SetUp() override {
        prefix_ = fs::temp_directory_path() /
                  ("demo33_prefix_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(prefix_);
        for (const char* d : {"bin", "share/demo33", "cwd"}) fs::create_directories(prefix_ / d);
        previous_ = fs::current_path();
        fs::current_path(prefix_ / "cwd");
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(prefix_);
    }
    void file(const std::string& where, std::uintmax_t size = demo33::kArchiveBytes) {
        std::ofstream(prefix_ / where, std::ios::binary).put('\0');
        fs::resize_file(prefix_ / where, size);
    }
    platform::DataFiles files(const app::Options& options = {}) {
        platform::DataFiles f;
        app::configureFiles(f, options, prefix_ / "bin");
        return f;
    }
    fs::path prefix_, previous_;
};

TEST_F(InstalledPrefix, EachPlaceWinsOverTheOnesAfterIt) {
    file("share/demo33/data.dat");
    EXPECT_EQ(files().resolve("data.dat"), prefix_ / "share/demo33/data.dat");
    file("bin/data.dat");  // a build tree: the files beside the program
    EXPECT_EQ(files().resolve("data.dat"), prefix_ / "bin/data.dat");
    file("cwd/data.dat");
    EXPECT_EQ(files().resolve("data.dat"), fs::path("./data.dat"));
    app::Options options;
    options.dataFile = (prefix_ / "elsewhere.dat").string();
    EXPECT_EQ(files(options).resolve("data.dat"), prefix_ / "elsewhere.dat");
}

TEST_F(InstalledPrefix, ShowStartsFromTheInstalledFilesAlone) {
    file("share/demo33/data.dat");
    file("share/demo33/piisli.s3m", 0);  // found, so refused as a module rather than missing
    std::vector<std::uint8_t> module;
    std::ostringstream errors;
    EXPECT_EQ(app::checkFiles(files(), module, errors), 1);
    EXPECT_EQ(errors.str(),
              "demo33: " + (prefix_ / "share" / "demo33" / "piisli.s3m").string() + ": empty file, not a module\n");
}

TEST_F(InstalledPrefix, NotFoundNamesEveryPlaceLookedIn) {
    // Each place as the system spells it (on Windows with backslashes).
    const auto at = [&](const fs::path& dir, const char* name) { return (dir / name).string(); };
    const fs::path bin = prefix_ / "bin", share = prefix_ / "share" / "demo33";
    std::vector<std::uint8_t> module;
    std::ostringstream errors;
    EXPECT_EQ(app::checkFiles(files(), module, errors), 2);
    EXPECT_EQ(errors.str(), "demo33: data.dat: picture archive not found (looked in " + at(".", "data.dat") + ", " +
                                at(bin, "data.dat") + ", " + at(share, "data.dat") + ")\n");

    file("share/demo33/data.dat");
    errors.str("");
    EXPECT_EQ(app::checkFiles(files(), module, errors), 1);
    EXPECT_EQ(errors.str(), "demo33: piisli.s3m: module not found (looked in " + at(".", "piisli.s3m") + ", " +
                                at(bin, "piisli.s3m") + ", " + at(share, "piisli.s3m") + ")\n");

    // A file named on the command line is the only place looked in.
    app::Options options;
    options.musicFile = (prefix_ / "gone.s3m").string();
    errors.str("");
    EXPECT_EQ(app::checkFiles(files(options), module, errors), 1);
    EXPECT_EQ(errors.str(),
              "demo33: " + *options.musicFile + ": module not found (looked in " + *options.musicFile + ")\n");
}

}  // namespace
