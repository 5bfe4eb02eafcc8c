// The real program in a window on a virtual X server: it must start, draw the scene and the UI, take
// scripted input through SDL, and save what it drew.

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const fs::path candidate = fs::path(dir) / program;
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

// An Xvfb server on the first free display, which it reports through -displayfd.
class VirtualDisplay {
public:
    ~VirtualDisplay() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
    }

    bool Start(const fs::path& xvfb, std::string& error) {
        int fds[2];
        if (pipe(fds) != 0) {
            error = "no pipe";
            return false;
        }
        _pid = fork();
        if (_pid == 0) {
            close(fds[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                  "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) {
            error = "Xvfb (" + xvfb.string() + ") did not report a display within 20 s";
            return false;
        }
        _display = ":" + number;
        return true;
    }

    const std::string& Display() const { return _display; }

private:
    pid_t _pid = -1;
    std::string _display;
};

struct Outcome {
    int status = -1;
    std::string out;
};

// Runs the program with `args` on `display`; kills it after two minutes.
Outcome RunProgram(const std::string& display, const std::vector<std::string>& args, const fs::path& work) {
    const fs::path out = work / "stdout.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Mesa and the X libraries keep memory to the end on purpose; leaks of our own code are found by
        // the in-process tests.
        setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
        const int file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(file, STDOUT_FILENO);
        dup2(file, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(TRIMLINE_APP)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TRIMLINE_APP, argv.data());
        _exit(127);
    }
    Outcome run;
    int status = 0;
    for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited += 50) {
        if (waited > 120000) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        usleep(50000);
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    run.out = text.str();
    return run;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    glm::ivec3 At(int x, int y) const {  // from the top left
        const std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    std::size_t Colours(int top, int bottom) const {
        std::set<std::uint32_t> seen;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < width; ++x) {
                const glm::ivec3 c = At(x, y);
                seen.insert(static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b));
            }
        return seen.size();
    }
};

std::optional<Picture> LoadBmp(const fs::path& file) {
    SDL_Surface* loaded = SDL_LoadBMP(file.string().c_str());
    if (!loaded)
        return std::nullopt;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    if (!rgb)
        return std::nullopt;
    Picture p;
    p.width = rgb->w;
    p.height = rgb->h;
    for (int y = 0; y < rgb->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch;
        p.rgb.insert(p.rgb.end(), row, row + rgb->w * 3);
    }
    SDL_FreeSurface(rgb);
    return p;
}

// From the program's last line, "window: drew N frames ...".
long long FramesDrawn(const std::string& out) {
    const std::string marker = "window: drew ";
    const auto at = out.rfind(marker);
    return at == std::string::npos ? -1 : std::atoll(out.c_str() + at + marker.size());
}

bool Near(glm::ivec3 c, glm::ivec3 expected, int tolerance = 12) {
    const glm::ivec3 d = glm::abs(c - expected);
    return d.r <= tolerance && d.g <= tolerance && d.b <= tolerance;
}

class DesktopProgram : public ::testing::Test {
protected:
    void SetUp() override {
        const auto xvfb = FindOnPath("Xvfb");
        if (!xvfb)
            GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it)";
        std::string error;
        ASSERT_TRUE(display.Start(*xvfb, error)) << error;
        work = fs::temp_directory_path() / ("trimline_desktop_" + std::to_string(getpid()));
        fs::create_directories(work);
    }
    void TearDown() override {
        if (!work.empty())
            fs::remove_all(work);
    }

    Outcome Start(std::vector<std::string> args) {
        args.insert(args.end(),
                    {"--data-dir", (work / "saves").string(), "--screenshot", (work / "shot.bmp").string()});
        return RunProgram(display.Display(), args, work);
    }

    VirtualDisplay display;
    fs::path work;
};

const std::string kFixtures = std::string(TRIMLINE_TEST_FIXTURES) + "/desktop/";

