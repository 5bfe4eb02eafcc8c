#pragma once

// The program's side of replays: which file a run records into, and `trimline --replay FILE`.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/replay/ReplaySession.hpp"

namespace Replay {

struct RecordSettings {
    std::filesystem::path dataFolder;
    std::filesystem::path privateFolder;  // empty: nothing is kept unless `file` names a file
    std::string file;                     // --record FILE; empty: a new file in the private folder's replays
    std::uint64_t seed = 1;
    std::string source;  // "window", "headless", "autoplay", "web"
    std::string ads;
    bool adsThreaded = false;
    std::filesystem::path keepIn;  // not empty: a new file goes in this folder's replays/ instead
    bool privateReadOnly = false;  // another game holds privateFolder: no replay is kept in it
};

// Read before the runtime is made: the header takes the private folder as the run finds it.
struct PendingRecording {
    std::optional<Header> header;
    std::filesystem::path file;
};
PendingRecording PrepareRecording(const RecordSettings& settings);

// Starts the recorder on `runtime` (nullptr when the run is not recorded; the reason is logged) and
// has the crash signals say where its file is.
std::unique_ptr<Recorder> StartRecording(Engine::Runtime& runtime, PendingRecording pending);

// Reads `file` and refuses it (logged, naming the file and what differs: the build's version, the
// designer data) when this build cannot play it over `dataFolder`.
std::optional<ReplayData> LoadPlayableReplay(const std::string& file, const std::filesystem::path& dataFolder);

// A new private folder (0700, in the system's temporary folder) holding the replay's starting save,
// its backup and its preferences; empty (logged) when it cannot be made. The caller removes it.
std::filesystem::path ScratchFolderFor(const ReplayData& replay);

// Exit status of a replay that played but came out otherwise than recorded.
inline constexpr int kReplayDiffers = 5;

// `trimline --replay FILE` without a window: 0 when it played to the recorded end state, 1 when the
// file was refused, kReplayDiffers with the first frame that differs.
int PlayHeadless(const std::string& file, const std::filesystem::path& dataFolder);

}  // namespace Replay
