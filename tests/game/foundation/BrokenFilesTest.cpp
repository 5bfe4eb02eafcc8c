#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/FileUtil.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "game/GameSetup.hpp"
#include "game/ads/AdsStaticData.hpp"
#include "game/ads/InterstitialLauncher.hpp"
#include "game/flow/LoadingManager.hpp"
#include "services/PlatformServices.hpp"

// The table of broken files (tests/fixtures/broken/cases.json): each file put where the game reads it,
// the game started as the program starts it, and the message it must give. What is the player's (the
// save, the preferences) never stops the start and is never lost: its bytes are still in the private
// folder afterwards, in its place or kept aside. Designer data that cannot be used stops the start
// with the file and the field named.
//
// The tests run as root here and in CI, and root reads a chmod 000 file all the same: the cases of a
// file that cannot be read or written (and of a full or read-only disk) go through the file fault seam.

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kBroken = fs::path(TRIMLINE_TEST_FIXTURES) / "broken";

struct BrokenCase {
    std::string file;    // under tests/fixtures/broken; empty for a folder in the file's place
    std::string kind;    // save, preferences, data, localization
    std::string target;  // data and localization: where in the data folder it goes
    std::string says;    // a part of the message it must give; empty: a file the game takes as it is
    bool starts = true;
    std::size_t padTo = 0;   // blanks added up to this size (files too large to keep in the tree)
    std::string keeps;       // a part of the save that the run must leave (progress not lost)
    bool rewritten = false;  // the file is written again with all it held (so not byte for byte)
    bool inPlace = false;    // the file is left where it is, byte for byte (a read the system refused)
    // The fault seam: this operation fails with this error for the case's file (or any file).
    std::string faultOp;
    int faultErrno = 0;
    bool faultAnyFile = false;

    std::string Name() const {
        return kind + " " + (file.empty() ? "(a folder)" : file) + (faultOp.empty() ? "" : " " + faultOp);
    }
};

Engine::FileOp OpNamed(const std::string& name) {
    static const std::map<std::string, Engine::FileOp> ops = {{"read", Engine::FileOp::Read},
                                                              {"open", Engine::FileOp::Open},
                                                              {"write", Engine::FileOp::Write},
                                                              {"flush", Engine::FileOp::Flush},
                                                              {"rename", Engine::FileOp::Rename}};
    return ops.at(name);
}

int ErrnoNamed(const std::string& name) {
    static const std::map<std::string, int> codes = {
        {"EACCES", EACCES}, {"ENOSPC", ENOSPC}, {"EROFS", EROFS}, {"EIO", EIO}, {"EMFILE", EMFILE}};
    return codes.at(name);
}

std::vector<BrokenCase> ReadCases() {
    std::ifstream in(kBroken / "cases.json");
    const json table = json::parse(in);
    std::vector<BrokenCase> cases;
    for (const json& c : table) {
        BrokenCase b;
        b.file = c.value("file", "");
        b.kind = c.at("kind");
        b.target = c.value("target", "");
        b.says = c.at("says");
        b.starts = c.at("starts");
        b.padTo = c.value("padTo", std::size_t{0});
        b.keeps = c.value("keeps", "");
        b.rewritten = c.value("rewritten", false);
        b.inPlace = c.value("inPlace", false);
        if (c.contains("fault")) {
            b.faultOp = c["fault"].at("op");
            b.faultErrno = ErrnoNamed(c["fault"].at("errno"));
            b.faultAnyFile = c["fault"].value("anyFile", false);
            // "{error}" stands for the C library's own text of the error, which differs between libraries.
            if (const auto at = b.says.find("{error}"); at != std::string::npos)
                b.says.replace(at, 7, std::strerror(b.faultErrno));
        }
        cases.push_back(std::move(b));
    }
    return cases;
}

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file under `folder` that holds exactly `bytes`.
int CopiesOf(const fs::path& folder, const std::string& bytes) {
    int n = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file() && Bytes(e.path()) == bytes)
            ++n;
    return n;
}

class BrokenFileRun {
public:
    explicit BrokenFileRun(const BrokenCase& c) : _case(c) {
        _root = fs::temp_directory_path() / ("trimline-broken-" + std::to_string(::getpid()));
        fs::remove_all(_root);
        _private = _root / "private";
        fs::create_directories(_private);
        _data = TRIMLINE_DATA_DIR;
        if (c.kind == "data" || c.kind == "localization") {
            _data = _root / "data";
            fs::copy(TRIMLINE_DATA_DIR, _data, fs::copy_options::recursive);
        }
        if (c.kind != "preferences")
            WriteFile(_private / "preferences.json", R"({"PrivacyPolicyAccepted": 1})");
    }
    ~BrokenFileRun() {
        Engine::SetFileFaultHookForTesting(nullptr);
        _runtime.reset();
        fs::remove_all(_root);
    }

