#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// Designer data, loaded by name from the data folder: Load("levels/levels", ".json") reads
// data/levels/levels.json. Names never leave the folder.
class Resources {
public:
    Resources() = default;
    explicit Resources(std::filesystem::path root) : _root(std::move(root)) {}

    const std::filesystem::path& Root() const { return _root; }
    void SetRoot(std::filesystem::path root) { _root = std::move(root); }

    // The file for a resource name, or nullopt when the name is unsafe or the file missing.
    std::optional<std::filesystem::path> Find(std::string_view name, std::string_view extension) const;
    // Its text; nullopt with a logged error naming the file when it cannot be read.
    std::optional<std::string> LoadText(std::string_view name, std::string_view extension) const;

    // The data folder shipped with the program: TRIMLINE_DATA, else next to the executable, else the
    // folder the build was configured with.
    static std::filesystem::path DefaultRoot(const char* argv0, const char* configured);

private:
    std::filesystem::path _root;
};

// The per-user folder for saves and preferences: $XDG_DATA_HOME/trimline, else ~/.local/share/trimline
// ($HOME, else the home of the user database), else trimline-<uid> in the temporary folder. It is
// only a name: PreparePrivateFolder makes it and checks that it is the user's own.
std::filesystem::path DefaultPrivateDataFolder();

}  // namespace Engine
