// A log message is one line: outside text in it cannot start a line of its own.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.hpp"

using namespace Engine;

namespace {

TEST(Log, ControlCharactersInAMessageAreWrittenEscaped) {
    struct Case {
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"SAVE: /tmp/a\n[error] SAVE: forged", "SAVE: /tmp/a\\n[error] SAVE: forged"},
        {"APP: C:\\data\r[error]", "APP: C:\\data\\r[error]"},
        {"APP: a\tb", "APP: a\\tb"},
        {"APP: \x1b[31mred", "APP: \\x1b[31mred"},
        {std::string("APP: a\0b", 8), "APP: a\\x00b"},
        {"APP: a\x7f", "APP: a\\x7f"},
        {"APP: \x01\x1f", "APP: \\x01\\x1f"},
        // Other text stays as it is: letters of any script, and a backslash of its own.
        {"LOCALIZATION: Ключ не найден, 日本語, ü", "LOCALIZATION: Ключ не найден, 日本語, ü"},
        {"APP: a\\nb", "APP: a\\nb"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Log::Error(c.text);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].message, c.written) << c.text;
        EXPECT_EQ(Log::Escaped(c.text), c.written);
    }
    // Through the formatting calls, where the outside text is an argument.
    LogCapture log;
    Log::Warning("SAVE: {} cannot be used", std::string("/tmp/x\n[error] SAVE: forged"));
    EXPECT_EQ(log.Entries().at(0).message, "SAVE: /tmp/x\\n[error] SAVE: forged cannot be used");
}

}  // namespace
