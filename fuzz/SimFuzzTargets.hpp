#pragma once

// The balancing tool's readers of outside input as its harnesses drive them (fuzz_sim_profiles,
// fuzz_sim_results, fuzz_sim_merge), as plain functions a test can call on a finding without
// libFuzzer. Each returns the refusal it met (empty when the input was taken) and, in `fault`, what no
// input may cause: a refusal that does not name its file or runs on, a folder written after a refusal,
// results that do not read back.

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.hpp"
#include "tools/sim/Profile.hpp"
#include "tools/sim/Simulation.hpp"
#include "tools/sim/report/Report.hpp"
#include "tools/sim/report/ResultsReader.hpp"

namespace SimFuzzTargets {

struct Outcome {
    std::string refusal;
    std::string fault;
};

// A refusal quotes the start of a value, never all of it: beyond the paths, a message stays this short.
inline constexpr std::size_t kLongestMessage = 600;

// The bytes cut at each NUL into `count` pieces; the missing ones are empty.
inline std::vector<std::string_view> Pieces(std::string_view bytes, std::size_t count) {
    std::vector<std::string_view> pieces;
    while (pieces.size() + 1 < count) {
        const std::size_t nul = bytes.find('\0');
        if (nul == std::string_view::npos)
            break;
        pieces.push_back(bytes.substr(0, nul));
        bytes.remove_prefix(nul + 1);
    }
    pieces.push_back(bytes);
    pieces.resize(count);
    return pieces;
}

// The fault of a refusal that does not start with `prefix` or is longer than it needs to be.
inline std::string CheckRefusal(const std::string& refusal, const std::string& prefix, std::size_t paths) {
    if (refusal.rfind(prefix, 0) != 0)
        return "a refusal that does not start with \"" + prefix + "\": " + refusal.substr(0, 300);
    if (refusal.size() > kLongestMessage + paths)
        return "a refusal of " + std::to_string(refusal.size()) + " bytes: " + refusal.substr(0, 300);
    return {};
}

// The profiles file: refused with a message naming it, or read into profiles within their bounds.
inline Outcome Profiles(std::string_view text) {
    Outcome out;
    std::string error;
    const auto profiles = Sim::ParseProfiles(std::string(text), "fuzz.json", error);
    if (!profiles) {
        out.refusal = error;
        out.fault = CheckRefusal(error, "fuzz.json", 0);
        return out;
    }
    if (profiles->empty() || profiles->size() > Sim::kMaxProfiles)
        out.fault = std::to_string(profiles->size()) + " profiles taken";
    for (const Sim::Profile& p : *profiles) {
        if (!(p.skill >= 0 && p.skill <= 1 && p.reactionSeconds >= 0 && p.reactionSeconds <= 1 &&
              p.tapsPerSecond >= 0.1f && p.tapsPerSecond <= 30 && p.adChance >= 0 && p.adChance <= 1 &&
              p.saveUp >= 0 && p.label.size() <= Sim::kMaxLabelBytes))
            out.fault = "profile " + p.name + " is taken with a value out of its range";
    }
    return out;
}

// Writes the three files of a results folder from pieces of the input.
inline std::filesystem::path WriteFolder(const FuzzSupport::Scratch& scratch, const std::string& name,
                                         const std::vector<std::string_view>& pieces, std::size_t first) {
    scratch.Write(name + "/meta.json", pieces[first]);
    scratch.Write(name + "/attempts.csv", pieces[first + 1]);
    scratch.Write(name + "/careers.csv", pieces[first + 2]);
    return scratch.Root() / name;
}

// A results folder (meta.json, attempts.csv and careers.csv cut from the input at NULs) through the
// report: refused with a message naming the folder's file and leaving no page, or a page written.
inline Outcome Results(std::string_view bytes, const FuzzSupport::Scratch& scratch) {
    Outcome out;
    scratch.Clear();
    const std::filesystem::path folder = WriteFolder(scratch, "results", Pieces(bytes, 3), 0);
    std::string error;
    if (!Sim::WriteReport(folder, &error)) {
        out.refusal = error;
        out.fault = CheckRefusal(error, folder.string() + "/", folder.string().size());
        if (std::filesystem::exists(folder / "index.html"))
            out.fault += "; a page was written all the same";
    } else if (!std::filesystem::is_regular_file(folder / "index.html")) {
        out.fault = "the report said it wrote the page, but there is none";
    }
    return out;
}

// Two parts of a run (six files cut from the input at NULs) through merge: refused with a message and
// no table written, or joined into results that the report reads with every row of both parts, and
// that merged again as a whole run of their own give the same bytes.
inline Outcome Merge(std::string_view bytes, const FuzzSupport::Scratch& scratch) {
    Outcome out;
    scratch.Clear();
    const auto pieces = Pieces(bytes, 6);
    const std::filesystem::path a = WriteFolder(scratch, "a", pieces, 0);
    const std::filesystem::path b = WriteFolder(scratch, "b", pieces, 3);
    const std::filesystem::path merged = scratch.Root() / "merged";
    std::string error;
    if (!Sim::Merge(merged, {a, b}, error)) {
        out.refusal = error;
        const std::string prefix = error.rfind("merge:", 0) == 0 ? "merge:" : scratch.Root().string() + "/";
        out.fault = CheckRefusal(error, prefix, 2 * scratch.Root().string().size());
        if (std::filesystem::exists(merged) && !std::filesystem::is_empty(merged))
            out.fault += "; the merged folder was written all the same";
        return out;
    }
    std::string why;
    const auto whole = Sim::ReadResults(merged, &why);
    const auto first = Sim::ReadResults(a);
    const auto second = Sim::ReadResults(b);
    if (!whole) {
        out.fault = "what merge wrote does not read back: " + why;
    } else if (!first || !second) {
        out.fault = "merge took a part that does not read";
    } else if (whole->attempts.size() != first->attempts.size() + second->attempts.size() ||
               whole->careers.size() != first->careers.size() + second->careers.size()) {
        out.fault = "merge lost or made rows";
    } else {
        const std::filesystem::path again = scratch.Root() / "again";
        if (!Sim::Merge(again, {merged}, why)) {
            out.fault = "what merge wrote is refused by merge: " + why;
        } else {
            for (const char* file :
                 {"meta.json", "attempts.csv", "careers.csv", "attempts.jsonl", "careers.jsonl"}) {
                std::ifstream x(merged / file, std::ios::binary), y(again / file, std::ios::binary);
                const std::string left((std::istreambuf_iterator<char>(x)), {});
                const std::string right((std::istreambuf_iterator<char>(y)), {});
                if (left != right)
                    out.fault = std::string(file) + " differs when the merged results are merged again";
            }
            // Every JSON line is JSON, whatever the cells were.
            for (const char* file : {"attempts.jsonl", "careers.jsonl"}) {
                std::ifstream in(merged / file, std::ios::binary);
                for (std::string line; std::getline(in, line);) {
                    if (!nlohmann::json::accept(line))
                        out.fault =
                            std::string(file) + " has a line that is not JSON: " + line.substr(0, 200);
                }
            }
        }
    }
    return out;
}

}  // namespace SimFuzzTargets
