/*
 * Holds the application settings in one static object built on first use; the registered reset
 * assigns a fresh Settings, which brings back the default rate and an empty folder.
 */
#include "engine/core/application.h"

#include "engine/core/static_state.h"

namespace engine {
namespace {
struct Settings {
    int targetFrameRate = Application::kDefaultTargetFrameRate;
    std::filesystem::path persistentDataPath;
};
Settings& Current() {
    static Settings settings;
    return settings;
}
const bool kReset = StaticState::Register("engine::Application", [] { Current() = Settings(); });
}  // namespace

int Application::TargetFrameRate() {
    (void)kReset;
    return Current().targetFrameRate;
}
void Application::SetTargetFrameRate(int framesPerSecond) {
    Current().targetFrameRate = framesPerSecond;
}
// The reference points into the shared settings, so a later set or reset shows through it.
const std::filesystem::path& Application::PersistentDataPath() {
    return Current().persistentDataPath;
}
void Application::SetPersistentDataPath(std::filesystem::path folder) {
    Current().persistentDataPath = std::move(folder);
}

}  // namespace engine
