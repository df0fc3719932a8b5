/*
 * Collects reset callbacks and runs them in the order they were registered. Entries are not
 * checked for duplicates, so a name registered twice is reset twice.
 */
#include "engine/static_state.h"

#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {
struct Entry {
    std::string name;
    std::function<void()> reset;
};
// Built on first use, so Register can run during the static initialisation of another source file.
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
    for (const Entry& entry : Entries())
        entry.reset();
}

}  // namespace engine
