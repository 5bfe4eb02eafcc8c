#pragma once

// Recording a run into a replay, and playing one again (ReplayFile has the file).
//
// Both sit on the runtime's frame tap (the frame's real seconds and the platform's input, whatever the
// platform) and on the services' delivery points (the ad network's tickets and the player's close of
// an advert, the analytics check's result), so every backend records and plays the same way; a
// backend only passes its events on as it always does.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/replay/ReplayFile.hpp"
#include "engine/core/Runtime.hpp"
#include "services/PlatformServices.hpp"

namespace Replay {

// The version the build gives itself (the project's version).
const char* GameVersion();

// What the game is at the end of a frame and at a level's change, for the digests.
struct Probe {
    // The frame's digest: the random source, the clocks, the running scene, the level.
    static std::uint64_t FrameDigest(Engine::Runtime& runtime);
    // The level the game is on (0 before the game's manager is up).
    static int Level();
    static std::int64_t Coins(Engine::Runtime& runtime);
    // A level's digest: its level, coins, the random source, the player's place.
    static std::uint64_t LevelDigest(Engine::Runtime& runtime);
};

// The header of a run about to start: the build's version, the data's digest, the seed and what the
// private folder holds (the save, its backup, the preferences). The platform's screen and language
// are filled by the recorder when it starts. Empty with `error` when the data cannot be read.
std::optional<Header> StartingHeader(const std::filesystem::path& dataFolder,
                                     const std::filesystem::path& privateFolder, std::uint64_t seed,
                                     std::string& error);

// The folder of the kept replays, "replays" in the private folder, and the name of a new one there:
// older ones are removed so that with the new one at most kKeptRuns stay (each at most kMaxFileBytes).
inline constexpr int kKeptRuns = 5;
std::filesystem::path ReplayFolder(const std::filesystem::path& privateFolder);
std::optional<std::filesystem::path> NewReplayFile(const std::filesystem::path& privateFolder, std::string& error);

// Records every frame of a runtime into a file, one line a frame as it ends, so that a crash keeps
// every frame before it.
class Recorder final : public Engine::FrameTap {
public:
    // Opens `file`; nullptr (logged, naming the file) when it cannot be. The header is written as the
    // first frame begins, so that what is settled up to then (the first scene) is in it.
    static std::unique_ptr<Recorder> Start(Engine::Runtime& runtime, const std::filesystem::path& file,
                                           Header header);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The services' part: pass to InstallPlatformServices; then TapServices once they are in.
    Services::ServiceReplayOptions ServiceOptions();
    void TapServices();
    // Writes the end line (after Runtime::Quit, while the runtime lives: the save is written by then).
    void Finish();
    const std::filesystem::path& File() const { return _file; }
    Header& PendingHeader() { return _header; }

    void OnFrameInput(std::uint64_t frame, double& realSeconds, std::vector<Engine::InputEvent>& events) override;
    void OnFrameEnd(std::uint64_t frame) override;

private:
    Recorder(Engine::Runtime& runtime, std::filesystem::path file, int fd);
    bool Write(const std::string& line);

    Engine::Runtime& _runtime;
    std::filesystem::path _file;
    Header _header;
    bool _headerWritten = false;
    int _fd = -1;
    std::size_t _written = 0;
    bool _full = false;  // the file reached its bound: later frames are not kept
    std::uint64_t _frames = 0;
    Frame _frame;
    glm::ivec2 _screen{0};
    int _level = -1;
    std::shared_ptr<std::atomic<int>> _analytics;  // the check's result, from its thread (-1: none yet)
    bool _analyticsWritten = false;
};

// Plays a replay on a runtime: each frame's real seconds, input and service deliveries are the
// recorded ones; each frame's end and each level's change is checked against the recording.
class Player final : public Engine::FrameTap {
public:
    // `onScreen` makes the platform's screen the recorded size (the header's, then each change).
    Player(Engine::Runtime& runtime, const ReplayData& replay, std::function<void(glm::ivec2)> onScreen);

    Services::ServiceReplayOptions ServiceOptions() const;

    // Every recorded frame has been played, or one went another way.
    bool Finished() const { return _next >= _replay.frames.size() || !_mismatch.empty(); }
    std::uint64_t FramesPlayed() const { return _played; }
    // The first difference ("frame 812: ..."), empty while none.
    const std::string& Mismatch() const { return _mismatch; }
    // After the run has quit: the end state against the recorded end (empty: it matches, or the
    // recording has no end). `saveFile` is the played run's save.
    std::string CheckEnding(const std::filesystem::path& saveFile);

    void OnFrameInput(std::uint64_t frame, double& realSeconds, std::vector<Engine::InputEvent>& events) override;
    void OnFrameEnd(std::uint64_t frame) override;

private:
    void Differs(std::uint64_t frame, const std::string& what);

    Engine::Runtime& _runtime;
    const ReplayData& _replay;
    std::function<void(glm::ivec2)> _onScreen;
    std::size_t _next = 0;
    std::uint64_t _played = 0;
    std::size_t _nextCheckpoint = 0;
    int _level = -1;
    std::string _mismatch;
};

// The save file of a private folder, by its name.
std::filesystem::path SaveFileIn(const std::filesystem::path& privateFolder);

// On a crash signal (segmentation fault, abort, bus error, floating-point or illegal instruction) the
// program says where the run's replay is kept ("APP: ... its replay is kept at FILE") and then ends by
// the signal as it would have. Not on the web, which has no such signals.
void NoteReplayOnCrash(const std::filesystem::path& file);

}  // namespace Replay
