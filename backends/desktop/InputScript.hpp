#pragma once

#include <filesystem>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Backends {

// Pointer and key input played back at given times, for demos and for tests of the real program.
// One step a line, `#` starts a comment:
//
//   <seconds> down <x> <y>     press the pointer       <seconds> back   the back key
//   <seconds> move <x> <y>     move it while pressed   <seconds> quit   close the window
//   <seconds> up <x> <y>       release it
//   <seconds> tap <x> <y>      press, and release a tenth of a second later
//
// Seconds are real seconds from the first frame; x and y are fractions of the window's width and height
// from its bottom-left corner (0.5 0.5 is the centre), so a script works at any window size.
struct ScriptedInput {
    enum class Kind { Down, Move, Up, Back, Quit };
    double at = 0.0;
    Kind kind = Kind::Down;
    glm::vec2 where{0.0f};

    friend bool operator==(const ScriptedInput&, const ScriptedInput&) = default;
};

class InputScript {
public:
    static constexpr double kTapSeconds = 0.1;

    // The steps of a script in time order (steps of the same time keep their order), or nothing with
    // `error` saying which line is wrong and why.
    static std::optional<InputScript> Parse(std::string_view text, std::string& error);
    static std::optional<InputScript> Load(const std::filesystem::path& file, std::string& error);

    const std::vector<ScriptedInput>& Steps() const { return _steps; }
    // The steps due by `seconds` that have not been taken yet.
    std::vector<ScriptedInput> TakeDue(double seconds);
    bool Finished() const { return _next >= _steps.size(); }

private:
    std::vector<ScriptedInput> _steps;
    std::size_t _next = 0;
};

}  // namespace Backends
