// The input script of the window's scripted runs: any text parses or is refused with a message, and a
// parsed script hands out all of its steps in time order.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.hpp"
#include "backends/desktop/InputScript.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto script = Backends::InputScript::Parse(FuzzSupport::Bytes(data, size), error);
    if (!script) {
        if (error.empty()) {
            std::fprintf(stderr, "FUZZ: input script refused without a message\n");
            std::abort();
        }
        return 0;
    }
    // Asking at each step's own time hands out every step, none twice, none before its time.
    const auto steps = script->Steps();
    std::size_t handed = 0;
    for (const auto& step : steps) {
        for (const auto& due : script->TakeDue(step.at)) {
            if (due.at > step.at) {
                std::fprintf(stderr, "FUZZ: input script handed out a step at %g before its time %g\n",
                             step.at, due.at);
                std::abort();
            }
            ++handed;
        }
    }
    if (handed != steps.size() || !script->Finished()) {
        std::fprintf(stderr, "FUZZ: input script handed out %zu of its %zu steps\n", handed, steps.size());
        std::abort();
    }
    return 0;
}
