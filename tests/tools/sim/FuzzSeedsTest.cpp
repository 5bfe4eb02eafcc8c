// The sim fuzz harnesses' seeds through the harnesses' own checks (fuzz/SimFuzzTargets.hpp) in the
// normal builds: no fault on any, and the valid ones taken, so that the fuzzer starts from inputs that
// reach past the first refusal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "fuzz/SimFuzzTargets.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(TRIMLINE_TEST_FIXTURES) / ".." / ".." / "fuzz" / "corpus";

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SimFuzzSeeds, PassTheHarnessChecksAndTheValidOnesAreTaken) {
    const std::set<std::string> valid = {"shipped.json", "one-line.json", "small", "shard", "two-shards"};
    FuzzSupport::Scratch scratch("sim-seeds");
    int seen = 0;
    for (const char* harness : {"sim_profiles", "sim_results", "sim_merge"}) {
        for (const auto& entry : fs::directory_iterator(kCorpus / harness)) {
            const std::string name = entry.path().filename().string();
            SCOPED_TRACE(std::string(harness) + "/" + name);
            const std::string bytes = Bytes(entry.path());
            const SimFuzzTargets::Outcome out =
                std::string(harness) == "sim_profiles"  ? SimFuzzTargets::Profiles(bytes)
                : std::string(harness) == "sim_results" ? SimFuzzTargets::Results(bytes, scratch)
                                                        : SimFuzzTargets::Merge(bytes, scratch);
            EXPECT_EQ(out.fault, "");
            EXPECT_EQ(out.refusal.empty(), valid.contains(name)) << out.refusal;
            ++seen;
        }
    }
    EXPECT_EQ(seen, 8);
}

}  // namespace
