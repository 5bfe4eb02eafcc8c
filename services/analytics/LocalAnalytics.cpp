#include "services/analytics/LocalAnalytics.hpp"

#include <fcntl.h>
#include <spdlog/fmt/fmt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
    // Reached only by a value outside the enumeration, such as one cast from an integer. With no
    // default case, the compiler can warn when a new status lacks a name.
    return "UnavailableOther";
}

namespace {

// Memory for events that wait for the check; past it the newest are dropped (and said so).
constexpr std::size_t MaxWaiting = 10000;

std::string NewSession() {
    std::random_device device;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    // Two 32-bit draws fill the high and low halves. The clock is mixed in so that runs still
    // differ where random_device yields a repeatable sequence.
    const std::uint64_t id =
        (static_cast<std::uint64_t>(device()) << 32 ^ device()) ^ static_cast<std::uint64_t>(now);
    return fmt::format("{:016x}", id);
}

// The phone SDK takes names of 1 to 40 letters, digits and underscores, beginning with a letter.
bool ValidName(std::string_view name) {
    // The cast matters: passing a negative char to isalpha is undefined, and bytes of UTF-8 text
    // can be negative.
    if (name.empty() || name.size() > 40 || !std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return true;
}

}  // namespace

// _session reads the already moved-in _options, which works because the class declares _options
// first. Swapping the two members would read it before construction.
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
    Close();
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
    DependencyStatus status = DependencyStatus::Available;
    // The file is opened before the lock is taken: an open that fails or takes its time never holds
    // up the game's thread, which takes the lock to log an event.
    if (_options.folder.empty()) {
        Engine::Log::Warning("ANALYTICS: no private data folder; events are not kept");
        status = DependencyStatus::UnavailableDisabled;
    } else if (!Open()) {
        status = DependencyStatus::UnavailablePermission;
    }
    {
        std::lock_guard lock(_mutex);
        _checkCompleted = true;
        for (const std::string& line : _waiting)
            Write(line);
        _waiting.clear();
    }
    status = _options.forcedStatus.value_or(status);
    if (_options.onChecked)
        _options.onChecked(status);
    return status;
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
    event["time"] = TimeStamp(std::chrono::system_clock::now());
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
    // A thread cannot join itself, so a call from one of the check's callbacks skips the join.
    if (_check.joinable() && _check.get_id() != std::this_thread::get_id())
        _check.join();
}

std::filesystem::path LocalAnalytics::FilePath() const {
    return _options.folder.empty() ? std::filesystem::path() : _options.folder / _options.fileName;
}

bool LocalAnalytics::Open() {
    if (_fd >= 0)
        return true;
    if (_options.folder.empty() || _openBackoff.Waiting())
        return false;
    std::string why;
    if (!Engine::PreparePrivateFolder(_options.folder, &why)) {
        WriteFailed(why);
        _openBackoff.Failed();
        return false;
    }
    const std::filesystem::path file = FilePath();
    Engine::FileError error;
    // Read too: the last byte tells whether a crash left a torn line.
    const int fd = Engine::OpenRegularFile(file, O_RDWR | O_CREAT | O_APPEND, &error);
    if (fd < 0) {
        WriteFailed(fmt::format("cannot open {}: {}", file.string(), error.text));
        _openBackoff.Failed();
        return false;
    }
    struct stat info {};
    ::fstat(fd, &info);
    _fd = fd;
    _size = static_cast<std::uintmax_t>(std::max<off_t>(info.st_size, 0));
    _openBackoff.Succeeded();
    // A run that crashed mid-line left a torn line without its end: end it, so the next event stays
    // a line of its own.
    char last = '\n';
    if (_size > 0 && ::pread(fd, &last, 1, static_cast<off_t>(_size - 1)) == 1 && last != '\n' &&
        ::write(fd, "\n", 1) == 1)
        ++_size;
    return true;
}

void LocalAnalytics::Close() {
    if (_fd >= 0)
        ::close(_fd);
    _fd = -1;
}

bool LocalAnalytics::Rotate() {
    if (_rotateBackoff.Waiting())
        return false;
    const std::filesystem::path file = FilePath();
    std::filesystem::path older = file;
    older += ".1";
    std::string error;
    if (!Engine::RenameFile(file, older, &error)) {
        // The file stays open and at its bound: the events past it are dropped until a later try
        // moves it.
        if (_rotateBackoff.failures == 0)
            Engine::Log::Error(
                "ANALYTICS: cannot move {} to {} ({}); it is at its bound of {} bytes, so new events are not "
                "kept until it can be moved",
                file.string(), older.string(), error, _options.maxBytes);
        _rotateBackoff.Failed();
        return false;
    }
    _rotateBackoff.Succeeded();
    Close();
    _size = 0;
    return true;
}

void LocalAnalytics::Write(const std::string& line) {
    if (_options.folder.empty() || !Open())
        return;
    const std::uintmax_t length = line.size() + 1;
    if (_size > 0 && _size + length > _options.maxBytes) {
        // A file that cannot be moved is not written past its bound: the event is dropped.
        if (!Rotate() || !Open())
            return;
    }
    const std::string text = line + '\n';
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(_fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            WriteFailed(
                fmt::format("cannot write {}: {}", FilePath().string(), std::strerror(n == 0 ? EIO : errno)));
            Close();
            _openBackoff.Failed();
            return;
        }
        done += static_cast<std::size_t>(n);
    }
    _size += length;
    _failing = false;
}

void LocalAnalytics::WriteFailed(const std::string& what) {
    if (!_failing)
        Engine::Log::Error("ANALYTICS: {}; events are not kept until it works again", what);
    _failing = true;
}

std::string LocalAnalytics::TimeStamp(std::chrono::system_clock::time_point at) {
    // Whole seconds and milliseconds by floor division: 0.368 s before 1970 is second -1 and 632 ms.
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(at.time_since_epoch()).count();
    const long long seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const int milliseconds = static_cast<int>(ms - seconds * 1000);
    const std::time_t whole = static_cast<std::time_t>(seconds);
    std::tm utc{};
    if (!gmtime_r(&whole, &utc))
        return "0000-00-00T00:00:00.000Z";
    char text[48];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return fmt::format("{}.{:03d}Z", text, milliseconds);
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
        // Blank lines count too, so the warning's number matches the line in a text editor.
        ++number;
        if (line.empty())
            continue;
        // With exceptions turned off, bad JSON yields a discarded value, so one bad line doesn't
        // lose the rest.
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
