/*
 * Turns script text into a time-ordered list of steps and hands them out as time passes. Load
 * reads the file and passes its text to Parse, which stops at the first bad line; TakeDue then
 * moves `_next` forward through the steps. The sort at the end of Parse is what lets TakeDue stop
 * at the first step that is not due yet.
 */
#include "backends/desktop/InputScript.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/FileUtil.hpp"

namespace Backends {

namespace {

bool ReadPoint(std::istringstream& in, glm::vec2& p) {
    return static_cast<bool>(in >> p.x >> p.y) && std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string& error) {
    InputScript script;
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // The comment is cut before anything is parsed, so error messages quote the line without
        // it.
        if (const auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream in(line);
        double at = 0.0;
        std::string word;
        if (!(in >> at)) {
            // A line with no number is skipped when blank; \r counts as blank for files with
            // Windows line endings.
            if (line.find_first_not_of(" \t\r") == std::string::npos)
                continue;
            error = "line " + std::to_string(number) + ": expected a time in seconds first: \"" + line + "\"";
            return std::nullopt;
        }
        const auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why + ": \"" + line + "\"";
            return std::nullopt;
        };
        if (!std::isfinite(at) || at < 0.0)
            return fail("the time must be 0 or more seconds");
        if (!(in >> word))
            return fail("expected one of down, move, up, tap, back, quit after the time");
        ScriptedInput step;
        step.at = at;
        glm::vec2 p{0.0f};
        if (word == "down" || word == "move" || word == "up" || word == "tap") {
            if (!ReadPoint(in, p))
                return fail("expected x and y (fractions of the window) after \"" + word + "\"");
            step.where = p;
        }
        if (std::string rest; in >> rest)
            return fail("unexpected \"" + rest + "\" at the end");
        if (word == "down") {
            step.kind = ScriptedInput::Kind::Down;
        } else if (word == "move") {
            step.kind = ScriptedInput::Kind::Move;
        } else if (word == "up") {
            step.kind = ScriptedInput::Kind::Up;
        } else if (word == "tap") {
            // A tap becomes two steps: "2 tap 0.5 0.5" gives Down at 2.0, pushed here, and Up at
            // 2.1, pushed after the chain.
            step.kind = ScriptedInput::Kind::Down;
            script._steps.push_back(step);
            step.kind = ScriptedInput::Kind::Up;
            step.at = at + kTapSeconds;
        } else if (word == "back") {
            step.kind = ScriptedInput::Kind::Back;
        } else if (word == "quit") {
            step.kind = ScriptedInput::Kind::Quit;
        } else {
            return fail("unknown step \"" + word + "\" (expected down, move, up, tap, back or quit)");
        }
        script._steps.push_back(step);
    }
    // A tap's release can lie after steps from later lines, so sorting is needed even for a script
    // written in order. Stability keeps a press before its release when both lines give the same
    // time.
    std::stable_sort(script._steps.begin(), script._steps.end(),
                     [](const ScriptedInput& a, const ScriptedInput& b) { return a.at < b.at; });
    return script;
}

std::optional<InputScript> InputScript::Load(const std::filesystem::path& file, std::string& error) {
    std::string why;
    const auto text = Engine::ReadFile(file, &why, std::size_t{1} << 20);
    if (!text) {
        error = "cannot read the input script " + file.string() + " (" + why + ")";
        return std::nullopt;
    }
    auto script = Parse(*text, error);
    // Parse has set the line and the reason; the file's name goes in front.
    if (!script)
        error = file.string() + ", " + error;
    return script;
}

// Each step is handed out once. A long gap between calls returns several steps together, in order,
// and a smaller `seconds` than before returns nothing.
std::vector<ScriptedInput> InputScript::TakeDue(double seconds) {
    std::vector<ScriptedInput> due;
    while (_next < _steps.size() && _steps[_next].at <= seconds)
        due.push_back(_steps[_next++]);
    return due;
}

}  // namespace Backends
