/*
 * Start passes the configured target frame rate to the engine's application.
 */
#include "framework/foundation/fps_utility.h"

#include "engine/application.h"

void FPSUtility::Start() {
    engine::Application::SetTargetFrameRate(_targetFrameRate);
}