    // Where the case's file goes.
    fs::path Place() const {
        if (_case.kind == "save")
            return _private / "SavesJson.json";
        if (_case.kind == "preferences")
            return _private / "preferences.json";
        return _data / _case.target;
    }
    const fs::path& Private() const { return _private; }

    // Puts the file in place; returns its bytes.
    std::string Put() {
        const fs::path place = Place();
        fs::remove_all(place);
        if (_case.file.empty()) {
            fs::create_directories(place);
            return {};
        }
        std::string bytes = Bytes(kBroken / _case.file);
        if (bytes.size() < _case.padTo)
            bytes += std::string(_case.padTo - bytes.size(), ' ');
        WriteFile(place, bytes);
        return bytes;
    }

    // Starts the game as the program does (the build's first scene, the privacy gate, then the game
    // scene) and plays a few frames; false when the designer data stopped the start.
    bool Start() {
        if (!_case.faultOp.empty()) {
            const Engine::FileOp op = OpNamed(_case.faultOp);
            const fs::path place = Place();
            const fs::path folder = _private;
            const int error = _case.faultErrno;
            const bool any = _case.faultAnyFile;
            Engine::SetFileFaultHookForTesting([=](Engine::FileOp o, long, const fs::path& file) {
                if (o != op)
                    return 0;
                const bool ours = any ? file.parent_path() == folder
                                      : file == place || file.string() == place.string() + ".tmp";
                return ours ? error : 0;
            });
        }
        Ostrel::Managers::LoadingManager::BeginNewRun();
        Ads::InterstitialLauncher::BeginNewRun();
        Ads::AdsStaticData::BeginNewRun();
        _runtime = std::make_unique<Engine::Runtime>(_platform, Engine::RuntimeOptions{_data, _private, 5});
        Services::InstallPlatformServices(*_runtime);
        Ostrel::RegisterGameTypes(_runtime->GetRegistry());
        if (!Ostrel::AddBuildScenes(*_runtime))
            return false;
        _runtime->LoadScene(0);
        for (int i = 0; i < 30 && !_runtime->SceneBuildFailed(); ++i)
            _platform.Step(*_runtime, 1.0 / 60.0);
        // A save that play asks for after the fault is gone.
        const bool started = !_runtime->SceneBuildFailed();
        _runtime.reset();
        Engine::SetFileFaultHookForTesting(nullptr);
        return started;
    }

private:
    static void WriteFile(const fs::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }

    const BrokenCase& _case;
    fs::path _root;
    fs::path _private;
    fs::path _data;
    Backends::HeadlessPlatform _platform;
    std::unique_ptr<Engine::Runtime> _runtime;
};

TEST(BrokenFiles, EachGivesItsMessageAndLosesNothingOfThePlayers) {
    const std::vector<BrokenCase> cases = ReadCases();
    ASSERT_FALSE(cases.empty());
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.Name());
        BrokenFileRun run(c);
        const std::string bytes = run.Put();
        Engine::LogCapture log;
        const bool started = run.Start();
        EXPECT_EQ(started, c.starts);
        std::string messages;
        for (const auto& entry : log.Entries())
            messages += entry.message + "\n";
        if (!c.says.empty()) {
            EXPECT_NE(messages.find(c.says), std::string::npos) << messages;
            // The message names the file.
            EXPECT_NE(messages.find(run.Place().string()), std::string::npos) << messages;
        }
        if (c.kind == "data" || c.kind == "localization")
            continue;
        if (!c.file.empty() && !c.rewritten) {
            EXPECT_GE(CopiesOf(run.Private(), bytes), 1) << "the original bytes are gone";
        }
        if (c.inPlace) {
            EXPECT_EQ(Bytes(run.Place()), bytes) << "the file was moved or written over";
        }
        if (!c.keeps.empty()) {
            EXPECT_NE(Bytes(run.Private() / "SavesJson.json").find(c.keeps), std::string::npos)
                << Bytes(run.Private() / "SavesJson.json");
        }
    }
}

}  // namespace
