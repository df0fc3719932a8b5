/*
 * Measures time without being ticked, by keeping the start of the current run and the sum of
 * earlier runs.
 */
#include "framework/foundation/values/game_stop_watch.h"

#include "engine/core/player_loop.h"

namespace Kelm::Framework::Timers {

float GameStopWatch::ElapsedTime() const {
    if (m_IsRunning)
        return engine::Time::GameTime() - m_StartTime + m_ElapsedTime;
    return m_ElapsedTime;
}

void GameStopWatch::Restart() {
    m_IsRunning = true;
    m_StartTime = engine::Time::GameTime();
    m_ElapsedTime = 0;
}

void GameStopWatch::Resume() {
    if (m_IsRunning)
        return;
    m_IsRunning = true;
    m_StartTime = engine::Time::GameTime();
}

void GameStopWatch::Pause() {
    if (!m_IsRunning)
        return;
    // Must precede clearing the flag's run: 3 stored plus a run from 10 to 12 leaves 5.
    m_ElapsedTime += engine::Time::GameTime() - m_StartTime;
    m_IsRunning = false;
}

}  // namespace Kelm::Framework::Timers
