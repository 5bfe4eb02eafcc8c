/*
 * Numbers delegates from 1, leaving 0 to mean no id.
 */
#include "engine/core/Event.hpp"

namespace Engine::Detail {

std::uint64_t NextDelegateId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace Engine::Detail
