/*
 * Passes the authored frame rate to the engine on start.
 */
#include "framework/foundation/utilities/fps_utility.h"

#include "engine/core/application.h"

void FPSUtility::Start() {
    engine::Application::SetTargetFrameRate(_targetFrameRate);
}
