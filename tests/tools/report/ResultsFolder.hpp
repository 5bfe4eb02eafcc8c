/*
 * Gives the report tests a results folder they may damage freely. A ResultsFolder copies the
 * fixture into a temporary folder of its own, hands out paths inside it and deletes it when it
 * goes out of scope. ReadText and WriteText work on whole files in binary mode, so line ends stay
 * as they are, and ReplaceLine is built on both.
 */
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ReportTests {

inline const std::filesystem::path kSmallResults = TRIMLINE_TEST_FIXTURES "/sim/small";

// A file that cannot be opened gives an empty string, not an error.
inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteText(const std::filesystem::path& file, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text can be read back at
    // once.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A copy of a results folder in a scratch folder of its own, removed at the end of the test.
class ResultsFolder {
public:
    explicit ResultsFolder(const std::filesystem::path& from = kSmallResults) {
        static std::atomic<int> counter{0};
        _path = std::filesystem::temp_directory_path() /
                ("trimline-report-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Clears what an earlier process with the same id may have left.
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
        std::filesystem::copy(from, _path, std::filesystem::copy_options::recursive);
    }
    ~ResultsFolder() {
        // With an error code the removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    ResultsFolder(const ResultsFolder&) = delete;
    ResultsFolder& operator=(const ResultsFolder&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    std::filesystem::path operator/(const std::string& name) const { return _path / name; }

    // Puts `text` in place of line `line` (from 1) of a file; a line past the end is added.
    void ReplaceLine(const std::string& file, int line, const std::string& text) const {
        std::vector<std::string> lines;
        std::istringstream in(ReadText(_path / file));
        for (std::string l; std::getline(in, l);) {
            lines.push_back(l);
        }
        if (static_cast<std::size_t>(line) > lines.size()) {
            // Any lines between are added empty.
            lines.resize(static_cast<std::size_t>(line));
        }
        lines[static_cast<std::size_t>(line - 1)] = text;
        std::string out;
        for (const std::string& l : lines) {
            out += l + "\n";
        }
        WriteText(_path / file, out);
    }

private:
    std::filesystem::path _path;
};

}  // namespace ReportTests
