#include "services/analytics/LocalAnalytics.hpp"

#include <spdlog/fmt/fmt.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>
#include <sstream>

#include "engine/core/FileUtil.hpp"
#include "engine/core/Log.hpp"

namespace Services {

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "UnavailableOther";
}

namespace {

// Memory for events that wait for the check; past it the newest are dropped (and said so).
constexpr std::size_t MaxWaiting = 10000;

std::string NewSession() {
    std::random_device device;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::uint64_t id =
        (static_cast<std::uint64_t>(device()) << 32 ^ device()) ^ static_cast<std::uint64_t>(now);
    return fmt::format("{:016x}", id);
}

// UTC, to the millisecond: "2026-12-24T07:55:11.123Z".
std::string TimeStamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return fmt::format("{}.{:03d}Z", text, static_cast<int>(ms));
}

// The phone SDK takes names of 1 to 40 letters, digits and underscores, beginning with a letter.
bool ValidName(std::string_view name) {
    if (name.empty() || name.size() > 40 || !std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return true;
}

}  // namespace

LocalAnalytics::LocalAnalytics(Options options)
    : _options(std::move(options)), _session(_options.session.empty() ? NewSession() : _options.session) {}

LocalAnalytics::~LocalAnalytics() {
    WaitForCheck();
    std::lock_guard lock(_mutex);
    if (!_checkCompleted && !_waiting.empty()) {
        // The check never ran: the events are still the player's record of this run.
        for (const std::string& line : _waiting)
            Write(line);
        _waiting.clear();
    }
}

void LocalAnalytics::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onComplete) {
    std::lock_guard threadLock(_threadMutex);
    if (_check.joinable()) {
        Engine::Log::Warning(
            "ANALYTICS: the dependency check was already started; the second one is ignored");
        return;
    }
#if TRIMLINE_HAS_THREADS
    _check = std::thread([this, onComplete = std::move(onComplete)]() {
        if (_options.duringCheck)
            _options.duringCheck();
        const DependencyStatus status = RunCheck();
        if (onComplete)
            onComplete(status);
    });
#else
    // No threads in this build (the web): the check runs here, on the main loop, before this returns;
    // its completion step only logs and sends the app-open event.
    if (_checkStarted) {
        Engine::Log::Warning(
            "ANALYTICS: the dependency check was already started; the second one is ignored");
        return;
    }
    _checkStarted = true;
    if (_options.duringCheck)
        _options.duringCheck();
    const DependencyStatus status = RunCheck();
    if (onComplete)
        onComplete(status);
#endif
}

DependencyStatus LocalAnalytics::RunCheck() {
    std::lock_guard lock(_mutex);
    DependencyStatus status = DependencyStatus::Available;
    if (_options.folder.empty()) {
        Engine::Log::Warning("ANALYTICS: no private data folder; events are not kept");
        status = DependencyStatus::UnavailableDisabled;
    } else if (!Open()) {
        status = DependencyStatus::UnavailablePermission;
    }
    _checkCompleted = true;
    for (const std::string& line : _waiting)
        Write(line);
    _waiting.clear();
    return _options.forcedStatus.value_or(status);
}

void LocalAnalytics::LogEvent(std::string_view name, const std::vector<Parameter>& parameters) {
    if (!ValidName(name))
        Engine::Log::Warning(
            "ANALYTICS: event name \"{}\" would be refused on a phone (1 to 40 letters, digits or "
            "underscores, "
            "beginning with a letter)",
            name);
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const Parameter& p : parameters) {
        if (!ValidName(p.name))
            Engine::Log::Warning(
                "ANALYTICS: parameter name \"{}\" of event \"{}\" would be refused on a phone", p.name, name);
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    }
    nlohmann::ordered_json event;
    event["time"] = TimeStamp();
    event["session"] = _session;
    event["event"] = std::string(name);
    event["parameters"] = std::move(params);
    // Invalid UTF-8 in a name is replaced rather than thrown: an event never stops the game.
    std::string line = event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);

    std::lock_guard lock(_mutex);
    if (!_checkCompleted) {
        if (_waiting.size() < MaxWaiting)
            _waiting.push_back(std::move(line));
        else if (_waiting.size() == MaxWaiting)
            Engine::Log::Warning("ANALYTICS: {} events wait for the dependency check; later ones are dropped",
                                 MaxWaiting);
        return;
    }
    Write(line);
}

