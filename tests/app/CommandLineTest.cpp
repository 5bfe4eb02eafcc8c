/*
 * Starts the program with options, folders or designer data it cannot use, and checks the exit
 * status together with the printed message. Many tests also check that some text is absent, which
 * shows that the program stopped early or did not repeat itself. Trimline puts --headless before
 * the arguments; tests where that option would itself cause a refusal call RunTrimline directly.
 * Tests that need files build them in temporary folders named after the process id, so that test
 * processes running side by side do not share them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "RunTrimline.hpp"
#include "WebSkip.hpp"

namespace fs = std::filesystem;

namespace {

RunResult Trimline(const std::string& args) {
    return RunTrimline("--headless " + args);
}

TEST(CommandLine, EveryNumberOptionRefusesNaNAndInfinities) {
    TRIMLINE_SKIP_ON_WEB("other processes");
    // 1e400 is above the largest double, about 1.8e308, so it counts as an infinity although it is
    // written as a plain number. Some of these options, such as --width, also clash with
    // --headless; the expected message means that the value is judged before the clash.
    const char* const cases[] = {
        "--frames 1 --frame-seconds nan",
        "--frames 1 --frame-seconds inf",
        "--frames 1 --frame-seconds 1e400",
        "--frames 1 --quit-after nan",
        "--frames 1 --quit-after -inf",
        "--frames 1 --width nan",
        "--frames 1 --fixed-step nan",
        "--frames 1 --timing-from nan",
        "--autoplay --levels 1 --frame-seconds nan",
        "--autoplay --levels 1 --skill nan",
        "--autoplay --levels 1 --tap-rate nan",
        "--autoplay --levels 1 --tap-rate infinity",
    };
    for (const char* args : cases) {
        const RunResult run = Trimline(args);
        EXPECT_EQ(run.exitCode, 105) << args << "\n" << run.output;  // CLI11's validation error
        EXPECT_NE(run.output.find("is not a finite number"), std::string::npos) << args << "\n" << run.output;
    }
}

TEST(CommandLine, RangeMessagesNameReadableBounds) {
    TRIMLINE_SKIP_ON_WEB("other processes");
    struct Case {
        const char* args;
        const char* says;
    };
    // The wording tells whether the bound itself is allowed: 0 passes "0 or more" but not "above
    // 0", which is why --frames is tried with 0 and --quit-after with -1. The refused value is
    // quoted as it was typed.
    const Case cases[] = {
        {"--frames 1 --quit-after -1", "\"-1\" is out of range: it must be 0 or more"},
        {"--frames 0", "\"0\" is out of range: it must be above 0"},
        {"--frames 1 --width 10", "\"10\" is out of range: it must be from 64 to 16384"},
        {"--autoplay --skill 1.5", "\"1.5\" is out of range: it must be from 0 to 1"},
    };
    for (const Case& c : cases) {
        const RunResult run = Trimline(c.args);
        EXPECT_NE(run.exitCode, 0) << c.args;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.args << "\n" << run.output;
        // These are the leading digits of the largest double written out in full, which a range
        // with no upper limit would show if its bound were printed as a number.
        EXPECT_EQ(run.output.find("17976931348623157"), std::string::npos) << c.args << "\n" << run.output;
    }
}

// A private folder that cannot be made (here a name longer than the file system allows; a folder
// without permission does not stop root): the game runs without saving and says so once.
TEST(CommandLine, APrivateFolderThatCannotBeReachedRunsWithoutSaving) {
    TRIMLINE_SKIP_ON_WEB("other processes");
    // The last part of the path is 321 characters long, above the usual limit of 255 bytes for one
    // name. Nothing is created, so there is nothing to remove afterwards.
    const std::string folder = "/tmp/trimline-unreachable-" + std::string(300, 'x');
    for (const char* mode : {"--frames 30", "--autoplay --levels 1 --seed 3"}) {
        const RunResult run = Trimline(std::string(mode) + " --data-dir " + folder);
        EXPECT_EQ(run.exitCode, 0) << mode << "\n" << run.output;
        EXPECT_EQ(run.output.find("filesystem error"), std::string::npos) << mode << "\n" << run.output;
        const std::string error = "cannot create the private data folder";
        const auto first = run.output.find(error);
        EXPECT_NE(first, std::string::npos) << mode << "\n" << run.output;
        // Searching again from one past the first hit proves that the message comes once. If there
        // was no first hit, npos + 1 wraps to 0 and this search finds nothing either, so only the
        // check above fails.
        EXPECT_EQ(run.output.find(error, first + 1), std::string::npos) << mode << "\n" << run.output;
        EXPECT_NE(run.output.find("this run saves nothing"), std::string::npos) << mode << "\n" << run.output;
    }
}

// Designer data whose scenes cannot be built stops the start with the error and a failing status,
// instead of running an empty scene.
TEST(CommandLine, DesignerDataThatCannotBeUsedStopsTheStart) {
    TRIMLINE_SKIP_ON_WEB("other processes");
    const fs::path data = fs::temp_directory_path() / ("trimline-broken-data-" + std::to_string(::getpid()));
    fs::remove_all(data);
    // The test works on a copy because it overwrites scene files, and the shipped data must stay
    // as it is for the other tests.
    fs::copy(TRIMLINE_DATA_DIR, data, fs::copy_options::recursive);
    // Both scenes are broken, so the start fails whichever of them a mode needs. The misspelt key
    // is deliberate: the error has to quote it. Each stream is a temporary that closes at the end
    // of its statement, so the text is in the file before the program starts.
    for (const char* scene : {"scenes/Policy.json", "scenes/Game.json"})
        std::ofstream(data / scene) << R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})";
    for (const char* mode : {"--frames 30", "--autoplay --levels 1"}) {
        // The private folder lies inside the copied data, so the one remove_all at the end clears
        // both.
        const RunResult run = Trimline(std::string(mode) + " --data " + data.string() + " --data-dir " +
                                       (data / "private").string());
        EXPECT_EQ(run.exitCode, 1) << mode << "\n" << run.output;
        EXPECT_NE(run.output.find("unknown key \"positon\""), std::string::npos) << mode << "\n" << run.output;
        EXPECT_NE(run.output.find("the designer data cannot be used"), std::string::npos) << mode << "\n" << run.output;
        EXPECT_EQ(run.output.find("stuck at level"), std::string::npos) << mode << "\n" << run.output;
    }
    fs::remove_all(data);
}

// A folder in the place of the save's temporary file makes every save fail: the bot's run says so
// in its exit status.
TEST(CommandLine, AutoplayFailsWhenItsLastSaveFailed) {
    TRIMLINE_SKIP_ON_WEB("other processes");
    const fs::path folder = fs::temp_directory_path() / ("trimline-nosave-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    // This also creates the private folder itself, so the program can use the folder and only the
    // writing of the save fails.
    fs::create_directories(folder / "SavesJson.json.tmp");
    const RunResult run = Trimline("--autoplay --levels 1 --seed 3 --data-dir " + folder.string());
    EXPECT_NE(run.output.find("could not save"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("the last save failed"), std::string::npos) << run.output;
    // Status 3 sets this apart from a private folder that cannot be made, where the run says that
    // it saves nothing and still ends with 0.
    EXPECT_EQ(run.exitCode, 3) << run.output;
    fs::remove_all(folder);
}

// A screenshot is a .png or a .bmp file: another name is refused before the run, not written as a BMP
// under that name.
TEST(CommandLine, ScreenshotNamesOtherThanPngOrBmpAreRefusedUpFront) {
    TRIMLINE_SKIP_ON_WEB("other processes");
    // The last case puts one bad name after two good ones, so a check of only the first name given
    // would not pass.
    for (const char* args :
         {"--screenshot shot.jpg", "--screenshot-at 1=shot.jpg", "--screenshot-at 0.5=shot",
          "--screenshot shot.png --screenshot-at 1=a.bmp --screenshot-at 2=b.gif"}) {
        // Run without --headless, which excludes the screenshot options and would give another
        // reason for the refusal.
        const RunResult run = RunTrimline(std::string(args) + " --frames 1");
        EXPECT_EQ(run.exitCode, 105) << args << "\n" << run.output;
        EXPECT_NE(run.output.find("is not a .png or .bmp file name"), std::string::npos) << args << "\n"
                                                                                         << run.output;
    }
}

// Options of one mode are refused in another instead of being dropped without a word.
TEST(CommandLine, OptionsOfAnotherModeAreRefused) {
    TRIMLINE_SKIP_ON_WEB("other processes");
    struct Case {
        const char* args;
        const char* says;
    };
    // Each row adds one option that does not belong to the mode to an otherwise usable command
    // line, so the message can be tied to that option.
    const Case cases[] = {
        {"--frames 1 --fonts a.ttf", "--headless excludes --fonts"},
        {"--frames 1 --screenshot shot.png", "--headless excludes --screenshot"},
        {"--frames 1 --script " TRIMLINE_EXE, "--headless excludes --script"},
        {"--frames 1 --width 600", "--headless excludes --width"},
        {"--frames 1 --height 800", "--headless excludes --height"},
        {"--frames 1 --quit-after 2", "--headless excludes --quit-after"},
        {"--frames 1 --timing", "--headless excludes --timing"},
        {"--frames 1 --no-vsync", "--headless excludes --no-vsync"},
        {"--frames 1 --timing-from 6", "--timing-from"},
        {"--frames 1 --levels 3", "--levels requires --autoplay"},
        {"--frames 1 --skill 0.5", "--skill requires --autoplay"},
        {"--frames 1 --tap-rate 5", "--tap-rate requires --autoplay"},
        {"--frames 1 --bot", "--headless excludes --bot"},
        {"--frames 1 --fixed-step 0.02", "--headless excludes --fixed-step"},
        {"--frames 1 --screenshot-at 1=shot.png", "--headless excludes --screenshot-at"},
        {"--autoplay --levels 1 --bot", "excludes"},
    };
    for (const Case& c : cases) {
        const RunResult run = Trimline(c.args);
        EXPECT_NE(run.exitCode, 0) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.args << "\n" << run.output;
        // A headless run prints this text when it has played its frames, so its absence shows that
        // the refusal came before the run.
        EXPECT_EQ(run.output.find("headless: ran"), std::string::npos) << c.args << "\n" << run.output;
    }
    // The bot plays headless too: the window's options are refused with it as well.
    for (const char* option : {"--width 600", "--height 800", "--quit-after 2", "--timing", "--no-vsync"}) {
        // --headless is left out here, since it excludes these options too and its message could
        // take the place of the one about --autoplay.
        const RunResult run = RunTrimline(std::string("--autoplay --levels 1 ") + option);
        // Cuts the value off to get the bare option name: "--width 600" has its space at 7 and
        // gives "--width". For "--timing" find returns npos, and substr then keeps the whole
        // string.
        const std::string says =
            std::string(option).substr(0, std::string(option).find(' ')) + " excludes --autoplay";
        EXPECT_NE(run.exitCode, 0) << option << "\n" << run.output;
        EXPECT_NE(run.output.find(says), std::string::npos) << option << "\n" << run.output;
        EXPECT_EQ(run.output.find("levels played"), std::string::npos) << option << "\n" << run.output;
    }
}

}  // namespace
