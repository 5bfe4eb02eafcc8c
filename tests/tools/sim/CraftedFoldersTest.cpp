// A results folder is outside input: whoever made it, the report and merge read it the same way,
// refusing every value past what a run can reach with the file, the line and the field, never crashing,
// never waiting on it and never writing anything from it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/report/ResultsFolder.hpp"
#include "tools/sim/Simulation.hpp"
#include "tools/sim/report/Report.hpp"

namespace fs = std::filesystem;

namespace {

using ReportTests::ReadText;
using ReportTests::ResultsFolder;
using ReportTests::WriteText;

// Reserves the full length first, so that hundreds of thousands of appends do not make the string
// grow again and again.
std::string Repeat(const std::string& text, std::size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

// The fixture's meta.json with one text in place of another.
std::string MetaWith(const std::string& from, const std::string& to) {
    std::string meta = ReadText(ReportTests::kSmallResults / "meta.json");
    // Only the first occurrence is replaced. If the fixture no longer holds `from`, find gives
    // npos and replace throws std::out_of_range, so the test fails instead of going on with an
    // unchanged file.
    meta.replace(meta.find(from), from.size(), to);
    return meta;
}

// How a case damages its file: Line swaps one line and keeps the rest, Whole writes the file anew
// from `text`, and Fifo puts a named pipe where the file was.
enum class Kind { Line, Whole, Fifo };

// One way to damage the results and the refusal it must bring. The cases are filled in by
// position, so the order of the fields matters. Whole and Fifo do not read `line` and give it as
// 0, and Fifo does not read `text`.
struct Case {
    const char* what;
    const char* file;
    Kind kind;
    int line;                    // Line: the line of `file` that `text` takes
    std::string text;            // Line, Whole
    // Begins with the file's name, so that joined to the folder it gives the full path, then the
    // line and the field as the message writes them.
    std::string says;            // after "<folder>/"
    // Set by the two cases that change the shard: the report finds a row of a career outside the
    // shard, while merge complains of the shards it was not given.
    std::string mergeSays = {};  // when merge stops at another fault first; else `says`
};

std::vector<Case> Cases() {
    // The brackets balance, so depth is the only thing wrong. At 400,000 bytes the text also stays
    // under the 1024 KiB allowed for meta.json; a longer one would be refused for its size and
    // never test the limit of 32 levels.
    const std::string deep = Repeat("[", 200000) + Repeat("]", 200000);
    return {
        // meta.json
        {"a number past a double", "meta.json", Kind::Line, 7, "  \"skinPrice\": 1e400,",
         "meta.json:7: field \"skinPrice\": the number \"1e400\" is out of the range of a number"},
        {"nesting 200,000 deep", "meta.json", Kind::Line, 7, "  \"skinPrice\": " + deep + ",",
         "meta.json:7: field \"skinPrice\": nested deeper than 32 levels"},
        {"a count past int64", "meta.json", Kind::Line, 7, "  \"skinPrice\": 9223372036854775808,",
         "meta.json:7: field \"skinPrice\" is 9223372036854775808; expected at most 2147483647"},
        {"the least int64 as a seed", "meta.json", Kind::Line, 3, "  \"seed\": -9223372036854775808,",
         "meta.json:3: field \"seed\" is -9223372036854775808; expected a whole number from 0 to "
         "18446744073709551615"},
        {"levels no career reaches", "meta.json", Kind::Whole, 0,
         MetaWith("\"maxLevels\": 4", "\"maxLevels\": 9223372036854775807"),
         "meta.json:24: field \"maxLevels\" is 9223372036854775807; expected at most 100000"},
        {"careers no run plays", "meta.json", Kind::Line, 4, "  \"careersPerProfile\": 4611686018427387904,",
         "meta.json:4: field \"careersPerProfile\" is 4611686018427387904; expected at most 1000000"},
        {"two thousand million shards", "meta.json", Kind::Line, 5, "  \"shard\": \"1/2000000000\",",
         "meta.json:5: field \"shard\" is \"1/2000000000\"; expected K/N with 1 <= K <= N <= 10000"},
        {"a label that is not UTF-8", "meta.json", Kind::Line, 13, "      \"label\": \"New \xff\xfe player\"",
         "meta.json:13: not valid JSON: syntax error while parsing value - invalid string: ill-formed UTF-8 "
         "byte"},
        {"a megabyte of data path", "meta.json", Kind::Line, 6,
         "  \"data\": \"" + std::string(1000000, 'a') + "\",",
         "meta.json:6: field \"data\" is \"" + std::string(39, 'a') + "...; expected at most 4096 bytes"},
        {"more than a mebibyte", "meta.json", Kind::Whole, 0,
         std::string(1100000, ' ') + ReadText(ReportTests::kSmallResults / "meta.json"),
         "meta.json: larger than 1024 KiB"},
        {"a FIFO", "meta.json", Kind::Fifo, 0, "", "meta.json: not a regular file"},
        // attempts.csv and careers.csv
        {"coins of the least int64", "attempts.csv", Kind::Line, 2,
         "new,0,1,1,win,-1,5,45,3,3,10,40,-9223372036854775808,1,1,32.5,69.5,0",
         "attempts.csv:2: coins_total is -9223372036854775808; expected 0 or more"},
        {"coins near 2^63", "attempts.csv", Kind::Line, 2,
         "new,0,1,1,win,-1,5,45,3,3,10,40,9223372036854775807,1,1,32.5,69.5,0",
         "attempts.csv:2: coins_total is \"9223372036854775807\"; expected at most 2147483647"},
        {"coins past int64", "attempts.csv", Kind::Line, 2,
         "new,0,1,1,win,-1,5,45,3,3,10,40,99999999999999999999,1,1,32.5,69.5,0",
         "attempts.csv:2: coins_total is \"99999999999999999999\"; expected at most 2147483647"},
        {"coins at the end near 2^63", "careers.csv", Kind::Line, 2,
         "new,0,1000,4,7,9223372036854775807,3,4,348.75,4,348.75",
         "careers.csv:2: coins_end is \"9223372036854775807\"; expected at most 2147483647"},
        {"an attempt at level 2^63-1", "attempts.csv", Kind::Line, 2,
         "new,0,9223372036854775807,1,win,-1,5,45,3,3,10,40,40,1,1,32.5,69.5,0",
         "attempts.csv:2: level is \"9223372036854775807\"; expected at most 4"},
        {"the 2^62nd attempt", "attempts.csv", Kind::Line, 2,
         "new,0,1,4611686018427387904,win,-1,5,45,3,3,10,40,40,1,1,32.5,69.5,0",
         "attempts.csv:2: attempt is \"4611686018427387904\"; expected at most 40"},
        {"a road of 2^63-1 sectors", "attempts.csv", Kind::Line, 3,
         "new,0,2,1,defeat,9223372036854775806,9223372036854775807,16,2,0,0,0,40,1,0,16.25,89.75,0",
         "attempts.csv:3: defeat_sector is \"9223372036854775806\"; expected at most 10000"},
        {"seconds past a double", "attempts.csv", Kind::Line, 2,
         "new,0,1,1,win,-1,5,45,3,3,10,40,40,1,1,1e400,69.5,0",
         "attempts.csv:2: seconds is \"1e400\"; expected a number"},
        {"a race bonus of 1e300", "attempts.csv", Kind::Line, 2,
         "new,0,1,1,win,-1,5,45,3,3,1e300,40,40,1,1,32.5,69.5,0",
         "attempts.csv:2: race_bonus is 1e300; expected at most 1e+09"},
        {"a profile that is not UTF-8", "attempts.csv", Kind::Line, 2,
         "n\xff\xfew,0,1,1,win,-1,5,45,3,3,10,40,40,1,1,32.5,69.5,0",
         "attempts.csv:2: profile \"n\xff\xfew\" is not among the profiles of meta.json"},
        {"a cell that would break a JSON line", "attempts.csv", Kind::Line, 2,
         "new,0,1,1,win,-1,5,45,3,3,10,40,40}{\"x\":1,1,1,32.5,69.5,0",
         "attempts.csv:2: coins_total is \"40}{\"x\":1\"; expected an integer"},
        {"a quote in a word cell", "attempts.csv", Kind::Line, 2,
         "new,0,1,1,win\",-1,5,45,3,3,10,40,40,1,1,32.5,69.5,0",
         "attempts.csv:2: result is \"win\"\"; expected win or defeat"},
        {"a number in hex", "attempts.csv", Kind::Line, 2,
         "new,0,1,1,win,-1,5,0x2d,3,3,10,40,40,1,1,32.5,69.5,0",
         "attempts.csv:2: hairs_shaved is \"0x2d\"; expected an integer"},
        {"a number with a sign", "attempts.csv", Kind::Line, 2,
         "new,0,1,1,win,-1,5,+45,3,3,10,40,40,1,1,32.5,69.5,0",
         "attempts.csv:2: hairs_shaved is \"+45\"; expected an integer"},
        {"a seed past 64 bits", "careers.csv", Kind::Line, 2,
         "new,0,18446744073709551616,4,7,20,3,4,348.75,4,348.75",
         "careers.csv:2: seed is \"18446744073709551616\"; expected a whole number from 0 to "
         "18446744073709551615"},
        {"a career out of order", "attempts.csv", Kind::Line, 2,
         "new,1,1,1,win,-1,5,45,3,3,10,30,30,1,0,32.5,38.5,0",
         "attempts.csv:3: career 0 of \"new\" comes after career 1 of \"new\"; the rows go by the profiles "
         "of "
         "meta.json in order, then by career"},
        {"a profile out of order", "careers.csv", Kind::Line, 2, "casual,0,1100,4,6,30,3,4,291.5,3,291.5",
         "careers.csv:3: career 1 of \"new\" comes after career 0 of \"casual\""},
        {"a career twice", "careers.csv", Kind::Line, 3, "new,0,1001,4,6,80,2,-1,-1,3,291.5",
         "careers.csv:3: career 0 of \"new\" comes again"},
        {"a career past the run's", "careers.csv", Kind::Line, 3, "new,2,1001,4,6,80,2,-1,-1,3,291.5",
         "careers.csv:3: career is 2; expected less than the 2 careers per profile of meta.json"},
        {"a career of another shard", "meta.json", Kind::Line, 5, "  \"shard\": \"1/2\",",
         "attempts.csv:9: career 1 is not of shard 1/2 (meta.json)", "merge: the parts lack shard 2/2"},
        {"ten thousand shards, one given", "meta.json", Kind::Line, 5, "  \"shard\": \"1/10000\",",
         "attempts.csv:9: career 1 is not of shard 1/10000 (meta.json)",
         "merge: the parts lack 9999 shards: 2/10000, 3/10000, 4/10000, 5/10000, 6/10000 and 9994 more"},
        {"a line of a hundred kilobytes", "attempts.csv", Kind::Line, 2, std::string(100000, '7'),
         "attempts.csv:2: longer than 4096 bytes"},
        {"a FIFO for the attempts", "attempts.csv", Kind::Fifo, 0, "", "attempts.csv: not a regular file"},
    };
}

// Gives the same damaged folder first to the report and then to merge. Both must return false with
// a message that names the place, and neither may leave output behind. For a FIFO the failure to
// look out for is a hang, since nothing ever writes to the pipe and a plain blocking open for
// reading would wait for a writer.
TEST(CraftedResultsFolders, AreRefusedByTheReportAndMergeWithFileLineAndField) {
    for (const Case& c : Cases()) {
        // Failures are labelled with the short description, as `text` can run to a megabyte.
        SCOPED_TRACE(c.what);
        // Made anew for each case, so the damage of one does not reach the next.
        ResultsFolder folder;
        switch (c.kind) {
            case Kind::Line:
                folder.ReplaceLine(c.file, c.line, c.text);
                break;
            case Kind::Whole:
                WriteText(folder / c.file, c.text);
                break;
            case Kind::Fifo:
                // mkfifo fails if the path exists, so the regular file has to go first.
                fs::remove(folder / c.file);
                // Ends the test if the pipe cannot be made: the file would then be missing, which
                // is another fault than the one under test.
                ASSERT_EQ(::mkfifo((folder / c.file).c_str(), 0600), 0);
                break;
        }
        // Stands in for a page written by an earlier run. A refused report must leave it byte for
        // byte, which shows that the results are checked before index.html is touched.
        WriteText(folder / "index.html", "the page from before\n");

        std::string error;
        EXPECT_FALSE(Sim::WriteReport(folder.Path(), &error));
        // Joining with / only puts a separator between the two, so this looks for the folder, a
        // slash and then `says` as written. A message with the bare file name would not pass.
        EXPECT_NE(error.find((folder.Path() / c.says).string()), std::string::npos) << error;
        // A message quotes a value's start, never the whole of it.
        EXPECT_LT(error.size(), folder.Path().string().size() + 300) << error.substr(0, 300);
        EXPECT_EQ(ReadText(folder / "index.html"), "the page from before\n");

        // Beside the results folder and not in it, so merge's output cannot mix with its input.
        const fs::path out = folder.Path().string() + "-merged";
        std::string mergeError;
        // Merge gets this folder as its only part, which is why a shard of 1/2 is refused for
        // lacking 2/2.
        EXPECT_FALSE(Sim::Merge(out, {folder.Path()}, mergeError));
        // The usual text starts with the folder's path. A mergeSays is used as it stands, since it
        // speaks of the set of parts and of no single file. With shard 1/10000 alone, 9999 are
        // lacking: five are named and the other 9994 only counted, which keeps the message short.
        const std::string mergeSays = c.mergeSays.empty() ? (folder.Path() / c.says).string() : c.mergeSays;
        EXPECT_NE(mergeError.find(mergeSays), std::string::npos) << mergeError;
        // The allowance is 300 bytes beyond the folder's path, as that path varies with the
        // machine. The million-byte data path, for one, must be cut to a short quote to fit.
        EXPECT_LT(mergeError.size(), folder.Path().string().size() + 300) << mergeError.substr(0, 300);
        // Nothing of the folder was written again: no table, and no new file left beside one.
        EXPECT_TRUE(!fs::exists(out) || fs::is_empty(out));
        std::error_code ec;
        // The merged folder lies outside the results folder, so it is removed here. The error_code
        // overload reports a failure instead of throwing, so a failed clean-up does not end the
        // remaining cases.
        fs::remove_all(out, ec);
    }
}

}  // namespace