bool LocalAnalytics::CheckCompleted() const {
    std::lock_guard lock(_mutex);
    return _checkCompleted;
}

void LocalAnalytics::WaitForCheck() {
    std::lock_guard threadLock(_threadMutex);
    if (_check.joinable() && _check.get_id() != std::this_thread::get_id())
        _check.join();
}

std::filesystem::path LocalAnalytics::FilePath() const {
    return _options.folder.empty() ? std::filesystem::path() : _options.folder / _options.fileName;
}

bool LocalAnalytics::Open() {
    if (_out.is_open())
        return true;
    if (_options.folder.empty())
        return false;
    std::error_code ec;
    std::filesystem::create_directories(_options.folder, ec);
    if (ec) {
        WriteFailed(fmt::format("cannot make the folder {}: {}", _options.folder.string(), ec.message()));
        return false;
    }
    const std::filesystem::path file = FilePath();
    const auto size = std::filesystem::file_size(file, ec);
    _size = ec ? 0 : size;
    // A run that crashed mid-line left a torn line without its end: end it, so the next event stays
    // a line of its own.
    bool torn = false;
    if (_size > 0) {
        std::ifstream in(file, std::ios::binary);
        in.seekg(-1, std::ios::end);
        torn = in.get() != '\n';
    }
    _out.open(file, std::ios::binary | std::ios::app);
    if (!_out) {
        WriteFailed(fmt::format("cannot open {}: {}", file.string(), std::strerror(errno)));
        _out = std::ofstream();
        return false;
    }
    if (torn) {
        _out << '\n';
        ++_size;
    }
    return true;
}

void LocalAnalytics::Rotate() {
    _out.close();
    _out = std::ofstream();
    const std::filesystem::path file = FilePath();
    std::filesystem::path older = file;
    older += ".1";
    std::error_code ec;
    std::filesystem::rename(file, older, ec);
    if (ec)
        WriteFailed(fmt::format("cannot move {} to {}: {}", file.string(), older.string(), ec.message()));
    _size = 0;
}

void LocalAnalytics::Write(const std::string& line) {
    if (_options.folder.empty())
        return;
    if (_out.is_open() && _size > 0 && _size + line.size() + 1 > _options.maxBytes)
        Rotate();
    if (!Open())
        return;
    _out << line << '\n';
    _out.flush();
    if (!_out) {
        WriteFailed(fmt::format("cannot write {}: {}", FilePath().string(), std::strerror(errno)));
        _out.close();
        _out = std::ofstream();
        return;
    }
    _size += line.size() + 1;
    _failing = false;
}

void LocalAnalytics::WriteFailed(const std::string& what) {
    if (!_failing)
        Engine::Log::Error("ANALYTICS: {}; events are not kept until it works again", what);
    _failing = true;
}

std::vector<nlohmann::json> LocalAnalytics::ReadEvents(const std::filesystem::path& file) {
    std::vector<nlohmann::json> events;
    std::string error;
    const auto text = Engine::ReadFile(file, &error);
    if (!text)
        return events;
    std::istringstream lines(*text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (line.empty())
            continue;
        auto event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_discarded() || !event.is_object()) {
            Engine::Log::Warning("ANALYTICS: {} line {} is not a whole event (skipped)", file.string(),
                                 number);
            continue;
        }
        events.push_back(std::move(event));
    }
    return events;
}

}  // namespace Services
