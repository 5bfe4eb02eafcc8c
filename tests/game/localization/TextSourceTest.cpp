/*
 * Checks the text source from resource to answer: which language it picks, how it falls back, what
 * it logs and how its keys compare. A TextWorld sets the device language and the resource, and the
 * first look-up by name or index, or Init(), then builds the dictionary. Settings therefore have
 * to be in place before that call, and a LogCapture must be open by then to see the problems of
 * the build. The table covers single look-ups, and the tests after it cover repeated calls,
 * language changes and the Key type.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "game/localization/OstrelTextSource.hpp"

using OstrelTools::OstrelTextSource;
using Key = OstrelTextSource::Key;

namespace {

// A runtime over the localization fixtures, with a device language, and a text source on an object.
struct TextWorld {
    // The runtime is held by pointer because its options are put together in the constructor's
    // body. The platform stands first so that it outlives the runtime, and `source` belongs to the
    // runtime's object.
    Backends::HeadlessPlatform platform;
    std::unique_ptr<Engine::Runtime> runtime;
    OstrelTextSource* source = nullptr;

    TextWorld(const std::string& resource, const std::string& deviceTag) {
        platform.SetSystemLanguage(deviceTag);
        Engine::RuntimeOptions options;
        options.dataFolder = std::filesystem::path(TRIMLINE_TEST_FIXTURES) / "localization";
        runtime = std::make_unique<Engine::Runtime>(platform, options);
        source = &runtime->CreateObject("Texts").AddComponent<OstrelTextSource>();
        // Setting the resource after AddComponent is early enough, since nothing is read until the
        // first look-up or Init().
        source->resource = resource;
    }
};

// The warnings and errors written, one a line ("" when there were none).
std::string Problems(const Engine::LogCapture& log) {
    // Info lines are left out, so a test can ask for "no problems" without forbidding ordinary
    // messages.
    std::string out;
    for (const auto& e : log.Entries())
        if (e.level != Engine::LogLevel::Info)
            out += e.message + "\n";
    return out;
}

// One row is one test. `key` needs at least one part, because the test takes the first part
// separately from the rest.
struct LookupCase {
    const char* name;
    const char* resource;
    const char* deviceTag;
    std::optional<std::string> fixedLanguage;  // set: the source does not follow the device
    std::vector<std::string> key;              // the key, then its further parts
    std::string expected;
    const char* logged;  // a fragment of a warning or error the look-up must write; nullptr: none at all
};

// Two kinds of gap differ here. An entry without the RU attribute counts as absent: the answer is
// empty and an error is logged. An entry whose RU text is empty shows the English text silently,
// or its key with a logged line when there is no English either. A resource that cannot be read
// also shows the key, its parts joined by commas. For Chinese the script or region decides:
// zh-Hans and zh-CN get the Chinese text, zh-TW gets English.
const LookupCase kLookups[] = {
    {"DeviceRussian", "Texts", "ru-RU", {}, {"hello"}, "Привет", nullptr},
    {"DeviceJapanese", "Texts", "ja", {}, {"hello"}, "こんにちは", nullptr},
    {"SimplifiedChineseByScript", "Texts", "zh-Hans", {}, {"hello"}, "你好", nullptr},
    {"SimplifiedChineseByRegion", "Texts", "zh-CN", {}, {"hello"}, "你好", nullptr},
    {"TraditionalChineseGetsEnglish", "Texts", "zh-TW", {}, {"hello"}, "Hello", nullptr},
    {"KoreanGetsEnglish", "Texts", "ko", {}, {"hello"}, "Hello", nullptr},
    {"FrenchGetsEnglish", "Texts", "fr-FR", {}, {"hello"}, "Hello", nullptr},
    {"NoSystemLanguageGetsEnglish", "Texts", "", {}, {"hello"}, "Hello", nullptr},
    {"FixedLanguage", "Texts", "ru", std::string("DE"), {"hello"}, "Hallo", nullptr},
    {"FixedUnlistedLanguageGetsEnglishSilently",
     "Texts",
     "ru",
     std::string("KO"),
     {"hello"},
     "Hello",
     nullptr},
    {"EntryWithoutTheLanguageIsAbsent",
     "Texts",
     "ru",
     {},
     {"only_english"},
     "",
     "Не найден ключ локализации: [only_english]"},
    {"EmptyTextShowsEnglish", "Texts", "ru", {}, {"empty_russian"}, "Fallback", nullptr},
    {"EmptyTextWithoutEnglishShowsTheKey",
     "Gaps",
     "ru",
     {},
     {"no_english"},
     "no_english",
     "\"Gaps\" line 6: the entry [no_english] has an empty RU text and no English one"},
    {"AmpersandStaysDecoded", "Texts", "en", {}, {"fish"}, "Fish & Chips", nullptr},
    {"MarkupStaysForTheRichLabel", "Texts", "en", {}, {"markup"}, "<#ff0000>red</color> text", nullptr},
    {"LineBreakFromCharacterReference", "Texts", "en", {}, {"two_lines"}, "one\ntwo", nullptr},
    {"UnknownKey", "Texts", "en", {}, {"nothing", "here"}, "", "Не найден ключ локализации: [nothing], here"},
    // (The same build leaves out the entry <button>, below.)
    {"ExtraPartsFindTheEntry", "Extra", "ru", {}, {"title", "victory", "승리"}, "Победа", "<button>"},
    {"ElementNameAloneFindsNothing", "Extra", "ru", {}, {"title"}, "", "Не найден ключ локализации: [title]"},
    {"EntryWithoutAnExtraAttributeIsLeftOut",
     "Extra",
     "ru",
     {},
     {"button"},
     "",
     "\"Extra\" line 5: the entry <button> has no \"screen\" attribute"},
    {"NotWellFormedShowsTheKey", "Broken", "ru", {}, {"hello"}, "hello", "\"Broken\" ("},
    {"MissingResourceShowsTheKey", "Absent", "ru", {}, {"hello", "there"}, "hello, there", "\"Absent\" ("},
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in a
// failure, not its raw bytes.
void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << c.name;
}

class TextSourceLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(TextSourceLookup, Answers) {
    const LookupCase& c = GetParam();
    TextWorld w(c.resource, c.deviceTag);
    // Has to come before the look-up, which builds the dictionary for the language in force at
    // that moment.
    if (c.fixedLanguage) {
        w.source->runtimeLanguageDefinition = false;
        w.source->language = *c.fixedLanguage;
    }
    // Opened before the look-up, because problems of the resource are logged while it is being
    // built.
    Engine::LogCapture log;
    const std::vector<std::string> more(c.key.begin() + 1, c.key.end());
    EXPECT_EQ(w.source->GetLocalText(c.key.front(), more), c.expected);
    // Holds for the unreadable resources too: a failed build still counts as done.
    EXPECT_TRUE(w.source->IsInited());
    if (c.logged) {
        // One matching line is enough, and others may stand beside it. The "Extra" rows need this,
        // as each build also reports the entry it leaves out.
        bool found = false;
        for (const auto& e : log.Entries())
            found =
                found || (e.level != Engine::LogLevel::Info && e.message.find(c.logged) != std::string::npos);
        EXPECT_TRUE(found) << "expected a line with: " << c.logged;
    } else {
        // Comparing the text instead of a count makes a failure show the unexpected lines.
        EXPECT_EQ(Problems(log), "");
    }
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TextSourceLookup, testing::ValuesIn(kLookups),
                         [](const testing::TestParamInfo<LookupCase>& p) { return p.param.name; });

// A full key is the element name followed by the values of the extra attributes in the order
// listed, here "title", then the screen, then the KO text.
TEST(TextSource, TheFirstEntryDecidesLanguagesAndExtraKeys) {
    TextWorld w("Extra", "en");
    w.source->Init(false);
    EXPECT_EQ(w.source->GetLanguageCodes(), (std::vector<std::string>{"EN", "RU"}));
    // KO is not one of the six codes, so it is a part of the key like "screen".
    EXPECT_EQ(w.source->GetExtraKeys(), (std::vector<std::string>{"screen", "KO"}));
    EXPECT_EQ(w.source->GetLocalText("title", "shop", "상점"), "Shop");
}

// The count is of skipped entries, not of keys: one key remains and two further entries each write
// a line.
TEST(TextSource, EachDuplicateIsSkippedWithALineAndTheFirstStays) {
    TextWorld w("Gaps", "en");
    Engine::LogCapture log;
    EXPECT_EQ(w.source->GetLocalText("hello"), "Hello");
    std::size_t duplicates = 0;
    for (const auto& e : log.Entries())
        duplicates += e.message == "В словаре локализации есть дубликаты! Они будут пропущены." ? 1 : 0;
    EXPECT_EQ(duplicates, 2u);
    EXPECT_EQ(w.source->KeysTotal(), 1);
}

// Six misses on two keys give two errors. A key that lacks only the current language is treated
// like one that does not exist.
TEST(TextSource, AMissingKeyIsReportedOncePerKey) {
    TextWorld w("Texts", "ru");
    Engine::LogCapture log;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w.source->GetLocalText("absent"), "");
        EXPECT_EQ(w.source->GetLocalText("only_english"), "");
    }
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 2u);
}

// The second look-up does not try the resource again, so there is still one error after two calls.
// With no entries to search, each key is shown as its own text.
TEST(TextSource, ABrokenResourceIsReportedOnceAndTheSourceCountsAsBuilt) {
    TextWorld w("Broken", "en");
    Engine::LogCapture log;
    EXPECT_EQ(w.source->GetLocalText("hello"), "hello");
    EXPECT_EQ(w.source->GetLocalText("bye"), "bye");
    EXPECT_TRUE(w.source->IsInited());
    EXPECT_EQ(w.source->KeysTotal(), 0);
    ASSERT_EQ(log.Count(Engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "LOCALIZATION: the text resource \"Broken\""));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Broken.xml) is not well-formed XML at line 4"));
}

TEST(TextSource, EntriesCountFromTheFirstLookupAndIndexInDocumentOrder) {
    TextWorld w("Texts", "en");
    // Asking for the total does not build the dictionary, so it is 0 until a look-up does.
    EXPECT_EQ(w.source->KeysTotal(), 0);
    EXPECT_EQ(w.source->GetLocalText(0), "Hello");  // builds first
    // EN entries: hello, only_english, empty_russian, fish, markup, two_lines, with_token (the second
    // hello is a duplicate, no_english has no EN attribute).
    EXPECT_EQ(w.source->KeysTotal(), 7);
    // Counting from 0, hello, only_english and empty_russian come before fish, which makes it
    // number 3.
    EXPECT_EQ(w.source->GetLocalText(3), "Fish & Chips");
    Engine::LogCapture log;
    // With 7 entries the valid indices are 0 to 6. One past the end and a negative index both give
    // an empty text, and neither is logged.
    EXPECT_EQ(w.source->GetLocalText(7), "");
    EXPECT_EQ(w.source->GetLocalText(-1), "");
    EXPECT_EQ(Problems(log), "");
}

// The overload that takes a Key searches the dictionary as it stands. Before a build that is a
// logged miss, and the miss does not stick: the same key is found once Init() has run.
TEST(TextSource, AReadyKeyIsLookedUpWithoutBuilding) {
    TextWorld w("Texts", "en");
    Engine::LogCapture log;
    EXPECT_EQ(w.source->GetLocalText(Key("hello")), "");
    EXPECT_FALSE(w.source->IsInited());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Не найден ключ локализации: [hello]"));
    w.source->Init(false);
    EXPECT_EQ(w.source->GetLocalText(Key("hello")), "Hello");
}

// With the device ignored, the new language holds and the Japanese tag plays no part. An unknown
// code does not keep the previous RU but goes to the default, EN, with a warning.
TEST(TextSource, ChangeLanguage) {
    TextWorld w("Texts", "ja");
    w.source->runtimeLanguageDefinition = false;
    w.source->language = "EN";
    Engine::LogCapture log;
    w.source->ChangeLanguage("RU");
    EXPECT_EQ(w.source->GetLanguage(), "RU");
    EXPECT_EQ(w.source->GetLocalText("hello"), "Привет");
    EXPECT_EQ(Problems(log), "");

    w.source->ChangeLanguage("KO");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning,
                             "Язык сменён на неизвестый, будет использован язык по умолчанию."));
    EXPECT_EQ(w.source->GetLanguage(), "EN");
    EXPECT_EQ(w.source->GetLocalText("hello"), "Hello");
}

// `runtimeLanguageDefinition` is left at its default here, so the device's language wins over the
// requested one. The device tag "ja" appears as the game's code JP.
TEST(TextSource, ChangeLanguageDoesNotHoldOnASourceThatFollowsTheDevice) {
    TextWorld w("Texts", "ja");
    w.source->ChangeLanguage("RU");
    EXPECT_EQ(w.source->GetLanguage(), "JP");
    EXPECT_EQ(w.source->GetLocalText("hello"), "こんにちは");
}

// A new device language alone changes nothing once the texts are built. Init(true) builds them
// again, and "de-AT" finds the German texts whatever its region.
TEST(TextSource, ForcedInitReadsTheDeviceLanguageAgain) {
    TextWorld w("Texts", "ru");
    EXPECT_EQ(w.source->GetLocalText("hello"), "Привет");
    w.platform.SetSystemLanguage("de-AT");
    EXPECT_EQ(w.source->GetLocalText("hello"), "Привет");  // built once
    w.source->Init(true);
    EXPECT_EQ(w.source->GetLocalText("hello"), "Hallo");
}

// The player's languages in order of preference: the first the game has texts for wins, as gettext
// picks a catalogue (French is not one of the game's languages).
TEST(TextSource, TheFirstOfThePlayersLanguagesWithTextsWins) {
    struct Case {
        std::vector<std::string> tags;
        const char* expected;
    };
    // In the second row French and Italian are passed over and Russian wins, although German
    // follows. An empty tag is passed over in the same way, and a list with no match, or an empty
    // list, ends in English.
    const Case cases[] = {
        {{"fr", "de"}, "Hallo"},
        {{"fr-FR", "it", "ru-RU", "de"}, "Привет"},
        {{"de", "ru"}, "Hallo"},
        {{"fr", "en-US", "de"}, "Hello"},
        {{"fr", "it"}, "Hello"},
        {{}, "Hello"},
        {{"", "ja"}, "こんにちは"},
    };
    for (const Case& c : cases) {
        TextWorld w("Texts", "en");
        // Replaces the "en" given to the constructor, in time for the look-up that builds the
        // texts.
        w.platform.SetSystemLanguages(c.tags);
        EXPECT_EQ(w.source->GetLocalText("hello"), c.expected) << ::testing::PrintToString(c.tags);
    }
}

// A key without parts prints as nothing at all, not as an empty pair of brackets.
TEST(TextSourceKey, PrintsTheFirstPartInBrackets) {
    EXPECT_EQ(Key().ToString(), "");
    EXPECT_EQ(Key(std::vector<std::string>{}).ToString(), "");
    EXPECT_EQ(Key("a").ToString(), "[a]");
    EXPECT_EQ(Key({"a", "b", "c"}).ToString(), "[a], b, c");
}

TEST(TextSourceKey, ComparesPartsInOrderAndCaseSensitively) {
    using C = Key::EqualityComparer;
    EXPECT_TRUE(C::Equals(Key({"a", "b"}), Key({"a", "b"})));
    EXPECT_FALSE(C::Equals(Key({"a", "b"}), Key({"b", "a"})));
    // The number of parts counts, even when the additional part is empty.
    EXPECT_FALSE(C::Equals(Key("a"), Key({"a", ""})));
    EXPECT_FALSE(C::Equals(Key("Hello"), Key("hello")));
    // Equal keys must have equal hashes for a hashed look-up to work. The next check shows that
    // the order of the parts enters the hash as well.
    EXPECT_EQ(C::GetHashCode(Key({"a", "b"})), C::GetHashCode(Key({"a", "b"})));
    EXPECT_NE(C::GetHashCode(Key({"a", "b"})), C::GetHashCode(Key({"b", "a"})));
}

TEST(TextSourceKey, TheHashOfALongKeyWraps) {
    // Enough parts to pass 2^32 many times over: the hash wraps instead of overflowing (the sanitizer
    // build stops on a signed overflow).
    std::vector<std::string> parts(64, "part");
    const Key key(parts);
    const std::uint32_t h = Key::EqualityComparer::GetHashCode(key);
    EXPECT_EQ(h, Key::EqualityComparer::GetHashCode(Key(parts)));
    // Only the last of 64 parts changes, and the hash must still differ, so wrapping may not lose
    // the late parts.
    parts.back() = "other";
    EXPECT_NE(h, Key::EqualityComparer::GetHashCode(Key(parts)));
}

// Changing the list obtained from a key must not reach the key itself, whose hash and equality
// depend on its parts staying as they were.
TEST(TextSourceKey, TheListOfPartsIsTheCallersOwn) {
    const Key key({"a", "b"});
    std::vector<std::string> parts = key;
    parts.push_back("c");
    parts[0] = "z";
    EXPECT_EQ(key.ToString(), "[a], b");
}

}  // namespace
