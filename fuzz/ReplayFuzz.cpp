// The replay file: any bytes are read or refused with a message; what is read, written back, reads
// again to the same replay and writes the same bytes a second time.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.hpp"
#include "app/replay/ReplayFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto replay = Replay::ParseReplay(FuzzSupport::Bytes(data, size), error);
    if (!replay) {
        if (error.empty()) {
            std::fprintf(stderr, "FUZZ: replay refused without a message\n");
            std::abort();
        }
        return 0;
    }
    const std::string written = Replay::ReplayText(*replay);
    const auto again = Replay::ParseReplay(written, error);
    if (!again) {
        std::fprintf(stderr, "FUZZ: the replay written back is refused: %s\n", error.c_str());
        std::abort();
    }
    if (!(again->header == replay->header) || again->frames != replay->frames ||
        again->checkpoints != replay->checkpoints || again->ending != replay->ending ||
        Replay::ReplayText(*again) != written) {
        std::fprintf(stderr, "FUZZ: the replay written back reads otherwise\n");
        std::abort();
    }
    return 0;
}
