// Loads the written report in Debian's headless chromium and checks what a reader would see: every
// plot laid out with a size, every mark inside its plot, and the figures on the marks equal to the
// ones worked out here again from attempts.csv and careers.csv.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/tools/report/ResultsFolder.hpp"
#include "WebSkip.hpp"

namespace {

using ReportTests::ReadText;
using ReportTests::ResultsFolder;
using ReportTests::WriteText;

// Added to a copy of the page only: it writes the layout of every plot and mark into the DOM.
constexpr const char* kProbe = R"js(<script>
(function () {
  var out = { svgs: [], marks: [], resources: [] };
  document.querySelectorAll('svg.chart').forEach(function (s) {
    var r = s.getBoundingClientRect();
    out.svgs.push({ id: s.id, w: r.width, h: r.height });
  });
  document.querySelectorAll('[data-plot]').forEach(function (e) {
    var r = e.getBoundingClientRect();
    var box = e.closest('svg').getBoundingClientRect();
    var style = getComputedStyle(e);
    out.marks.push({ plot: e.dataset.plot, profile: e.dataset.profile || '', level: e.dataset.level || '',
      sector: e.dataset.sector || '', value: e.dataset.value || '', share: e.dataset.share || '',
      w: r.width, h: r.height, visible: style.visibility === 'visible' && style.display !== 'none',
      inside: r.left >= box.left - 0.5 && r.right <= box.right + 0.5 &&
              r.top >= box.top - 0.5 && r.bottom <= box.bottom + 0.5 });
  });
  performance.getEntriesByType('resource').forEach(function (e) { out.resources.push(e.name); });
  var pre = document.createElement('pre');
  pre.id = 'layout-probe';
  pre.textContent = encodeURIComponent(JSON.stringify(out));
  document.body.appendChild(pre);
})();
</script>)js";

// Runs the command through the shell and returns what it writes to standard output; callers that
// want the error messages too add 2>&1 themselves. `status` is -1 if no pipe could be opened,
// otherwise the raw wait status from pclose: 0 is success, but an exit code of 1 shows as 256 on
// Linux.
std::string RunCommand(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return output;
    }
    char buffer[65536];
    // fread gives 0 at the end of the output, so the loop drains the pipe before pclose waits for
    // the command. Appending by count keeps zero bytes.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, n);
    }
    status = ::pclose(pipe);
    return output;
}

