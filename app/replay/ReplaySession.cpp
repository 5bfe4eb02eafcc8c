/*
 * Records a run and plays it back through the same runtime hook, the frame tap, which is called
 * with each frame's input and again at the frame's end. The Recorder notes what came in and writes
 * it with a digest of the state; the Player puts the same input back and compares the digest it
 * gets. Both take their digests from Probe, so the two sides stay comparable. Services are
 * installed with the ServiceOptions of whichever side is in use, and TapServices has to come after
 * that, when the ad network can be found. Finish or CheckEnding closes the run while the runtime
 * still lives.
 */
#include "app/replay/ReplaySession.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <system_error>

#include "engine/core/FileUtil.hpp"
#include "engine/core/Log.hpp"
#include "game/economy/CurrencyManager.hpp"
#include "game/flow/GameManager.hpp"
#include "game/foundation/LocalSaveProvider.hpp"
#include "game/player/PlayerMoveController.hpp"
#include "services/MainThreadQueue.hpp"
#include "services/ads/LocalAdNetwork.hpp"

#ifndef TRIMLINE_VERSION
// A build that sets no version gets this text, and it goes into headers and the version check like
// any other.
#define TRIMLINE_VERSION "0.0.0"
#endif

namespace Replay {

namespace fs = std::filesystem;

namespace {

constexpr const char* kExtension = ".replay";

// A missing file gives nullopt and leaves `error` alone; any other failure gives nullopt and sets
// it. The size limit keeps each embedded text within what the header may carry.
std::optional<std::string> ReadIfThere(const fs::path& file, std::string& error) {
    Engine::FileError why;
    auto text = Engine::ReadPrivateFile(file, &why, kMaxEmbeddedBytes);
    if (!text && why.kind != Engine::FileError::Kind::Missing)
        error = file.string() + " is not kept in the replay: " + why.text;
    return text;
}

// The result is null when no ads service is installed or when it is of another kind, so the
// callers test it.
Services::LocalAdNetwork* Network(Engine::Runtime& runtime) {
    return dynamic_cast<Services::LocalAdNetwork*>(runtime.Modules().Find<Services::IAdsService>());
}

// The analytics result as the file names it, and back.
constexpr Services::DependencyStatus kStatuses[] = {
    Services::DependencyStatus::Available,           Services::DependencyStatus::UnavailableDisabled,
    Services::DependencyStatus::UnavailableInvalid,  Services::DependencyStatus::UnavailableMissing,
    Services::DependencyStatus::UnavailablePermission, Services::DependencyStatus::UnavailableUpdaterequired,
    Services::DependencyStatus::UnavailableUpdating, Services::DependencyStatus::UnavailableOther,
};

#ifndef __EMSCRIPTEN__
// The crash note, made before any crash: a signal handler may only write what is ready.
char g_crashNote[1024];
// Zero means that no note has been made, and the handler then prints nothing. The note is written
// by this length, as the buffer has no closing NUL.
std::size_t g_crashNoteLength = 0;

// This runs in a broken process, so it only uses calls that are allowed in a signal handler, on
// text that is ready: no allocation, no formatting, no log.
extern "C" void OnCrashSignal(int signal) {
    if (g_crashNoteLength > 0) {
        const char* name = signal == SIGSEGV   ? "a segmentation fault"
                           : signal == SIGABRT ? "an abort"
                           : signal == SIGBUS  ? "a bus error"
                           : signal == SIGFPE  ? "a floating-point fault"
                                               : "an illegal instruction";
        const char head[] = "APP: the run ended by ";
        [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, head, sizeof head - 1);
        n = ::write(STDERR_FILENO, name, std::strlen(name));
        n = ::write(STDERR_FILENO, g_crashNote, g_crashNoteLength);
    }
    // With the default action back in place, the raised signal ends the process as it would have
    // without this handler, so the parent still sees the true cause. The signal is blocked while
    // the handler runs and takes effect when it returns.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
#endif

}  // namespace

const char* GameVersion() {
    return TRIMLINE_VERSION;
}

// --- Probe ---

std::uint64_t Probe::FrameDigest(Engine::Runtime& runtime) {
    // The digest depends on the order and the type of each Add. Changing either here, or adding a
    // value, makes every existing recording differ at its first frame.
    const Engine::Time& time = runtime.GetTime();
    Digest d;
    d.Add(runtime.GetRandom().StateDigest())
        .Add(time.GameTime())
        .Add(time.RealTime())
        .Add(static_cast<double>(time.TimeScale()))
        .Add(static_cast<std::uint64_t>(runtime.GetActiveSceneIndex() + 1))
        .Add(static_cast<std::uint64_t>(Level()));
    return d.Value();
}

// The game's manager only finds the one its scene holds (it never makes one), so asking changes nothing.
int Probe::Level() {
    // Without a manager the level reads as 0, which the recorder and the player treat like any
    // other level when they look for a change.
    auto* game = Ostrel::Managers::GameManager::Instance();
    return game ? game->GetCurrentLevel() : 0;
}

std::int64_t Probe::Coins(Engine::Runtime& runtime) {
    auto* currency = runtime.FindObjectOfType<Ostrel::Managers::CurrencySystem::CurrencyManager>();
    return currency ? currency->CurrencyCount() : 0;
}

// Taken at a level change, this covers more than the frame digest: the coins and, when there is a
// player in the scene, its position. With no player nothing is added, so its absence also changes
// the result.
std::uint64_t Probe::LevelDigest(Engine::Runtime& runtime) {
    Digest d;
    d.Add(static_cast<std::uint64_t>(Level()))
        .Add(static_cast<std::uint64_t>(Coins(runtime)))
        .Add(runtime.GetRandom().StateDigest())
        .Add(runtime.GetTime().GameTime());
    if (auto* player = runtime.FindObjectOfType<Ostrel::Game::Player::PlayerMoveController>()) {
        const glm::vec3 at = player->GetTransform().GetPosition();
        d.Add(static_cast<double>(at.x)).Add(static_cast<double>(at.y)).Add(static_cast<double>(at.z));
    }
    return d.Value();
}

// --- the header and the folder ---

std::optional<Header> StartingHeader(const fs::path& dataFolder, const fs::path& privateFolder,
                                     std::uint64_t seed, std::string& error) {
    Header h;
    h.gameVersion = GameVersion();
    // The designer data is the one thing a header cannot do without. A save, backup or preferences
    // file that cannot be read costs a warning below, and the recording goes on without it.
    h.dataDigest = DataDigest(dataFolder.string(), &error);
    if (h.dataDigest.empty())
        return std::nullopt;
    h.seed = seed;
    if (!privateFolder.empty()) {
        std::string why;
        h.save = ReadIfThere(SaveFileIn(privateFolder), why);
        h.saveBackup = ReadIfThere(SaveFileIn(privateFolder).string() + ".bak", why);
        h.preferences = ReadIfThere(privateFolder / "preferences.json", why);
        if (!why.empty())
            Engine::Log::Warning("REPLAY: {}", why);
    }
    return h;
}

// The header, the end line and the scratch folder all get the save's path here, so they agree on
// which file is meant.
fs::path SaveFileIn(const fs::path& privateFolder) {
    return privateFolder / Ostrel::SaveServices::LocalSaveProvider::FileName;
}

fs::path ReplayFolder(const fs::path& privateFolder) {
    return privateFolder / "replays";
}

// Makes room and returns a name; the file itself is created later by Recorder::Start. Files
// without the replay extension are neither counted nor removed.
std::optional<fs::path> NewReplayFile(const fs::path& privateFolder, std::string& error) {
    const fs::path folder = ReplayFolder(privateFolder);
    if (!Engine::PreparePrivateFolder(privateFolder, &error) || !Engine::PreparePrivateFolder(folder, &error))
        return std::nullopt;
    // Names sort by their time, oldest first.
    std::vector<fs::path> kept;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == kExtension && entry.is_regular_file(ec))
            kept.push_back(entry.path());
    std::sort(kept.begin(), kept.end());
    // The test is >= because the new file is still to come: if the limit were 5 and 5 files were
    // there, one would go, leaving 4 and the new one. A file that cannot be removed still leaves
    // the list, or the loop would not end.
    while (kept.size() >= static_cast<std::size_t>(kKeptRuns)) {
        std::string why;
        if (!Engine::RemoveFile(kept.front(), &why))
            Engine::Log::Warning("REPLAY: the old replay {} could not be removed: {}", kept.front().string(), why);
        kept.erase(kept.begin());
    }
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    // UTC keeps the names in order of time when the local zone or summer time changes, which the
    // sort above relies on.
    gmtime_r(&seconds, &utc);
    char name[64];
    std::strftime(name, sizeof name, "run-%Y%m%d-%H%M%S", &utc);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    char tail[32];
    // The zeros in front matter for the sort: 42 ms gives "-042", which comes before "-100", while
    // "-42" would come after it.
    std::snprintf(tail, sizeof tail, "-%03lld", static_cast<long long>(millis));
    return folder / (std::string(name) + tail + kExtension);
}

void NoteReplayOnCrash(const fs::path& file) {
#ifndef __EMSCRIPTEN__
    const std::string note =
        "; its replay is kept at " + file.string() + " (attach it to the bug report)\n";
    // A note longer than the buffer is cut to fit. It is built here, ahead of time, because the
    // handler may not put strings together.
    g_crashNoteLength = std::min(note.size(), sizeof g_crashNote);
    std::memcpy(g_crashNote, note.data(), g_crashNoteLength);
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
        struct sigaction action {};
        action.sa_handler = OnCrashSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESETHAND drops the handler as soon as it is entered, so a second fault of the same
        // kind inside it cannot call it again.
        action.sa_flags = SA_RESETHAND;
        sigaction(signal, &action, nullptr);
    }
#else
    (void)file;
#endif
}

