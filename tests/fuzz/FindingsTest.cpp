#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Log.hpp"
#include "fuzz/FuzzTargets.hpp"

// Every input a fuzz harness ever failed on (fuzz/findings/<harness>/, listed with the message it must
// now give in fuzz/findings/findings.json) goes through the same reader code as its harness, here in
// the normal builds without libFuzzer: no fault, and the clear refusal.

namespace {

namespace fs = std::filesystem;

const fs::path kFindings = fs::path(TRIMLINE_TEST_FIXTURES) / ".." / ".." / "fuzz" / "findings";

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using Target = std::function<FuzzTargets::Outcome(std::string_view, const FuzzSupport::Scratch&)>;

TEST(FuzzFindings, EachIsRefusedWithItsMessageThroughItsHarnesssReader) {
    Engine::ComponentRegistry registry;
    Ostrel::RegisterGameTypes(registry);  // the save's records
    const std::map<std::string, Target> targets = {{"save", FuzzTargets::Save},
                                                   {"preferences", FuzzTargets::Preferences},
                                                   {"data", FuzzTargets::Data},
                                                   {"scene", FuzzTargets::Scene},
                                                   {"localization", FuzzTargets::Localization}};

    const nlohmann::json listed = nlohmann::json::parse(std::ifstream(kFindings / "findings.json"));
    std::set<fs::path> covered;
    for (const auto& finding : listed) {
        const std::string harness = finding.at("harness");
        const fs::path file = kFindings / harness / finding.at("file").get<std::string>();
        SCOPED_TRACE(harness + " " + file.filename().string());
        ASSERT_TRUE(fs::is_regular_file(file));
        ASSERT_TRUE(targets.contains(harness));
        covered.insert(fs::canonical(file));

        FuzzSupport::Scratch scratch("findings-" + harness);
        if (harness == "data" || harness == "scene")
            FuzzTargets::CopyGameData(scratch, TRIMLINE_DATA_DIR);
        Engine::LogCapture log;
        const FuzzTargets::Outcome out = targets.at(harness)(Bytes(file), scratch);
        EXPECT_EQ(out.fault, "");
        std::string messages = out.refusal;
        for (const auto& entry : log.Entries())
            messages += entry.message + "\n";
        EXPECT_NE(messages.find(finding.at("says").get<std::string>()), std::string::npos) << messages;
    }
    // A finding copied into fuzz/findings/ without its line in the list would never be run.
    for (const auto& entry : fs::recursive_directory_iterator(kFindings)) {
        const fs::path name = entry.path().filename();
        if (!entry.is_regular_file() || name == "README.md" || name == "findings.json")
            continue;
        EXPECT_TRUE(covered.contains(fs::canonical(entry.path())))
            << entry.path() << " is not in fuzz/findings/findings.json";
    }
}

}  // namespace
