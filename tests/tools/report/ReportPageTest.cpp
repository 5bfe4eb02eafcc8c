/*
 * Checks the text of the report page without a browser: the helpers that escape text and format
 * numbers, then whole pages that Sim::WriteReport writes into a scratch copy of the fixture. The
 * page tests share one path: make a ResultsFolder, change its input or the options if needed, call
 * WriteReport, and search index.html as plain text. Because the search is textual, a check for
 * something absent covers the whole page, including attributes and styles.
 */
#include <gtest/gtest.h>

#include "tests/tools/report/ResultsFolder.hpp"
#include "tools/sim/report/HtmlText.hpp"
#include "tools/sim/report/Report.hpp"
#include "tools/sim/report/ReportPage.hpp"
#include "tools/sim/report/ResultsReader.hpp"

namespace {

using ReportTests::ReadText;
using ReportTests::ResultsFolder;

// The input "&amp;" must come out as "&amp;amp;": text is never taken as already escaped. The last
// case is UTF-8 beyond ASCII, whose bytes must pass unchanged.
TEST(HtmlText, EscapesEveryCharacterThatEndsTextOrAnAttribute) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    for (const Case& c : {Case{"plain 9 skins", "plain 9 skins"}, Case{"a<b>c", "a&lt;b&gt;c"},
                          Case{"Tom & Jerry", "Tom &amp; Jerry"}, Case{"&amp;", "&amp;amp;"},
                          Case{"say \"hi\"", "say &quot;hi&quot;"}, Case{"it's", "it&#39;s"},
                          Case{"\xd0\x9d\xd0\xbe\xd0\xb2", "\xd0\x9d\xd0\xbe\xd0\xb2"}}) {
        EXPECT_EQ(Sim::EscapeHtml(c.text), c.escaped);
    }
}

// DataNumber keeps six significant digits, so 1234567 becomes 1.23457e+06, while Fixed keeps the
// asked number of decimals. Neither may write a negative zero: -0.0 gives "0", and -0.04 with one
// decimal gives "0.0".
TEST(HtmlText, NumbersAreWrittenInTheCLocale) {
    struct Case {
        double value;
        const char* data;
        const char* fixed1;
    };
    for (const Case& c :
         {Case{0, "0", "0.0"}, Case{-0.0, "0", "0.0"}, Case{1.0 / 3, "0.333333", "0.3"},
          Case{1234567, "1.23457e+06", "1234567.0"}, Case{-0.04, "-0.04", "0.0"}, Case{2.5, "2.5", "2.5"}}) {
        EXPECT_EQ(Sim::DataNumber(c.value), c.data) << c.value;
        EXPECT_EQ(Sim::Fixed(c.value, 1), c.fixed1) << c.value;
    }
    // 62.5 percent is a tie, and it is expected as 62, not 63.
    EXPECT_EQ(Sim::Percent(0.625), "62%");
}

// A label or a data folder name may hold any text; none of it may become markup.
TEST(WriteReport, NamesFromTheResultsAreEscaped) {
    ResultsFolder folder;
    std::string meta = ReadText(folder / "meta.json");
    // `from` must occur in the file: when find fails, std::string::replace throws, so a changed
    // fixture fails the test instead of leaving the names as they were.
    const auto replace = [&](const std::string& from, const std::string& to) {
        meta.replace(meta.find(from), from.size(), to);
    };
    // The quotes are escaped twice, for C++ and for JSON, so the label that is read holds plain
    // double quotes around Tom's.
    replace("\"Casual\"", "\"<img src=x onerror=alert(1)> & \\\"Tom's\\\"\"");
    replace("tests/fixtures/sim/small (hand-made)", "</code><script>alert(2)</script>");
    ReportTests::WriteText(folder / "meta.json", meta);

    std::string error;
    ASSERT_TRUE(Sim::WriteReport(folder.Path(), &error)) << error;
    const std::string page = ReadText(folder / "index.html");
    // The page has no image or script of its own, so either tag could only come from the names.
    // The escaped forms are checked as well, since dropping the names would also pass the first
    // two checks.
    EXPECT_EQ(page.find("<img"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_NE(page.find("&lt;img src=x onerror=alert(1)&gt; &amp; &quot;Tom&#39;s&quot;"), std::string::npos);
    EXPECT_NE(page.find("&lt;/code&gt;&lt;script&gt;alert(2)&lt;/script&gt;"), std::string::npos);
}

// The page is read from a folder on a designer's disk or from a build's artefacts: it must need nothing
// from anywhere else, and it must show its plots without scripts.
TEST(WriteReport, ThePageStandsAlone) {
    ResultsFolder folder;
    std::string error;
    ASSERT_TRUE(Sim::WriteReport(folder.Path(), &error)) << error;
    std::string page = ReadText(folder / "index.html");
    // The namespace is an identifier that the browser does not fetch, but it contains "http:" and
    // would trip the search below, so it is taken out first.
    const std::string svgNamespace = "xmlns=\"http://www.w3.org/2000/svg\"";
    for (std::size_t at = page.find(svgNamespace); at != std::string::npos; at = page.find(svgNamespace)) {
        page.erase(at, svgNamespace.size());
    }
    for (const char* outside : {"<script", "<link", "<img", "<iframe", "@import", "url(",
                                "src=", "http:", "https:", "//fonts", "<object", "<embed"}) {
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    }
    for (const char* plot :
         {"id=\"win-rate\"", "id=\"coins\"", "id=\"defeat-sectors\"", "id=\"all-skins-levels\"",
          "id=\"all-skins-minutes\"", "id=\"standouts\"", "href=\"attempts.csv\"", "href=\"careers.csv\"",
          "href=\"attempts.jsonl\"", "href=\"careers.jsonl\""}) {
        EXPECT_NE(page.find(plot), std::string::npos) << plot;
    }
}

// The page is still written when a named profile is not in the data: the reading that depends on
// "weekend" is left out and said to be so, while the one for "new", which exists, stays.
TEST(WriteReport, AMissingThresholdProfileIsSaidOnThePage) {
    ResultsFolder folder;
    std::string error;
    ASSERT_TRUE(Sim::WriteReport(folder.Path(), Sim::ReportOptions{"weekend", 0.5, "new", 0.95}, &error))
        << error;
    const std::string page = ReadText(folder / "index.html");
    EXPECT_NE(page.find("No profile is named <code>weekend</code>"), std::string::npos);
    EXPECT_EQ(page.find("data-reading=\"hard\""), std::string::npos);
    EXPECT_NE(page.find("data-reading=\"easy\""), std::string::npos);
}

// The two folders have different paths and are written one after the other, so neither the path
// nor the time may reach the page.
TEST(WriteReport, TheSameResultsGiveTheSameBytes) {
    ResultsFolder first;
    ResultsFolder second;
    ASSERT_TRUE(Sim::WriteReport(first.Path()));
    ASSERT_TRUE(Sim::WriteReport(second.Path()));
    EXPECT_EQ(ReadText(first / "index.html"), ReadText(second / "index.html"));
}

}  // namespace
