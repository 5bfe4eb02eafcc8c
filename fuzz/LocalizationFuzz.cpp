// The localization resource: any bytes as the XML text resource build a source (or one that shows every
// key), and lookups, indexes and language changes on it answer without a crash.

#include <memory>
#include <string>

#include "FuzzSupport.hpp"
#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Runtime.hpp"
#include "game/localization/OstrelTextSource.hpp"

using OstrelTools::OstrelTextSource;

namespace {
FuzzSupport::Scratch* g_scratch = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    static FuzzSupport::Scratch scratch("localization");
    g_scratch = &scratch;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    g_scratch->Write("Fuzz.xml", FuzzSupport::Bytes(data, size));
    Backends::HeadlessPlatform platform;
    platform.SetSystemLanguage("ru-RU");
    Engine::RuntimeOptions options;
    options.dataFolder = g_scratch->Root();
    auto runtime = std::make_unique<Engine::Runtime>(platform, options);
    auto& source = runtime->CreateObject("Texts").AddComponent<OstrelTextSource>();
    source.resource = "Fuzz";
    (void)source.GetLocalText("Play");
    (void)source.GetLocalText("Play", "Shop");
    const int total = source.KeysTotal();
    (void)source.GetLocalText(0);
    (void)source.GetLocalText(total > 0 ? total - 1 : 0);
    (void)source.GetLocalText(total);
    (void)source.GetLocalText(-1);
    for (const std::string& code : std::vector<std::string>(source.GetLanguageCodes())) {
        source.ChangeLanguage(code);
        (void)source.GetLocalText("Play");
    }
    source.ChangeLanguage("XX");
    (void)source.GetLocalText("Play");
    source.Init(true);
    (void)source.GetLocalText(OstrelTextSource::Key{"Play", "Shop"});
    runtime.reset();
    return 0;
}