// --- Recorder ---

std::unique_ptr<Recorder> Recorder::Start(Engine::Runtime& runtime, const fs::path& file, Header header) {
    Engine::FileError why;
    // O_TRUNC empties a file that is already there, so recording to an existing name replaces the
    // earlier replay.
    const int fd = Engine::OpenRegularFile(file, O_WRONLY | O_CREAT | O_TRUNC, &why);
    if (fd < 0) {
        Engine::Log::Error("REPLAY: the replay {} cannot be written: {}; this run is not recorded", file.string(),
                           why.text);
        return nullptr;
    }
    Engine::Platform& platform = runtime.GetPlatform();
    header.screen = platform.ScreenSize();
    header.dpi = platform.ScreenDpi();
    header.language = platform.SystemLanguage();
    std::unique_ptr<Recorder> recorder(new Recorder(runtime, file, fd));
    // Starting from the header's size means that the first frame carries a size only if the screen
    // has changed since this point.
    recorder->_screen = header.screen;
    recorder->_header = std::move(header);
    // The tap is set last, when the recorder's header and screen are filled in, since OnFrameInput
    // uses both.
    runtime.SetFrameTap(recorder.get());
    return recorder;
}

// The -1 stands for no analytics result yet. The value is shared and atomic so that the callback
// from ServiceOptions may come from another thread or after the recorder is gone.
Recorder::Recorder(Engine::Runtime& runtime, fs::path file, int fd)
    : _runtime(runtime), _file(std::move(file)), _fd(fd), _analytics(std::make_shared<std::atomic<int>>(-1)) {}

