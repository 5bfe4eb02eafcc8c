#include "engine/core/Resources.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/core/FileUtil.hpp"
#include "engine/core/Log.hpp"

namespace Engine {

namespace fs = std::filesystem;

namespace {
// Resource names are relative, '/'-separated and stay inside the data folder.
bool IsSafeName(std::string_view name) {
    // A zero byte would end the path early at the system call and cut off the extension appended
    // after the name.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    for (const auto& part : fs::path(std::string(name)))
        if (part == ".." || part == ".") return false;
    return true;
}
}  // namespace

std::optional<fs::path> Resources::Find(std::string_view name, std::string_view extension) const {
    if (!IsSafeName(name)) return std::nullopt;
    // The extension is appended as text, so dots in a name survive: "a.b" with ".json" gives
    // "a.b.json".
    fs::path file = _root / (std::string(name) + std::string(extension));
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    return file;
}

std::optional<std::string> Resources::LoadText(std::string_view name, std::string_view extension) const {
    if (!IsSafeName(name)) {
        Log::Error("RESOURCES: \"{}\" is not a valid resource name", name);
        return std::nullopt;
    }
    const fs::path file = _root / (std::string(name) + std::string(extension));
    std::string error;
    auto text = ReadFile(file, &error);
    if (!text) Log::Error("RESOURCES: cannot read {}: {}", file.string(), error);
    return text;
}

fs::path Resources::DefaultRoot(const char* argv0, const char* configured) {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("TRIMLINE_DATA"); env && *env) return env;
    std::error_code ec;
    if (argv0) {
        const fs::path exe = fs::weakly_canonical(fs::path(argv0), ec);
        // Climbs from the executable's folder: /opt/game/bin/app tries /opt/game/bin/data,
        // /opt/game/data, then /opt/data. The root folder itself is not tried, and build.json
        // marks the right "data" folder.
        for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
            if (fs::is_regular_file(dir / "data" / "build.json", ec)) return dir / "data";
            if (dir.parent_path() == dir) break;
        }
    }
    return configured ? fs::path(configured) : fs::path("data");
}

fs::path DefaultPrivateDataFolder() {
    // The base folder must be absolute: a relative one would follow the working folder about.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return fs::path(xdg) / "trimline";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "trimline";
    // Without HOME (a service, a bare environment) the user's home is still in the user database.
    std::error_code ec;
    if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_dir && *user->pw_dir == '/' &&
                                                      fs::is_directory(user->pw_dir, ec) &&
                                                      fs::path(user->pw_dir) != fs::path("/"))
        return fs::path(user->pw_dir) / ".local" / "share" / "trimline";
    // A shared temporary folder: a name of this user's, so that another user's folder there is never
    // taken (and PreparePrivateFolder refuses one made under this name by someone else).
    fs::path temp = fs::temp_directory_path(ec);
    if (ec)
        temp = "/tmp";
    return temp / ("trimline-" + std::to_string(::geteuid()));
}

}  // namespace Engine
