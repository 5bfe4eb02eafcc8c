#pragma once

// A replay: everything a run took from outside the game, so that it can be played again frame for
// frame, and what it came to, so that the playing can be checked.
//
// The file is JSON lines, one object a line, in this order:
//   {"trimline-replay":1,"version":"0.1.0","data":"<digest>","seed":1,...}   the header, first
//   {"dt":0.0166,"in":[["down",270,480]],"ads":[3,"close"],"d":"<digest>"}  one line per frame, in order
//   {"level":{"frame":812,"level":2,"coins":35,"d":"<digest>"}}             when the level changes
//   {"end":{"frames":3000,"level":3,"coins":60,"save":"..."}}                last, when the run ended
// A run that ended by a crash has no end line: it plays as far as it was written.
//
// A replay is outside input: a bad, truncated or hostile file is refused with the file, its line and
// what is wrong there, and every count and size has its bound (below).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Input.hpp"

namespace Replay {

inline constexpr int kFormatVersion = 1;

// In a frame's deliveries: the player's close of the advert on the screen.
inline constexpr std::uint64_t kPlayerClose = ~std::uint64_t{0};

// A file never grows past this (a recorder stops writing frames there); a reader refuses a larger one.
inline constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;
// The header carries the starting save, its backup and the preferences; each at most this.
inline constexpr std::size_t kMaxEmbeddedBytes = std::size_t{2} << 20;
inline constexpr std::size_t kMaxLineBytes = 3 * kMaxEmbeddedBytes + 4096;
inline constexpr std::size_t kMaxEventsPerFrame = 256;
inline constexpr std::size_t kMaxDeliveriesPerFrame = 256;
inline constexpr std::size_t kMaxTextBytes = 256;  // the version, the language, the --ads text
// One frame's real seconds: a machine put to sleep with the game open leaves a long one (a month
// at most is taken).
inline constexpr double kMaxFrameSeconds = 86400.0 * 31;
inline constexpr float kMaxCoordinate = 1.0e6f;
inline constexpr int kMaxScreenSide = 16384;
inline constexpr int kMaxNesting = 6;  // arrays and objects inside each other on one line

struct Header {
    std::string gameVersion;
    std::string dataDigest;  // DataDigest of the designer data folder
    std::uint64_t seed = 1;
    std::string source;      // who recorded it: "window", "headless", "autoplay", "web"
    int startScene = 0;      // the build index loaded first
    glm::ivec2 screen{540, 960};
    float dpi = 160.0f;
    std::string language;     // the system language the platform gave ("en")
    std::string ads;          // the ad network's override (--ads)
    bool adsThreaded = false; // the network ran on its worker (the window): nobody closes adverts but the player
    std::optional<std::string> save;        // the save file at the start
    std::optional<std::string> saveBackup;  // and its backup
    std::optional<std::string> preferences;

    bool operator==(const Header&) const = default;
};

struct Frame {
    double realSeconds = 0.0;
    std::vector<Engine::InputEvent> events;
    // The ad network's tickets run this frame, in order, and where among them the player closed the
    // advert on the screen (kPlayerClose; "close" in the file).
    std::vector<std::uint64_t> deliveries;
    std::optional<std::string> analytics;   // the analytics check's result, in the frame it was heard
    std::optional<glm::ivec2> screen;       // the screen's new size, from this frame on
    std::uint64_t digest = 0;               // the state at the frame's end (Probe)

    bool operator==(const Frame& o) const;
};

struct Checkpoint {
    std::uint64_t frame = 0;
    int level = 0;
    std::int64_t coins = 0;
    std::uint64_t digest = 0;
    bool operator==(const Checkpoint&) const = default;
};

struct Ending {
    std::uint64_t frames = 0;
    int level = 0;
    std::int64_t coins = 0;
    std::optional<std::string> save;
    bool operator==(const Ending&) const = default;
};

struct ReplayData {
    Header header;
    std::vector<Frame> frames;
    std::vector<Checkpoint> checkpoints;
    std::optional<Ending> ending;
};

// Reads a replay from `text`; nullopt with `error` set ("line 12: \"dt\" is not a number from 0 to
// 2678400") when it is not one. `text` larger than kMaxFileBytes is refused.
std::optional<ReplayData> ParseReplay(std::string_view text, std::string& error);
// Reads the file; the error then names it ("run.replay: line 12: ...").
std::optional<ReplayData> ReadReplay(const std::string& file, std::string& error);

// One line each, with its '\n'.
std::string HeaderLine(const Header& header);
std::string FrameLine(const Frame& frame);
std::string CheckpointLine(const Checkpoint& checkpoint);
std::string EndingLine(const Ending& ending);
// The whole file of `replay`.
std::string ReplayText(const ReplayData& replay);

std::string DigestText(std::uint64_t digest);  // 16 hex digits
const char* EventKindName(Engine::InputEvent::Kind kind);

// FNV-1a, 64 bits, for the digests.
class Digest {
public:
    Digest& Add(std::string_view bytes);
    Digest& Add(std::uint64_t value);
    Digest& Add(double value);
    std::uint64_t Value() const { return _h; }

private:
    std::uint64_t _h = 0xcbf29ce484222325ull;
};

// A digest of every file in the designer data folder: their names (relative, sorted) and their bytes.
// Empty with `error` set when the folder cannot be read whole.
std::string DataDigest(const std::string& dataFolder, std::string* error = nullptr);

}  // namespace Replay