// The showcase scene has the nine tool models, the shapes, a see-through box, sparks and a world label
// under a UI of text in six scripts, fills, a faded group and a button held down by the script.
TEST_F(DesktopProgram, DrawsTheSceneAndTheUiAndTakesScriptedInput) {
    const Outcome run =
        Start({"--scene", kFixtures + "Showcase.json", "--script", kFixtures + "HoldButton.txt",
               "--quit-after", "2", "--width", "540", "--height", "960"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_GE(FramesDrawn(run.out), 5) << run.out;
    EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
    const auto shot = LoadBmp(work / "shot.bmp");
    ASSERT_TRUE(shot) << SDL_GetError() << "\n" << run.out;
    ASSERT_EQ(shot->width, 540);
    ASSERT_EQ(shot->height, 960);

    // The UI: the yellow panel at the top with dark text on it, the button in its pressed red (the press
    // came through SDL at the right place, the y axis flipped), the half-faded blue block.
    EXPECT_TRUE(Near(shot->At(30, 100), {255, 242, 153})) << "panel";
    const glm::ivec3 button = shot->At(405, 846);
    EXPECT_TRUE(Near(button, {230, 38, 38}, 20))
        << "button " << button.r << "," << button.g << "," << button.b;
    const glm::ivec3 faded = shot->At(120, 816);
    EXPECT_GT(faded.b, faded.r + 40) << "faded block";
    EXPECT_LT(faded.b, 240) << "faded block is half see-through";
    std::size_t dark = 0;
    for (int y = 15; y < 60; ++y)
        for (int x = 20; x < 520; ++x)
            dark += shot->At(x, y).r < 100 ? 1 : 0;
    EXPECT_GT(dark, 500u) << "title text";

    // The scene: the sky above the horizon, lit shapes on the ground below it.
    EXPECT_TRUE(Near(shot->At(530, 180), {168, 209, 242})) << "sky";
    EXPECT_GT(shot->Colours(260, 560), 300u) << "the models, lit and shaded";
}

// Each kind of UI quad has its own program: the glyphs of coloured text keep their colours and the
// panel shows between their strokes (not boxes of colour), and a dial filled three quarters round is
// cut where its fill ends and round outside its circle.
TEST_F(DesktopProgram, TextShapesAndCutSectorsOfTheUiEachKeepTheirLook) {
    const Outcome run = Start(
        {"--scene", kFixtures + "Showcase.json", "--quit-after", "1", "--width", "540", "--height", "960"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
    const auto shot = LoadBmp(work / "shot.bmp");
    ASSERT_TRUE(shot) << run.out;
    ASSERT_EQ(shot->width, 540);
    ASSERT_EQ(shot->height, 960);
    struct Word {
        const char* name;
        int left, right;
        glm::ivec3 color;
    };
    // "Rich" in red and "a link" in blue on the line under the title, on the yellow panel.
    for (const Word& word :
         {Word{"Rich", 140, 200, {224, 32, 58}}, Word{"a link", 318, 396, {0, 112, 255}}}) {
        std::size_t inked = 0;
        glm::ivec2 lo(shot->width), hi(-1);
        for (int y = 84; y < 116; ++y)
            for (int x = word.left; x < word.right; ++x)
                if (Near(shot->At(x, y), word.color, 40)) {
                    ++inked;
                    lo = glm::min(lo, glm::ivec2(x, y));
                    hi = glm::max(hi, glm::ivec2(x, y));
                }
        ASSERT_GT(inked, 60u) << word.name << " in its colour";
        // Strokes cover well under two thirds of the box round them; boxes of colour cover it all.
        const auto box = static_cast<std::size_t>((hi.x - lo.x + 1) * (hi.y - lo.y + 1));
        EXPECT_LT(inked * 3, box * 2) << word.name << ": " << inked << " of " << box << " pixels inked";
    }
    const glm::ivec3 orange{255, 140, 26};
    const glm::ivec2 dial{81, 672};  // the dial's centre, 55 pixels round
    for (const glm::ivec2 filled : {glm::ivec2{30, -30}, glm::ivec2{-30, 30}, glm::ivec2{30, 30}}) {
        const glm::ivec3 c = shot->At(dial.x + filled.x, dial.y + filled.y);
        EXPECT_TRUE(Near(c, orange, 20))
            << "filled quarter " << filled.x << "," << filled.y << ": " << c.r << "," << c.g << "," << c.b;
    }
    EXPECT_FALSE(Near(shot->At(dial.x - 30, dial.y - 30), orange, 40))
        << "the quarter the fill has not reached";
    EXPECT_FALSE(Near(shot->At(dial.x + 50, dial.y + 50), orange, 40)) << "outside the circle";
}

// From the program's last line, "... N objects in the scene".
long long ObjectsAtTheEnd(const std::string& out) {
    const auto at = out.rfind(" objects in the scene");
    if (at == std::string::npos)
        return -1;
    const auto start = out.rfind(' ', at - 1);
    return std::atoll(out.c_str() + start + 1);
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A returning player: the policy was accepted on an earlier run, so the game starts at once.
TEST_F(DesktopProgram, RunsTheGame) {
    fs::create_directories(work / "saves");
    std::ofstream(work / "saves" / "preferences.json") << "{\"PrivacyPolicyAccepted\": 1}\n";
    const Outcome run = Start({"--script", kFixtures + "TapCentre.txt", "--quit-after", "3"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_GE(FramesDrawn(run.out), 5) << run.out;
    const auto shot = LoadBmp(work / "shot.bmp");
    ASSERT_TRUE(shot) << run.out;
    EXPECT_EQ(shot->width, 540);
    EXPECT_GT(shot->Colours(0, shot->height), 1u) << "not one colour";
}

// A returning player's first frame is the loading screen, drawn whole: its background to the edges,
// the title, the razor at the start of the row of hairs and the banner's strip under it. The run ends
// with that frame; the saves of the fresh game are on the disk by then, byte for byte those of a fresh
// install, and the program's last line is out.
TEST_F(DesktopProgram, TheFirstFrameIsTheWholeLoadingScreenAndTheExitKeepsTheSaves) {
    fs::create_directories(work / "saves");
    std::ofstream(work / "saves" / "preferences.json") << "{\"PrivacyPolicyAccepted\": 1}\n";
    const Outcome run = Start({"--frames", "1", "--ads", "fill=0", "--width", "540", "--height", "960"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(FramesDrawn(run.out), 1) << run.out;
    EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
    const auto shot = LoadBmp(work / "shot.bmp");
    ASSERT_TRUE(shot) << run.out;
    ASSERT_EQ(shot->width, 540);
    ASSERT_EQ(shot->height, 960);
    const glm::ivec3 background{250, 219, 199};
    for (const glm::ivec2 at : {glm::ivec2(0, 0), glm::ivec2(539, 0), glm::ivec2(270, 120),
                                glm::ivec2(0, 890), glm::ivec2(539, 890), glm::ivec2(270, 800)}) {
        const glm::ivec3 c = shot->At(at.x, at.y);
        EXPECT_TRUE(Near(c, background, 4))
            << "background at " << at.x << "," << at.y << ": " << c.r << "," << c.g << "," << c.b;
    }
    std::size_t title = 0;
    for (int y = 320; y < 410; ++y)
        for (int x = 40; x < 500; ++x)
            title += Near(shot->At(x, y), {107, 56, 41}, 16) ? 1 : 0;
    EXPECT_GT(title, 5000u) << "the title";
    const glm::ivec3 razor = shot->At(55, 580), hair = shot->At(190, 580), strip = shot->At(270, 940);
    EXPECT_TRUE(Near(razor, {51, 128, 242}, 16)) << "razor " << razor.r << "," << razor.g << "," << razor.b;
    EXPECT_TRUE(Near(hair, {61, 41, 31}, 16)) << "hair " << hair.r << "," << hair.g << "," << hair.b;
    // The space kept for the banner, in the windows' navy while none has loaded.
    EXPECT_TRUE(Near(strip, {45, 48, 105}, 10))
        << "banner strip " << strip.r << "," << strip.g << "," << strip.b;
    EXPECT_EQ(ReadText(work / "saves" / "SavesJson.json"),
              ReadText(std::string(TRIMLINE_TEST_FIXTURES) + "/save/FreshInstall.json"));
}

// The first frame is drawn by one program for every kind of UI quad, the frames after it by a program
// per kind: the loading screen's still parts (the title with its shadow, the hairs of the bar) look the
// same either way.
TEST_F(DesktopProgram, TheLoadingScreenLooksTheSameDrawnByOneProgramOrByOnePerKind) {
    fs::create_directories(work / "saves");
    std::ofstream(work / "saves" / "preferences.json") << "{\"PrivacyPolicyAccepted\": 1}\n";
    const Outcome run = Start({"--fixed-step", "0.0166667", "--quit-after", "0.05", "--ads", "fill=0",
                               "--screenshot-at", "0.01=" + (work / "one.bmp").string(), "--screenshot-at",
                               "0.03=" + (work / "by-kind.bmp").string(), "--width", "540", "--height", "960"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
    const auto one = LoadBmp(work / "one.bmp"), byKind = LoadBmp(work / "by-kind.bmp");
    ASSERT_TRUE(one && byKind) << run.out;
    std::size_t differing = 0, inked = 0;
    for (const auto& [from, to] : {std::pair{glm::ivec2(40, 320), glm::ivec2(500, 410)},
                                   std::pair{glm::ivec2(160, 540), glm::ivec2(460, 620)}})
        for (int y = from.y; y < to.y; ++y)
            for (int x = from.x; x < to.x; ++x) {
                const glm::ivec3 a = one->At(x, y), b = byKind->At(x, y);
                differing += Near(a, b, 2) ? 0 : 1;
                inked += Near(a, {250, 219, 199}, 4) ? 0 : 1;
            }
    EXPECT_GT(inked, 10000u) << "the title and the hairs are drawn";
    EXPECT_EQ(differing, 0u);
}

// The game scene in its window, at the start of the first level: the road under the tool is skin, and
// the sky above the horizon is a gradient of the scene's looks, not the plain clear colour.
TEST_F(DesktopProgram, TheRoadIsSkinUnderAGradedSky) {
    fs::create_directories(work / "saves");
    std::ofstream(work / "saves" / "preferences.json") << "{\"PrivacyPolicyAccepted\": 1}\n";
    const Outcome run = Start({"--ads", "fill=0", "--quit-after", "6", "--width", "540", "--height", "960"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
    const auto shot = LoadBmp(work / "shot.bmp");
    ASSERT_TRUE(shot) << run.out;
    ASSERT_EQ(shot->width, 540);
    const glm::ivec3 skin = shot->At(200, 500);
    EXPECT_TRUE(skin.r > 150 && skin.r > skin.g + 20 && skin.g > skin.b)
        << "skin under the tool " << skin.r << "," << skin.g << "," << skin.b;
    const glm::ivec3 high = shot->At(40, 60), low = shot->At(40, 300);
    EXPECT_FALSE(Near(high, {168, 209, 242}, 6)) << "the sky is not the clear colour";
    const glm::ivec3 change = glm::abs(high - low);
    EXPECT_GT(change.r + change.g + change.b, 30) << "the sky is graded from the horizon up";
}

// Where the limb under the road meets the sky, the outline is smoothed: in most columns the first
// pixel below the sky is a blend of sky and skin, not a step straight from one to the other.
TEST_F(DesktopProgram, TheLimbsOutlineBlendsIntoTheSky) {
    fs::create_directories(work / "saves");
    std::ofstream(work / "saves" / "preferences.json") << "{\"PrivacyPolicyAccepted\": 1}\n";
    const Outcome run = Start({"--ads", "fill=0", "--quit-after", "6", "--width", "540", "--height", "960"});
    ASSERT_EQ(run.status, 0) << run.out;
    const auto shot = LoadBmp(work / "shot.bmp");
    ASSERT_TRUE(shot) << run.out;
    ASSERT_EQ(shot->width, 540);
    // What lies behind the limb (the hazy sky, the ground and the trees of the level's theme) is no
    // redder than green; the skin is clearly redder.
    const auto warmth = [&](int x, int y) { return shot->At(x, y).r - shot->At(x, y).g; };
    std::size_t edges = 0, blended = 0;
    // Column by column, from the top: the first pixel warmer than the even background just above it,
    // with skin two pixels on, is the outline; it blends when it lies between the two.
    for (int x = 0; x < shot->width; ++x)
        for (int y = 40; y < shot->height - 100; ++y) {
            const int behind = warmth(x, y - 2);
            if (behind >= 6 || std::abs(warmth(x, y - 3) - behind) >= 6 || warmth(x, y) <= behind + 8)
                continue;
            const int skin = warmth(x, y + 3);
            if (skin > 30 && warmth(x, y + 4) > 30) {
                ++edges;
                blended += warmth(x, y) < behind + (skin - behind) * 4 / 5 ? 1 : 0;
                break;
            }
        }
    ASSERT_GT(edges, 60u) << "the limb's outline against the sky is in view";
    EXPECT_GT(blended * 10, edges * 7) << blended << " of " << edges << " columns blend at the outline";
}

// The first run shows the privacy gate. In Russian, Chinese and Japanese its texts come out as
// letters, not as the boxes of missing glyphs: every character found a font, and the text area holds
// the many edge shades of drawn glyphs, different for each language.
TEST_F(DesktopProgram, TheGateShowsItsTextsInRussianChineseAndJapanese) {
    std::vector<Picture> shots;
    for (const char* language : {"RU", "CN", "JP"}) {
        fs::remove_all(work / "saves");
        const Outcome run = Start({"--language", language, "--quit-after", "1.2"});
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("FONT: "), std::string::npos) << language << "\n" << run.out;
        EXPECT_EQ(run.out.find("no font of the chain"), std::string::npos) << language << "\n" << run.out;
        const auto shot = LoadBmp(work / "shot.bmp");
        ASSERT_TRUE(shot) << run.out;
        ASSERT_EQ(shot->width, 540);
        ASSERT_EQ(shot->height, 960);
        if (const char* keep = std::getenv("TRIMLINE_KEEP_SHOTS"))
            fs::copy_file(work / "shot.bmp", fs::path(keep) / (std::string("gate-") + language + ".bmp"),
                          fs::copy_options::overwrite_existing);
        // The window's panel, and on it light text: the header and the explanation with its link.
        const glm::ivec3 panel = shot->At(60, 600);
        EXPECT_TRUE(Near(panel, {33, 36, 46}, 16))
            << language << " panel " << panel.r << "," << panel.g << "," << panel.b;
        std::size_t ink = 0, link = 0;
        std::set<std::uint32_t> shades;
        for (int y = 240; y < 560; ++y)
            for (int x = 60; x < 480; ++x) {
                const glm::ivec3 c = shot->At(x, y);
                if (Near(c, panel, 16))
                    continue;
                ++ink;
                link += c.b > c.r + 80 ? 1 : 0;
                shades.insert(static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b));
            }
        EXPECT_GT(ink, 3000u) << language;
        EXPECT_GT(link, 300u) << language << ": the policy link in its blue";
        EXPECT_GT(shades.size(), 40u) << language;
        shots.push_back(*shot);
    }
    ASSERT_EQ(shots.size(), 3u);
    for (std::size_t a = 0; a < shots.size(); ++a)
        for (std::size_t b = a + 1; b < shots.size(); ++b) {
            std::size_t differ = 0;
            for (int y = 240; y < 560; ++y)
                for (int x = 60; x < 480; ++x)
                    differ += Near(shots[a].At(x, y), shots[b].At(x, y), 30) ? 0 : 1;
            EXPECT_GT(differ, 2000u) << "languages " << a << " and " << b << " look alike";
        }
}

// Okay on the gate stores the acceptance and goes on to the game; a back press on it quits.
TEST_F(DesktopProgram, TheGateGoesOnWithOkayAndQuitsWithBack) {
    const Outcome accepted = Start({"--script", kFixtures + "TapPolicyOk.txt", "--quit-after", "2"});
    ASSERT_EQ(accepted.status, 0) << accepted.out;
    EXPECT_EQ(accepted.out.find("[error]"), std::string::npos) << accepted.out;
    EXPECT_NE(ReadText(work / "saves" / "preferences.json").find("\"PrivacyPolicyAccepted\": 1"),
              std::string::npos);
    EXPECT_GT(ObjectsAtTheEnd(accepted.out), 100) << "the game scene\n" << accepted.out;

    fs::remove_all(work / "saves");
    const Outcome back = Start({"--script", kFixtures + "PressBack.txt", "--quit-after", "30"});
    ASSERT_EQ(back.status, 0) << back.out;
    EXPECT_LT(ObjectsAtTheEnd(back.out), 30) << "still the gate\n" << back.out;
    EXPECT_FALSE(fs::exists(work / "saves" / "preferences.json"));
    // It quit on the back press, long before the 30 seconds were up.
    EXPECT_LT(FramesDrawn(back.out), 30 * 30) << back.out;
}

// Where a language's start window differs from the next one's, in pixels of a part of the window.
std::size_t Differ(const Picture& a, const Picture& b, int top, int bottom) {
    std::size_t differ = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < a.width; ++x)
            differ += Near(a.At(x, y), b.At(x, y), 30) ? 0 : 1;
    return differ;
}

// A returning player on level 2 (policy accepted, tutorial passed) sees the start window after the
// loading screen: its level caption, its hints and its shop button, in letters of each language.
TEST_F(DesktopProgram, TheStartWindowShowsItsTextsInRussianChineseAndJapanese) {
    std::string save = ReadText(std::string(TRIMLINE_TEST_FIXTURES) + "/save/FreshInstall.json");
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"\"CurrentLevel\": 1", "\"CurrentLevel\": 2"},
          {"\"IsPassed\": false", "\"IsPassed\": true"}}) {
        const auto at = save.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        save.replace(at, from.size(), to);
    }
    std::vector<Picture> shots;
    for (const char* language : {"RU", "CN", "JP"}) {
        fs::remove_all(work / "saves");
        fs::create_directories(work / "saves");
        std::ofstream(work / "saves" / "preferences.json") << "{\"PrivacyPolicyAccepted\": 1}\n";
        std::ofstream(work / "saves" / "SavesJson.json") << save;
        const Outcome run = Start({"--language", language, "--quit-after", "5.5"});
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("no font of the chain"), std::string::npos) << language << "\n" << run.out;
        const auto shot = LoadBmp(work / "shot.bmp");
        ASSERT_TRUE(shot) << run.out;
        ASSERT_EQ(shot->width, 540);
        if (const char* keep = std::getenv("TRIMLINE_KEEP_SHOTS"))
            fs::copy_file(work / "shot.bmp", fs::path(keep) / (std::string("start-") + language + ".bmp"),
                          fs::copy_options::overwrite_existing);
        // White letters of the level caption on its grey badge, dark letters of the hints below.
        std::size_t caption = 0, hints = 0;
        for (int y = 100; y < 140; ++y)
            for (int x = 175; x < 365; ++x)
                caption += shot->At(x, y).r > 200 ? 1 : 0;
        for (int y = 615; y < 700; ++y)
            for (int x = 20; x < 520; ++x)
                hints += shot->At(x, y).r < 130 ? 1 : 0;
        EXPECT_GT(caption, 150u) << language;
        EXPECT_GT(hints, 1500u) << language;
        shots.push_back(*shot);
    }
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_GT(Differ(shots[0], shots[1], 615, 700), 1500u) << "RU and CN hints look alike";
    EXPECT_GT(Differ(shots[1], shots[2], 615, 700), 1500u) << "CN and JP hints look alike";
    EXPECT_GT(Differ(shots[0], shots[2], 100, 140), 100u) << "RU and JP captions look alike";
}

// A returning player with coins opens the shop from the start window: the worn skin turns on the
// stand, the nine slots show their tools, the owned ones in full colour with the worn one framed, the
// others darkened under a lock.
TEST_F(DesktopProgram, TheShopShowsThePreviewAndTheNineSlots) {
    std::string save = ReadText(std::string(TRIMLINE_TEST_FIXTURES) + "/save/FreshInstall.json");
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"\"CurrentLevel\": 1", "\"CurrentLevel\": 2"},
          {"\"IsPassed\": false", "\"IsPassed\": true"},
          {"\"PurchasedSkins\": [\n        4\n      ]", "\"PurchasedSkins\": [4, 3, 7]"},
          {"\"CurrencyCount\": 0", "\"CurrencyCount\": 1700"}}) {
        const auto at = save.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        save.replace(at, from.size(), to);
    }
    fs::create_directories(work / "saves");
    std::ofstream(work / "saves" / "preferences.json") << "{\"PrivacyPolicyAccepted\": 1}\n";
    std::ofstream(work / "saves" / "SavesJson.json") << save;
    const Outcome run = Start({"--script", kFixtures + "OpenShop.txt", "--quit-after", "5.5"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
    const auto shot = LoadBmp(work / "shot.bmp");
    ASSERT_TRUE(shot) << run.out;
    ASSERT_EQ(shot->width, 540);
    if (const char* keep = std::getenv("TRIMLINE_KEEP_SHOTS"))
        fs::copy_file(work / "shot.bmp", fs::path(keep) / "shop.bmp", fs::copy_options::overwrite_existing);

    const auto count = [&](int x0, int y0, int x1, int y1, auto&& match) {
        std::size_t n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += match(shot->At(x, y)) ? 1 : 0;
        return n;
    };
    // The stand's glow and base, and the window's backdrop: whatever else is there is the model.
    const std::size_t model = count(140, 110, 400, 300, [](glm::ivec3 c) {
        return !Near(c, {51, 66, 107}) && !Near(c, {92, 107, 153}) && !Near(c, {18, 23, 41});
    });
    EXPECT_GT(model, 2000u) << "the worn skin on the stand";

    // Slots in reading order: Chainsaw, CreditCard, ShavingMachine, Knife, RazorBlue, RazorPink, Shovel,
    // GrassCutter, Machete; owned are the knife, the blue razor (worn) and the grass cutter. The shop
    // ends above the banner's zone, so the grid stands that much higher than half way.
    const std::set<int> owned{3, 4, 7};
    for (int i = 0; i < 9; ++i) {
        const int x = 134 + 136 * (i % 3), y = 347 + 136 * (i / 3);
        const std::size_t white = count(x - 55, y - 55, x + 55, y + 55, [](glm::ivec3 c) {
            return Near(c, {255, 255, 255});
        });
        const std::size_t lock = count(x - 25, y - 10, x + 25, y + 30, [](glm::ivec3 c) {
            return Near(c, {217, 222, 235});
        });
        const std::size_t tool = count(x - 55, y - 55, x + 55, y + 55, [](glm::ivec3 c) {
            return !Near(c, {255, 255, 255}, 30) && !Near(c, {82, 87, 107}, 20) && !Near(c, {217, 222, 235});
        });
        if (owned.contains(i)) {
            EXPECT_GT(white, 4000u) << "owned slot " << i << " in full colour";
            EXPECT_LT(lock, 200u) << "owned slot " << i << " has no lock";
        } else {
            EXPECT_LT(white, 100u) << "locked slot " << i << " darkened";
            EXPECT_GT(lock, 1200u) << "locked slot " << i << " shows its lock";
        }
        EXPECT_GT(tool, 150u) << "slot " << i << " shows its tool";
        EXPECT_EQ(Near(shot->At(x, y - 65), {255, 209, 51}, 20), i == 4) << "frame of slot " << i;
    }
}

// A network that always fills quickly: the banner is up within the first second, and the start
// interstitial is loaded when the first level load of the second run finishes (2 s).
const std::vector<std::string> kFillingAds = {"--ads", "fill=1,load-fail=0,latency=0.3,countdown=5"};

TEST_F(DesktopProgram, ShowsTheBannerThenAnInterstitialThatTheCloseButtonEnds) {
    auto with = [](std::vector<std::string> args) {
        args.insert(args.end(), kFillingAds.begin(), kFillingAds.end());
        return args;
    };
    // The first run after the policy was accepted: no interstitial, the banner strip along the bottom.
    fs::create_directories(work / "saves");
    std::ofstream(work / "saves" / "preferences.json") << "{\"PrivacyPolicyAccepted\": 1}\n";
    Outcome run = Start(with({"--quit-after", "3"}));
    ASSERT_EQ(run.status, 0) << run.out;
    auto shot = LoadBmp(work / "shot.bmp");
    ASSERT_TRUE(shot) << run.out;
    EXPECT_TRUE(Near(shot->At(20, shot->height - 4), {245, 245, 235})) << "banner strip";
    EXPECT_FALSE(Near(shot->At(20, shot->height - 200), {245, 245, 235})) << "the banner is a strip";

    // The next run's first load ends with the start interstitial over the whole window, counting down.
    run = Start(with({"--quit-after", "4"}));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("ADS: Start Interstitial Start"), std::string::npos) << run.out;
    shot = LoadBmp(work / "shot.bmp");
    ASSERT_TRUE(shot) << run.out;
    EXPECT_TRUE(Near(shot->At(100, 400), {51, 76, 158})) << "the advert's card";
    EXPECT_TRUE(Near(shot->At(72, 300), {255, 199, 41})) << "the card's AD tag at its top left";
    EXPECT_TRUE(Near(shot->At(270, 430), {51, 76, 158}, 20)) << "the play button's triangle";
    EXPECT_TRUE(Near(shot->At(230, 430), {255, 255, 255}, 20)) << "the play button";
    EXPECT_TRUE(Near(shot->At(10, 10), {8, 8, 15})) << "the backdrop over the game";
    EXPECT_TRUE(Near(shot->At(445, 52), {8, 8, 15})) << "no close button during the countdown";

    // A run whose player taps the close button: the advert goes and the game is back.
    run = Start(with({"--script", kFixtures + "CloseAdvert.txt", "--quit-after", "8.5", "--screenshot-at",
                      "7.3=" + (work / "closable.bmp").string()}));
    ASSERT_EQ(run.status, 0) << run.out;
    // Before the tap, the close button: a white pill at the top right with a dark cross at its left.
    const auto closable = LoadBmp(work / "closable.bmp");
    ASSERT_TRUE(closable) << run.out;
    EXPECT_TRUE(Near(closable->At(375, 52), {255, 255, 255})) << "the close button";
    EXPECT_TRUE(Near(closable->At(397, 52), {41, 31, 66}, 20)) << "the close button's cross";
    shot = LoadBmp(work / "shot.bmp");
    ASSERT_TRUE(shot) << run.out;
    EXPECT_FALSE(Near(shot->At(270, 400), {51, 76, 158})) << "the advert is closed";
    EXPECT_FALSE(Near(shot->At(10, 10), {8, 8, 15})) << "the game shows again";
}

// Runs in the window, played by hand on the real clock (a script's touches, the advert's close
// button) with adverts that fill, keep their replays; each plays back headless, and in the window, to
// the same save bytes, coins, level and per-level states (the replay checks them all), and the save
// the replay ends on is the one the window wrote.
TEST_F(DesktopProgram, AScriptedWindowRunPlaysBackHeadlessToTheSameSaveAndLevelStates) {
    fs::create_directories(work / "saves");
    std::ofstream(work / "saves" / "preferences.json") << "{\"PrivacyPolicyAccepted\": 1}\n";
    std::vector<std::string> args = {"--quit-after", "3", "--record", (work / "first.replay").string()};
    args.insert(args.end(), kFillingAds.begin(), kFillingAds.end());
    Outcome run = Start(args);
    ASSERT_EQ(run.status, 0) << run.out;
    args = {"--script", kFixtures + "CloseAdvert.txt", "--quit-after", "8.5", "--record",
            (work / "closed.replay").string()};
    args.insert(args.end(), kFillingAds.begin(), kFillingAds.end());
    run = Start(args);
    ASSERT_EQ(run.status, 0) << run.out;

    std::ifstream saveFile(work / "saves" / "SavesJson.json", std::ios::binary);
    const std::string save((std::istreambuf_iterator<char>(saveFile)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(save.empty());
    std::ifstream closedFile(work / "closed.replay", std::ios::binary);
    const std::string closed((std::istreambuf_iterator<char>(closedFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(closed.find("\"close\""), std::string::npos) << "the player closed the advert";
    EXPECT_NE(closed.find("\"source\":\"window\""), std::string::npos);
    const std::string end = closed.substr(closed.rfind("{\"end\":"));
    EXPECT_NE(end.find(nlohmann::json(save).dump()), std::string::npos) << "the end holds the window's save";

    for (const char* name : {"first.replay", "closed.replay"}) {
        SCOPED_TRACE(name);
        const Outcome played = RunProgram(display.Display(), {"--headless", "--replay", (work / name).string()}, work);
        EXPECT_EQ(played.status, 0) << played.out;
        EXPECT_NE(played.out.find("the save, the coins, the level and each level's state match the recording"),
                  std::string::npos)
            << played.out;
    }
    const Outcome inWindow = RunProgram(display.Display(), {"--replay", (work / "closed.replay").string()}, work);
    EXPECT_EQ(inWindow.status, 0) << inWindow.out;
    EXPECT_NE(inWindow.out.find("frames played in the window, as recorded"), std::string::npos) << inWindow.out;
}

// The pictures of the README come from runs like this one: the bot at the controls on a fixed step,
// so that two runs draw the same frames, and frames saved on the way. The frames show the level being
// played (a picture of many colours, the HUD over the scene) and then its victory window.
TEST_F(DesktopProgram, TheBotOnAFixedStepDrawsTheSameFramesEveryRun) {
    std::vector<std::vector<std::uint8_t>> plays;
    for (int run = 0; run < 2; ++run) {
        fs::remove_all(work / "saves");
        fs::create_directories(work / "saves");
        std::ofstream(work / "saves" / "preferences.json") << "{\"PrivacyPolicyAccepted\": 1}\n";
        const Outcome out = Start({"--bot", "--skill", "1", "--levels", "1", "--fixed-step", "0.0166666667",
                                   "--ads", "fill=0", "--language", "EN", "--quit-after", "21.6",
                                   "--screenshot-at", "6=" + (work / "play.bmp").string(), "--screenshot-at",
                                   "21.5=" + (work / "victory.bmp").string()});
        ASSERT_EQ(out.status, 0) << out.out;
        EXPECT_EQ(FramesDrawn(out.out), 1296) << out.out;
        std::ifstream in(work / "play.bmp", std::ios::binary);
        plays.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_GT(plays.back().size(), 1000u);
    }
    EXPECT_TRUE(plays[0] == plays[1]) << "two runs drew different frames";

    const auto play = LoadBmp(work / "play.bmp");
    const auto victory = LoadBmp(work / "victory.bmp");
    ASSERT_TRUE(play && victory);
    EXPECT_GT(play->Colours(0, play->height), 200u) << "the road, the tool and the HUD";
    // The restart button at the top left shows its drawn arrow: white on the ring, orange inside it.
    EXPECT_TRUE(Near(play->At(30, 125), {254, 243, 235}, 20)) << "the restart icon's ring";
    EXPECT_TRUE(Near(play->At(40, 125), {241, 136, 51}, 20)) << "the restart button inside the ring";
    // The victory window dims the level under it: its middle is darker than the playing level's.
    const auto brightness = [](const Picture& p, int top, int bottom) {
        long long sum = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < p.width; ++x) {
                const glm::ivec3 c = p.At(x, y);
                sum += c.r + c.g + c.b;
            }
        return sum / (static_cast<long long>(bottom - top) * p.width * 3);
    };
    EXPECT_LT(brightness(*victory, 300, 700), brightness(*play, 300, 700) - 20) << "the victory window's dim";
}

}  // namespace
