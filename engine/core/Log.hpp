#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/fmt/fmt.h>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string message;
};

// The one logger. Messages go to the console (through spdlog) and to any listeners; tests attach a
// capture to check what the game reported.
//
// A message is one line: control characters in it (a line break in a path, an escape sequence in a
// file name) are written escaped, "\n", "\r", "\t" and "\x1b", so that no outside text can start a
// line of its own ("[error] SAVE: ...") or recolour the console. The game's own messages have none.
class Log {
public:
    static void Write(LogLevel level, std::string_view message);
    // `text` with its control characters (below 0x20, and 0x7f) escaped as Write writes them.
    static std::string Escaped(std::string_view text);
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }

    template <class... A>
    static void Info(fmt::format_string<A...> f, A&&... a) {
        Info(std::string_view(fmt::format(f, std::forward<A>(a)...)));
    }
    template <class... A>
    static void Warning(fmt::format_string<A...> f, A&&... a) {
        Warning(std::string_view(fmt::format(f, std::forward<A>(a)...)));
    }
    template <class... A>
    static void Error(fmt::format_string<A...> f, A&&... a) {
        Error(std::string_view(fmt::format(f, std::forward<A>(a)...)));
    }

    // Messages below this level are dropped before they reach the console (listeners see all).
    static void SetConsoleLevel(LogLevel level);
};

// Collects every message written while it lives (one capture at a time per thread of tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return _entries; }
    bool Contains(LogLevel level, std::string_view fragment) const;
    std::size_t Count(LogLevel level) const;
    void Clear() { _entries.clear(); }

private:
    friend class Log;
    std::vector<LogEntry> _entries;
    LogCapture* _previous = nullptr;
};

}  // namespace Engine
