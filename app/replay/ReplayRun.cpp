/*
 * Joins the replay file, the Recorder and the Player to a whole run of the game. Recording comes
 * in two steps: PrepareRecording picks the file and reads the starting state while no runtime
 * exists, then StartRecording hooks a recorder onto the runtime. Playing goes the other way: the
 * file is parsed and matched against this build and its data, its embedded save is laid out in a
 * scratch folder, and PlayHeadless steps a headless runtime there until the recorded frames run
 * out. The exit status then tells a refused file from a run that went differently.
 */
#include "app/replay/ReplayRun.hpp"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <unistd.h>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/FileUtil.hpp"
#include "engine/core/Log.hpp"
#include "game/GameSetup.hpp"

namespace Replay {

namespace fs = std::filesystem;

// A file named in the settings wins over both folders, even when another game holds the private
// one; after that keepIn goes before privateFolder. A result without a header means that the run
// is not recorded, and StartRecording tests just that.
PendingRecording PrepareRecording(const RecordSettings& s) {
    PendingRecording pending;
    if (!s.file.empty()) {
        pending.file = s.file;
    } else if (s.keepIn.empty() && s.privateReadOnly) {
        // A second game on a folder another one holds writes nothing there, its replay included.
        Engine::Log::Info("REPLAY: the private folder is another game's; this run keeps no replay");
        return pending;
    } else if (!s.privateFolder.empty() || !s.keepIn.empty()) {
        std::string error;
        auto file = NewReplayFile(s.keepIn.empty() ? s.privateFolder : s.keepIn, error);
        if (!file) {
            Engine::Log::Warning("REPLAY: {}; this run is not recorded", error);
            return pending;
        }
        pending.file = *file;
    } else {
        return pending;  // nothing is kept of this run
    }
    std::string error;
    // A data folder that cannot be digested leaves the header empty and stops the recording here.
    // The screen, its dpi and the language keep their defaults for now, since Recorder::Start
    // takes them from the live platform.
    pending.header = StartingHeader(s.dataFolder, s.privateFolder, s.seed, error);
    if (!pending.header) {
        Engine::Log::Warning("REPLAY: {}; this run is not recorded", error);
        return pending;
    }
    pending.header->source = s.source;
    pending.header->ads = s.ads;
    pending.header->adsThreaded = s.adsThreaded;
    return pending;
}

std::unique_ptr<Recorder> StartRecording(Engine::Runtime& runtime, PendingRecording pending) {
    if (!pending.header)
        return nullptr;
    auto recorder = Recorder::Start(runtime, pending.file, std::move(*pending.header));
    if (recorder) {
        Engine::Log::Info("REPLAY: this run is recorded in {}", recorder->File().string());
        // The crash note is set once the recorder has opened its file, so it does not point to a
        // file that could not be made.
        NoteReplayOnCrash(recorder->File());
    }
    return recorder;
}

std::optional<ReplayData> LoadPlayableReplay(const std::string& file, const fs::path& dataFolder) {
    std::string error;
    auto replay = ReadReplay(file, error);
    if (!replay) {
        Engine::Log::Error("REPLAY: {}", error);
        return std::nullopt;
    }
    const Header& h = replay->header;
    // The two version texts must be equal to the letter; no range of versions is accepted.
    if (h.gameVersion != GameVersion()) {
        Engine::Log::Error("REPLAY: {}: it was recorded by Trimline {}; this is Trimline {}, which plays only its "
                           "own replays",
                           file, h.gameVersion, GameVersion());
        return std::nullopt;
    }
    // An empty digest means the folder could not be read. It is tested before the comparison so
    // that the user reads the cause and not a report of other data.
    const std::string digest = DataDigest(dataFolder.string(), &error);
    if (digest.empty()) {
        Engine::Log::Error("REPLAY: {}: {}", file, error);
        return std::nullopt;
    }
    if (digest != h.dataDigest) {
        Engine::Log::Error("REPLAY: {}: it was recorded over other designer data (digest {}); the data in {} has "
                           "digest {}",
                           file, h.dataDigest, dataFolder.string(), digest);
        return std::nullopt;
    }
    return replay;
}

fs::path ScratchFolderFor(const ReplayData& replay) {
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    // mkdtemp replaces the six X's in place, so after the call the pattern holds the real folder's
    // name.
    std::string pattern = ((ec ? fs::path("/tmp") : temp) / "trimline-replay-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        Engine::Log::Error("REPLAY: no folder for the replayed run could be made in {}", temp.string());
        return {};
    }
    const fs::path folder = pattern;
    const Header& h = replay.header;
    const fs::path save = SaveFileIn(folder);
    // A text the header does not hold is skipped, not written as an empty file: a run that started
    // without a save is played without one. The names must match those StartingHeader reads.
    for (auto [file, text] : {std::pair{save, &h.save}, std::pair{fs::path(save.string() + ".bak"), &h.saveBackup},
                              std::pair{folder / "preferences.json", &h.preferences}}) {
        std::string error;
        if (*text && !Engine::WriteFileAtomically(file, **text, &error)) {
            Engine::Log::Error("REPLAY: {} could not be written: {}", file.string(), error);
            fs::remove_all(folder, ec);
            return {};
        }
    }
    return folder;
}

int PlayHeadless(const std::string& file, const fs::path& dataFolder) {
    const std::optional<ReplayData> replay = LoadPlayableReplay(file, dataFolder);
    if (!replay)
        return 1;
    const fs::path folder = ScratchFolderFor(*replay);
    if (folder.empty())
        return 1;
    const Header& h = replay->header;
    std::string differs;
    std::uint64_t played = 0;
    {
        // The replay is a run of the game from its start, whatever ran before in this process.
        Ostrel::BeginNewRun();
        Backends::HeadlessPlatform platform;
        platform.SetSystemLanguage(h.language);
        Engine::RuntimeOptions ro;
        ro.dataFolder = dataFolder;
        ro.privateFolder = folder;
        ro.seed = h.seed;
        Engine::Runtime runtime(platform, ro);
        // The constructor calls this function at once with the recorded starting size, so the
        // platform has its screen before the services and the scene are set up.
        Player player(runtime, *replay, [&platform, dpi = h.dpi](glm::ivec2 size) { platform.SetScreen(size, dpi); });
        Services::InstallPlatformServices(runtime, {h.adsThreaded, h.ads}, player.ServiceOptions());
        Ostrel::RegisterGameTypes(runtime.GetRegistry());
        if (!Ostrel::AddBuildScenes(runtime) || h.startScene >= runtime.SceneCountInBuild()) {
            Engine::Log::Error("REPLAY: {}: the build has no scene {} to start from", file, h.startScene);
            fs::remove_all(folder);
            return 1;
        }
        // Out of memory goes on to the program's terminate handler, which says so.
        runtime.LoadScene(h.startScene);
        // The 0.0 is a filler: Player::OnFrameInput puts the recorded seconds in its place. A game
        // that quits by itself ends the loop early, and CheckEnding then sees the missing frames
        // if the recording has an end.
        while (!player.Finished() && !runtime.IsQuitting())
            platform.Step(runtime, 0.0);
        runtime.Quit();
        played = player.FramesPlayed();
        // This must stay inside the block, because it asks the live runtime for the level and
        // coins and reads the save before the folder is removed.
        differs = player.CheckEnding(SaveFileIn(folder));
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (!differs.empty()) {
        Engine::Log::Error("REPLAY: {}: the run went otherwise than recorded: {}", file, differs);
        return kReplayDiffers;
    }
    if (replay->ending)
        std::printf("replay: %llu frames played; the save, the coins, the level and each level's state match the "
                    "recording\n",
                    static_cast<unsigned long long>(played));
    else
        std::printf("replay: %llu frames played, each as recorded; the recording has no end (the run was cut "
                    "short), so there is no end state to check\n",
                    static_cast<unsigned long long>(played));
    return 0;
}

}  // namespace Replay
