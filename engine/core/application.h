#pragma once
// Process-wide application settings: the frame rate the program asks for and the folder where
// it keeps data that outlives a run. Both return to their defaults on a static-state reset.
#include <filesystem>

namespace engine {

class Application {
  public:
    static constexpr int kDefaultTargetFrameRate = -1;  // the platform's own rate

    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);

    // Empty until the program sets it.
    static const std::filesystem::path& PersistentDataPath();
    static void SetPersistentDataPath(std::filesystem::path folder);
};

}  // namespace engine