// Undoes encodeURIComponent, which the probe applies so that the dumped HTML holds no < or & that
// would be escaped. Each %XX becomes one byte, so a UTF-8 character of several bytes comes back
// whole.
std::string DecodeUri(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A % without two characters after it is copied as it stands. For "%41" at i = 0 the test
        // is 2 < 3, so the last escape of the text is still decoded.
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            // Skips the two digits; the loop's own step passes the %.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The layout that chromium reports for the page of `folder` in a window of the given size.
nlohmann::json LayoutInChromium(const ResultsFolder& folder, int width, int height) {
    int status = 0;
    // The comma operator runs the command first, drops its output, and only then tests the status
    // it has set.
    if (RunCommand("command -v chromium >/dev/null 2>&1", status), status != 0) {
        ADD_FAILURE() << "chromium is not installed; scripts/install-deps.sh installs it";
        // An empty json is null, not an object; the caller's check of is_object ends the test
        // there.
        return {};
    }
    std::string page = ReadText(folder / "index.html");
    // The probe goes in before the last closing tag, so that the plots above it are already in the
    // DOM when it runs.
    const std::size_t end = page.rfind("</body>");
    if (end == std::string::npos) {
        ADD_FAILURE() << "index.html has no </body>";
        return {};
    }
    page.insert(end, kProbe);
    // Goes under another name, so index.html stays just as the report command wrote it.
    WriteText(folder / "probe.html", page);
    // A hung browser must not hold the suite; `timeout` ends it.
    const std::string command =
        "timeout 90 chromium --headless --disable-gpu --no-sandbox --no-first-run "
        "--hide-scrollbars --user-data-dir='" +
        (folder / "chromium-profile").string() + "' --window-size=" + std::to_string(width) + "," +
        std::to_string(height) + " --dump-dom 'file://" + (folder / "probe.html").string() + "' 2>'" +
        (folder / "chromium.log").string() + "'";
    const std::string dom = RunCommand(command, status);
    // The dump also contains the probe's own script, but this exact tag is nowhere in the script's
    // text, so the search finds only the element it created.
    const std::string open = "<pre id=\"layout-probe\">";
    const std::size_t from = dom.find(open);
    const std::size_t to = from == std::string::npos ? std::string::npos : dom.find("</pre>", from);
    // Both conditions matter: a browser ended by `timeout` gives a status other than 0, and one
    // that ends well may still have dumped a page without the probe's result.
    if (status != 0 || to == std::string::npos) {
        ADD_FAILURE() << "chromium gave no layout (status " << status << "):\n"
                      << ReadText(folder / "chromium.log").substr(0, 4000);
        return {};
    }
    return nlohmann::json::parse(DecodeUri(dom.substr(from + open.size(), to - from - open.size())));
}

// One map per row, from column name to the field's text. Values stay text so that they can serve
// as keys that match the data attributes of the marks.
struct CsvTable {
    std::vector<std::string> header;
    std::vector<std::map<std::string, std::string>> rows;
};

// A plain split at commas, with no support for quoted fields; the first line names the columns.
CsvTable ReadCsv(const std::filesystem::path& file) {
    CsvTable table;
    std::istringstream in(ReadText(file));
    const auto split = [](const std::string& line) {
        std::vector<std::string> fields;
        std::stringstream s(line);
        for (std::string f; std::getline(s, f, ',');) {
            fields.push_back(f);
        }
        return fields;
    };
    std::string line;
    std::getline(in, line);
    table.header = split(line);
    while (std::getline(in, line)) {
        const auto fields = split(line);
        std::map<std::string, std::string> row;
        // Stops at the shorter of row and header. A column missing from a row has no entry, and
        // `at` throws when it is asked for.
        for (std::size_t i = 0; i < fields.size() && i < table.header.size(); ++i) {
            row[table.header[i]] = fields[i];
        }
        table.rows.push_back(row);
    }
    return table;
}

// Takes its own copy to sort. There must be at least one value, since an even count reads the two
// in the middle; for 35 and 45 the result is 40.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The figures again, straight from the CSV files: first-try win rate and median coins in hand per
// profile and level, defeats per profile and sector, and the median time to own every skin.
struct Expected {
    std::map<std::pair<std::string, std::string>, double> winRate;
    std::map<std::pair<std::string, std::string>, double> coins;
    std::map<std::pair<std::string, std::string>, double> defeats;
    std::map<std::pair<std::string, std::string>, double> allSkins;  // median by profile and plot
};

// Uses none of the report's own code, so that an error there cannot hide by appearing on both
// sides of the comparison.
Expected FromCsv(const std::filesystem::path& folder) {
    Expected expected;
    std::map<std::pair<std::string, std::string>, std::pair<int, int>> firsts;               // wins, tries
    std::map<std::pair<std::string, std::string>, std::map<std::string, double>> lastCoins;  // by career
    for (const auto& row : ReadCsv(folder / "attempts.csv").rows) {
        const auto key = std::make_pair(row.at("profile"), row.at("level"));
        // Only first tries enter the win rate, whereas the coins and defeats below take in all
        // tries.
        if (row.at("attempt") == "1") {
            firsts[key].second += 1;
            firsts[key].first += row.at("result") == "win" ? 1 : 0;
        }
        // Rows come in attempt order, so the last one of a career at a level is its last try.
        lastCoins[key][row.at("career")] = std::stod(row.at("coins_total"));
        if (row.at("result") == "defeat") {
            // Sectors without a defeat get no entry, so the page must not draw a mark for them
            // either.
            expected.defeats[{row.at("profile"), row.at("defeat_sector")}] += 1;
        }
    }
    for (const auto& [key, counts] : firsts) {
        // The cast avoids integer division, which would turn one win in two into 0. The divisor is
        // at least 1, as an entry is made only when a first try is counted.
        expected.winRate[key] = static_cast<double>(counts.first) / counts.second;
    }
    for (const auto& [key, careers] : lastCoins) {
        std::vector<double> values;
        for (const auto& [career, coins] : careers) {
            values.push_back(coins);
        }
        expected.coins[key] = Median(values);
    }
    std::map<std::string, std::vector<double>> levels, minutes;
    for (const auto& row : ReadCsv(folder / "careers.csv").rows) {
        // A career that never owned every skin has -1 here and is left out. A profile with only
        // such careers gets no entry at all, which matches the marks without a value.
        if (row.at("all_skins_level") != "-1") {
            levels[row.at("profile")].push_back(std::stod(row.at("all_skins_level")));
            minutes[row.at("profile")].push_back(std::stod(row.at("all_skins_seconds")) / 60);
        }
    }
    for (const auto& [profile, values] : levels) {
        expected.allSkins[{profile, "all-skins-levels"}] = Median(values);
        // Levels and minutes are filled together, so this list is never empty when the other has
        // values.
        expected.allSkins[{profile, "all-skins-minutes"}] = Median(minutes[profile]);
    }
    return expected;
}

// The parameter is the width and height of the browser window.
class ReportInBrowser : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(ReportInBrowser, PlotsAreDrawnAndTheirFiguresMatchTheCsv) {
    TRIMLINE_SKIP_ON_WEB("other processes (chromium)");
    ResultsFolder folder;
    int status = 0;
    const std::string output =
        RunCommand("'" TRIMLINE_SIM_REPORT "' '" + folder.Path().string() + "' 2>&1", status);
    // Without a written page there is nothing to lay out, so the test stops and shows the
    // command's output.
    ASSERT_EQ(status, 0) << output;

    const auto [width, height] = GetParam();
    const nlohmann::json layout = LayoutInChromium(folder, width, height);
    ASSERT_TRUE(layout.is_object());

    // The browser lists here what the page fetched besides itself. An empty list shows that the
    // report is one self-contained file.
    EXPECT_TRUE(layout["resources"].empty()) << "the page loads " << layout["resources"].dump();
    std::set<std::string> svgs;
    for (const auto& svg : layout["svgs"]) {
        svgs.insert(svg["id"].get<std::string>());
        // Low bounds that catch a plot collapsed to nothing, not an exact size, because the layout
        // differs between the two windows.
        EXPECT_GT(svg["w"].get<double>(), 100) << svg.dump();
        EXPECT_GT(svg["h"].get<double>(), 40) << svg.dump();
    }
    EXPECT_EQ(svgs, (std::set<std::string>{"win-rate", "coins", "defeat-sectors", "all-skins-levels",
                                           "all-skins-minutes"}));

    const Expected expected = FromCsv(folder.Path());
    std::map<std::pair<std::string, std::string>, double> winRate, coins, defeats, allSkins;
    for (const auto& mark : layout["marks"]) {
        const std::string plot = mark["plot"];
        SCOPED_TRACE(mark.dump());
        EXPECT_TRUE(mark["visible"].get<bool>());
        EXPECT_TRUE(mark["inside"].get<bool>());
        EXPECT_GT(mark["w"].get<double>(), 0);
        if (plot != "skin-price") {  // a level line has no height
            EXPECT_GT(mark["h"].get<double>(), 0);
        }
        const std::string profile = mark["profile"];
        // The probe writes an empty text for a mark without data-value. A win rate of zero does
        // not end up here: "0" is a non-empty string and keeps its value.
        if (mark["value"] == "") {  // "never", for a profile none of whose careers owned every skin
            // Finding the prefix at position 0 means that the name starts with it, so only the two
            // all-skins plots may have such marks.
            EXPECT_EQ(plot.rfind("all-skins", 0), 0u);
            continue;
        }
        const double value = std::stod(mark["value"].get<std::string>());
        if (plot == "win-rate") {
            winRate[{profile, mark["level"]}] = value;
        } else if (plot == "coins") {
            coins[{profile, mark["level"]}] = value;
        } else if (plot == "defeat-sectors") {
            defeats[{profile, mark["sector"]}] = value;
        } else if (plot == "skin-price") {
            // The line must stand at the fixture's skin price of 100.
            EXPECT_EQ(value, 100);
        } else {
            // Any other plot lands here under its own name, so a plot this test does not know
            // makes the count of all-skins marks wrong and fails below.
            allSkins[{profile, plot}] = value;
        }
    }
    // Equal sizes together with a lookup of each wanted key find both missing and surplus marks.
    // The ASSERT leaves only this lambda, so the remaining plots are still compared.
    const auto same = [](const auto& got, const auto& want, const char* plot) {
        EXPECT_EQ(got.size(), want.size()) << plot;
        for (const auto& [key, value] : want) {
            const auto it = got.find(key);
            ASSERT_NE(it, got.end()) << plot << " has no mark for " << key.first << " " << key.second;
            // The tolerance is relative above 1 and absolute below it: 0.0008 for 80 coins,
            // 0.00001 for a win rate.
            EXPECT_NEAR(it->second, value, 1e-5 * std::max(1.0, std::abs(value)))
                << plot << " " << key.first << " " << key.second;
        }
    };
    same(winRate, expected.winRate, "win-rate");
    same(coins, expected.coins, "coins");
    same(defeats, expected.defeats, "defeat-sectors");
    same(allSkins, expected.allSkins, "all-skins");
}

// A desktop window and a phone held upright.
INSTANTIATE_TEST_SUITE_P(WindowSizes, ReportInBrowser,
                         testing::Values(std::make_pair(1280, 900), std::make_pair(390, 844)));

TEST(ReportCommand, ABrokenFileStopsItWithTheFileAndLine) {
    TRIMLINE_SKIP_ON_WEB("other processes");
    ResultsFolder folder;
    folder.ReplaceLine("careers.csv", 4, "casual,0,1100,four,6,30,3,4,291.5,3,291.5");
    int status = 0;
    const std::string output =
        RunCommand("'" TRIMLINE_SIM_REPORT "' '" + folder.Path().string() + "' 2>&1", status);
    EXPECT_NE(status, 0);
    // The message must carry the full path of the file, the line, the column and the offending
    // text.
    EXPECT_NE(output.find("REPORT: " + (folder / "careers.csv").string() +
                          ":4: levels_won is \"four\"; expected an integer"),
              std::string::npos)
        << output;
    // The command must fail before it creates a page, so that no half-made report is left behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "index.html"));
}

}  // namespace
