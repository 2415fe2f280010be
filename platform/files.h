#pragma once
// Where the show's data files are found. The show opens files by their bare names; this maps a
// name to a path: an explicit path given on the command line first, then the current directory,
// then the folders of the bundled files.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace platform {

class DataFiles {
public:
    void setOverride(const std::string& name, std::filesystem::path path) { overrides_[name] = std::move(path); }
    void addSearchDir(std::filesystem::path dir) { dirs_.push_back(std::move(dir)); }
    void clearSearchDirs() { dirs_.clear(); }

    // The path to open for `name`. When nothing is found, the name itself (opening it then
    // fails with "file not found", naming the file).
    std::filesystem::path resolve(const std::string& name) const;
    // Every path `resolve` tries for `name`, in order: the explicit one alone when there is one.
    std::vector<std::filesystem::path> candidates(const std::string& name) const;

private:
    std::map<std::string, std::filesystem::path> overrides_;
    std::vector<std::filesystem::path> dirs_{"."};
};

// std::fopen for a path with any characters in its name (a data folder named in any language):
// the path as the system stores it, not as the narrow code page can spell it. Null with errno
// set when the file cannot be opened. One implementation per system: files_posix.cpp and
// files_windows.cpp.
std::FILE* openFile(const std::filesystem::path& path, const char* mode);

// Notes the name the program was started by (argv[0]), for systems that do not tell programDir
// where the running program is (POSIX systems other than Linux). Called first thing in main,
// before the current folder could change.
void rememberProgramName(const char* name);

// The user's folder for a program's cache: $XDG_CACHE_HOME, else ~/.cache (POSIX);
// %LOCALAPPDATA% (Windows). Empty when the environment names none.
std::filesystem::path userCacheDir();

// The folder holding the running program, or the current folder when neither the system nor the
// remembered name says.
std::filesystem::path programDir();

}  // namespace platform
