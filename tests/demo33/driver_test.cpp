#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "demo33/show.h"
#include "platform/machine.h"
#include "platform/scripted_music.h"

namespace {

std::filesystem::path blankArchive() {
    auto path = std::filesystem::temp_directory_path() / "demo33_blank_data.dat";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string zeros(22 * 64778 + 22 * 768, '\0');
    out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    return path;
}

TEST(Driver, WholeShowWithPlaceholderScenesEndsWithClosingLine) {
    std::ostringstream console, errors;
    platform::Machine m({256, &console, &errors});
    m.files.setOverride("data.dat", blankArchive());
    m.midas.loader = [](const std::filesystem::path&, bool) {
        return std::make_unique<platform::ScriptedMusic>(platform::ScriptedMusic::rows(0, 28));
    };
    demo33::Show show(m);
    EXPECT_EQ(show.run({"nosound"}), 0) << errors.str();
    EXPECT_EQ(console.str(),
              std::string(16, '.') + platform::cp437ToUtf8(demo33::kClosingLine) + "\n");
}

}  // namespace
