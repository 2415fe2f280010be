// The program found by the name it was started by, where the system does not tell its path
// (POSIX systems other than Linux), as a shell found it.
#include "platform/files_posix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(ProgramPathFromName, FindsTheProgramAsTheShellDid) {
    const fs::path dir = fs::canonical(fs::temp_directory_path()) / "started as";
    fs::remove_all(dir);
    for (const char* sub : {"bin", "other", "links"}) fs::create_directories(dir / sub);
    std::ofstream(dir / "bin" / "demo33") << "#!/bin/sh\n";
    fs::permissions(dir / "bin" / "demo33", fs::perms::owner_all);
    std::ofstream(dir / "other" / "demo33") << "not a program\n";  // not executable: passed over
    fs::create_symlink(dir / "bin" / "demo33", dir / "links" / "demo33");
    const fs::path program = dir / "bin" / "demo33";

    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    struct Case {
        std::string name, searchPath;
        fs::path expected;
    };
    const Case cases[] = {
        {"demo33", (dir / "other").string() + ":" + (dir / "bin").string(), program},
        {"demo33", "/nonexistent:" + (dir / "links").string(), program},  // through the link
        {"demo33", "/nonexistent:other", {}},
        {"demo33", "", {}},
        {"bin/demo33", "", program},  // a path, relative to the current folder
        {"./links/demo33", "/nonexistent", program},
        {program.string(), "", program},
        {"missing/demo33", (dir / "bin").string(), {}},
        {"", (dir / "bin").string(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::posix::programPathFromName(c.name, c.searchPath), c.expected)
            << "\"" << c.name << "\" on \"" << c.searchPath << "\"";
    // An empty entry in the list is the current folder.
    fs::current_path(dir / "bin");
    EXPECT_EQ(platform::posix::programPathFromName("demo33", "/nonexistent::"), program);
    fs::current_path(cwd);
}

}  // namespace
