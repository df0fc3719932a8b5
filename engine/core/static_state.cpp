#include "engine/core/static_state.h"

#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {
struct Entry {
    std::string name;
    std::function<void()> reset;
};
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}
}  // namespace

bool StaticState::Register(std::string_view name, std::function<void()> reset) {
    Entries().push_back({std::string(name), std::move(reset)});
    return true;
}

void StaticState::ResetAll() {
    // By index, and on a copy of each function: a reset may register further state (a static
    // made on first use), which can reallocate the list under a range loop.
    std::vector<Entry>& entries = Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        std::function<void()> reset = entries[i].reset;
        if (reset)
            reset();
    }
}

}  // namespace engine
