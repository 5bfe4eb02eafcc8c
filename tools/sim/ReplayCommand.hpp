#pragma once

// `trimline-sim replay DIR ATTEMPT`: one attempt row of a results folder played again. Its career is
// played from its fresh save with its own seed (a career's play depends on the run's seed, its
// profile and its number only), and the attempt it comes to is checked against the row.

#include <filesystem>
#include <string>
#include <string_view>

namespace Sim {

// An attempt as the report names it: "PROFILE/CAREER/LEVEL/TRY" ("new/12/3/2": the second try at
// level 3 in career 12 of the profile new).
struct AttemptKey {
    std::string profile;
    int career = 0;
    int level = 0;
    int attempt = 0;
};
// False with `error` set when `text` is not one.
bool ParseAttemptKey(std::string_view text, AttemptKey& key, std::string& error);
std::string AttemptKeyText(const AttemptKey& key);

// The command that plays one attempt of the results in `folder` again (the report prints it).
std::string ReplayCommandLine(const std::filesystem::path& folder, const AttemptKey& key);

// Plays it and prints what it came to beside the row: 0 when they are the same, 3 when a cell
// differs (each named), 1 when the folder, the row or the profiles cannot be read. `profilesFile`
// empty: sim/profiles.json of the run's data folder.
// `recordFile` not empty: the career is also kept as a game replay there, to be watched with
// `trimline --replay FILE` (in the window) up to the attempt and on.
int ReplayAttempt(const std::filesystem::path& folder, const std::string& attempt,
                  const std::filesystem::path& profilesFile, const std::filesystem::path& recordFile = {});

}  // namespace Sim
