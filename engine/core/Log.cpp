/*
 * Messages pass through one path: control characters are escaped, the text is recorded in the
 * innermost capture, and the console filter then decides whether spdlog prints it to stderr.
 * Recording comes before filtering, so a capture also holds messages the console drops. Captures
 * form a stack linked through _previous and must end in the reverse order of their creation. The
 * mutex guards the capture pointer and the append, while the console level is atomic and read
 * without it.
 */
#include "engine/core/Log.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace Engine {

namespace {
std::mutex g_mutex;
LogCapture* g_capture = nullptr;
std::atomic<LogLevel> g_consoleLevel{LogLevel::Info};

// Built on first use and only once: stderr_color_mt registers the name, and spdlog throws when a
// name is registered twice.
spdlog::logger& Console() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = spdlog::stderr_color_mt("trimline");
        l->set_pattern("%^[%l]%$ %v");
        l->set_level(spdlog::level::info);
        return l;
    }();
    return *logger;
}
}  // namespace

namespace {
bool IsControl(char c) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as below 0x20
    // without this cast.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}
}  // namespace

std::string Log::Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        if (!IsControl(c)) {
            out += c;
            continue;
        }
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
                break;
        }
    }
    return out;
}

void Log::Write(LogLevel level, std::string_view text) {
    // Declared out here because `message` may view it until the end of the function; text without
    // control characters is not copied for escaping.
    std::string escaped;
    std::string_view message = text;
    if (std::any_of(text.begin(), text.end(), IsControl)) {
        escaped = Escaped(text);
        message = escaped;
    }
    {
        std::lock_guard lock(g_mutex);
        if (g_capture) g_capture->_entries.push_back({level, std::string(message)});
    }
    if (level < g_consoleLevel.load()) return;
    switch (level) {
        // The text goes in as an argument, not as the format, so braces in it are printed as they
        // stand.
        case LogLevel::Info: Console().info("{}", message); break;
        case LogLevel::Warning: Console().warn("{}", message); break;
        case LogLevel::Error: Console().error("{}", message); break;
    }
}

void Log::SetConsoleLevel(LogLevel level) { g_consoleLevel = level; }

LogCapture::LogCapture() {
    std::lock_guard lock(g_mutex);
    _previous = g_capture;
    g_capture = this;
}

LogCapture::~LogCapture() {
    std::lock_guard lock(g_mutex);
    g_capture = _previous;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    for (const auto& e : _entries)
        if (e.level == level && e.message.find(fragment) != std::string::npos) return true;
    return false;
}

std::size_t LogCapture::Count(LogLevel level) const {
    std::size_t n = 0;
    for (const auto& e : _entries) n += e.level == level ? 1 : 0;
    return n;
}

}  // namespace Engine
