#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/sim/report/ResultsReader.hpp"

namespace Sim {

// One value a designer owns and the values the tuning loop may give it (data/sim/knobs.json). `fields`
// are paths into one data file, keys and list entries parted by '/': "*" stands for every entry of a
// list or object, "A-B" for the list's entries A to B counted from 1 ("levels/5-24/RoadSectors/*/
// AcneCount"). A knob sets every field it names to the value, or with "scale" multiplies each field's
// shipped value by it (whole numbers stay whole).
struct Knob {
    std::string name;
    std::string file;  // below the data folder
    std::vector<std::string> fields;
    bool scale = false;
    std::vector<double> values;
};

std::optional<std::vector<Knob>> ParseKnobs(const std::string& text, const std::string& file, std::string& error);
std::optional<std::vector<Knob>> LoadKnobs(const std::filesystem::path& file, std::string& error);

// A candidate: for each knob, the index of its value, or -1 for the data as shipped.
using Assignment = std::vector<int>;

// The data files of `dataFolder` with the knobs set as `assignment` says, as text, by file below the
// folder; every other byte of each file stays as it was. False with `error` naming the file and the
// field when a knob's field is not there or not a number.
struct PatchedFile {
    std::string file;
    std::string before;
    std::string after;
};
bool PatchData(const std::filesystem::path& dataFolder, const std::vector<Knob>& knobs, const Assignment& assignment,
               std::vector<PatchedFile>& files, std::string& error);

// A unified diff of the patched files against the shipped ones (only changed lines; each file's lines
// stay where they were).
std::string DiffOf(const std::vector<PatchedFile>& files);

struct TuneSettings {
    std::filesystem::path data;
    std::filesystem::path profiles;
    std::filesystem::path targets;
    std::filesystem::path knobs;
    std::filesystem::path out;
    int careers = 20;  // per profile and candidate
    std::uint64_t seed = 1;
    int threads = 1;
    int maxLevels = 80;
    int rounds = 2;
    Shard shard{1, 1};
    double shardWaitSeconds = 3600;
    bool progress = false;
};

// The coordinate search: from the data as shipped, each knob in turn takes the value of its list that
// misses the targets least, careers of fixed seeds per candidate, for `rounds` rounds or until a round
// changes nothing. Writes into `out`: candidates/NNN (each candidate's results), before/ and after/,
// proposed/ (the changed data files), proposed.diff, search.txt (every candidate and its score) and
// index.html (before against after). With a shard K/N each process plays its part of every
// candidate's careers into candidates/NNN/parts/K, waits for the other parts in the shared folder and
// judges the joined results: every shard takes the same path. Returns the exit status.
int Tune(const TuneSettings& settings);

}  // namespace Sim