Recorder::~Recorder() {
    // Another tap may have been set since, and that one is left in place. The network's taps hold
    // `this`, so they have to go before the recorder does; for this the runtime must outlive it.
    if (_runtime.GetFrameTap() == this)
        _runtime.SetFrameTap(nullptr);
    if (auto* network = Network(_runtime)) {
        network->SetDeliveryTap(nullptr);
        network->SetCloseTap(nullptr);
    }
    if (_fd >= 0)
        ::close(_fd);
}

bool Recorder::Write(const std::string& line) {
    if (_fd < 0 || _full)
        return false;
    // The test is on the whole line, so the limit does not cut one in half. With 16777000 bytes
    // written of 16777216, a line of 216 still fits and one of 217 does not. From then on `_full`
    // refuses shorter lines too, which would otherwise leave a gap in the frames.
    if (_written + line.size() > kMaxFileBytes) {
        _full = true;
        Engine::Log::Warning("REPLAY: the replay {} has reached {} MB; the frames after frame {} are not kept",
                             _file.string(), kMaxFileBytes >> 20, _frames);
        return false;
    }
    std::size_t done = 0;
    while (done < line.size()) {
        // write may take just a part of the line, so `done` keeps the place and the loop goes on
        // from there; a call broken off by a signal is tried again.
        const ssize_t n = ::write(_fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            Engine::Log::Error("REPLAY: writing the replay {} failed: {}; the rest of the run is not kept",
                               _file.string(), std::strerror(errno));
            ::close(_fd);
            // The closed file is marked with -1, so later writes return at the top and the failure
            // is logged once.
            _fd = -1;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    _written += line.size();
    return true;
}

Services::ServiceReplayOptions Recorder::ServiceOptions() {
    Services::ServiceReplayOptions options;
    options.onAnalyticsChecked = [result = _analytics](Services::DependencyStatus status) {
        result->store(static_cast<int>(status));
    };
    return options;
}

void Recorder::TapServices() {
    // Tickets and closes go into one list because their order among each other matters when they
    // are played. They land in the frame that OnFrameInput last began.
    if (auto* network = Network(_runtime)) {
        network->SetDeliveryTap([this](std::uint64_t ticket) { _frame.deliveries.push_back(ticket); });
        network->SetCloseTap([this] { _frame.deliveries.push_back(kPlayerClose); });
    }
}

void Recorder::OnFrameInput(std::uint64_t, double& realSeconds, std::vector<Engine::InputEvent>& events) {
    if (!_headerWritten) {
        // The header goes out with the first frame, ahead of its line; Finish does it for a run
        // that had no frame.
        _headerWritten = true;
        Write(HeaderLine(_header));
    }
    _frame = Frame{};
    _frame.realSeconds = realSeconds;
    _frame.events = events;
    if (_frame.events.size() > kMaxEventsPerFrame)
        _frame.events.resize(kMaxEventsPerFrame);
    const glm::ivec2 screen = _runtime.GetPlatform().ScreenSize();
    if (screen != _screen)
        _frame.screen = screen;
    _screen = screen;
    const int status = _analytics->load();
    // The result is written once, in the first frame that begins after it has arrived.
    if (!_analyticsWritten && status >= 0) {
        _analyticsWritten = true;
        _frame.analytics = Services::DependencyStatusName(static_cast<Services::DependencyStatus>(status));
    }
}

void Recorder::OnFrameEnd(std::uint64_t frame) {
    _frame.digest = Probe::FrameDigest(_runtime);
    if (_frame.deliveries.size() > kMaxDeliveriesPerFrame)
        _frame.deliveries.resize(kMaxDeliveriesPerFrame);
    // A frame that was not written gets no checkpoint either, and `_frames` stays at the last one
    // that was kept.
    if (!Write(FrameLine(_frame)))
        return;
    // The frame's number serves as the count of frames: Finish writes it to the end line, and
    // CheckEnding compares it with the number played. This holds when the recorder sees the run
    // from its frame 1.
    _frames = frame;
    const int level = Probe::Level();
    if (level != _level) {
        _level = level;
        Write(CheckpointLine({frame, level, Probe::Coins(_runtime), Probe::LevelDigest(_runtime)}));
    }
}

void Recorder::Finish() {
    if (_runtime.GetFrameTap() == this)
        _runtime.SetFrameTap(nullptr);
    if (!_headerWritten) {
        _headerWritten = true;
        Write(HeaderLine(_header));
    }
    // A recording that was cut short gets no end line, so it is played as a run without an end and
    // its final state is not compared. After a normal end the file is closed, and a second call
    // also returns here.
    if (_full || _fd < 0)
        return;
    Ending end;
    end.frames = _frames;
    end.level = Probe::Level();
    end.coins = Probe::Coins(_runtime);
    std::string why;
    if (!_runtime.GetPrivateDataFolder().empty())
        end.save = ReadIfThere(SaveFileIn(_runtime.GetPrivateDataFolder()), why);
    Write(EndingLine(end));
    ::close(_fd);
    _fd = -1;
}

// --- Player ---

Player::Player(Engine::Runtime& runtime, const ReplayData& replay, std::function<void(glm::ivec2)> onScreen)
    : _runtime(runtime), _replay(replay), _onScreen(std::move(onScreen)) {
    // The recorded size is applied before any frame, because later frames name a size only when it
    // changes.
    if (_onScreen)
        _onScreen(replay.header.screen);
    runtime.SetFrameTap(this);
}

Services::ServiceReplayOptions Player::ServiceOptions() const {
    Services::ServiceReplayOptions options;
    options.scriptedAdverts = true;
    // The recorder writes the result in one frame at most, so the search stops at the first it
    // finds. A name that matches no known status leaves the option at its default.
    for (const Frame& f : _replay.frames) {
        if (!f.analytics)
            continue;
        for (Services::DependencyStatus s : kStatuses)
            if (*f.analytics == Services::DependencyStatusName(s))
                options.analyticsStatus = s;
        break;
    }
    return options;
}

void Player::OnFrameInput(std::uint64_t frame, double& realSeconds, std::vector<Engine::InputEvent>& events) {
    // Past the last recorded frame, time stands still and input from outside is dropped.
    if (Finished()) {
        realSeconds = 0.0;
        events.clear();
        return;
    }
    const Frame& f = _replay.frames[_next];
    realSeconds = f.realSeconds;
    events = f.events;
    if (f.screen && _onScreen)
        _onScreen(*f.screen);
    if (!f.deliveries.empty()) {
        // The frame's deliveries and the player's closes run in the order they came, from the drain
        // of the services' queue this frame: a close's own deliveries then get the tickets they had.
        auto* network = Network(_runtime);
        auto* queue = _runtime.Modules().Find<Services::MainThreadQueue>();
        if (!network || !queue) {
            Differs(frame, "the recorded run had adverts; this one has no ad network");
            return;
        }
        // The list is copied because the work runs later, when the queue is drained. For the
        // deliveries 3, close, 4 it delivers 3, closes the advert and then delivers 4; the first
        // step that fails is reported and the rest are left out.
        queue->Post([this, network, frame, deliveries = f.deliveries] {
            for (std::uint64_t ticket : deliveries) {
                if (ticket == kPlayerClose ? !network->ScriptedClose() : !network->Deliver(ticket)) {
                    Differs(frame, ticket == kPlayerClose
                                       ? std::string("the player closed an advert that this run does not show")
                                       : "the ad network's delivery " + std::to_string(ticket) +
                                             " of the recorded run is not waiting in this one");
                    return;
                }
            }
        });
    }
}

void Player::OnFrameEnd(std::uint64_t frame) {
    if (_next >= _replay.frames.size())
        return;
    // The place moves on before the mismatch test, so a run that has gone wrong still uses up its
    // frames and comes to an end.
    const Frame& f = _replay.frames[_next++];
    ++_played;
    if (!_mismatch.empty())
        return;
    const std::uint64_t digest = Probe::FrameDigest(_runtime);
    if (digest != f.digest) {
        Differs(frame, "the state's digest is " + DigestText(digest) + ", recorded " + DigestText(f.digest) +
                           " (level " + std::to_string(Probe::Level()) + ", game time " +
                           std::to_string(_runtime.GetTime().GameTime()) + " s)");
        return;
    }
    // This mirrors Recorder::OnFrameEnd: the same test at the same point of the frame. A change to
    // when one side takes a checkpoint has to be made on the other as well.
    const int level = Probe::Level();
    if (level != _level) {
        _level = level;
        const Checkpoint here{frame, level, Probe::Coins(_runtime), Probe::LevelDigest(_runtime)};
        if (_nextCheckpoint >= _replay.checkpoints.size()) {
            Differs(frame, "the run reached level " + std::to_string(level) + "; the recorded one did not");
            return;
        }
        // The comparison covers the frame, the level, the coins and the digest, so the right level
        // reached one frame late is also a difference.
        const Checkpoint& want = _replay.checkpoints[_nextCheckpoint++];
        if (here != want)
            Differs(frame, "at the change to level " + std::to_string(level) + " the coins are " +
                               std::to_string(here.coins) + " and the digest " + DigestText(here.digest) +
                               "; recorded: level " + std::to_string(want.level) + " at frame " +
                               std::to_string(want.frame) + ", coins " + std::to_string(want.coins) +
                               ", digest " + DigestText(want.digest));
    }
}

// The first difference is kept and later ones are dropped, as they mostly follow from it.
void Player::Differs(std::uint64_t frame, const std::string& what) {
    if (_mismatch.empty())
        _mismatch = "frame " + std::to_string(frame) + ": " + what;
}

std::string Player::CheckEnding(const fs::path& saveFile) {
    if (!_mismatch.empty())
        return _mismatch;
    if (!_replay.ending)
        return {};
    const Ending& want = *_replay.ending;
    if (_played != want.frames)
        return "the run played " + std::to_string(_played) + " frames; the recorded one " + std::to_string(want.frames);
    // Extra level changes are caught in OnFrameEnd, so this finds recorded ones that were not
    // reached.
    if (_nextCheckpoint != _replay.checkpoints.size())
        return "the run went through " + std::to_string(_nextCheckpoint) + " level changes; the recorded one " +
               std::to_string(_replay.checkpoints.size());
    if (Probe::Level() != want.level)
        return "the run ended at level " + std::to_string(Probe::Level()) + "; the recorded one at level " +
               std::to_string(want.level);
    if (Probe::Coins(_runtime) != want.coins)
        return "the run ended with " + std::to_string(Probe::Coins(_runtime)) + " coins; the recorded one with " +
               std::to_string(want.coins);
    std::string why;
    const std::optional<std::string> save = ReadIfThere(saveFile, why);
    // The saves are compared byte for byte, and two missing ones count as equal.
    if (save != want.save)
        return !want.save ? "the run wrote a save; the recorded one had none"
               : !save    ? "the run wrote no save; the recorded one did"
                          : "the save differs from the recorded one";
    return {};
}

}  // namespace Replay
